/*
 * Leaves the turn to the controller; in Agent::relativeLeft(), heading Down means going right.
 */
#include "relativeleft.h"

#include "btfactory.h"
#include "enemy.h"

Registration<relativeLeft> relativeLeft_registration_(new relativeLeft);

relativeLeft::relativeLeft()
    : btNodeType()
{
}

bool relativeLeft::run(btCharacter *self)
{
    return controllerOf(self)->relativeLeft();
}
