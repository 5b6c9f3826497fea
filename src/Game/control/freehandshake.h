// The protocol of a free run: the tree threads wait on the controller's own
// conditions, and the figure wakes them as soon as it answers. Time limits
// are the clock's.
//
// The locks, what they guard and who waits on them:
// - mutex guards the figure's returnValue, answerCount and wakeCount.
//   Actions take a ticket (answerCount) before they ask and wait on
//   finished until the count moves past it; answer() and wakeWaiters()
//   advance it. An answer given between the request and the wait is
//   therefore never missed, and a spurious wake-up never ends a wait. Idle
//   pauses of loops wait on idle until wakeWaiters() advances wakeCount,
//   so answers meant for others do not cut them short.
// - eventMutex guards moveEventCount. Watchers note the count when they
//   begin, and wait on eventCond until it moves past what they have seen;
//   moveEvent() advances it, so an event that falls while a watcher tests
//   its condition (or runs its child) is seen at its next wait. They also
//   read their stop flags under it before each wait, so a stop announced
//   by wakeWaiters() cannot fall between the test and the wait.
#ifndef FREEHANDSHAKE_H
#define FREEHANDSHAKE_H

#include <QMutex>
#include <QWaitCondition>
#include <atomic>

#include "handshake.h"

class Agent;

class FreeHandshake : public Handshake
{
public:
    explicit FreeHandshake(Enemy *controller);
    ~FreeHandshake() override;

    // Gives the figure the handshake objects it keeps (only this class
    // uses them).
    void handOver(Agent *figure);

    bool act(Request request, int timeLimitMs) override;
    quint64 moveEventsSoFar() override;
    MoveWait waitForMoveEvent(const btNodeType *watcher, quint64 &seen, int limitMs) override;
    void idlePause(int ms) override;
    void wakeWaiters() override;
    void answer(bool value) override;
    void moveEvent() override;
    void requestArrived() override;
    bool isThinkingOverAnswer() const override;
    void doneThinking() override;
    std::unique_ptr<WorkerGroup> newWorkerGroup(btCharacter *self, int count) override;
    // Taken at once, as the threads happen to ask.
    bool reserveThreads(int count) override;
    void releaseThreads(int count) override;
    // Counts every controller of a free run alive now as a figure.
    int threadBoundForAll() const override;
    void wakeWithoutCause() override;

    // The bound for all figures alone, for a character that is no
    // controller; and the threads taken from it now.
    static bool reserveForAll(int count);
    static void releaseForAll(int count);
    static int threadsInUse();

private:
    QWaitCondition finished;
    QMutex mutex;
    QWaitCondition eventCond;
    QMutex eventMutex;
    QWaitCondition idle;
    quint64 answerCount = 0;
    quint64 wakeCount = 0;
    quint64 moveEventCount = 0;
    std::atomic<bool> thinkingOverAnswer{false};
    std::atomic<int> treeThreads{0};
};

#endif
