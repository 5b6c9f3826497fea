/*
 * Flees along columns only: an objective in a near column counts as nearest even if its row is far
 * away.
 */
#include "moveawayleftright.h"

#include "agent.h"
#include "axissearch.h"
#include "btfactory.h"
#include "enemy.h"

Registration<moveAwayLeftRight> moveAwayLeftRight_registration_(new moveAwayLeftRight);

moveAwayLeftRight::moveAwayLeftRight()
    : btNodeType()
{
}

bool moveAwayLeftRight::run(btCharacter *self)
{
    Enemy *controller = controllerOf(self);
    Agent *figure = figureOf(self);
    const QPoint here = figure->currentSquare();
    const Nearest nearest = nearestAlong(Axis::Column, here, objectiveSquares(figure));
    markChosenObjective(figure, nearest.index);
    // In the same column the figure goes left, as it does without objectives, when the coordinate
    // is Board::size.
    return here.x() > nearest.coordinate ? controller->goRight() : controller->goLeft();
}
