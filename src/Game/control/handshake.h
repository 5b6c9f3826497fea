// How a controller's tree threads meet its figure: the protocol of one
// controller, chosen when the controller is made (Enemy). FreeHandshake lets
// the tree threads run freely and wait on the controller's own conditions,
// so that game time is the clock's; FiberHandshake runs them as fibers of
// the GUI thread on the game's FiberClock, which ends a wait only at points
// the game decides, so that game time is a count of ticks and a seed gives
// the same games.
//
// Tree side: act(), the watchers' wait, idle pauses and the threads of
// parallel nodes. Figure side (GUI thread): answer(), moveEvent(). Either
// side: wakeWaiters().
#ifndef HANDSHAKE_H
#define HANDSHAKE_H

#include <QList>
#include <QtGlobal>
#include <functional>
#include <memory>

class Enemy;
class TreeThread;
class WorkerGroup;
class btCharacter;
class btNodeType;

class Handshake
{
public:
    enum class MoveWait { Event, TimedOut, Stopped };
    // Emits an action's signal: the request to the figure.
    using Request = std::function<void()>;

    explicit Handshake(Enemy *controller);
    virtual ~Handshake();
    Handshake(const Handshake &) = delete;
    Handshake &operator=(const Handshake &) = delete;

    // Sends request to the figure and waits for its answer, a wake meant for
    // the action, or timeLimitMs (negative: none); the figure's returnValue.
    virtual bool act(Request request, int timeLimitMs) = 0;
    virtual quint64 moveEventsSoFar() = 0;
    // The watchers' wait (Enemy::waitForMoveEvent()); limitMs of game time.
    virtual MoveWait waitForMoveEvent(const btNodeType *watcher, quint64 &seen, int limitMs) = 0;
    // A loop pass that set nothing going waits this long, or until woken.
    virtual void idlePause(int ms) = 0;
    // A loop pass has ended without an idle pause.
    virtual void passEnded();
    // Ends every pending action and has every watcher look at its flags.
    virtual void wakeWaiters() = 0;
    // Wakes the threads started by one of roots, and roots: by default
    // every waiter.
    virtual void wakeThreadsOf(const QList<const TreeThread *> &roots);

    // The figure's answer to the pending actions, and its move events.
    virtual void answer(bool value) = 0;
    virtual void moveEvent() = 0;
    // A request has reached the figure.
    virtual void requestArrived();
    // The figure has taken up the request it has now: counted for the
    // asking tree thread.
    virtual void requestTakenUp();
    // What the calling tree thread and the threads it started have set
    // going (Enemy::activitySoFar()); false when the caller is no tree
    // thread of the protocol's.
    virtual bool threadActivity(quint64 &count) const;
    // The calling tree thread has set something going (a watch saw an
    // event or reached its limit).
    virtual void countThreadActivity();
    // Requests that wait for the game's next tick, handed to the figure;
    // false when there were none.
    virtual bool deliverRequests();

    // Whether the tree is deciding over an answer (Enemy::isThinkingOverAnswer()).
    virtual bool isThinkingOverAnswer() const;
    // One of the tree's threads asks for something, pauses, or has ended.
    virtual void doneThinking();

    // Starts thread, a tree thread of the controller (a runner); order
    // ranks its requests among those of the controller's other threads.
    // By default a thread of its own.
    virtual void startTreeThread(TreeThread *thread, quint64 order);
    // Whether the caller is on the figure's side, where no action may be
    // asked for: the answer would have to come from the caller itself.
    virtual bool isFigureSide() const;
    // Before each node of the tree runs (Enemy::mayRunNode()).
    virtual void nodeRunning();
    // The threads of one run of a parallel node for self, count of them.
    virtual std::unique_ptr<WorkerGroup> newWorkerGroup(btCharacter *self, int count) = 0;
    // Takes count threads from the bounds on tree threads (this figure's
    // and all figures'); false, and nothing taken, when either would be
    // passed. releaseThreads() gives them back.
    virtual bool reserveThreads(int count) = 0;
    virtual void releaseThreads(int count) = 0;
    // The bound for all figures (Enemy::maxTreeThreadsFor()).
    virtual int threadBoundForAll() const = 0;

    // For tests: every wait of the controller is woken without a cause, as
    // a spurious wake-up would be; none may end of it.
    virtual void wakeWithoutCause() = 0;

    Enemy *owner() const;

protected:
    // Whether a watcher's wait is over without an event: its stop flag, the
    // end of the thinking, or a detached controller.
    bool watchIsStopped(const btNodeType *watcher) const;

    Enemy *const controller;
};

#endif
