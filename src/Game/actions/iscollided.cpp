/*
 * Waits on move events with the controller's collision state as the test.
 */
#include "iscollided.h"

#include "btfactory.h"
#include "enemy.h"
#include "eventwatch.h"

Registration<isCollided> isCollided_registration_(new isCollided);

isCollided::isCollided()
    : btNodeType()
{
}

bool isCollided::run(btCharacter *self)
{
    Enemy *controller = controllerOf(self);
    const bool collided = watchMoveEvents(this, controller, [controller] { return controller->collision(); });
    // Cleared after the watch, or a raised flag would carry over into the next run.
    setStopFlag(false);
    return collided;
}
