/*
 * Blocks and releases the tree threads of a game so that a tick passes only between their bursts
 * of work. A thread fills in the wait fields of its own record, and wait() then takes it out of
 * the running count. Once that count is zero, the GUI side can call settle() to let trees go on
 * within the tick, or beginTick() and then endTick() around a new one. The wait fields, the count
 * and the list of waiting threads change only under the one lock, and releaseOverWaits() is what
 * ends a wait that has blocked.
 */
#include "lockstepclock.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QThread>
#include <algorithm>
#include <memory>

#include "btnodetype.h"
#include "chaselog.h"
#include "enemy.h"
#include "lockstephandshake.h"
#include "tsanannotations.h"

namespace {

// Set by threadEntered(), or by currentThread() on the first call from a thread that was not
// started through the clock.
thread_local ClockedThread *threadRecord = nullptr;
// For a thread that calls in without having been started as a tree thread.
thread_local std::unique_ptr<ClockedThread> unstartedThread;

} // namespace

LockstepClock::LockstepClock() = default;

LockstepClock::~LockstepClock() = default;

QMutex *LockstepClock::mutex()
{
    return &lock;
}

ClockedThread *LockstepClock::threadStarting(LockstepHandshake *handshake, quint64 order, quint64 group)
{
    AnnotatedLocker locker(&lock);
    auto *thread = new ClockedThread;
    thread->clock = this;
    thread->handshake = handshake;
    thread->id = nextId++;
    thread->order = order;
    thread->group = group;
    thread->started = true;
    thread->counted = true;
    started.append(thread);
    // Counted before the thread itself runs, so awaitQuietTrees() cannot find the trees quiet
    // between this call and the thread's first step.
    ++running;
    return thread;
}

void LockstepClock::threadEntered(ClockedThread *thread)
{
    threadRecord = thread;
}

void LockstepClock::threadLeaving()
{
    ClockedThread *thread = threadRecord;
    if (!thread || !thread->started)
        return;
    // Cleared first, because leave() deletes the record.
    threadRecord = nullptr;
    thread->clock->leave(thread);
}

void LockstepClock::leave(ClockedThread *thread)
{
    AnnotatedLocker locker(&lock);
    started.removeOne(thread);
    stopCounting(thread);
    if (thread->group) {
        // The group may already have been removed by endWorkers(), hence find() and not
        // operator[], which would insert it again.
        auto remaining = groups.find(thread->group);
        if (remaining != groups.end())
            --*remaining;
        // Its parallel node may go on now; nothing else can be over
        // between two ticks.
        if (!inTick)
            releaseOverWaits();
    }
    delete thread;
}

ClockedThread *LockstepClock::currentThread(LockstepHandshake *handshake)
{
    if (!threadRecord) {
        lockstepKept = false;
        unstartedThread = std::make_unique<ClockedThread>();
        unstartedThread->clock = this;
        unstartedThread->id = nextId++;
        threadRecord = unstartedThread.get();
    }
    // Set on each call: the wait that follows is judged and woken through this handshake.
    threadRecord->handshake = handshake;
    return threadRecord;
}

quint64 LockstepClock::tick() const
{
    return ticks;
}

void LockstepClock::stopCounting(ClockedThread *thread)
{
    // A thread that is not counted, because it waits already or was never started here, must not
    // lower the count a second time.
    if (!thread->counted)
        return;
    thread->counted = false;
    if (--running == 0)
        quiet.wakeAll();
}

bool LockstepClock::waitIsOver(const ClockedThread *thread) const
{
    // With a deadline of 8 the wait is late from tick 8 on; 0 means that it never is.
    const bool late = thread->deadline != 0 && ticks >= thread->deadline;
    switch (thread->wait) {
    case ClockedThread::Wait::None:
        return true;
    case ClockedThread::Wait::Workers:
        // value() gives 0 for a group that is gone, so waiting on an ended group is over at once.
        return groups.value(thread->workers) <= 0 || late;
    case ClockedThread::Wait::Threads:
        return thread->decided;
    default:
        return late || thread->handshake->waitIsOver(*thread);
    }
}

void LockstepClock::wait(AnnotatedLocker &locker, ClockedThread *thread)
{
    // Only wakes that arrive during this wait may end it, so an earlier one is forgotten here.
    thread->woken = false;
    thread->passes = 0;
    // A wait that is over already, such as for workers that have all ended, returns with the
    // thread still counted as running.
    if (waitIsOver(thread)) {
        thread->wait = ClockedThread::Wait::None;
        return;
    }
    stopCounting(thread);
    waiting.append(thread);
    // A condition variable may wake without cause; the loop holds the thread until
    // releaseOverWaits() has set its wait to None.
    while (thread->wait != ClockedThread::Wait::None)
        locker.wait(&thread->released);
}

bool LockstepClock::releaseOverWaits()
{
    bool any = false;
    // The index moves on only past a thread that stays: removeAt() shifts the next one into the
    // same place.
    for (int i = 0; i < waiting.size();) {
        ClockedThread *thread = waiting[i];
        if (!waitIsOver(thread)) {
            ++i;
            continue;
        }
        // Counted before it wakes, so that no tick can pass in between.
        thread->wait = ClockedThread::Wait::None;
        if (thread->started) {
            thread->counted = true;
            ++running;
        }
        waiting.removeAt(i);
        thread->released.wakeOne();
        any = true;
    }
    return any;
}

void LockstepClock::wakeNow(LockstepHandshake *handshake)
{
    for (ClockedThread *thread : std::as_const(waiting)) {
        if (thread->handshake == handshake)
            thread->woken = true;
    }
    // Within a tick the marks are only kept, and endTick() lets the threads go.
    if (!inTick)
        releaseOverWaits();
}

void LockstepClock::deferStop(LockstepHandshake *handshake, quint64 from, quint64 group,
                              const QList<btNodeType *> &types)
{
    deferred.append({handshake, from, group, types});
}

quint64 LockstepClock::beginWorkers(int count)
{
    AnnotatedLocker locker(&lock);
    const quint64 group = nextGroup++;
    groups.insert(group, count);
    return group;
}

bool LockstepClock::waitForWorkers(LockstepHandshake *handshake, quint64 group, int limitTicks)
{
    AnnotatedLocker locker(&lock);
    ClockedThread *thread = currentThread(handshake);
    thread->wait = ClockedThread::Wait::Workers;
    thread->workers = group;
    // A limit of 5 set at tick 10 ends the wait at tick 15.
    thread->deadline = limitTicks > 0 ? ticks + quint64(limitTicks) : 0;
    wait(locker, thread);
    // Asks the group again instead of the cause of the wake: workers that have all ended by the
    // deadline tick still count as ended.
    return groups.value(group) <= 0;
}

void LockstepClock::endWorkers(quint64 group)
{
    AnnotatedLocker locker(&lock);
    groups.remove(group);
    deferred.removeIf([group](const DeferredStop &stop) { return stop.group == group; });
}

bool LockstepClock::awaitQuietTrees(int sliceMs)
{
    AnnotatedLocker locker(&lock);
    // Made once, so that repeated wake-ups share one slice instead of each starting a new one.
    const QDeadlineTimer deadline(sliceMs);
    while (running > 0) {
        if (!locker.wait(&quiet, deadline))
            break;
    }
    // Read again after a timeout, since the last thread may have stopped just then.
    return running == 0;
}

void LockstepClock::passEnded(LockstepHandshake *handshake)
{
    AnnotatedLocker locker(&lock);
    ClockedThread *thread = currentThread(handshake);
    // wait() sets the count back to 0, so 9999 passes return here and the 10000th pauses until the
    // next tick.
    if (++thread->passes < passesWithoutWait)
        return;
    thread->wait = ClockedThread::Wait::Idle;
    thread->deadline = ticks + 1;
    wait(locker, thread);
}

// While no tree thread runs. The order in which the threads asked does not
// matter: every stop and wake is carried out.
bool LockstepClock::carryOutDeferredStops()
{
    if (deferred.isEmpty())
        return false;
    // Only marks are set here; the caller must still run releaseOverWaits() for the woken threads
    // to go on.
    QList<DeferredStop> stops;
    stops.swap(deferred);
    for (const DeferredStop &stop : std::as_const(stops)) {
        for (btNodeType *type : stop.types)
            type->setStopFlag(true);
        for (ClockedThread *thread : std::as_const(waiting)) {
            if (thread->handshake == stop.handshake && thread->id != stop.from)
                thread->woken = true;
        }
    }
    return true;
}

int LockstepClock::join(LockstepHandshake *)
{
    AnnotatedLocker locker(&lock);
    // The first controller gets rank 0, the next 1.
    return controllers++;
}

bool LockstepClock::reserveThreads(LockstepHandshake *handshake, int count)
{
    AnnotatedLocker locker(&lock);
    ClockedThread *thread = currentThread(handshake);
    thread->wait = ClockedThread::Wait::Threads;
    thread->threadsAsked = count;
    // Must be false before wait(), or an earlier decision would end this wait at once.
    thread->decided = false;
    thread->granted = false;
    thread->deadline = 0;
    wait(locker, thread);
    return thread->granted;
}

void LockstepClock::releaseThreads(LockstepHandshake *handshake, int count)
{
    AnnotatedLocker locker(&lock);
    threadsTaken[handshake] -= count;
    allThreadsTaken -= count;
}

int LockstepClock::threadBoundForAll()
{
    AnnotatedLocker locker(&lock);
    return Enemy::maxTreeThreadsFor(controllers);
}

bool LockstepClock::decideReservations()
{
    QList<ClockedThread *> asking;
    for (ClockedThread *thread : std::as_const(waiting)) {
        if (thread->wait == ClockedThread::Wait::Threads && !thread->decided)
            asking.append(thread);
    }
    // Sorted by rank, then by the threads' order, because the waiting list reflects which thread
    // happened to block first.
    std::stable_sort(asking.begin(), asking.end(), [](const ClockedThread *a, const ClockedThread *b) {
        const int rankA = a->handshake->rank(), rankB = b->handshake->rank();
        return rankA != rankB ? rankA < rankB : a->order < b->order;
    });
    for (ClockedThread *thread : std::as_const(asking)) {
        int &taken = threadsTaken[thread->handshake];
        const int count = thread->threadsAsked;
        // Both bounds must hold, and a refusal takes nothing: with 6 of 8 taken, a request for 3
        // is refused and a later one for 2 still granted.
        thread->granted = taken + count <= Enemy::maxTreeThreadsPerFigure
            && allThreadsTaken + count <= Enemy::maxTreeThreadsFor(controllers);
        if (thread->granted) {
            taken += count;
            allThreadsTaken += count;
        }
        thread->decided = true;
    }
    return !asking.isEmpty();
}

bool LockstepClock::settle()
{
    AnnotatedLocker locker(&lock);
    // Decisions and wakes come before the release, which reads them. Each result has its own
    // variable so that all three steps run, which a chain of || would cut short.
    const bool decided = decideReservations();
    const bool stopped = carryOutDeferredStops();
    const bool released = releaseOverWaits();
    return decided || stopped || released;
}

void LockstepClock::beginTick()
{
    AnnotatedLocker locker(&lock);
    // Keeps leave() and wakeNow() from letting threads go before endTick().
    inTick = true;
    ++ticks;
    decideReservations();
    carryOutDeferredStops();
}

void LockstepClock::endTick()
{
    AnnotatedLocker locker(&lock);
    inTick = false;
    releaseOverWaits();
}

quint64 LockstepClock::ticksSoFar()
{
    AnnotatedLocker locker(&lock);
    return ticks;
}

bool LockstepClock::kept()
{
    AnnotatedLocker locker(&lock);
    return lockstepKept;
}
