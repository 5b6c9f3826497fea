/*
 * Turns the calls of one controller's tree threads into waits on the game clock and judges when
 * those waits are over. act() queues a request and blocks; deliverRequests() later runs the queue,
 * and answer() or moveEvent() raises a counter that waitIsOver() compares with the value the
 * waiting thread noted. The counters and the queue are shared, so they are touched only under the
 * clock's lock. The worker group does the same for parallel children: it counts them in, waits for
 * them in ticks and joins them at the end.
 */
#include "lockstephandshake.h"

#include <QCoreApplication>
#include <QThread>
#include <algorithm>

#include "agent.h"
#include "btnode.h"
#include "chaselog.h"
#include "enemy.h"
#include "lockstepclock.h"
#include "pace.h"
#include "tsanannotations.h"
#include "worker.h"

namespace {

// Without an application object no thread counts as the GUI thread, and wakeWaiters() then defers
// its wakes.
bool onGuiThread()
{
    const QCoreApplication *application = QCoreApplication::instance();
    return application && QThread::currentThread() == application->thread();
}

} // namespace

// The rank comes from gameClock, which must therefore stay declared before controllerRank: members
// are initialised in the order of declaration.
LockstepHandshake::LockstepHandshake(Enemy *controller, std::shared_ptr<LockstepClock> clock)
    : Handshake(controller)
    , gameClock(std::move(clock))
    , controllerRank(gameClock->join(this))
{
}

int LockstepHandshake::rank() const
{
    return controllerRank;
}

bool LockstepHandshake::reserveThreads(int count)
{
    return gameClock->reserveThreads(this, count);
}

int LockstepHandshake::threadBoundForAll() const
{
    return gameClock->threadBoundForAll();
}

void LockstepHandshake::releaseThreads(int count)
{
    gameClock->releaseThreads(this, count);
}

LockstepClock *LockstepHandshake::clock() const
{
    return gameClock.get();
}

bool LockstepHandshake::act(Request request, int timeLimitMs)
{
    LockstepClock &clock = *gameClock;
    AnnotatedLocker locker(clock.mutex());
    // Once the game is over nothing more is asked of the figure.
    if (!controller->continueThinking())
        return false;
    ClockedThread *thread = clock.currentThread(this);
    // Queued under the same lock that the wait gives up, so the request is in place before the
    // thread stops counting as running.
    pendingRequests.append({thread->order, request});
    thread->wait = ClockedThread::Wait::Answer;
    // If the count is 4 now, the answer that makes it 5 ends the wait.
    thread->ticket = answerCount;
    // A negative limit means no deadline. A limit worth 3 ticks, set at tick 10, ends the wait at
    // tick 13.
    thread->deadline = timeLimitMs < 0 ? 0 : clock.tick() + quint64(Pace::ticksFor(timeLimitMs));
    clock.wait(locker, thread);
    // The wait may also have ended through a wake or the deadline; the result is then what
    // returnValue holds at that moment. A detached controller gives false without a look at the
    // figure.
    return !controller->isDetached() && controller->target->returnValue;
}

quint64 LockstepHandshake::moveEventsSoFar()
{
    AnnotatedLocker locker(gameClock->mutex());
    return moveEventCount;
}

Handshake::MoveWait LockstepHandshake::waitForMoveEvent(const btNodeType *watcher, quint64 &seen, int limitMs)
{
    LockstepClock &clock = *gameClock;
    AnnotatedLocker locker(clock.mutex());
    ClockedThread *thread = clock.currentThread(this);
    thread->wait = ClockedThread::Wait::MoveEvent;
    // Compared with the caller's own count, not the current one: an event that came since the
    // caller last looked (seen 3, count now 4) ends the wait at once.
    thread->ticket = seen;
    thread->watcher = watcher;
    thread->deadline = clock.tick() + quint64(Pace::ticksFor(limitMs));
    clock.wait(locker, thread);
    thread->watcher = nullptr;
    // A stop goes before an event, and seen then stays as it was. Several events since the last
    // look are reported as one.
    if (watchIsStopped(watcher))
        return MoveWait::Stopped;
    if (moveEventCount != seen) {
        seen = moveEventCount;
        return MoveWait::Event;
    }
    return MoveWait::TimedOut;
}

// One tick, whatever the pace.
void LockstepHandshake::idlePause(int)
{
    LockstepClock &clock = *gameClock;
    AnnotatedLocker locker(clock.mutex());
    ClockedThread *thread = clock.currentThread(this);
    thread->wait = ClockedThread::Wait::Idle;
    thread->deadline = clock.tick() + 1;
    clock.wait(locker, thread);
}

void LockstepHandshake::passEnded()
{
    gameClock->passEnded(this);
}

void LockstepHandshake::wakeWaiters()
{
    LockstepClock &clock = *gameClock;
    AnnotatedLocker locker(clock.mutex());
    // The GUI thread wakes the waits directly, whereas a wake from a tree thread is put off.
    if (onGuiThread()) {
        clock.wakeNow(this);
        return;
    }
    // Which of the other threads wait now depends on how far they have
    // got; once every one of them waits, they are woken.
    clock.deferStop(this, clock.currentThread(this)->id, 0, {});
}

// Taken up when the waits are next let go: in a round before the tick, or
// at the tick.
void LockstepHandshake::answer(bool value)
{
    AnnotatedLocker locker(gameClock->mutex());
    if (controller->target)
        controller->target->returnValue = value;
    // Raised even without a figure, so that the threads waiting for an answer do not stay blocked.
    ++answerCount;
}

void LockstepHandshake::moveEvent()
{
    AnnotatedLocker locker(gameClock->mutex());
    ++moveEventCount;
}

bool LockstepHandshake::deliverRequests()
{
    // Taken out under the lock but run without it: a request that leads to answer() locks the same
    // mutex, which is not recursive. Requests added meanwhile stay for the next call.
    QList<PendingRequest> requests;
    {
        AnnotatedLocker locker(gameClock->mutex());
        requests.swap(pendingRequests);
    }
    // Puts the requests in the order of their threads, not of their arrival; those of equal order
    // keep the order in which they were queued.
    std::stable_sort(requests.begin(), requests.end(),
                     [](const PendingRequest &a, const PendingRequest &b) { return a.order < b.order; });
    for (const PendingRequest &pending : std::as_const(requests))
        pending.request();
    return !requests.isEmpty();
}

ClockedThread *LockstepHandshake::threadStarting(quint64 order)
{
    return gameClock->threadStarting(this, order, 0);
}

std::unique_ptr<WorkerGroup> LockstepHandshake::newWorkerGroup(btCharacter *, int count)
{
    return std::make_unique<LockstepWorkerGroup>(this, count);
}

// The clock's waits end only when it decides: a wake-up without a cause
// reaches no wait.
void LockstepHandshake::wakeWithoutCause()
{
}

bool LockstepHandshake::waitIsOver(const ClockedThread &thread) const
{
    const bool gone = controller->isDetached() || !controller->continueThinking();
    switch (thread.wait) {
    case ClockedThread::Wait::Answer:
        // Any answer to this controller since the request ends the wait, as do a wake, a detached
        // controller and the end of the game.
        return answerCount != thread.ticket || thread.woken || gone;
    case ClockedThread::Wait::MoveEvent:
        // A plain wake does not end a watch: the watcher must be stopped or an event must have
        // come, unless the deadline passes first.
        return moveEventCount != thread.ticket || watchIsStopped(thread.watcher);
    case ClockedThread::Wait::Idle:
        return thread.woken || gone;
    default:
        return true;
    }
}

QString LockstepHandshake::describeTree() const
{
    return QStringLiteral("\"%1\" of %2").arg(controller->treeName(), controller->thename);
}

// The group starts with its full count, so a first child that ends before the others have started
// cannot make it look finished.
LockstepWorkerGroup::LockstepWorkerGroup(LockstepHandshake *handshake, int count)
    : handshake(handshake)
    , group(handshake->clock()->beginWorkers(count))
{
}

void LockstepWorkerGroup::start(Worker *worker)
{
    // The clock must count the worker before its thread starts. The worker's seed serves as its
    // order among the threads.
    worker->setClock(handshake->clock()->threadStarting(handshake, worker->seed(), group));
    worker->start();
}

void LockstepWorkerGroup::stopSiblings(const QList<btNodeType *> &siblings)
{
    LockstepClock *clock = handshake->clock();
    AnnotatedLocker locker(clock->mutex());
    clock->deferStop(handshake, clock->currentThread(handshake)->id, group, siblings);
}

// The children's limit counts ticks, and a child still running past it is
// asked to stop once every tree thread waits.
void LockstepWorkerGroup::waitForAll(const Limits &limits)
{
    LockstepClock *clock = handshake->clock();
    // The limit covers the whole group: three children of 20 ticks each give 60.
    const int limit = Pace::ticksFor(Pace::gameTimeMs(limits.childWaitMs)) * int(members.size());
    if (!clock->waitForWorkers(handshake, group, limit)) {
        QList<btNodeType *> types;
        for (Worker *worker : std::as_const(members)) {
            CHASE_DEBUG() << "waiting for " << worker->node->name();
            if (btNodeType *type = worker->node->type())
                types.append(type);
        }
        {
            // Held in a block of its own, since waitForWorkers() below takes the same lock.
            AnnotatedLocker locker(clock->mutex());
            clock->deferStop(handshake, clock->currentThread(handshake)->id, group, types);
        }
        // This time without a limit: the node goes on only when the last child has ended, which
        // finish() relies on.
        clock->waitForWorkers(handshake, group, 0);
    }
    for (int i = 0; i < members.size(); ++i)
        CHASE_DEBUG() << "thread stopped " << handshake->owner()->name();
}

// Every worker has left the clock by now; joining only lets the threads
// leave the toolkit's bookkeeping.
void LockstepWorkerGroup::finish()
{
    for (Worker *worker : std::as_const(members))
        worker->join();
    // After the joins no worker can ask for another stop, so none for this group is left behind.
    handshake->clock()->endWorkers(group);
}
