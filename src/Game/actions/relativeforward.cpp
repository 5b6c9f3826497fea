/*
 * Leaves the move to the controller; in Agent::forward(), heading Left means going left again.
 */
#include "relativeforward.h"

#include "btfactory.h"
#include "enemy.h"

Registration<relativeForward> relativeForward_registration_(new relativeForward);

relativeForward::relativeForward()
    : btNodeType()
{
}

bool relativeForward::run(btCharacter *self)
{
    return controllerOf(self)->forward();
}
