/*
 * Leaves the turn to the controller; in Agent::relativeRight(), heading Down means going left.
 */
#include "relativeright.h"

#include "btfactory.h"
#include "enemy.h"

Registration<relativeRight> relativeRight_registration_(new relativeRight);

relativeRight::relativeRight()
    : btNodeType()
{
}

bool relativeRight::run(btCharacter *self)
{
    return controllerOf(self)->relativeRight();
}
