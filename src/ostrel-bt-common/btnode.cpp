/*
 * Maintains a tree of behaviour nodes and runs it, leaving what a node does to its btNodeType.
 * Changes to the child list are reported to the type, and both the node's own parent pointer and
 * its QObject parent are set together. A run enters through runBehavior, which asks the character,
 * checks the depth on this thread, and keeps the counters around run(). statistics() may read
 * those counters while a run is in progress.
 */
#include "btnode.h"

#include "btcharacter.h"
#include "btnodetype.h"

namespace {

// How many runBehavior calls are open on this thread. Trees that reference
// other trees can chain to any depth; the guard turns a run that would
// exhaust the stack into a failing node.
thread_local int runDepth __attribute__((tls_model("initial-exec"))) = 0;

} // namespace

btNode::btNode(btNodeType *type, btNode *parent)
    : QObject(parent)
{
    m_type = type;
    if (type)
        type->setParentNode(this);
    m_parent = parent;
    if (parent)
        parent->appendChild(this);
}

btNode::~btNode()
{
    // Works from a copy so that m_children no longer lists a child while that child is being
    // destroyed.
    const QList<btNode *> children = m_children;
    m_children.clear();
    qDeleteAll(children);
}

void btNode::appendChild(btNode *child)
{
    m_children.append(child);
    // Sent after the list has changed, so the index already refers to the new child.
    if (m_type)
        m_type->appendingChild(m_children.count() - 1);
    child->setParentNode(this);
}

void btNode::insertChild(int pos, btNode *child)
{
    m_children.insert(pos, child);
    if (m_type)
        m_type->appendingChild(pos);
    child->setParentNode(this);
}

void btNode::removeChild(int row)
{
    // Sent while the child is still listed. Removal only takes it off the list: it is neither
    // deleted nor given another parent.
    if (m_type)
        m_type->removingChild(row);
    if (row >= 0 && row < m_children.count())
        m_children.removeAt(row);
}

void btNode::removeChild(btNode *child)
{
    for (int i = 0; i < childCount(); ++i) {
        if (this->child(i) == child) {
            removeChild(i);
            return;
        }
    }
}

void btNode::doneParsingChildren()
{
    if (m_type)
        m_type->childrenAdded();
}

btNode *btNode::child(int row)
{
    // A row out of range gives nullptr.
    return m_children.value(row, nullptr);
}

QList<btNode *> btNode::children()
{
    return m_children;
}

int btNode::childCount() const
{
    return m_children.count();
}

btNode *btNode::parentNode()
{
    return m_parent;
}

void btNode::setParentNode(btNode *node)
{
    m_parent = node;
    setParent(node);
}

int btNode::columnCount() const
{
    return 3;
}

int btNode::row() const
{
    if (m_parent)
        return m_parent->m_children.indexOf(const_cast<btNode *>(this));
    return 0;
}

void btNode::setName(QString name)
{
    m_name = name;
}

QString btNode::name() const
{
    return m_name;
}

void btNode::setDescription(QString description)
{
    m_description = description;
}

QString btNode::description() const
{
    if (m_description.isNull())
        return QStringLiteral("");
    return m_description;
}

void btNode::setType(btNodeType *type)
{
    // The node deletes its former type, so a pointer obtained earlier from type() is invalid after
    // this call.
    delete m_type;
    m_type = type;
    if (type)
        type->setParentNode(this);
}

btNodeType *btNode::type() const
{
    return m_type;
}

int btNode::exchangeRunDepth(int depth)
{
    // The former depth is returned so that a caller can restore it with a second call.
    const int before = runDepth;
    runDepth = depth;
    return before;
}

bool btNode::runBehavior(btCharacter *self)
{
    if (!self->mayRunNode()) {
        BOUGH_DEBUG() << "character requested stopping";
        return false;
    }
    // Both refusals return before anything is counted, so a refused node leaves its statistics and
    // the depth unchanged.
    if (runDepth >= maximumRunDepth) {
        BOUGH_DEBUG() << "behavior tree runs deeper than " << maximumRunDepth << " levels at node \""
                      << m_name << "\": node fails";
        return false;
    }
    ++runDepth;
    // A separate load and store is no atomic increment, so the count is exact only while one
    // thread at a time runs this node.
    m_runs.store(m_runs.load(std::memory_order_relaxed) + 1, std::memory_order_relaxed);
    const bool result = run(self);
    std::atomic<quint64> &ended = result ? m_successes : m_failures;
    // The release store pairs with the acquire loads in statistics(): a reader that sees this run
    // ended also sees it counted in m_runs.
    ended.store(ended.load(std::memory_order_relaxed) + 1, std::memory_order_release);
    m_lastResult.store(result ? btNodeStatistics::Succeeded : btNodeStatistics::Failed, std::memory_order_relaxed);
    --runDepth;
    return result;
}

btNodeStatistics btNode::statistics() const
{
    btNodeStatistics read;
    // Ended runs are loaded before m_runs, or runs finishing in between could make them exceed the
    // total. With 5 runs, 3 successes and 1 failure, one run is still open and onPath is true.
    read.successes = m_successes.load(std::memory_order_acquire);
    read.failures = m_failures.load(std::memory_order_acquire);
    read.runs = m_runs.load(std::memory_order_relaxed);
    read.lastResult = btNodeStatistics::Result(m_lastResult.load(std::memory_order_relaxed));
    // A reset between the loads can leave more ended runs than runs.
    read.onPath = read.runs > read.successes + read.failures;
    return read;
}

void btNode::resetStatistics()
{
    m_runs.store(0, std::memory_order_relaxed);
    m_successes.store(0, std::memory_order_relaxed);
    m_failures.store(0, std::memory_order_relaxed);
    m_lastResult.store(btNodeStatistics::NoResult, std::memory_order_relaxed);
}

bool btNode::run(btCharacter *self)
{
    // A node without a type succeeds.
    if (!m_type)
        return true;
    return m_type->run(self);
}
