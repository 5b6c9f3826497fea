/*
 * Registers a node at static initialisation whose run() passes the order on to the figure's
 * controller and returns its answer unchanged.
 */
#include "go_down.h"

#include "btfactory.h"
#include "chaselog.h"
#include "enemy.h"

Registration<goDownNode> goDownNode_registration_(new goDownNode);

goDownNode::goDownNode()
    : btNodeType()
{
}

bool goDownNode::run(btCharacter *self)
{
    Enemy *controller = controllerOf(self);
    CHASE_DEBUG() << "down " << controller->name();
    return controller->goDown();
}
