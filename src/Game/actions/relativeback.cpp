/*
 * Leaves the reversal to the controller; in Agent::back(), heading Up means going down.
 */
#include "relativeback.h"

#include "btfactory.h"
#include "enemy.h"

Registration<relativeBack> relativeBack_registration_(new relativeBack);

relativeBack::relativeBack()
    : btNodeType()
{
}

bool relativeBack::run(btCharacter *self)
{
    return controllerOf(self)->back();
}
