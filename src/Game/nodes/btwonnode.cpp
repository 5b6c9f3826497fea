/*
 * Hands watchMoveEvents() a test that compares the figure's current square with the wanted one.
 */
#include "btwonnode.h"

#include "agent.h"
#include "btfactory.h"
#include "enemy.h"
#include "eventwatch.h"
#include "nodeproperty.h"

Registration<btWonNode> btWonNode_registration_(new btWonNode);

btWonNode::btWonNode()
    : btNodeType()
{
}

bool btWonNode::run(btCharacter *self)
{
    Enemy *controller = controllerOf(self);
    Agent *figure = figureOf(self);
    // Read once per run: a change to x or y counts from the next run.
    const QPoint wanted(intProperty(this, "x"), intProperty(this, "y"));
    return watchMoveEvents(this, controller, [figure, wanted] { return figure->currentSquare() == wanted; });
}
