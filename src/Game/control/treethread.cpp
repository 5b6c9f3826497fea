#include "treethread.h"

#include "lockstepclock.h"
#include "threadrandom.h"
#include "tsanannotations.h"

TreeThread::TreeThread()
    : m_seed(ThreadRandom::childSeed(0))
{
}

void TreeThread::setSeed(quint32 seed)
{
    m_seed = seed;
}

quint32 TreeThread::seed() const
{
    return m_seed;
}

void TreeThread::run()
{
    ThreadRandom::seed(m_seed);
    LockstepClock::threadEntered(m_clock);
    runTree();
    LockstepClock::threadLeaving();
    // QThread's own hand-over at the end of a thread goes through Qt's
    // uninstrumented code: tell the thread sanitizer about it.
    tsanRelease(this);
}

void TreeThread::setClock(ClockedThread *clock)
{
    m_clock = clock;
}

bool TreeThread::join(QDeadlineTimer deadline)
{
    if (!wait(deadline))
        return false;
    tsanAcquire(this);
    return true;
}
