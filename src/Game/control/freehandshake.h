// The protocol of a free run: the tree threads wait on the controller's own
// conditions, and the figure wakes them as soon as it answers. Time limits
// are the clock's.
//
// Every request is answered by its own answer. An action posts its request
// to the GUI thread and waits on its thread's own condition (Asker) until
// that request is answered: a refusal ends only the request refused; a
// move the figure takes up is answered with the others it took up, by the
// figure's next answer (the first cell where it could turn, or its coming
// to rest); a request still in the queue is answered only once the figure
// has it. A thread has at most one request in the queue: one that asks
// again before its last request was delivered (it gave up waiting) takes
// that request's place, and a request whose asker has stopped waiting is
// dropped unread. Answers the figure gives by its own state (keyboard and
// button moves) end the waits of the moves it took up.
//
// The locks, what they guard and who waits on them:
// - mutex guards the askers (their requests, answers and wake counts), the
//   request being delivered and the figure's returnValue. Actions and idle
//   pauses wait on their own asker's condition; answer(), a stop of some
//   threads (wakeThreadsOf()) and wakeWaiters() wake only the threads
//   concerned. A wake counts in the asker, so a spurious wake-up never ends
//   a wait and a wake given between the request and the wait is not missed.
// - eventMutex guards moveEventCount. Watchers note the count when they
//   begin, and wait on eventCond until it moves past what they have seen;
//   moveEvent() advances it, so an event that falls while a watcher tests
//   its condition (or runs its child) is seen at its next wait. They also
//   read their stop flags under it before each wait, so a stop announced
//   by a wake cannot fall between the test and the wait.
#ifndef FREEHANDSHAKE_H
#define FREEHANDSHAKE_H

#include <QHash>
#include <QMutex>
#include <QWaitCondition>
#include <atomic>
#include <memory>

#include "handshake.h"

class Agent;
class QThread;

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
    // Ends the waits of the threads started by one of roots (and of roots
    // themselves), and has every watcher look at its flags.
    void wakeThreadsOf(const QList<const TreeThread *> &roots) override;
    void answer(bool value) override;
    void moveEvent() override;
    void requestArrived() override;
    // Counts the move for the asking thread (TreeThread::countActivity()).
    void requestTakenUp() override;
    bool isThinkingOverAnswer() const override;
    void doneThinking() override;
    std::unique_ptr<WorkerGroup> newWorkerGroup(btCharacter *self, int count) override;
    // Taken at once, as the threads happen to ask.
    bool reserveThreads(int count) override;
    void releaseThreads(int count) override;
    // Counts every controller of a free run alive now as a figure.
    int threadBoundForAll() const override;
    void wakeWithoutCause() override;

    // Requests posted and not yet delivered to the figure now.
    int requestsInQueue() const;

    // The bound for all figures alone, for a character that is no
    // controller; and the threads taken from it now.
    static bool reserveForAll(int count);
    static void releaseForAll(int count);
    static int threadsInUse();

private:
    struct Asker;
    using AskerPtr = std::shared_ptr<Asker>;

    // The calling thread's asker, made if it has none; under mutex.
    AskerPtr askerOfThisThread();
    // Drops asker once nothing refers to it any more; under mutex.
    void forget(const AskerPtr &asker);
    // Puts request in asker's place in the queue; whether it must be posted.
    bool enqueue(const AskerPtr &asker, Request request);
    void post(const AskerPtr &asker);
    // In the GUI thread: hands asker's request to the figure.
    void deliver(const AskerPtr &asker);
    // Ends asker's wait for an answer with value; under mutex.
    void endAsk(Asker &asker, bool value);
    void endTakenUpAsks(bool value);
    // After a wait of asker's thread; under mutex.
    void endWait(const AskerPtr &asker);
    // Waits on asker's condition until done() or a wake; false on time-out.
    bool waitOn(const AskerPtr &asker, QDeadlineTimer deadline, const std::function<bool()> &done);
    void wakeAsker(Asker &asker);
    void wakeWatchers();

    QWaitCondition finished;
    mutable QMutex mutex;
    QWaitCondition eventCond;
    QMutex eventMutex;
    QHash<const QThread *, AskerPtr> askers;
    Asker *delivering = nullptr;
    int queued = 0;
    quint64 moveEventCount = 0;
    std::atomic<bool> thinkingOverAnswer{false};
    std::atomic<int> treeThreads{0};
};

#endif
