#include "nodetestkit.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QThread>

#include "btnode.h"

namespace {
ChaseLines *capture = nullptr;
}

ChaseLines::ChaseLines()
{
    capture = this;
    m_previous = qInstallMessageHandler(&ChaseLines::handler);
}

ChaseLines::~ChaseLines()
{
    qInstallMessageHandler(m_previous);
    capture = nullptr;
}

QStringList ChaseLines::lines() const
{
    std::lock_guard<std::mutex> locker(m_lock);
    return m_lines;
}

int ChaseLines::count(const QString &prefix) const
{
    std::lock_guard<std::mutex> locker(m_lock);
    int n = 0;
    for (const QString &line : m_lines)
        n += line.startsWith(prefix) ? 1 : 0;
    return n;
}

void ChaseLines::handler(QtMsgType type, const QMessageLogContext &context, const QString &message)
{
    ChaseLines *self = capture;
    if (!self)
        return;
    if (type == QtDebugMsg && qstrcmp(context.category, "chase") == 0) {
        std::lock_guard<std::mutex> locker(self->m_lock);
        self->m_lines.append(message);
    }
    if (self->m_previous)
        self->m_previous(type, context, message);
}

TreeRun::TreeRun(std::function<bool()> body, std::function<void()> stop)
    : m_stop(std::move(stop))
{
    std::shared_ptr<State> state = m_state;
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

scriptedNode::scriptedNode()
    : btNodeType()
{
}

bool scriptedNode::run(btCharacter *self)
{
    ++runs;
    if (onRun)
        onRun(self);
    return result.load();
}

scriptedNode *scriptedNode::of(btNode *node)
{
    return qobject_cast<scriptedNode *>(node->type());
}

btNode *makeScriptedNode(const QString &name, btNode *parent, bool result)
{
    auto *type = new scriptedNode;
    type->result = result;
    auto *node = new btNode(type, parent);
    node->setName(name);
    return node;
}
