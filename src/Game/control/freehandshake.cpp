#include "freehandshake.h"

#include <QDeadlineTimer>

#include "agent.h"
#include "enemy.h"
#include "tsanannotations.h"
#include "workergroup.h"

namespace {

// A watcher looks at its stop flags this often even when nobody wakes it
// (a flag raised by code that does not call wakeWaiters()).
constexpr qint64 stopPollMs = 50;

std::atomic<int> allTreeThreads{0};
std::atomic<int> controllersAlive{0};

// Adds count to budget unless that passes limit.
bool take(std::atomic<int> &budget, int count, int limit)
{
    int used = budget.load();
    do {
        if (used + count > limit)
            return false;
    } while (!budget.compare_exchange_weak(used, used + count));
    return true;
}

} // namespace

FreeHandshake::FreeHandshake(Enemy *controller)
    : Handshake(controller)
{
    controllersAlive.fetch_add(1);
}

FreeHandshake::~FreeHandshake()
{
    controllersAlive.fetch_sub(1);
}

int FreeHandshake::threadBoundForAll() const
{
    return Enemy::maxTreeThreadsFor(controllersAlive.load());
}

void FreeHandshake::handOver(Agent *figure)
{
    figure->setMutex(&mutex);
    figure->setWaitCondition(&finished);
    figure->setEventMutex(&eventMutex);
    figure->setEventCondition(&eventCond);
}

bool FreeHandshake::act(Request request, int timeLimitMs)
{
    const QDeadlineTimer deadline = timeLimitMs < 0 ? QDeadlineTimer(QDeadlineTimer::Forever)
                                                    : QDeadlineTimer(timeLimitMs);
    quint64 ticket;
    {
        AnnotatedLocker locker(&mutex);
        ticket = answerCount;
    }
    doneThinking();
    {
        const TsanQueuedPost posting;
        request();
    }
    AnnotatedLocker locker(&mutex);
    while (answerCount == ticket && !controller->isDetached()) {
        if (!locker.wait(&finished, deadline))
            break;
    }
    return !controller->isDetached() && controller->target->returnValue;
}

quint64 FreeHandshake::moveEventsSoFar()
{
    AnnotatedLocker locker(&eventMutex);
    return moveEventCount;
}

Handshake::MoveWait FreeHandshake::waitForMoveEvent(const btNodeType *watcher, quint64 &seen, int limitMs)
{
    const QDeadlineTimer limit(limitMs);
    AnnotatedLocker locker(&eventMutex);
    for (;;) {
        if (watchIsStopped(watcher))
            return MoveWait::Stopped;
        if (moveEventCount != seen) {
            seen = moveEventCount;
            return MoveWait::Event;
        }
        if (limit.hasExpired())
            return MoveWait::TimedOut;
        locker.wait(&eventCond, QDeadlineTimer(qMin(stopPollMs, limit.remainingTime())));
    }
}

// Answers to other threads' requests do not end the pause: only a wake
// meant for every waiter (a stop, the end of a game) does.
void FreeHandshake::idlePause(int ms)
{
    const QDeadlineTimer deadline(ms);
    AnnotatedLocker locker(&mutex);
    const quint64 ticket = wakeCount;
    while (wakeCount == ticket) {
        if (!locker.wait(&idle, deadline))
            break;
    }
}

void FreeHandshake::wakeWaiters()
{
    {
        AnnotatedLocker locker(&mutex);
        ++answerCount;
        ++wakeCount;
        finished.wakeAll();
        idle.wakeAll();
    }
    AnnotatedLocker locker(&eventMutex);
    eventCond.wakeAll();
}

void FreeHandshake::answer(bool value)
{
    if (!thinkingOverAnswer.exchange(true))
        Enemy::countThinking(1);
    AnnotatedLocker locker(&mutex);
    if (controller->target)
        controller->target->returnValue = value;
    ++answerCount;
    finished.wakeAll();
}

void FreeHandshake::moveEvent()
{
    AnnotatedLocker locker(&eventMutex);
    ++moveEventCount;
    eventCond.wakeAll();
}

void FreeHandshake::requestArrived()
{
    // Orders what the asking thread did before it asked before what the
    // figure does now.
    AnnotatedLocker locker(&mutex);
}

bool FreeHandshake::isThinkingOverAnswer() const
{
    return thinkingOverAnswer.load();
}

void FreeHandshake::doneThinking()
{
    if (thinkingOverAnswer.exchange(false))
        Enemy::countThinking(-1);
}

std::unique_ptr<WorkerGroup> FreeHandshake::newWorkerGroup(btCharacter *self, int)
{
    return std::make_unique<FreeWorkerGroup>(self, controller);
}

void FreeHandshake::wakeWithoutCause()
{
    AnnotatedLocker locker(&mutex);
    finished.wakeAll();
    idle.wakeAll();
}

bool FreeHandshake::reserveThreads(int count)
{
    // The figure's budget first: while a refused reservation is being given
    // back, a figure's count never reads above its bound.
    if (!take(treeThreads, count, Enemy::maxTreeThreadsPerFigure))
        return false;
    if (!reserveForAll(count)) {
        treeThreads.fetch_sub(count);
        return false;
    }
    return true;
}

void FreeHandshake::releaseThreads(int count)
{
    treeThreads.fetch_sub(count);
    releaseForAll(count);
}

bool FreeHandshake::reserveForAll(int count)
{
    return take(allTreeThreads, count, Enemy::maxTreeThreadsFor(controllersAlive.load()));
}

void FreeHandshake::releaseForAll(int count)
{
    allTreeThreads.fetch_sub(count);
}

int FreeHandshake::threadsInUse()
{
    return allTreeThreads.load();
}
