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
// How the threads wait is the protocol's (Handshake), chosen when the
// controller is made: FreeHandshake, whose locks are the controller's own,
// or, in a lockstep run, FiberHandshake, whose tree threads are fibers of
// the GUI thread on the game's FiberClock and take no lock.
#ifndef ENEMY_H
#define ENEMY_H

#include <QList>
#include <QString>
#include <atomic>
#include <memory>

#include "btcharacter.h"
#include "figurecontroller.h"
#include "handshake.h"
#include "pace.h"

class Agent;
class FiberClock;
class TreeThread;
class WorkerGroup;
class btNode;
class btNodeType;

class Enemy : public btCharacter, public FigureController
{
    Q_OBJECT
public:
    // The limits of the absolute moves and of a watcher's wait at the
    // normal pace (ms); a controller starts with them scaled to the pace
    // (Pace::gameTimeMs()), and its idle pause with one step time.
    static constexpr int normalTimeLimitMs = 30000;

    Enemy();
    // A controller of a free run.
    Enemy(Agent *target, btNode *tree);
    // A controller of a lockstep run, whose trees are fibers on the game's
    // clock.
    Enemy(Agent *target, btNode *tree, std::shared_ptr<FiberClock> clock);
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
    // The name of the tree's root; empty without a tree.
    QString treeName() const;

    // The watchers' wait. seen is the move event count the watcher has
    // seen: take it with moveEventsSoFar() when the watch begins.
    using MoveWait = Handshake::MoveWait;
    quint64 moveEventsSoFar();
    // Event: the figure has ended a step or had a move refused since seen
    // (seen catches up). TimedOut: the event limit passed without one.
    // Stopped: watcher's stop flag is raised, the controller stopped
    // thinking or was detached; this wins over a pending event.
    MoveWait waitForMoveEvent(const btNodeType *watcher, quint64 &seen);

    // The figure's side, in the GUI thread: value becomes the figure's
    // returnValue and the actions it answers return it (the protocol says
    // which: in a free run the request the figure has, else the moves it
    // took up; in a lockstep run every pending action).
    void answer(bool value) override;
    // The figure has ended a step or had a move refused.
    void moveEvent() override;
    // A request has reached the figure: orders what the asking thread did
    // before it asked before what the figure does now.
    void requestArrived() override;

    // Ends every pending action (each returns the figure's current
    // returnValue) and has every watcher look at its stop flags again.
    // Whoever stops the thinking calls it.
    void wakeWaiters();
    // Free run: the same for the threads started by one of roots and roots
    // themselves only (a finishing parallel worker stops its siblings).
    // Lockstep: wakeWaiters().
    void wakeThreadsOf(const QList<const TreeThread *> &roots);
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
    // The protocols count a controller's start and end of it here.
    static void countThinking(int change);

    // Time limits of the absolute moves and of a watcher's wait (ms).
    void setTimeLimits(int moveLimitMs, int eventLimitMs);

    // The bounds on the threads parallel nodes start for their children: per
    // figure, and for all figures together. A tree whose parallel nodes
    // nest and share subtrees doubles its threads at every level.
    static constexpr int maxTreeThreadsPerFigure = 128;
    // The bound for all figures together: at least this, and never less
    // than the figures' bounds added up, so that one figure cannot take
    // every thread from another.
    static constexpr int minimumTreeThreads = 256;
    static int maxTreeThreadsFor(int figures);
    // The bound for all figures of this controller's game.
    int maxTreeThreads() const;
    // Takes count threads from both budgets (this controller's, when there
    // is one, and the program's); false, and nothing taken, when either
    // would be passed. In a lockstep run the clock decides, once every tree
    // thread waits and in a fixed order, so that which run is refused
    // never depends on how far the threads have got.
    static bool reserveTreeThreads(Enemy *controller, int count);
    static void releaseTreeThreads(Enemy *controller, int count);
    // Threads taken now by all figures of free runs.
    static int treeThreadsInUse();

    // What the calling tree thread and the threads it started have set
    // going so far: moves the figure took up for them, and watches that saw
    // a move event or reached their limit (in a thread that is
    // no tree thread: what all of this controller's threads have). A loop
    // pass that leaves it unchanged did not wait for the world: it asked
    // for nothing, or only for moves that were refused; another thread's
    // moves do not count for it.
    quint64 activitySoFar() const;
    // The figure, in the GUI thread, has taken up a move.
    void moveTakenUp() override;
    // For a loop pass that set nothing going: waits one step time (less
    // when wakeWaiters() is called), so that a tree that never moves costs
    // next to nothing and still sees a stop within a step.
    void idlePause();
    void setIdlePause(int ms);
    // For a loop pass that did not pause: in a lockstep run a thread that
    // makes FiberClock::passesWithoutWait of them without waiting pauses
    // for a tick, so that a tree that never waits cannot hold the clock.
    void loopPassEnded();

    // Starts thread, the tree's runner, as the protocol runs its trees.
    void startTreeThread(TreeThread *thread, quint64 order);
    // Counts the node for the protocol's bound on work without a wait.
    bool mayRunNode() override;
    // The threads of one run of a parallel node for self, count of them.
    std::unique_ptr<WorkerGroup> newWorkerGroup(btCharacter *self, int count);
    // Lockstep: this controller's pending requests, handed to its figure in
    // the order of their threads. False when there was none.
    bool deliverRequests();
    // For tests: every wait of this controller is woken without a cause, as
    // a spurious wake-up would be; none may end of it.
    void wakeWithoutCause();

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
    void connectFigure();

    std::unique_ptr<Handshake> handshake;
    btNode *tree = nullptr;
    std::atomic<bool> detached{false};
    std::atomic<int> moveLimit{Pace::gameTimeMs(normalTimeLimitMs)};
    std::atomic<int> eventLimit{Pace::gameTimeMs(normalTimeLimitMs)};
    std::atomic<int> idlePauseMs{Pace::stepTimeMs()};
    std::atomic<quint64> activity{0};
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
