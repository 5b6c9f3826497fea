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
// or LockstepHandshake, on the game's LockstepClock. Each says what its
// locks guard and who waits on them.
#ifndef ENEMY_H
#define ENEMY_H

#include <QString>
#include <atomic>
#include <memory>

#include "btcharacter.h"
#include "figurecontroller.h"
#include "handshake.h"
#include "pace.h"

class Agent;
class LockstepClock;
class WorkerGroup;
class btNode;
class btNodeType;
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
    // A controller of a free run.
    Enemy(Agent *target, btNode *tree);
    // A controller of a lockstep run on the game's clock.
    Enemy(Agent *target, btNode *tree, std::shared_ptr<LockstepClock> clock);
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
    // For a loop pass that did not pause: in a lockstep run a thread that
    // makes LockstepClock::passesWithoutWait of them without waiting pauses
    // for a tick, so that a tree that never waits cannot hold the clock.
    void loopPassEnded();

    // Before a tree thread of this controller starts: the record the
    // protocol keeps of it (TreeThread::setClock()), null when it keeps
    // none. order ranks its requests among those of the other threads.
    ClockedThread *threadStarting(quint64 order);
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
