/*
 * Registers a node at static initialisation whose run() asks the figure's controller to go up and
 * returns its answer.
 */
#include "go_up.h"

#include "btfactory.h"
#include "chaselog.h"
#include "enemy.h"

Registration<goUpNode> goUpNode_registration_(new goUpNode);

goUpNode::goUpNode()
    : btNodeType()
{
}

bool goUpNode::run(btCharacter *self)
{
    Enemy *controller = controllerOf(self);
    CHASE_DEBUG() << "up " << controller->name();
    return controller->goUp();
}
