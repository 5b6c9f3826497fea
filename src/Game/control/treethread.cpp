#include "treethread.h"

#include "fiberclock.h"
#include "threadrandom.h"
#include "treethreadpool.h"
#include "tsanannotations.h"

namespace {

thread_local TreeThread *runningNow = nullptr;

} // namespace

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
    runBody();
    // QThread's own hand-over at the end of a thread goes through Qt's
    // uninstrumented code: tell the thread sanitizer about it.
    tsanRelease(this);
}

void TreeThread::runBody()
{
    ThreadRandom::seed(m_seed);
    runningNow = this;
    runTree();
    runningNow = nullptr;
}

void TreeThread::startPooled()
{
    m_pooled = true;
    TreeThreadPool::run([this] {
        runBody();
        // Under the lock, so that a joiner that sees the end cannot free
        // this object while the pool's thread still touches it.
        std::lock_guard<std::mutex> lock(m_poolLock);
        m_poolDone = true;
        m_poolEnded.notify_all();
    });
}

bool TreeThread::joinPooled(QDeadlineTimer deadline)
{
    std::unique_lock<std::mutex> lock(m_poolLock);
    if (deadline.isForever())
        m_poolEnded.wait(lock, [this] { return m_poolDone; });
    else
        m_poolEnded.wait_for(lock, deadline.remainingTimeAsDuration(), [this] { return m_poolDone; });
    return m_poolDone;
}

void TreeThread::runAsFiberOf(FiberClock *clock)
{
    m_fiberClock = clock;
    m_fiberStarted = true;
}

void TreeThread::runFiberBody()
{
    ThreadRandom::seed(m_seed);
    runTree();
    m_fiberEnded = true;
    if (m_fiberEndedCall)
        m_fiberEndedCall();
}

void TreeThread::setFiberEnded(std::function<void()> ended)
{
    m_fiberEndedCall = std::move(ended);
}

bool TreeThread::stillRuns() const
{
    if (m_fiberClock)
        return m_fiberStarted && !m_fiberEnded;
    if (m_pooled) {
        std::lock_guard<std::mutex> lock(m_poolLock);
        return !m_poolDone;
    }
    return isRunning();
}

bool TreeThread::join(QDeadlineTimer deadline)
{
    if (m_fiberClock) {
        if (!m_fiberEnded)
            m_fiberClock->runReady();
        return m_fiberEnded;
    }
    if (m_pooled)
        return joinPooled(deadline);
    if (!wait(deadline))
        return false;
    tsanAcquire(this);
    return true;
}

TreeThread *TreeThread::current()
{
    return runningNow;
}

void TreeThread::setStartedBy(TreeThread *starter)
{
    m_startedBy = starter;
}

bool TreeThread::descendsFrom(const TreeThread *ancestor) const
{
    for (const TreeThread *thread = this; thread; thread = thread->m_startedBy) {
        if (thread == ancestor)
            return true;
    }
    return false;
}

quint64 TreeThread::activitySoFar() const
{
    return m_activity.load(std::memory_order_relaxed);
}

// Counted for the starters too: a loop's pass that runs a parallel node is
// active when the node's workers are.
void TreeThread::countActivity()
{
    for (TreeThread *thread = this; thread; thread = thread->m_startedBy)
        thread->m_activity.fetch_add(1, std::memory_order_relaxed);
}
