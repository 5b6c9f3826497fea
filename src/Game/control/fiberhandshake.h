// The protocol of a deterministic run whose trees are fibers of the GUI
// thread: the tree threads of one controller wait on the game's FiberClock.
// A request waits for the clock to hand it to the figure (at a round before
// the tick, or at the tick), an answer or a move event is taken up when the
// waits are next let go, and the wakes a tree asks for take effect once
// every tree waits. Time limits count ticks. Everything here belongs to the
// GUI thread: no lock is taken.
#ifndef FIBERHANDSHAKE_H
#define FIBERHANDSHAKE_H

#include <QHash>
#include <QList>
#include <functional>
#include <memory>

#include "handshake.h"
#include "workergroup.h"

class FiberClock;
struct FiberThread;

class FiberHandshake : public Handshake
{
public:
    FiberHandshake(Enemy *controller, std::shared_ptr<FiberClock> clock);

    bool act(Request request, int timeLimitMs) override;
    quint64 moveEventsSoFar() override;
    MoveWait waitForMoveEvent(const btNodeType *watcher, quint64 &seen, int limitMs) override;
    void idlePause(int ms) override;
    // Counted: after FiberClock::passesWithoutWait passes without a wait,
    // the tree pauses for a tick.
    void passEnded() override;
    void wakeWaiters() override;
    void answer(bool value) override;
    void moveEvent() override;
    bool deliverRequests() override;
    void requestTakenUp() override;
    // Per fiber: a fiber counts what it and the fibers it started set going.
    bool threadActivity(quint64 &count) const override;
    void countThreadActivity() override;
    void startTreeThread(TreeThread *thread, quint64 order) override;
    bool isFigureSide() const override;
    void nodeRunning() override;
    std::unique_ptr<WorkerGroup> newWorkerGroup(btCharacter *self, int count) override;
    // Decided by the clock once every tree waits.
    bool reserveThreads(int count) override;
    void releaseThreads(int count) override;
    // Counts the game's controllers.
    int threadBoundForAll() const override;
    void wakeWithoutCause() override;
    // The controller's rank among the game's, in the order they were made.
    int rank() const;

    // Whether thread's wait for an answer, a move event or the end of an
    // idle pause is over (the clock judges the ticks).
    bool waitIsOver(const FiberThread &thread) const;
    // The tree and its controller, for a debug line.
    QString describeTree() const;

    FiberClock *clock() const;

private:
    struct PendingRequest
    {
        quint64 order;
        Request request;
        // The asking fiber's id.
        quint64 thread;
    };

    // Runs body as a fiber of the controller's, its activity counted from
    // its start to its end; group: its worker group (0: a runner).
    void startCountedFiber(quint64 order, quint64 group, std::function<void()> body);
    // Adds one to the activity of fiber (by id) and of the fibers that
    // started it.
    void countFor(quint64 fiber);

    std::shared_ptr<FiberClock> gameClock;
    int controllerRank = 0;
    QList<PendingRequest> pendingRequests;
    quint64 answerCount = 0;
    quint64 moveEventCount = 0;
    // The activity of every fiber of the controller that has not ended, by
    // id; the fiber that started each one (0: none); the fiber that began
    // each worker group; and the fiber whose request the figure has now.
    QHash<quint64, quint64> activityOf;
    QHash<quint64, quint64> startedBy;
    QHash<quint64, quint64> groupStarter;
    quint64 delivering = 0;

    friend class FiberWorkerGroup;
};

// A parallel node's workers as fibers counted by the clock: the node waits
// for the group, and a finishing child's stops take effect once every tree
// waits.
class FiberWorkerGroup : public WorkerGroup
{
public:
    FiberWorkerGroup(FiberHandshake *handshake, int count);

    void waitForAll(const Limits &limits) override;
    void finish() override;

protected:
    void start(Worker *worker) override;
    void stopSiblings(const QList<const Worker *> &workers, const QList<btNodeType *> &siblings) override;

private:
    FiberHandshake *handshake = nullptr;
    quint64 group = 0;
};

#endif
