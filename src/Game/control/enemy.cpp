#include "enemy.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QHash>
#include <QStringList>
#include <QThread>

#include "agent.h"
#include "btnode.h"
#include "btnodetype.h"
#include "chaselog.h"
#include "pace.h"
#include "threadrandom.h"
#include "tsanannotations.h"

#include <algorithm>
#include <memory>

namespace {

constexpr int noLimit = -1;
// A watcher looks at its stop flags this often even when nobody wakes it
// (a flag raised by code that does not call wakeWaiters()).
constexpr qint64 stopPollMs = 50;

} // namespace

Enemy::Enemy()
{
}

Enemy::~Enemy()
{
    doneThinking();
}

Enemy::Enemy(Agent *target, btNode *tree)
{
    this->target = target;
    target->setMutex(&mutex);
    target->setWaitCondition(&finished);
    target->setEventMutex(&eventMutex);
    target->setEventCondition(&eventCond);
    target->setController(this);
    this->tree = tree;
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
    const bool result = Pace::isLockstep() ? actInLockstep(request, timeLimit) : actFreely(request, timeLimit);
    if (traced) {
        CHASE_DEBUG() << "finished waiting";
        CHASE_DEBUG() << "unlocked now";
    }
    return result;
}

bool Enemy::actFreely(void (Enemy::*request)(), int timeLimit)
{
    const QDeadlineTimer deadline = timeLimit < 0 ? QDeadlineTimer(QDeadlineTimer::Forever)
                                                  : QDeadlineTimer(timeLimit);
    quint64 ticket;
    {
        AnnotatedLocker locker(&mutex);
        ticket = answerCount;
    }
    doneThinking();
    {
        const TsanQueuedPost posting;
        emit (this->*request)();
    }
    AnnotatedLocker locker(&mutex);
    while (answerCount == ticket && !detached.load()) {
        if (!locker.wait(&finished, deadline))
            break;
    }
    return !detached.load() && target->returnValue;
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
    return target && target->collided.load();
}

bool Enemy::start()
{
    if (tree)
        tree->runBehavior(this);
    // A tree that has ended decides nothing more.
    doneThinking();
    CHASE_DEBUG() << "exit enemy";
    return true;
}

QString Enemy::name()
{
    return thename;
}

quint64 Enemy::moveEventsSoFar()
{
    AnnotatedLocker locker(Pace::isLockstep() ? &clockMutex() : &eventMutex);
    return moveEventCount;
}

bool Enemy::stopRequested(const btNodeType *watcher)
{
    return (watcher && watcher->stopFlag()) || !continueThinking() || detached.load();
}

Enemy::MoveWait Enemy::waitForMoveEvent(const btNodeType *watcher, quint64 &seen)
{
    if (Pace::isLockstep())
        return waitForMoveEventInLockstep(watcher, seen);
    const QDeadlineTimer limit(eventLimit.load());
    AnnotatedLocker locker(&eventMutex);
    for (;;) {
        if (stopRequested(watcher))
            return MoveWait::Stopped;
        if (moveEventCount != seen) {
            seen = moveEventCount;
            activity.fetch_add(1, std::memory_order_relaxed);
            return MoveWait::Event;
        }
        if (limit.hasExpired()) {
            activity.fetch_add(1, std::memory_order_relaxed);
            return MoveWait::TimedOut;
        }
        locker.wait(&eventCond, QDeadlineTimer(qMin(stopPollMs, limit.remainingTime())));
    }
}

void Enemy::answer(bool value)
{
    if (Pace::isLockstep()) {
        // Taken up when the waits are next let go: in a round before the
        // tick, or at the tick.
        AnnotatedLocker locker(&clockMutex());
        if (target)
            target->returnValue = value;
        ++answerCount;
        return;
    }
    if (!thinkingOverAnswer.exchange(true))
        controllersThinking.fetch_add(1);
    AnnotatedLocker locker(&mutex);
    if (target)
        target->returnValue = value;
    ++answerCount;
    finished.wakeAll();
}

void Enemy::moveEvent()
{
    if (Pace::isLockstep()) {
        AnnotatedLocker locker(&clockMutex());
        ++moveEventCount;
        return;
    }
    AnnotatedLocker locker(&eventMutex);
    ++moveEventCount;
    eventCond.wakeAll();
}

void Enemy::requestArrived()
{
    AnnotatedLocker locker(&mutex);
}

void Enemy::wakeWaiters()
{
    if (Pace::isLockstep()) {
        wakeWaitersInLockstep();
        return;
    }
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

void Enemy::detach()
{
    detached.store(true);
    // Cut off, the tree decides nothing the figures wait for.
    doneThinking();
    wakeWaiters();
}

bool Enemy::isThinkingOverAnswer() const
{
    return thinkingOverAnswer.load();
}

void Enemy::doneThinking()
{
    if (thinkingOverAnswer.exchange(false))
        controllersThinking.fetch_sub(1);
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
    doneThinking();
    if (Pace::isLockstep()) {
        idlePauseInLockstep();
        return;
    }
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
    if (controller)
        controller->treeThreads.fetch_sub(count);
    allTreeThreads.fetch_sub(count);
}

int Enemy::treeThreadsInUse()
{
    return allTreeThreads.load();
}

// The lockstep clock.

struct ClockedThread
{
    enum class Wait { None, Answer, MoveEvent, Idle, Workers };

    // The controller whose tree the thread runs, or whose figure it waits on.
    Enemy *controller = nullptr;
    quint64 id = 0;
    quint64 order = 0;
    // The worker group the thread belongs to; 0 for a runner.
    quint64 group = 0;
    // Started by threadStarting(); otherwise (a thread that is no tree
    // thread of the game) never counted.
    bool started = false;
    bool counted = false;
    // The wait in progress, None once it is over, and what ends it.
    Wait wait = Wait::None;
    // Answer: the answer count at the request; MoveEvent: the event count
    // the watcher has seen.
    quint64 ticket = 0;
    const btNodeType *watcher = nullptr;
    // The tick at which the wait ends anyway; 0: none.
    quint64 deadline = 0;
    quint64 workers = 0;
    // A wake reached the wait.
    bool woken = false;
    // Woken, under the clock's lock, when the wait is over: each thread
    // has its own, so that letting one go wakes no other.
    QWaitCondition released;
};

namespace {

// A stop or a wake asked for by a tree thread, for when every tree thread
// waits (settle(), else the next tick).
struct DeferredStop
{
    Enemy *controller = nullptr;
    // The thread that asked: its own later waits are not woken.
    quint64 from = 0;
    quint64 group = 0;
    QList<btNodeType *> types;
};

struct Clock
{
    QMutex mutex;
    // The GUI thread waits here until no tree thread runs.
    QWaitCondition quiet;
    QList<ClockedThread *> started;
    QList<ClockedThread *> waiting;
    int running = 0;
    quint64 tick = 0;
    bool inTick = false;
    bool kept = true;
    quint64 nextId = 1;
    quint64 nextGroup = 1;
    // Per worker group, its workers that have not ended.
    QHash<quint64, int> groups;
    QList<DeferredStop> deferred;
};

Clock &theClock()
{
    static Clock clock;
    return clock;
}

thread_local ClockedThread *currentThread = nullptr;
// For a thread that calls in without having been started as a tree thread.
thread_local std::unique_ptr<ClockedThread> unstartedThread;

bool onGuiThread()
{
    const QCoreApplication *application = QCoreApplication::instance();
    return application && QThread::currentThread() == application->thread();
}

// Under the clock's lock.
void stopCounting(Clock &clock, ClockedThread *thread)
{
    if (!thread->counted)
        return;
    thread->counted = false;
    if (--clock.running == 0)
        clock.quiet.wakeAll();
}

} // namespace

QMutex &Enemy::clockMutex()
{
    return theClock().mutex;
}

ClockedThread *Enemy::threadStarting(Enemy *controller, quint64 order, quint64 group)
{
    if (!Pace::isLockstep())
        return nullptr;
    Clock &clock = theClock();
    AnnotatedLocker locker(&clock.mutex);
    auto *thread = new ClockedThread;
    thread->controller = controller;
    thread->id = clock.nextId++;
    thread->order = order;
    thread->group = group;
    thread->started = true;
    thread->counted = true;
    clock.started.append(thread);
    ++clock.running;
    return thread;
}

void Enemy::threadEntered(ClockedThread *thread)
{
    currentThread = thread;
}

void Enemy::threadLeaving()
{
    ClockedThread *thread = currentThread;
    if (!thread || !thread->started)
        return;
    currentThread = nullptr;
    Clock &clock = theClock();
    AnnotatedLocker locker(&clock.mutex);
    clock.started.removeOne(thread);
    stopCounting(clock, thread);
    if (thread->group) {
        auto remaining = clock.groups.find(thread->group);
        if (remaining != clock.groups.end())
            --*remaining;
        // Its parallel node may go on now; nothing else can be over
        // between two ticks.
        if (!clock.inTick)
            releaseOverWaits();
    }
    delete thread;
}

ClockedThread *Enemy::clockedThread()
{
    if (!currentThread) {
        unstartedThread = std::make_unique<ClockedThread>();
        unstartedThread->id = theClock().nextId++;
        currentThread = unstartedThread.get();
    }
    currentThread->controller = this;
    return currentThread;
}

bool Enemy::waitIsOver(const ClockedThread *thread)
{
    const Clock &clock = theClock();
    Enemy *controller = thread->controller;
    const bool late = thread->deadline != 0 && clock.tick >= thread->deadline;
    switch (thread->wait) {
    case ClockedThread::Wait::None:
        return true;
    case ClockedThread::Wait::Answer:
        return controller->answerCount != thread->ticket || thread->woken || controller->detached.load()
            || !controller->continueThinking() || late;
    case ClockedThread::Wait::MoveEvent:
        return controller->moveEventCount != thread->ticket
            || controller->stopRequested(thread->watcher) || late;
    case ClockedThread::Wait::Idle:
        return thread->woken || controller->detached.load() || !controller->continueThinking() || late;
    case ClockedThread::Wait::Workers:
        return clock.groups.value(thread->workers) <= 0 || late;
    }
    return true;
}

void Enemy::waitInLockstep(AnnotatedLocker &locker, ClockedThread *thread)
{
    Clock &clock = theClock();
    thread->woken = false;
    if (waitIsOver(thread)) {
        thread->wait = ClockedThread::Wait::None;
        return;
    }
    stopCounting(clock, thread);
    clock.waiting.append(thread);
    while (thread->wait != ClockedThread::Wait::None)
        locker.wait(&thread->released);
}

bool Enemy::releaseOverWaits()
{
    Clock &clock = theClock();
    bool any = false;
    for (int i = 0; i < clock.waiting.size();) {
        ClockedThread *thread = clock.waiting[i];
        if (!waitIsOver(thread)) {
            ++i;
            continue;
        }
        // Counted before it wakes, so that no tick can pass in between.
        thread->wait = ClockedThread::Wait::None;
        if (thread->started) {
            thread->counted = true;
            ++clock.running;
        }
        clock.waiting.removeAt(i);
        thread->released.wakeOne();
        any = true;
    }
    return any;
}

bool Enemy::actInLockstep(void (Enemy::*request)(), int timeLimit)
{
    Clock &clock = theClock();
    AnnotatedLocker locker(&clock.mutex);
    // Once the game is over nothing more is asked of the figure.
    if (!continueThinking())
        return false;
    ClockedThread *thread = clockedThread();
    pendingRequests.append({thread->order, request});
    thread->wait = ClockedThread::Wait::Answer;
    thread->ticket = answerCount;
    thread->deadline = timeLimit < 0 ? 0 : clock.tick + quint64(Pace::ticksFor(timeLimit));
    waitInLockstep(locker, thread);
    return !detached.load() && target->returnValue;
}

Enemy::MoveWait Enemy::waitForMoveEventInLockstep(const btNodeType *watcher, quint64 &seen)
{
    Clock &clock = theClock();
    AnnotatedLocker locker(&clock.mutex);
    ClockedThread *thread = clockedThread();
    thread->wait = ClockedThread::Wait::MoveEvent;
    thread->ticket = seen;
    thread->watcher = watcher;
    thread->deadline = clock.tick + quint64(Pace::ticksFor(eventLimit.load()));
    waitInLockstep(locker, thread);
    thread->watcher = nullptr;
    if (stopRequested(watcher))
        return MoveWait::Stopped;
    activity.fetch_add(1, std::memory_order_relaxed);
    if (moveEventCount != seen) {
        seen = moveEventCount;
        return MoveWait::Event;
    }
    return MoveWait::TimedOut;
}

void Enemy::idlePauseInLockstep()
{
    Clock &clock = theClock();
    AnnotatedLocker locker(&clock.mutex);
    ClockedThread *thread = clockedThread();
    thread->wait = ClockedThread::Wait::Idle;
    thread->deadline = clock.tick + 1;
    waitInLockstep(locker, thread);
}

void Enemy::wakeWaitersInLockstep()
{
    Clock &clock = theClock();
    AnnotatedLocker locker(&clock.mutex);
    if (!onGuiThread()) {
        // Which of the other threads wait now depends on how far they have
        // got; once every one of them waits, they are woken.
        clock.deferred.append({this, clockedThread()->id, 0, {}});
        return;
    }
    for (ClockedThread *thread : std::as_const(clock.waiting)) {
        if (thread->controller == this)
            thread->woken = true;
    }
    if (!clock.inTick)
        releaseOverWaits();
}

quint64 Enemy::beginWorkers(int count)
{
    Clock &clock = theClock();
    AnnotatedLocker locker(&clock.mutex);
    const quint64 group = clock.nextGroup++;
    clock.groups.insert(group, count);
    return group;
}

bool Enemy::waitForWorkers(quint64 group, int limitTicks)
{
    Clock &clock = theClock();
    AnnotatedLocker locker(&clock.mutex);
    ClockedThread *thread = clockedThread();
    thread->wait = ClockedThread::Wait::Workers;
    thread->workers = group;
    thread->deadline = limitTicks > 0 ? clock.tick + quint64(limitTicks) : 0;
    waitInLockstep(locker, thread);
    return clock.groups.value(group) <= 0;
}

void Enemy::endWorkers(quint64 group)
{
    Clock &clock = theClock();
    AnnotatedLocker locker(&clock.mutex);
    clock.groups.remove(group);
    clock.deferred.removeIf([group](const DeferredStop &stop) { return stop.group == group; });
}

void Enemy::stopOnceAllWait(const QList<btNodeType *> &types, quint64 group)
{
    Clock &clock = theClock();
    AnnotatedLocker locker(&clock.mutex);
    clock.deferred.append({this, clockedThread()->id, group, types});
}

void Enemy::awaitQuietTrees(int boundMs)
{
    Clock &clock = theClock();
    QStringList late;
    quint64 tick;
    {
        AnnotatedLocker locker(&clock.mutex);
        const QDeadlineTimer deadline(boundMs);
        while (clock.running > 0) {
            if (!locker.wait(&clock.quiet, deadline))
                break;
        }
        tick = clock.tick + 1;
        for (ClockedThread *thread : std::as_const(clock.started)) {
            if (!thread->counted)
                continue;
            const Enemy *controller = thread->controller;
            late << QStringLiteral("\"%1\" of %2").arg(controller && controller->tree ? controller->tree->name() : QString(),
                                                        controller ? controller->thename : QString());
            stopCounting(clock, thread);
            clock.kept = false;
        }
    }
    for (const QString &tree : std::as_const(late))
        CHASE_DEBUG() << "tick " << tick << " goes ahead without the tree " << tree << ", which has run for "
                      << boundMs << " ms without waiting: this run is not deterministic";
}

namespace {

// Under the clock's lock, while no tree thread runs. The order in which
// the threads asked does not matter: every stop and wake is carried out.
bool carryOutDeferredStops(Clock &clock)
{
    if (clock.deferred.isEmpty())
        return false;
    QList<DeferredStop> stops;
    stops.swap(clock.deferred);
    for (const DeferredStop &stop : std::as_const(stops)) {
        for (btNodeType *type : stop.types)
            type->setStopFlag(true);
        for (ClockedThread *thread : std::as_const(clock.waiting)) {
            if (thread->controller == stop.controller && thread->id != stop.from)
                thread->woken = true;
        }
    }
    return true;
}

} // namespace

bool Enemy::settle()
{
    Clock &clock = theClock();
    AnnotatedLocker locker(&clock.mutex);
    const bool stopped = carryOutDeferredStops(clock);
    const bool released = releaseOverWaits();
    return stopped || released;
}

void Enemy::beginTick()
{
    Clock &clock = theClock();
    AnnotatedLocker locker(&clock.mutex);
    clock.inTick = true;
    ++clock.tick;
    carryOutDeferredStops(clock);
}

bool Enemy::deliverRequests()
{
    QList<PendingRequest> requests;
    {
        AnnotatedLocker locker(&clockMutex());
        requests.swap(pendingRequests);
    }
    std::stable_sort(requests.begin(), requests.end(),
                     [](const PendingRequest &a, const PendingRequest &b) { return a.order < b.order; });
    for (const PendingRequest &pending : std::as_const(requests))
        emit (this->*pending.request)();
    return !requests.isEmpty();
}

void Enemy::endTick()
{
    Clock &clock = theClock();
    AnnotatedLocker locker(&clock.mutex);
    clock.inTick = false;
    releaseOverWaits();
}

quint64 Enemy::ticksSoFar()
{
    AnnotatedLocker locker(&clockMutex());
    return theClock().tick;
}

bool Enemy::lockstepKept()
{
    AnnotatedLocker locker(&clockMutex());
    return theClock().kept;
}
