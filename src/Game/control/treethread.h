// A thread that runs part of a tree for a controller: a game's runner or a
// parallel node's worker. Whoever joins it sees everything its tree wrote.
#ifndef TREETHREAD_H
#define TREETHREAD_H

#include <QDeadlineTimer>
#include <QThread>

struct ClockedThread;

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

    // In a lockstep run, the clock's record of this thread
    // (Enemy::threadStarting()); set it before start(). Null: none.
    void setClock(ClockedThread *clock);

    // Waits for the thread to end until deadline; whether it has ended.
    bool join(QDeadlineTimer deadline = QDeadlineTimer(QDeadlineTimer::Forever));

protected:
    // The thread's body.
    virtual void runTree() = 0;

private:
    void run() final;

    quint32 m_seed = 1;
    ClockedThread *m_clock = nullptr;
};

#endif
