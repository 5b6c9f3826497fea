/*
 * Logs the message property, read afresh at each run, under the controller's name and succeeds
 * whatever the property holds.
 */
#include "btdebugnode.h"

#include "btfactory.h"
#include "chaselog.h"
#include "enemy.h"

Registration<btDebugNode> btDebugNode_registration_(new btDebugNode);

btDebugNode::btDebugNode()
    : btNodeType()
{
}

bool btDebugNode::run(btCharacter *self)
{
    Enemy *controller = controllerOf(self);
    CHASE_DEBUG() << controller->name() << " says " << property("message").toString();
    return true;
}
