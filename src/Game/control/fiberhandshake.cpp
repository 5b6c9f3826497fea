#include "fiberhandshake.h"

#include <algorithm>
#include <utility>

#include "agent.h"
#include "btnode.h"
#include "chaselog.h"
#include "enemy.h"
#include "fiberclock.h"
#include "pace.h"
#include "treefiber.h"
#include "treethread.h"
#include "worker.h"

FiberHandshake::FiberHandshake(Enemy *controller, std::shared_ptr<FiberClock> clock)
    : Handshake(controller)
    , gameClock(std::move(clock))
    , controllerRank(gameClock->join(this))
{
}

int FiberHandshake::rank() const
{
    return controllerRank;
}

bool FiberHandshake::reserveThreads(int count)
{
    return gameClock->reserveThreads(this, count);
}

int FiberHandshake::threadBoundForAll() const
{
    return gameClock->threadBoundForAll();
}

void FiberHandshake::releaseThreads(int count)
{
    gameClock->releaseThreads(this, count);
}

FiberClock *FiberHandshake::clock() const
{
    return gameClock.get();
}

bool FiberHandshake::act(Request request, int timeLimitMs)
{
    // Once the game is over nothing more is asked of the figure.
    if (!controller->continueThinking())
        return false;
    FiberThread *thread = gameClock->currentThread();
    pendingRequests.append({thread->order, std::move(request), thread->id});
    thread->wait = FiberThread::Wait::Answer;
    thread->ticket = answerCount;
    thread->deadline = timeLimitMs < 0 ? 0 : gameClock->tick() + gameClock->ticksFor(timeLimitMs);
    gameClock->wait(thread);
    return !controller->isDetached() && controller->target->returnValue;
}

quint64 FiberHandshake::moveEventsSoFar()
{
    return moveEventCount;
}

Handshake::MoveWait FiberHandshake::waitForMoveEvent(const btNodeType *watcher, quint64 &seen, int limitMs)
{
    // Only a tree waits: outside the fibers there is nothing to wait for.
    FiberThread *thread = gameClock->currentThread();
    if (!thread)
        return MoveWait::Stopped;
    thread->wait = FiberThread::Wait::MoveEvent;
    thread->ticket = seen;
    thread->watcher = watcher;
    thread->deadline = gameClock->tick() + gameClock->ticksFor(limitMs);
    gameClock->wait(thread);
    thread->watcher = nullptr;
    if (watchIsStopped(watcher))
        return MoveWait::Stopped;
    if (moveEventCount != seen) {
        seen = moveEventCount;
        return MoveWait::Event;
    }
    return MoveWait::TimedOut;
}

// One step time, whatever the pace.
void FiberHandshake::idlePause(int)
{
    FiberThread *thread = gameClock->currentThread();
    if (!thread)
        return;
    thread->wait = FiberThread::Wait::Idle;
    thread->deadline = gameClock->tick() + gameClock->stepTicks();
    gameClock->wait(thread);
}

void FiberHandshake::passEnded()
{
    gameClock->passEnded();
}

void FiberHandshake::wakeWaiters()
{
    FiberThread *thread = gameClock->currentThread();
    if (!thread) {
        gameClock->wakeNow(this);
        return;
    }
    // Which of the other fibers wait now depends on how far they have got;
    // once every one of them waits, they are woken.
    gameClock->deferStop(this, thread->id, 0, {});
}

// Taken up when the waits are next let go: in a round before the tick, or
// at the tick.
void FiberHandshake::answer(bool value)
{
    if (controller->target)
        controller->target->returnValue = value;
    ++answerCount;
}

void FiberHandshake::moveEvent()
{
    ++moveEventCount;
}

bool FiberHandshake::deliverRequests()
{
    QList<PendingRequest> requests;
    requests.swap(pendingRequests);
    std::stable_sort(requests.begin(), requests.end(),
                     [](const PendingRequest &a, const PendingRequest &b) { return a.order < b.order; });
    for (const PendingRequest &pending : std::as_const(requests)) {
        delivering = pending.thread;
        pending.request();
    }
    delivering = 0;
    const bool delivered = !requests.isEmpty();
    // The emptied list goes back with its room, for the next tick's.
    requests.clear();
    if (pendingRequests.isEmpty())
        pendingRequests.swap(requests);
    return delivered;
}

void FiberHandshake::requestTakenUp()
{
    // A fiber that has ended since it asked counts no more.
    if (activityOf.contains(delivering))
        countFor(delivering);
}

bool FiberHandshake::threadActivity(quint64 &count) const
{
    const FiberThread *thread = gameClock->currentThread();
    if (!thread || !activityOf.contains(thread->id))
        return false;
    count = activityOf.value(thread->id);
    return true;
}

void FiberHandshake::countThreadActivity()
{
    if (const FiberThread *thread = gameClock->currentThread())
        countFor(thread->id);
}

void FiberHandshake::countFor(quint64 fiber)
{
    for (quint64 id = fiber; id && activityOf.contains(id); id = startedBy.value(id))
        ++activityOf[id];
}

void FiberHandshake::startCountedFiber(quint64 order, quint64 group, std::function<void()> body)
{
    gameClock->startFiber(this, order, group, [this, group, body = std::move(body)] {
        const quint64 id = gameClock->currentThread()->id;
        activityOf.insert(id, 0);
        startedBy.insert(id, groupStarter.value(group));
        body();
        activityOf.remove(id);
        startedBy.remove(id);
    });
}

void FiberHandshake::startTreeThread(TreeThread *thread, quint64 order)
{
    thread->runAsFiberOf(gameClock.get());
    startCountedFiber(order, 0, [thread] { thread->runFiberBody(); });
}

// The figure's side is the GUI thread outside every tree's fiber.
bool FiberHandshake::isFigureSide() const
{
    return !TreeFiber::current();
}

void FiberHandshake::nodeRunning()
{
    gameClock->nodeRunning();
}

std::unique_ptr<WorkerGroup> FiberHandshake::newWorkerGroup(btCharacter *, int count)
{
    return std::make_unique<FiberWorkerGroup>(this, count);
}

// The clock's waits end only when it decides: a wake-up without a cause
// reaches no wait.
void FiberHandshake::wakeWithoutCause()
{
}

bool FiberHandshake::waitIsOver(const FiberThread &thread) const
{
    const bool gone = controller->isDetached() || !controller->continueThinking();
    switch (thread.wait) {
    case FiberThread::Wait::Answer:
        return answerCount != thread.ticket || thread.woken || gone;
    case FiberThread::Wait::MoveEvent:
        return moveEventCount != thread.ticket || watchIsStopped(thread.watcher);
    case FiberThread::Wait::Idle:
        return thread.woken || gone;
    default:
        return true;
    }
}

QString FiberHandshake::describeTree() const
{
    return QStringLiteral("\"%1\" of %2").arg(controller->treeName(), controller->thename);
}

FiberWorkerGroup::FiberWorkerGroup(FiberHandshake *handshake, int count)
    : handshake(handshake)
    , group(handshake->clock()->beginWorkers(count))
{
    if (const FiberThread *starter = handshake->clock()->currentThread())
        handshake->groupStarter.insert(group, starter->id);
}

void FiberWorkerGroup::start(Worker *worker)
{
    handshake->startCountedFiber(worker->seed(), group, [worker] { worker->runFiberBody(); });
}

void FiberWorkerGroup::stopSiblings(const QList<const Worker *> &, const QList<btNodeType *> &siblings)
{
    FiberClock *clock = handshake->clock();
    clock->deferStop(handshake, clock->currentThread()->id, group, siblings);
}

// The children's limit counts ticks, and a child still running past it is
// asked to stop once every tree waits.
void FiberWorkerGroup::waitForAll(const Limits &limits)
{
    FiberClock *clock = handshake->clock();
    const int limit = int(clock->ticksFor(Pace::gameTimeMs(limits.childWaitMs))) * int(members.size());
    if (!clock->waitForWorkers(group, limit)) {
        QList<btNodeType *> types;
        for (Worker *worker : std::as_const(members)) {
            CHASE_DEBUG() << "waiting for " << worker->node->name();
            if (btNodeType *type = worker->node->type())
                types.append(type);
        }
        clock->deferStop(handshake, clock->currentThread()->id, group, types);
        clock->waitForWorkers(group, 0);
    }
    for (int i = 0; i < members.size(); ++i)
        CHASE_DEBUG() << "thread stopped " << handshake->owner()->name();
}

// Every worker's fiber has ended by now: there is nothing to join.
void FiberWorkerGroup::finish()
{
    handshake->clock()->endWorkers(group);
    handshake->groupStarter.remove(group);
}
