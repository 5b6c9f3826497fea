// The game clock of a deterministic run whose trees are fibers of the GUI
// thread (TreeFiber), shared by the game's controllers (FiberHandshake) and
// its tick (TickDriver). Game time is a tick count that advances only while
// no tree runs: a fiber runs from its start until it waits (for an answer,
// a move event, an idle pause, its workers) and, once its wait is over,
// from where the GUI thread resumes it until its next wait. The GUI thread
// resumes the fibers whose waits are over one after another, in the order
// their waits ended, until none is left (runReady()): before the tick and
// between its rounds (awaitQuietTrees()), once the tick is over
// (endTick()), and soon after a wake from outside the trees. Requests wait
// for the next tick, where the GUI thread hands them to the figures in a
// fixed order; stops and wakes asked for by a tree take effect once every
// tree waits (settle(), before the tick). What one tree does between two
// such points never depends on how far another has got, so a seed gives
// the same games.
//
// Everything here belongs to the GUI thread: no lock is taken.
//
// A tree that makes passesWithoutWait loop passes without waiting waits
// a step time then, and so does one that runs nodeBound nodes without
// waiting or ending a pass (with a debug line), so that it cannot hold the
// game; counting its own work keeps that point the same from run to run.
#ifndef FIBERCLOCK_H
#define FIBERCLOCK_H

#include <QHash>
#include <QList>
#include <QObject>
#include <deque>
#include <functional>
#include <memory>


class FiberHandshake;
class TreeFiber;
class btNodeType;

// A tree thread of the game as the clock counts it.
struct FiberThread
{
    enum class Wait { None, Answer, MoveEvent, Idle, Workers, Threads };

    FiberHandshake *handshake = nullptr;
    quint64 id = 0;
    quint64 order = 0;
    // The worker group the fiber belongs to; 0 for a runner.
    quint64 group = 0;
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
    // Threads: how many it asks for; once decided, whether they are its.
    int threadsAsked = 0;
    bool decided = false;
    bool granted = false;
    // A wake reached the wait.
    bool woken = false;
    // Nodes run since the fiber last waited, and loop passes since it last
    // asked for a wait.
    quint64 nodesSinceWait = 0;
    int passes = 0;
    std::unique_ptr<TreeFiber> fiber;
};

class FiberClock
{
public:
    // How many loop passes a tree may make without waiting before it waits
    // a step time; and, for work that ends no pass, how many nodes it may run.
    static constexpr int passesWithoutWait = 10000;
    static constexpr quint64 nodeBound = 10000000;

    FiberClock();
    ~FiberClock();
    FiberClock(const FiberClock &) = delete;
    FiberClock &operator=(const FiberClock &) = delete;

    // A controller's protocol joins the clock: its rank among the game's
    // controllers (the order in which they were made).
    int join(FiberHandshake *handshake);

    // The bounds on tree threads. reserveThreads() waits until every tree
    // waits; then the reservations asked for are decided in the order of
    // the controllers and of the asking fibers, against what is taken then.
    bool reserveThreads(FiberHandshake *handshake, int count);
    void releaseThreads(FiberHandshake *handshake, int count);
    // The bound for all the game's figures (Enemy::maxTreeThreadsFor()).
    int threadBoundForAll() const;

    // A tree thread of handshake's controller: body runs in a fiber of its
    // own, which counts as running from now on and runs when the GUI thread
    // next resumes the fibers. group: its worker group (0: none).
    void startFiber(FiberHandshake *handshake, quint64 order, quint64 group, std::function<void()> body);
    // The fiber running now; null outside the trees.
    FiberThread *currentThread() const;
    // From a fiber: until the clock decides that its wait is over.
    void wait(FiberThread *thread);
    quint64 tick() const;
    // The clock ticks once for every figure's step end (TickDriver): a step
    // time is ticksPerStep ticks, 1 until the game's tick says otherwise.
    // Time limits and pauses count step times, as at real pace, where each
    // lasts from the moment it begins.
    void setTicksPerStep(int ticks);
    quint64 stepTicks() const;
    // A limit of ms of game time (Pace::ticksFor()'s step times), in ticks.
    quint64 ticksFor(int ms) const;
    // From a fiber, before each node: the fiber waits a step time once it
    // has run nodeBound nodes without waiting.
    void nodeRunning();
    // From a fiber: one of its loops has ended a pass without an idle pause.
    void passEnded();
    // From the GUI thread: handshake's waits are woken now.
    void wakeNow(FiberHandshake *handshake);
    // From a fiber: once every fiber waits, raises the flags of types and
    // wakes handshake's waits but those of the fiber from.
    void deferStop(FiberHandshake *handshake, quint64 from, quint64 group, const QList<btNodeType *> &types);

    // A parallel node's count workers form a group, started with its id.
    // waitForWorkers(): until every one has ended (true) or limitTicks have
    // passed (false; 0: no limit). endWorkers(): the group is over; its
    // stops that have not taken effect are dropped.
    quint64 beginWorkers(int count);
    bool waitForWorkers(quint64 group, int limitTicks);
    void endWorkers(quint64 group);

    // From the GUI thread, outside the fibers: resumes the fibers whose
    // waits are over until every fiber waits or has ended.
    void runReady();

    // The GUI thread's side of a tick (TickDriver).
    // Resumes the fibers until every one waits (runReady()).
    void awaitQuietTrees();
    // While no tree runs: decides the reservations of tree threads asked
    // for, carries out the stops and wakes that trees have asked for, and
    // lets go the waits that are over then (a request answered at once, a
    // parallel node whose worker has ended), so that those trees go on
    // before the tick instead of a tick later. False when there was nothing
    // to do.
    bool settle();
    // Advances the tick and carries out what trees asked for since the
    // last one. No wait ends before endTick().
    void beginTick();
    // Ends every wait that is over, and the trees go on.
    void endTick();
    // Always true: no tick goes ahead of a tree.
    bool kept();

private:
    struct DeferredStop
    {
        FiberHandshake *handshake = nullptr;
        quint64 from = 0;
        quint64 group = 0;
        QList<btNodeType *> types;
    };

    bool waitIsOver(const FiberThread *thread) const;
    bool releaseOverWaits();
    void release(FiberThread *thread);
    bool carryOutDeferredStops();
    // False when none was asked for.
    bool decideReservations();
    void leave(FiberThread *thread);
    // Resumes the fibers soon, from the event loop.
    void runSoon();

    QList<FiberThread *> waiting;
    // Fibers whose wait is over (or that have not run yet), in that order.
    std::deque<FiberThread *> ready;
    FiberThread *runningThread = nullptr;
    bool resuming = false;
    bool runPosted = false;
    quint64 ticks = 0;
    quint64 ticksPerStep = 1;
    bool inTick = false;
    quint64 nextId = 1;
    quint64 nextGroup = 1;
    QHash<quint64, int> groups;
    QList<DeferredStop> deferred;
    int controllers = 0;
    // Tree threads taken, per controller and in all.
    QHash<const FiberHandshake *, int> threadsTaken;
    int allThreadsTaken = 0;
    // Every fiber that has not ended, by id.
    QHash<quint64, FiberThread *> live;
    // Receives the posted runs; they are dropped with the clock.
    QObject poster;
};

#endif
