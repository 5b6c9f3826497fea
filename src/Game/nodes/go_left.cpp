/*
 * Registers a node at static initialisation whose run() asks the figure's controller to go left
 * and returns its answer unchanged.
 */
#include "go_left.h"

#include "btfactory.h"
#include "chaselog.h"
#include "enemy.h"

Registration<goLeftNode> goLeftNode_registration_(new goLeftNode);

goLeftNode::goLeftNode()
    : btNodeType()
{
}

bool goLeftNode::run(btCharacter *self)
{
    Enemy *controller = controllerOf(self);
    CHASE_DEBUG() << "left " << controller->name();
    return controller->goLeft();
}
