// A figure's controller, and the one place where the tree threads meet the
// GUI thread. The tree's threads (its runner and the workers of its
// parallel nodes) call the action operations, which send a request to the
// figure (queued into the GUI thread) and block until the figure answers,
// a wake meant for them arrives (a finishing parallel worker, the end of a
// game) or their time limit passes; watchers block in waitForMoveEvent()
// until the figure ends a step or has a move refused. The figure, in the
// GUI thread, decides its answer and hands it over through answer() and
// moveEvent(). Nothing here emits a signal or calls out while it holds a
// lock, and no tree thread holds a lock while it runs a subtree, so the GUI
// thread never waits for a tree.
//
// The locks, what they guard and who waits on them:
// - mutex guards the figure's returnValue and answerCount. Actions take a
//   ticket (the count) before they ask and wait on finished until the count
//   moves past it; answer() and wakeWaiters() advance it. An answer given
//   between the request and the wait is therefore never missed, and a
//   spurious wake-up never ends a wait. Idle pauses of loops wait on idle
//   until wakeWaiters() advances wakeCount, so answers meant for others do
//   not cut them short.
// - eventMutex guards moveEventCount. Watchers note the count when they
//   begin, and wait on eventCond until it moves past what they have seen;
//   moveEvent() advances it, so an event that falls while a watcher tests
//   its condition (or runs its child) is seen at its next wait. They also
//   read their stop flags under it before each wait, so a stop announced by
//   wakeWaiters() cannot fall between the test and the wait.
//
// In a lockstep run (Pace::isLockstep()) neither lock is used: the clock's
// own lock (in enemy.cpp) guards the answer and move event counts, the
// returnValue, the pending requests and the records of the tree threads,
// and every wait, on one condition, ends only when another thread has
// decided that it is over and counted the waiter as running again. Game
// time is then a tick count that the GUI thread advances (TickDriver) only
// while no tree thread runs: a tree thread counts as running from its start
// until it waits (for an answer, a move event, an idle pause, its workers)
// and again once its wait is over. Requests wait for the next tick, where
// the GUI thread hands them to the figures in a fixed order; stops and
// wakes asked for by a tree thread take effect once every tree thread
// waits (settle(), before the tick), and so do the requests that a figure
// answers at once (a refused move): a tree may try again within the tick,
// as it can within a step of a free run. So what one tree thread does
// between two such points never depends on how far another has got, and a
// seed gives the same games under any load.
#ifndef ENEMY_H
#define ENEMY_H

#include <QList>
#include <QMutex>
#include <QString>
#include <QWaitCondition>
#include <atomic>

#include "btcharacter.h"
#include "figurecontroller.h"
#include "pace.h"

class Agent;
class btNode;
class btNodeType;
class AnnotatedLocker;
// A tree thread as the lockstep clock counts it (enemy.cpp).
struct ClockedThread;

class Enemy : public btCharacter, public FigureController
{
    Q_OBJECT
public:
    // The limits of the absolute moves and of a watcher's wait at the
    // normal pace (ms); a controller starts with them scaled to the pace
    // (Pace::gameTimeMs()), and its idle pause with one step time.
    static constexpr int normalTimeLimitMs = 30000;

    Enemy();
    Enemy(Agent *target, btNode *tree);
    ~Enemy() override;

    // The actions, called from the tree's threads.
    bool goUp();
    bool goDown();
    bool goLeft();
    bool goRight();
    bool forward();
    bool back();
    bool relativeLeft();
    bool relativeRight();
    bool stopMove();

    bool collision();
    bool start();
    QString name();

    // The watchers' wait. seen is the move event count the watcher has
    // seen: take it with moveEventsSoFar() when the watch begins.
    enum class MoveWait { Event, TimedOut, Stopped };
    quint64 moveEventsSoFar();
    // Event: the figure has ended a step or had a move refused since seen
    // (seen catches up). TimedOut: the event limit passed without one.
    // Stopped: watcher's stop flag is raised, the controller stopped
    // thinking or was detached; this wins over a pending event.
    MoveWait waitForMoveEvent(const btNodeType *watcher, quint64 &seen);

    // The figure's side, in the GUI thread: value becomes the figure's
    // returnValue and every pending action returns it.
    void answer(bool value) override;
    // The figure has ended a step or had a move refused.
    void moveEvent() override;
    // A request has reached the figure: orders what the asking thread did
    // before it asked before what the figure does now.
    void requestArrived() override;

    // Ends every pending action (each returns the figure's current
    // returnValue) and has every watcher look at its stop flags again.
    // Whoever raises a stop flag or stops the thinking calls it.
    void wakeWaiters();
    // For a tree that outlives its game: from now on every action returns
    // false and every watch stops at once, without reaching the figure.
    void detach();
    bool isDetached() const;

    // Between the figure's answer and the next time one of the tree's
    // threads asks the figure for something or pauses idle (a watcher
    // going back to its wait does not count: it does not move): the
    // tree is deciding what to do with the answer. At the maximum pace a
    // step waits for that (GameItem), as at any real pace a tree decides
    // well within one step.
    bool isThinkingOverAnswer() const;
    // Whether any controller is (FigureController::anyThinkingOverAnswer()):
    // at the maximum pace no figure's step ends then, so that game time
    // stands still while a tree decides, as it nearly does at any real pace.

    // Time limits of the absolute moves and of a watcher's wait (ms).
    void setTimeLimits(int moveLimitMs, int eventLimitMs);

    // The bounds on the threads parallel nodes start for their children: per
    // figure, and for all figures together. A tree whose parallel nodes
    // nest and share subtrees doubles its threads at every level.
    static constexpr int maxTreeThreadsPerFigure = 128;
    static constexpr int maxTreeThreads = 256;
    // Takes count threads from both budgets (this controller's, when there
    // is one, and the program's); false, and nothing taken, when either
    // would be passed.
    static bool reserveTreeThreads(Enemy *controller, int count);
    static void releaseTreeThreads(Enemy *controller, int count);
    // Threads taken now, by all figures.
    static int treeThreadsInUse();

    // What this controller's threads have set going so far: moves the
    // figure took up, and watches that saw a move event or reached their
    // limit. A loop pass that leaves it unchanged did not wait for the
    // world: it asked for nothing, or only for moves that were refused.
    quint64 activitySoFar() const;
    // The figure, in the GUI thread, has taken up a move.
    void moveTakenUp() override;
    // For a loop pass that set nothing going: waits one step time (less
    // when wakeWaiters() is called), so that a tree that never moves costs
    // next to nothing and still sees a stop within a step.
    void idlePause();
    void setIdlePause(int ms);

    // Lockstep. Before a tree thread of controller starts: from now on it
    // counts as running. order ranks its requests among those of the
    // controller's other threads at a tick; group: the worker group it
    // belongs to (0: none). Null without lockstep.
    static ClockedThread *threadStarting(Enemy *controller, quint64 order, quint64 group = 0);
    // In the thread itself, the first and the last thing it does.
    static void threadEntered(ClockedThread *thread);
    static void threadLeaving();

    // Lockstep: a parallel node's count workers form a group, started with
    // its id. waitForWorkers(): until every one has ended (true) or
    // limitTicks have passed (false; 0: no limit). endWorkers(): the group
    // is over; its stops that have not taken effect are dropped.
    quint64 beginWorkers(int count);
    bool waitForWorkers(quint64 group, int limitTicks);
    void endWorkers(quint64 group);
    // Lockstep, from a tree thread: once every tree thread waits, raises
    // the stop flags of types and wakes this controller's waiters (but the
    // caller's).
    void stopOnceAllWait(const QList<btNodeType *> &types, quint64 group);

    // Lockstep, the GUI thread's side of a tick (TickDriver).
    // Waits until no tree thread runs, at most boundMs. A thread still
    // running then stops counting until it next waits, with a debug line
    // naming its tree, and the run is no longer deterministic.
    static void awaitQuietTrees(int boundMs);
    // While no tree thread runs: carries out at once the stops and wakes
    // that tree threads have asked for, and lets go the waits that are over
    // then (a request answered at once, a parallel node whose worker has
    // ended), so that those trees go on before the tick instead of a tick
    // later. False when there was nothing to do.
    static bool settle();
    // Advances the tick and carries out the stops and wakes that tree
    // threads asked for since the last one. No wait ends before endTick().
    static void beginTick();
    // This controller's pending requests, handed to its figure in the
    // order of their threads.
    // False when there was none.
    bool deliverRequests();
    // Ends every wait that is over: the trees go on.
    static void endTick();
    static quint64 ticksSoFar();
    // False once a tick has gone ahead without waiting for a tree.
    static bool lockstepKept();

    QWaitCondition finished;
    QMutex mutex;
    QWaitCondition eventCond;
    QMutex eventMutex;
    Agent *target = nullptr;
    QString thename;

signals:
    void goUpSignal();
    void goDownSignal();
    void goLeftSignal();
    void goRightSignal();
    void stopMoveSignal();
    void forwardSignal();
    void backSignal();
    void relativeLeftSignal();
    void relativeRightSignal();
    void collisionSignal();

private:
    // The protocol shared by the nine actions. traced: write the lines
    // around the wait; timeLimit in ms, negative for none.
    bool act(void (Enemy::*request)(), int timeLimit, bool traced);
    bool stopRequested(const btNodeType *watcher);
    // A thread of the tree asks the figure for something, or pauses idle.
    void doneThinking();

    bool actFreely(void (Enemy::*request)(), int timeLimit);
    bool actInLockstep(void (Enemy::*request)(), int timeLimit);
    void wakeWaitersInLockstep();
    static QMutex &clockMutex();
    MoveWait waitForMoveEventInLockstep(const btNodeType *watcher, quint64 &seen);
    void idlePauseInLockstep();
    // Under the clock's lock: the calling thread's record, and its wait.
    ClockedThread *clockedThread();
    static void waitInLockstep(AnnotatedLocker &locker, ClockedThread *thread);
    static bool waitIsOver(const ClockedThread *thread);
    // False when no wait was over.
    static bool releaseOverWaits();

    struct PendingRequest
    {
        quint64 order;
        void (Enemy::*request)();
    };
    // Lockstep: the requests that wait for the next tick.
    QList<PendingRequest> pendingRequests;

    btNode *tree = nullptr;
    quint64 answerCount = 0;
    // wakeWaiters() calls, under mutex; idle pauses wait on idle for it.
    quint64 wakeCount = 0;
    QWaitCondition idle;
    quint64 moveEventCount = 0;
    std::atomic<bool> detached{false};
    std::atomic<int> moveLimit{Pace::gameTimeMs(normalTimeLimitMs)};
    std::atomic<int> eventLimit{Pace::gameTimeMs(normalTimeLimitMs)};
    std::atomic<int> idlePauseMs{Pace::stepTimeMs()};
    std::atomic<quint64> activity{0};
    std::atomic<int> treeThreads{0};
    std::atomic<bool> thinkingOverAnswer{false};
};

// The controller a game node type runs for: every tree of the game runs for
// an Enemy.
inline Enemy *controllerOf(btCharacter *self)
{
    return static_cast<Enemy *>(self);
}

// The figure that controller steers.
inline Agent *figureOf(btCharacter *self)
{
    return controllerOf(self)->target;
}

#endif
