/*
 * Implements node types for tests to watch: runs are counted and answered with a preset result,
 * and the child hooks append entries to a log shared by every instance. Entries stay there from
 * one test to the next until someone clears them.
 */
#include "recordingnode.h"

#include "btfactory.h"
#include "btnode.h"

QStringList recordingNode::log;
std::atomic<int> recordingNode::alive{0};

namespace {
// This prototype is constructed during static initialisation and counts in alive, so compare
// against an earlier reading rather than zero.
Registration<recordingNode> recordingNode_registration_(new recordingNode());
Registration<noDefaultConstructorNode> noDefaultConstructorNode_registration_(new noDefaultConstructorNode(0));

QString nameOf(btNode *node)
{
    return node ? node->name() : QStringLiteral("-");
}
} // namespace

recordingNode::recordingNode()
{
    ++alive;
}

// Delegates so that alive is raised here too, matching the destructor's decrement.
recordingNode::recordingNode(bool result)
    : recordingNode()
{
    this->result = result;
}

// The owning node is already half destroyed here, so nothing of it is read.
recordingNode::~recordingNode()
{
    --alive;
}

bool recordingNode::run(btCharacter *self)
{
    // Counted before the hook, which therefore sees 1 during the first run.
    ++runs;
    if (onRun)
        onRun(self);
    // Read after the hook, so a change the hook makes to result decides this same run.
    return result.load();
}

void recordingNode::appendingChild(int index)
{
    log.append(QStringLiteral("%1 appending %2 %3").arg(nameOf(parentNode())).arg(index).arg(nameOf(parentNode()->child(index))));
}

void recordingNode::removingChild(int index)
{
    log.append(QStringLiteral("%1 removing %2 %3").arg(nameOf(parentNode())).arg(index).arg(nameOf(parentNode()->child(index))));
}

void recordingNode::childrenAdded()
{
    log.append(nameOf(parentNode()) + QStringLiteral(" childrenAdded"));
}

recordingNode *recordingNode::of(btNode *node)
{
    // A node of another type gives null too, through qobject_cast.
    return node ? qobject_cast<recordingNode *>(node->type()) : nullptr;
}

noDefaultConstructorNode::noDefaultConstructorNode(int value)
{
    Q_UNUSED(value);
}

btNode *makeRecordingNode(const QString &name, btNode *parent, bool result)
{
    auto *type = new recordingNode();
    type->result = result;
    // Created without a parent and named first, so the name is in place when appendChild()
    // attaches it.
    auto *node = new btNode(type, nullptr);
    node->setName(name);
    if (parent)
        parent->appendChild(node);
    return node;
}
