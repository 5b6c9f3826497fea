/*
 * Carries a tree thread's request to its figure and blocks that thread until an answer, a wake or
 * a deadline. The actions funnel through act(), which compares a ticket with answerCount; watchers
 * compare moveEventCount in waitForMoveEvent(), and idle pauses compare wakeCount. The figure's
 * side ends such waits through answer() and moveEvent(), while wakeWaiters() and detach() reach
 * all three kinds. The thread budget at the end is separate bookkeeping in atomics, shared by all
 * controllers.
 */
#include "enemy.h"

#include <QDeadlineTimer>
#include <QThread>

#include "agent.h"
#include "btnode.h"
#include "btnodetype.h"
#include "chaselog.h"
#include "threadrandom.h"
#include "tsanannotations.h"

namespace {

// A negative limit makes act() build a deadline that never expires, so such an action ends only by
// an answer or a wake.
constexpr int noLimit = -1;
// A watcher looks at its stop flags this often even when nobody wakes it
// (a flag raised by code that does not call wakeWaiters()).
constexpr qint64 stopPollMs = 50;

} // namespace

Enemy::Enemy()
{
}

Enemy::Enemy(Agent *target, btNode *tree)
{
    ThreadRandom::seed(ThreadRandom::secondsSinceEpoch());
    this->target = target;
    // The figure receives addresses of this controller's own members, not copies, so they are good
    // only while the controller lives.
    target->setMutex(&mutex);
    target->setWaitCondition(&finished);
    target->setEventMutex(&eventMutex);
    target->setEventCondition(&eventCond);
    target->setController(this);
    this->tree = tree;
    // Qt picks the delivery at each emit: from a tree thread the call is queued to the figure's
    // thread, where an answer can be given while the sender blocks.
    connect(this, &Enemy::goDownSignal, target, &GameItem::goDown);
    connect(this, &Enemy::goUpSignal, target, &GameItem::goUp);
    connect(this, &Enemy::goLeftSignal, target, &GameItem::goLeft);
    connect(this, &Enemy::goRightSignal, target, &GameItem::goRight);
    connect(this, &Enemy::stopMoveSignal, target, &Agent::stopMove);
    connect(this, &Enemy::forwardSignal, target, &Agent::forward);
    connect(this, &Enemy::backSignal, target, &Agent::back);
    connect(this, &Enemy::relativeLeftSignal, target, &Agent::relativeLeft);
    connect(this, &Enemy::relativeRightSignal, target, &Agent::relativeRight);
}

bool Enemy::act(void (Enemy::*request)(), int timeLimit, bool traced)
{
    if (!target || detached.load())
        return false;
    if (QThread::currentThread() == target->thread()) {
        // The answer would have to come from this very thread.
        CHASE_DEBUG() << "action asked for from the figure's own thread " << thename;
        return false;
    }
    // Fixed once, before the request, so a wake-up that changes nothing does not restart the time
    // limit.
    const QDeadlineTimer deadline = timeLimit < 0 ? QDeadlineTimer(QDeadlineTimer::Forever)
                                                  : QDeadlineTimer(timeLimit);
    quint64 ticket;
    {
        AnnotatedLocker locker(&mutex);
        // With answerCount at 7 the ticket is 7; an answer that arrives during the emit makes it
        // 8, and the loop below never waits.
        ticket = answerCount;
    }
    {
        const TsanQueuedPost posting;
        emit (this->*request)();
    }
    bool result;
    {
        AnnotatedLocker locker(&mutex);
        while (answerCount == ticket && !detached.load()) {
            if (!locker.wait(&finished, deadline))
                break;
        }
        // A wake advances the count without touching returnValue, so the action then returns the
        // value already there; a detach overrides it with false.
        result = !detached.load() && target->returnValue;
    }
    if (traced) {
        CHASE_DEBUG() << "finished waiting";
        CHASE_DEBUG() << "unlocked now";
    }
    return result;
}

bool Enemy::goUp()
{
    CHASE_DEBUG() << "enemyUp " << thename;
    CHASE_DEBUG() << "locking";
    return act(&Enemy::goUpSignal, moveLimit.load(), true);
}

bool Enemy::goDown()
{
    CHASE_DEBUG() << "enemyDown " << thename;
    return act(&Enemy::goDownSignal, moveLimit.load(), false);
}

bool Enemy::goLeft()
{
    CHASE_DEBUG() << "enemyLeft " << thename;
    CHASE_DEBUG() << "locking";
    return act(&Enemy::goLeftSignal, moveLimit.load(), true);
}

bool Enemy::goRight()
{
    CHASE_DEBUG() << "enemyRight " << thename;
    CHASE_DEBUG() << "locking";
    return act(&Enemy::goRightSignal, moveLimit.load(), true);
}

bool Enemy::forward()
{
    CHASE_DEBUG() << "forward " << thename;
    CHASE_DEBUG() << "about to lock";
    return act(&Enemy::forwardSignal, noLimit, true);
}

bool Enemy::back()
{
    CHASE_DEBUG() << "about to lock";
    return act(&Enemy::backSignal, noLimit, true);
}

bool Enemy::relativeLeft()
{
    CHASE_DEBUG() << "about to lock";
    return act(&Enemy::relativeLeftSignal, noLimit, false);
}

bool Enemy::relativeRight()
{
    return act(&Enemy::relativeRightSignal, noLimit, false);
}

bool Enemy::stopMove()
{
    CHASE_DEBUG() << "stopMove " << thename;
    CHASE_DEBUG() << "locking";
    return act(&Enemy::stopMoveSignal, noLimit, true);
}

bool Enemy::collision()
{
    // Reads the figure's flag directly, without a request to the GUI thread; false when there is
    // no figure.
    return target && target->collided.load();
}

bool Enemy::start()
{
    if (tree)
        tree->runBehavior(this);
    CHASE_DEBUG() << "exit enemy";
    return true;
}

QString Enemy::name()
{
    return thename;
}

quint64 Enemy::moveEventsSoFar()
{
    AnnotatedLocker locker(&eventMutex);
    return moveEventCount;
}

bool Enemy::stopRequested(const btNodeType *watcher)
{
    // A null watcher is allowed: then only the controller's own state can stop the wait.
    return (watcher && watcher->stopFlag()) || !continueThinking() || detached.load();
}

Enemy::MoveWait Enemy::waitForMoveEvent(const btNodeType *watcher, quint64 &seen)
{
    const QDeadlineTimer limit(eventLimit.load());
    AnnotatedLocker locker(&eventMutex);
    for (;;) {
        if (stopRequested(watcher))
            return MoveWait::Stopped;
        if (moveEventCount != seen) {
            // Several events collapse into one: with seen at 3 and the count at 6, one Event is
            // returned and the next call waits for the count to pass 6.
            seen = moveEventCount;
            activity.fetch_add(1, std::memory_order_relaxed);
            return MoveWait::Event;
        }
        if (limit.hasExpired()) {
            activity.fetch_add(1, std::memory_order_relaxed);
            return MoveWait::TimedOut;
        }
        // The result is ignored because the loop tests everything again. With 30000 ms left this
        // waits at most 50 ms, with 20 ms left at most 20.
        locker.wait(&eventCond, QDeadlineTimer(qMin(stopPollMs, limit.remainingTime())));
    }
}

void Enemy::answer(bool value)
{
    // Value and count change under one lock, so a waiter that sees the count move also reads the
    // value stored with it.
    AnnotatedLocker locker(&mutex);
    if (target)
        target->returnValue = value;
    ++answerCount;
    finished.wakeAll();
}

void Enemy::moveEvent()
{
    AnnotatedLocker locker(&eventMutex);
    ++moveEventCount;
    eventCond.wakeAll();
}

void Enemy::requestArrived()
{
    // Taking the lock is the whole effect: act() released this mutex before it emitted, and
    // locking it here makes that thread's earlier writes visible.
    AnnotatedLocker locker(&mutex);
}

void Enemy::wakeWaiters()
{
    {
        AnnotatedLocker locker(&mutex);
        // Without this step act() would find its ticket unchanged and go back to waiting.
        // moveEventCount stays as it is, so a woken watcher with no stop flag raised simply waits
        // on.
        ++answerCount;
        ++wakeCount;
        finished.wakeAll();
        idle.wakeAll();
    }
    AnnotatedLocker locker(&eventMutex);
    eventCond.wakeAll();
}

void Enemy::detach()
{
    // Stored before the wake, so that a woken action returns false and a woken watcher stops
    // instead of waiting again.
    detached.store(true);
    wakeWaiters();
}

bool Enemy::isDetached() const
{
    return detached.load();
}

void Enemy::setTimeLimits(int moveLimitMs, int eventLimitMs)
{
    moveLimit.store(moveLimitMs);
    eventLimit.store(eventLimitMs);
}

quint64 Enemy::activitySoFar() const
{
    return activity.load(std::memory_order_relaxed);
}

void Enemy::moveTakenUp()
{
    activity.fetch_add(1, std::memory_order_relaxed);
}

void Enemy::idlePause()
{
    // Answers to other threads' requests do not end the pause: only a wake
    // meant for every waiter (a stop, the end of a game) does.
    const QDeadlineTimer deadline(idlePauseMs.load());
    AnnotatedLocker locker(&mutex);
    const quint64 ticket = wakeCount;
    while (wakeCount == ticket) {
        if (!locker.wait(&idle, deadline))
            break;
    }
}

void Enemy::setIdlePause(int ms)
{
    idlePauseMs.store(ms);
}

namespace {

std::atomic<int> allTreeThreads{0};

// Adds count to budget unless that passes limit.
bool take(std::atomic<int> &budget, int count, int limit)
{
    int used = budget.load();
    // A failed exchange reloads used, so the limit is tested against the latest count: 126 in use
    // plus 2 fits a limit of 128, but if another thread makes it 127 first, the retry finds 129
    // and refuses.
    do {
        if (used + count > limit)
            return false;
    } while (!budget.compare_exchange_weak(used, used + count));
    return true;
}

} // namespace

bool Enemy::reserveTreeThreads(Enemy *controller, int count)
{
    // The figure's budget first: while a refused reservation is being given
    // back, a figure's count never reads above its bound.
    if (controller && !take(controller->treeThreads, count, maxTreeThreadsPerFigure))
        return false;
    if (!take(allTreeThreads, count, maxTreeThreads)) {
        if (controller)
            controller->treeThreads.fetch_sub(count);
        return false;
    }
    return true;
}

void Enemy::releaseTreeThreads(Enemy *controller, int count)
{
    // Must get the same controller and count as the successful reservation; nothing here stops a
    // counter from falling below zero.
    if (controller)
        controller->treeThreads.fetch_sub(count);
    allTreeThreads.fetch_sub(count);
}

int Enemy::treeThreadsInUse()
{
    return allTreeThreads.load();
}
