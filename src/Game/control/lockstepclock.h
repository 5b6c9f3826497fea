// The game clock of a lockstep run, shared by the game's controllers
// (LockstepHandshake) and its tick (TickDriver). Game time is a tick count
// that the GUI thread advances only while no tree thread runs: a tree
// thread counts as running from its start until it waits (for an answer, a
// move event, an idle pause, its workers) and again once its wait is over,
// and every wait, on a condition of the thread's own, ends only when
// another thread has decided that it is over and counted the waiter as
// running again. Requests wait for the next tick, where the GUI thread
// hands them to the figures in a fixed order; stops and wakes asked for by
// a tree thread take effect once every tree thread waits (settle(), before
// the tick), and so do the requests that a figure answers at once (a
// refused move): a tree may try again within the tick, as it can within a
// step of a free run. So what one tree thread does between two such points
// never depends on how far another has got, and a seed gives the same
// games under any load.
//
// The clock's lock guards everything here, the records of the tree threads
// and what the game's LockstepHandshakes keep (answer and move event
// counts, the figure's returnValue, the pending requests).
#ifndef LOCKSTEPCLOCK_H
#define LOCKSTEPCLOCK_H

#include <QHash>
#include <QList>
#include <QMutex>
#include <QWaitCondition>

class AnnotatedLocker;
class LockstepClock;
class LockstepHandshake;
class btNodeType;

// A tree thread as the clock counts it.
struct ClockedThread
{
    enum class Wait { None, Answer, MoveEvent, Idle, Workers, Threads };

    LockstepClock *clock = nullptr;
    // The protocol of the controller whose tree the thread runs, or whose
    // figure it waits on.
    LockstepHandshake *handshake = nullptr;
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
    // Threads: how many it asks for; once decided, whether they are its.
    int threadsAsked = 0;
    bool decided = false;
    bool granted = false;
    // Loop passes since the thread last waited.
    int passes = 0;
    // A wake reached the wait.
    bool woken = false;
    // Woken, under the clock's lock, when the wait is over: each thread has
    // its own, so that letting one go wakes no other.
    QWaitCondition released;
};

class LockstepClock
{
public:
    LockstepClock();
    ~LockstepClock();
    LockstepClock(const LockstepClock &) = delete;
    LockstepClock &operator=(const LockstepClock &) = delete;

    QMutex *mutex();

    // A controller's protocol joins the clock: its rank among the game's
    // controllers (the order in which they were made).
    int join(LockstepHandshake *handshake);

    // The bounds on tree threads. reserveThreads() waits until every tree
    // thread waits; then the reservations asked for are decided in the
    // order of the controllers and of the asking threads, against what
    // is taken then: the same runs are refused on any machine.
    bool reserveThreads(LockstepHandshake *handshake, int count);
    void releaseThreads(LockstepHandshake *handshake, int count);
    // The bound for all the game's figures (Enemy::maxTreeThreadsFor()).
    int threadBoundForAll();

    // Before a tree thread of handshake's controller starts: from now on it
    // counts as running. group: its worker group (0: none).
    ClockedThread *threadStarting(LockstepHandshake *handshake, quint64 order, quint64 group);
    // In the thread itself, the first and the last thing it does (thread
    // may be null: a thread of a free run).
    static void threadEntered(ClockedThread *thread);
    static void threadLeaving();

    // Under the lock. The calling thread's record, waiting on handshake's
    // figure; a thread not started by threadStarting() gets one of its own,
    // never counted.
    ClockedThread *currentThread(LockstepHandshake *handshake);
    // Until another thread has decided that thread's wait is over.
    void wait(AnnotatedLocker &locker, ClockedThread *thread);
    quint64 tick() const;
    // From the GUI thread: handshake's waits are woken now.
    void wakeNow(LockstepHandshake *handshake);
    // From a tree thread: once every tree thread waits, raises the flags of
    // types and wakes handshake's waits but those of the thread from.
    void deferStop(LockstepHandshake *handshake, quint64 from, quint64 group, const QList<btNodeType *> &types);

    // A parallel node's count workers form a group, started with its id.
    // waitForWorkers(): until every one has ended (true) or limitTicks have
    // passed (false; 0: no limit). endWorkers(): the group is over; its
    // stops that have not taken effect are dropped.
    quint64 beginWorkers(int count);
    bool waitForWorkers(LockstepHandshake *handshake, quint64 group, int limitTicks);
    void endWorkers(quint64 group);

    // A tree thread that makes this many loop passes without waiting pauses
    // for a tick (passEnded()): a count of the tree's own work, so that a
    // tree that never waits holds the clock for the same game time on any
    // machine, stopped or slowed.
    static constexpr int passesWithoutWait = 10000;
    // From a tree thread: one of its loops has ended a pass without an
    // idle pause.
    void passEnded(LockstepHandshake *handshake);

    // The GUI thread's side of a tick (TickDriver).
    // Waits until no tree thread runs, at most sliceMs; whether none runs.
    // The tick never goes ahead without a tree: when this is false the
    // caller lets the event loop run and asks again.
    bool awaitQuietTrees(int sliceMs);
    // While no tree thread runs: carries out at once the stops and wakes
    // that tree threads have asked for, and lets go the waits that are over
    // then (a request answered at once, a parallel node whose worker has
    // ended), so that those trees go on before the tick instead of a tick
    // later. False when there was nothing to do.
    bool settle();
    // Advances the tick and carries out the stops and wakes that tree
    // threads asked for since the last one. No wait ends before endTick().
    void beginTick();
    // Ends every wait that is over: the trees go on.
    void endTick();
    quint64 ticksSoFar();
    // False once a thread that the clock does not count (one that no
    // controller started) has waited on it: its timing was the machine's.
    bool kept();

private:
    // A stop or a wake asked for by a tree thread, for when every tree
    // thread waits (settle(), else the next tick).
    struct DeferredStop
    {
        LockstepHandshake *handshake = nullptr;
        // The thread that asked: its own later waits are not woken.
        quint64 from = 0;
        quint64 group = 0;
        QList<btNodeType *> types;
    };

    // Under the lock.
    bool waitIsOver(const ClockedThread *thread) const;
    // False when no wait was over.
    bool releaseOverWaits();
    void stopCounting(ClockedThread *thread);
    bool carryOutDeferredStops();
    // False when none was asked for.
    bool decideReservations();
    void leave(ClockedThread *thread);

    QMutex lock;
    // The GUI thread waits here until no tree thread runs.
    QWaitCondition quiet;
    QList<ClockedThread *> started;
    QList<ClockedThread *> waiting;
    int running = 0;
    quint64 ticks = 0;
    bool inTick = false;
    bool lockstepKept = true;
    quint64 nextId = 1;
    quint64 nextGroup = 1;
    // Per worker group, its workers that have not ended.
    QHash<quint64, int> groups;
    QList<DeferredStop> deferred;
    int controllers = 0;
    // Tree threads taken, per controller and in all.
    QHash<const LockstepHandshake *, int> threadsTaken;
    int allThreadsTaken = 0;
};

#endif
