/*
 * Registers a node at static initialisation whose run() asks the figure's controller to go right
 * and returns its answer unchanged.
 */
#include "go_right.h"

#include "btfactory.h"
#include "chaselog.h"
#include "enemy.h"

Registration<goRightNode> goRightNode_registration_(new goRightNode);

goRightNode::goRightNode()
    : btNodeType()
{
}

bool goRightNode::run(btCharacter *self)
{
    Enemy *controller = controllerOf(self);
    CHASE_DEBUG() << "right " << controller->name();
    return controller->goRight();
}
