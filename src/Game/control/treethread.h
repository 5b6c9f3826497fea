// A thread that runs part of a tree for a controller: a game's runner or a
// parallel node's worker. Whoever joins it sees everything its tree wrote.
#ifndef TREETHREAD_H
#define TREETHREAD_H

#include <QDeadlineTimer>
#include <QThread>
#include <atomic>
#include <condition_variable>
#include <functional>
#include <mutex>

class FiberClock;

class TreeThread : public QThread
{
public:
    // Its seed until setSeed(): the next child seed of the constructing
    // thread (ThreadRandom::childSeed), so that threads made one after
    // another draw different sequences.
    TreeThread();

    // The thread's random generator is seeded with seed before its body
    // runs (ThreadRandom); set it before start().
    void setSeed(quint32 seed);
    quint32 seed() const;

    // Runs the body on a parked thread of TreeThreadPool instead of a
    // thread of its own (a parallel node's workers, started and ended at
    // every run of their node); join() and stillRuns() answer the same, and
    // the ending is seen through this object's own lock. Instead of start().
    void startPooled();

    // Waits for the thread to end until deadline; whether it has ended. A
    // tree run as a fiber is resumed as far as it can go instead (its
    // deadline does not matter: it waits for the clock, or ends).
    bool join(QDeadlineTimer deadline = QDeadlineTimer(QDeadlineTimer::Forever));
    // Started and not ended.
    bool stillRuns() const;

    // The tree thread running now, in a thread of its own; null in any
    // other thread and in a fiber.
    static TreeThread *current();
    // The tree thread that started this one (a parallel node's worker is
    // started by the thread that runs the node); null for a runner. Set
    // before start(); the starter waits for this thread before it ends.
    void setStartedBy(TreeThread *starter);
    // Whether ancestor is this thread or one of those that started it.
    bool descendsFrom(const TreeThread *ancestor) const;
    // What this thread and the threads it started have set going (see
    // Enemy::activitySoFar()); counted from any thread.
    quint64 activitySoFar() const;
    void countActivity();

    // The tree runs as a fiber of clock's (FiberHandshake), which calls
    // runFiberBody() in the fiber; it is never started as a thread.
    void runAsFiberOf(FiberClock *clock);
    void runFiberBody();
    // Called in the fiber as its body ends, as QThread::finished is in a
    // thread.
    void setFiberEnded(std::function<void()> ended);

protected:
    // The thread's body.
    virtual void runTree() = 0;

private:
    void run() final;
    // What the thread does, on a thread of its own or of the pool.
    void runBody();
    bool joinPooled(QDeadlineTimer deadline);

    quint32 m_seed = 1;
    TreeThread *m_startedBy = nullptr;
    std::atomic<quint64> m_activity{0};
    FiberClock *m_fiberClock = nullptr;
    bool m_fiberStarted = false;
    bool m_fiberEnded = false;
    std::function<void()> m_fiberEndedCall;
    bool m_pooled = false;
    mutable std::mutex m_poolLock;
    std::condition_variable m_poolEnded;
    bool m_poolDone = false;
};

#endif
