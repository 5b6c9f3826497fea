/*
 * Passes the request to the controller and returns its answer as the result.
 */
#include "stopmove.h"

#include "btfactory.h"
#include "enemy.h"

Registration<stopMove> stopMove_registration_(new stopMove);

stopMove::stopMove()
    : btNodeType()
{
}

bool stopMove::run(btCharacter *self)
{
    return controllerOf(self)->stopMove();
}
