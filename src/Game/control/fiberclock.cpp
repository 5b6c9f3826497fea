/*
 * Runs tree fibers in turn on one thread and decides, against a tick counter, when each may go on.
 * A fiber fills in its wait's kind and deadline and calls wait(), which parks it in the waiting
 * list; releaseOverWaits() moves it to the ready queue, and runReady() resumes that queue until it
 * is empty. Stops and thread reservations are only noted while fibers run; settle() or beginTick()
 * carries them out. beginTick() needs its endTick(), since wakes and ending workers let no wait go
 * between the two.
 */
#include "fiberclock.h"

#include <algorithm>

#include "btnodetype.h"
#include "chaselog.h"
#include "enemy.h"
#include "fiberhandshake.h"
#include "pace.h"
#include "treefiber.h"

FiberClock::FiberClock() = default;

// Every fiber has ended by now (the game's runners are over); one that has
// not is left as it is, its stack never unwound from outside.
FiberClock::~FiberClock()
{
    for (FiberThread *thread : std::as_const(live))
        thread->fiber.release();
}

void FiberClock::startFiber(FiberHandshake *handshake, quint64 order, quint64 group, std::function<void()> body)
{
    auto *thread = new FiberThread;
    thread->handshake = handshake;
    thread->id = nextId++;
    thread->order = order;
    thread->group = group;
    // leave() runs on the fiber itself, after the body, so the worker count drops before
    // runReady() sees the fiber ended and deletes it.
    thread->fiber = std::make_unique<TreeFiber>([this, thread, body = std::move(body)] {
        body();
        leave(thread);
    });
    live.insert(thread->id, thread);
    ready.push_back(thread);
    if (!TreeFiber::current())
        runSoon();
}

FiberThread *FiberClock::currentThread() const
{
    return runningThread;
}

quint64 FiberClock::tick() const
{
    return ticks;
}

void FiberClock::setTicksPerStep(int ticks)
{
    // At least 1: with 0 a pause's deadline would be the current tick, so it would be over at once
    // and hold nothing back.
    ticksPerStep = quint64(qMax(ticks, 1));
}

quint64 FiberClock::stepTicks() const
{
    return ticksPerStep;
}

quint64 FiberClock::ticksFor(int ms) const
{
    return quint64(Pace::ticksFor(ms)) * ticksPerStep;
}

bool FiberClock::waitIsOver(const FiberThread *thread) const
{
    const bool late = thread->deadline != 0 && ticks >= thread->deadline;
    switch (thread->wait) {
    case FiberThread::Wait::None:
        return true;
    case FiberThread::Wait::Workers:
        return groups.value(thread->workers) <= 0 || late;
    // A reservation ignores the deadline: only a decision ends it.
    case FiberThread::Wait::Threads:
        return thread->decided;
    default:
        return late || thread->handshake->waitIsOver(*thread);
    }
}

// The caller first sets the wait's kind, its deadline and the fields that kind needs. A wait that
// is already over returns without suspending and leaves nodesSinceWait counting on; passes
// restarts either way.
void FiberClock::wait(FiberThread *thread)
{
    thread->woken = false;
    thread->passes = 0;
    if (waitIsOver(thread)) {
        thread->wait = FiberThread::Wait::None;
        return;
    }
    waiting.append(thread);
    thread->fiber->suspend();
    thread->nodesSinceWait = 0;
}

void FiberClock::nodeRunning()
{
    FiberThread *thread = runningThread;
    if (!thread || ++thread->nodesSinceWait < nodeBound)
        return;
    CHASE_DEBUG() << "the tree " << thread->handshake->describeTree() << " has run " << nodeBound
                  << " nodes without waiting: it waits for the next tick";
    thread->wait = FiberThread::Wait::Idle;
    thread->deadline = ticks + ticksPerStep;
    wait(thread);
}

void FiberClock::passEnded()
{
    FiberThread *thread = runningThread;
    if (!thread || ++thread->passes < passesWithoutWait)
        return;
    thread->wait = FiberThread::Wait::Idle;
    thread->deadline = ticks + ticksPerStep;
    wait(thread);
}

void FiberClock::release(FiberThread *thread)
{
    thread->wait = FiberThread::Wait::None;
    ready.push_back(thread);
}

bool FiberClock::releaseOverWaits()
{
    bool any = false;
    // The index stays put after a removal, as the next entry moves into its place; going front to
    // back keeps the order in which the waits began.
    for (int i = 0; i < waiting.size();) {
        FiberThread *thread = waiting[i];
        if (!waitIsOver(thread)) {
            ++i;
            continue;
        }
        waiting.removeAt(i);
        release(thread);
        any = true;
    }
    return any;
}

void FiberClock::leave(FiberThread *thread)
{
    if (!thread->group)
        return;
    auto remaining = groups.find(thread->group);
    if (remaining != groups.end())
        --*remaining;
    // Its parallel node may go on now; nothing else can be over between
    // two ticks.
    if (!inTick)
        releaseOverWaits();
}

// Returns at once when called from a fiber or from inside its own loop, so fibers are never
// nested. Entries added while a fiber runs are resumed by the same loop.
void FiberClock::runReady()
{
    if (resuming || TreeFiber::current())
        return;
    resuming = true;
    while (!ready.empty()) {
        FiberThread *thread = ready.front();
        ready.pop_front();
        runningThread = thread;
        thread->fiber->resume();
        runningThread = nullptr;
        if (thread->fiber->hasEnded()) {
            live.remove(thread->id);
            delete thread;
        }
    }
    resuming = false;
}

void FiberClock::runSoon()
{
    if (runPosted)
        return;
    runPosted = true;
    QMetaObject::invokeMethod(&poster, [this] {
        // Cleared before the run, so that a wake during it can post another.
        runPosted = false;
        runReady();
    }, Qt::QueuedConnection);
}

void FiberClock::wakeNow(FiberHandshake *handshake)
{
    for (FiberThread *thread : std::as_const(waiting)) {
        if (thread->handshake == handshake)
            thread->woken = true;
    }
    // During a tick only the flags are set; endTick() lets the waits go.
    if (!inTick && releaseOverWaits())
        runSoon();
}

void FiberClock::deferStop(FiberHandshake *handshake, quint64 from, quint64 group, const QList<btNodeType *> &types)
{
    deferred.append({handshake, from, group, types});
}

quint64 FiberClock::beginWorkers(int count)
{
    const quint64 group = nextGroup++;
    groups.insert(group, count);
    return group;
}

bool FiberClock::waitForWorkers(quint64 group, int limitTicks)
{
    FiberThread *thread = currentThread();
    thread->wait = FiberThread::Wait::Workers;
    thread->workers = group;
    // A limit of 5 at tick 12 gives deadline 17. The wait can end either way, so the group's
    // count, not the wake, decides the result.
    thread->deadline = limitTicks > 0 ? ticks + quint64(limitTicks) : 0;
    wait(thread);
    return groups.value(group) <= 0;
}

void FiberClock::endWorkers(quint64 group)
{
    groups.remove(group);
    deferred.removeIf([group](const DeferredStop &stop) { return stop.group == group; });
}

// The order in which the fibers asked does not matter: every stop and wake
// is carried out.
bool FiberClock::carryOutDeferredStops()
{
    if (deferred.isEmpty())
        return false;
    QList<DeferredStop> stops;
    stops.swap(deferred);
    for (const DeferredStop &stop : std::as_const(stops)) {
        for (btNodeType *type : stop.types)
            type->setStopFlag(true);
        for (FiberThread *thread : std::as_const(waiting)) {
            if (thread->handshake == stop.handshake && thread->id != stop.from)
                thread->woken = true;
        }
    }
    return true;
}

// The fibers never run beside the GUI thread: once they are resumed, every
// one waits or has ended, and no bound in time is needed.
void FiberClock::awaitQuietTrees()
{
    runReady();
}

int FiberClock::join(FiberHandshake *)
{
    // The old count is the rank: three controllers get 0, 1 and 2, and the bound for all is then
    // worked out for 3.
    return controllers++;
}

// Only a tree asks: outside the fibers nothing is taken.
bool FiberClock::reserveThreads(FiberHandshake *, int count)
{
    FiberThread *thread = currentThread();
    if (!thread)
        return false;
    thread->wait = FiberThread::Wait::Threads;
    thread->threadsAsked = count;
    thread->decided = false;
    thread->granted = false;
    thread->deadline = 0;
    wait(thread);
    return thread->granted;
}

void FiberClock::releaseThreads(FiberHandshake *handshake, int count)
{
    threadsTaken[handshake] -= count;
    allThreadsTaken -= count;
}

int FiberClock::threadBoundForAll() const
{
    return Enemy::maxTreeThreadsFor(controllers);
}

bool FiberClock::decideReservations()
{
    QList<FiberThread *> asking;
    for (FiberThread *thread : std::as_const(waiting)) {
        if (thread->wait == FiberThread::Wait::Threads && !thread->decided)
            asking.append(thread);
    }
    std::stable_sort(asking.begin(), asking.end(), [](const FiberThread *a, const FiberThread *b) {
        const int rankA = a->handshake->rank(), rankB = b->handshake->rank();
        return rankA != rankB ? rankA < rankB : a->order < b->order;
    });
    // A refusal takes nothing, so a later, smaller request may still fit: with 120 taken by a
    // figure, 10 more are refused but 8 make exactly 128 and pass, if the bound for all allows it.
    for (FiberThread *thread : std::as_const(asking)) {
        int &taken = threadsTaken[thread->handshake];
        const int count = thread->threadsAsked;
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

bool FiberClock::settle()
{
    // All three run even when an earlier one did something, and the waits are looked at last, so
    // that fresh decisions and wakes count in this round.
    const bool decided = decideReservations();
    const bool stopped = carryOutDeferredStops();
    const bool released = releaseOverWaits();
    return decided || stopped || released;
}

void FiberClock::beginTick()
{
    inTick = true;
    ++ticks;
    decideReservations();
    carryOutDeferredStops();
}

void FiberClock::endTick()
{
    // Cleared before the fibers run: leave() releases a parallel node only outside a tick, so its
    // last worker's end would otherwise not let it go on.
    inTick = false;
    releaseOverWaits();
    runReady();
}

bool FiberClock::kept()
{
    return true;
}
