/*
 * Runs a function in its own thread while the calling thread keeps delivering Qt events. The two
 * sides share a State: the thread stores the result and then sets done, which finish() polls
 * between rounds of events. The destructor joins and deletes the thread only once done is set.
 */
#include "nodetestkit.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QThread>

#include "btnode.h"

TreeRun::TreeRun(std::function<bool()> body, std::function<void()> stop)
    : m_stop(std::move(stop))
{
    std::shared_ptr<State> state = m_state;
    // Captures copies and not this, so a thread left running still has a valid State after the
    // TreeRun is gone.
    m_thread = QThread::create([state, body] {
        state->result.store(body());
        state->done.store(true);
    });
    m_thread->start();
}

TreeRun::~TreeRun()
{
    if (!m_state->done.load() && m_stop)
        m_stop();
    if (!finish(abandonLimitMs)) {
        qWarning("a tree run did not end within %d ms of being stopped; left running", abandonLimitMs);
        return;
    }
    m_thread->wait();
    delete m_thread;
}

bool TreeRun::done() const
{
    return m_state->done.load();
}

bool TreeRun::result() const
{
    return m_state->result.load();
}

bool TreeRun::finish(int timeoutMs)
{
    const QDeadlineTimer deadline(timeoutMs);
    while (!m_state->done.load() && !deadline.hasExpired()) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        QThread::msleep(1);
    }
    // Queued calls the body posted just before it returned.
    QCoreApplication::processEvents();
    return m_state->done.load();
}

void TreeRun::deliverEvents(int ms)
{
    const QDeadlineTimer deadline(ms);
    while (!deadline.hasExpired()) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        QThread::msleep(1);
    }
}
