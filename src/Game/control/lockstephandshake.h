// The protocol of a lockstep run: the tree threads of one controller wait
// on the game's LockstepClock, under whose lock everything here is kept.
// A request waits for the clock to hand it to the figure (at a round before
// the tick, or at the tick), an answer or a move event is taken up when the
// waits are next let go, and the wakes a tree thread asks for take effect
// once every tree thread waits. Time limits count ticks.
#ifndef LOCKSTEPHANDSHAKE_H
#define LOCKSTEPHANDSHAKE_H

#include <QList>
#include <memory>

#include "handshake.h"
#include "workergroup.h"

class LockstepClock;

class LockstepHandshake : public Handshake
{
public:
    LockstepHandshake(Enemy *controller, std::shared_ptr<LockstepClock> clock);

    bool act(Request request, int timeLimitMs) override;
    quint64 moveEventsSoFar() override;
    MoveWait waitForMoveEvent(const btNodeType *watcher, quint64 &seen, int limitMs) override;
    void idlePause(int ms) override;
    // Counted: after LockstepClock::passesWithoutWait passes without a
    // wait, the thread pauses for a tick.
    void passEnded() override;
    void wakeWaiters() override;
    void answer(bool value) override;
    void moveEvent() override;
    bool deliverRequests() override;
    ClockedThread *threadStarting(quint64 order) override;
    std::unique_ptr<WorkerGroup> newWorkerGroup(btCharacter *self, int count) override;
    // Decided by the clock once every tree thread waits.
    bool reserveThreads(int count) override;
    void releaseThreads(int count) override;
    // Counts the game's controllers.
    int threadBoundForAll() const override;
    void wakeWithoutCause() override;
    // The controller's rank among the game's, in the order they were made.
    int rank() const;

    // Under the clock's lock: whether thread's wait for an answer, a move
    // event or the end of an idle pause is over (the clock judges the ticks).
    bool waitIsOver(const ClockedThread &thread) const;
    // The tree and its controller, for a debug line.
    QString describeTree() const;

    LockstepClock *clock() const;

private:
    struct PendingRequest
    {
        quint64 order;
        Request request;
    };

    std::shared_ptr<LockstepClock> gameClock;
    const int controllerRank;
    // The requests that wait for the clock.
    QList<PendingRequest> pendingRequests;
    quint64 answerCount = 0;
    quint64 moveEventCount = 0;
};

// A parallel node's workers counted by the lockstep clock: the node waits
// for the group, and a finishing child's stops take effect once every tree
// thread waits.
class LockstepWorkerGroup : public WorkerGroup
{
public:
    LockstepWorkerGroup(LockstepHandshake *handshake, int count);

    void waitForAll(const Limits &limits) override;
    void finish() override;

protected:
    void start(Worker *worker) override;
    void stopSiblings(const QList<btNodeType *> &siblings) override;

private:
    LockstepHandshake *handshake = nullptr;
    quint64 group = 0;
};

#endif
