#include "eventwatch.h"

#include <QDeadlineTimer>

#include "btnodetype.h"
#include "enemy.h"
#include "tsanannotations.h"

namespace {

constexpr qint64 eventLimit = 30000;
constexpr qint64 slice = 50;

bool stopRequested(const btNodeType *watcher, Enemy *controller)
{
    return watcher->stopFlag() || !controller->continueThinking();
}

} // namespace

bool watchMoveEvents(btNodeType *watcher, Enemy *controller, const std::function<bool()> &holds)
{
    for (;;) {
        // The flags are read under eventMutex, so a stop wake given under it
        // (Enemy::wakeWaiters) cannot fall before the wait.
        AnnotatedLocker lock(&controller->eventMutex);
        if (stopRequested(watcher, controller))
            return false;
        const QDeadlineTimer limit(eventLimit);
        while (!lock.wait(&controller->eventCond, QDeadlineTimer(qMin(slice, limit.remainingTime())))) {
            if (limit.hasExpired())
                break;
            if (stopRequested(watcher, controller))
                return false;
        }
        if (holds())
            return true;
    }
}
