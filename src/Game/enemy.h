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
#ifndef ENEMY_H
#define ENEMY_H

#include <QMutex>
#include <QString>
#include <QWaitCondition>
#include <atomic>

#include "btcharacter.h"

class Agent;
class btNode;
class btNodeType;

class Enemy : public btCharacter
{
    Q_OBJECT
public:
    // The time a figure takes for one step at normal speed (ms).
    static constexpr int stepTimeMs = 40;

    Enemy();
    Enemy(Agent *target, btNode *tree);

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
    void answer(bool value);
    // The figure has ended a step or had a move refused.
    void moveEvent();
    // A request has reached the figure: orders what the asking thread did
    // before it asked before what the figure does now.
    void requestArrived();

    // Ends every pending action (each returns the figure's current
    // returnValue) and has every watcher look at its stop flags again.
    // Whoever raises a stop flag or stops the thinking calls it.
    void wakeWaiters();
    // For a tree that outlives its game: from now on every action returns
    // false and every watch stops at once, without reaching the figure.
    void detach();
    bool isDetached() const;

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
    void moveTakenUp();
    // For a loop pass that set nothing going: waits one step time (less
    // when wakeWaiters() is called), so that a tree that never moves costs
    // next to nothing and still sees a stop within a step.
    void idlePause();
    void setIdlePause(int ms);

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

    btNode *tree = nullptr;
    quint64 answerCount = 0;
    // wakeWaiters() calls, under mutex; idle pauses wait on idle for it.
    quint64 wakeCount = 0;
    QWaitCondition idle;
    quint64 moveEventCount = 0;
    std::atomic<bool> detached{false};
    std::atomic<int> moveLimit{30000};
    std::atomic<int> eventLimit{30000};
    std::atomic<int> idlePauseMs{stepTimeMs};
    std::atomic<quint64> activity{0};
    std::atomic<int> treeThreads{0};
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
