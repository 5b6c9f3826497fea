/*
 * Loops between the controller's wait and the caller's condition until one of them ends the watch,
 * carrying the last seen event count from pass to pass.
 */
#include "eventwatch.h"

#include "enemy.h"

bool watchMoveEvents(btNodeType *watcher, Enemy *controller, const std::function<bool()> &holds,
                     EventsWhileTesting whileTesting)
{
    quint64 seen = controller->moveEventsSoFar();
    while (controller->waitForMoveEvent(watcher, seen) != Enemy::MoveWait::Stopped) {
        if (holds())
            return true;
        if (whileTesting == EventsWhileTesting::PassedOver)
            seen = controller->moveEventsSoFar();
    }
    return false;
}
