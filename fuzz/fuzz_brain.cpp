// libFuzzer target for the document reader. Each input, read as UTF-8, is
// handed to btBrain. For what parses, every tree the text names is fetched,
// checked for sound structure (no cycle, parent links that agree, one node
// type per node), run once for a character that stops after a bounded number
// of visits, and the brain is deleted, which must free every tree once.
// A broken invariant aborts, so libFuzzer records the input as a crash.
#include <QDomDocument>
#include <QDomElement>
#include <QHash>
#include <QSet>
#include <QString>
#include <QVariant>

#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include "btbrain.h"
#include "btcharacter.h"
#include "btfactory.h"
#include "btnode.h"
#include "btnodetype.h"

namespace {

// Visits of the fuzzer's own node types in the current run; past the budget
// they tell the character to stop, so every run ends.
constexpr int visitBudget = 10000;
int visits = 0;

// Instances of the fuzzer's node types in existence, prototypes included.
int alive = 0;

// Trees whose runs would visit more nodes than this (counting shared trees
// once per place) are checked but not run.
constexpr qint64 runLimit = 200000;

[[noreturn]] void fail(const char *what)
{
    std::fprintf(stderr, "fuzz_brain: %s\n", what);
    std::abort();
}

bool countVisit(btCharacter *self)
{
    if (++visits >= visitBudget)
        self->stopThinking();
    return self->continueThinking();
}

} // namespace

// A leaf that succeeds as its "result" parameter says.
class fuzzLeaf : public btNodeType
{
    Q_OBJECT
public:
    Q_INVOKABLE fuzzLeaf() { ++alive; }
    ~fuzzLeaf() override { --alive; }

    bool run(btCharacter *self) override
    {
        countVisit(self);
        return property("result").toBool();
    }
};

// A decorator: runs its children in turn "repeat" times (a negative count,
// "for ever", and anything above four run four times) and succeeds when the
// last child run did. Like the game's node types that keep
// one record per child, it mirrors its children through the child hooks and
// aborts when the records and the children disagree.
class fuzzDecorator : public btNodeType
{
    Q_OBJECT
public:
    Q_INVOKABLE fuzzDecorator() { ++alive; }
    ~fuzzDecorator() override { --alive; }

    void appendingChild(int index) override
    {
        if (index < 0 || index > m_records.size())
            fail("appendingChild outside the children");
        m_records.insert(index, parentNode()->child(index));
    }

    void removingChild(int index) override
    {
        if (index >= 0 && index < m_records.size()) {
            if (m_records.at(index) != parentNode()->child(index))
                fail("removingChild names another child than was appended there");
            m_records.removeAt(index);
        }
    }

    void childrenAdded() override
    {
        ++m_childrenAddedCalls;
        if (m_childrenAddedCalls > 1)
            fail("childrenAdded called twice");
    }

    bool run(btCharacter *self) override
    {
        btNode *node = parentNode();
        if (m_records.size() != node->childCount())
            fail("child records out of step with the children");
        for (int i = 0; i < m_records.size(); ++i) {
            if (m_records.at(i) != node->child(i))
                fail("child records out of order");
        }
        const int asked = property("repeat").toInt();
        const int repeat = asked < 0 ? 4 : qMin(asked, 4);
        bool result = false;
        for (int round = 0; round < repeat; ++round) {
            for (int i = 0; i < node->childCount(); ++i) {
                if (!countVisit(self))
                    return false;
                result = node->child(i)->runBehavior(self);
            }
        }
        return result;
    }

private:
    QList<btNode *> m_records;
    int m_childrenAddedCalls = 0;
};

// Registered, but the factory cannot make one: no invokable default
// constructor.
class fuzzUnmakable : public btNodeType
{
    Q_OBJECT
public:
    Q_INVOKABLE explicit fuzzUnmakable(int) { }
};

// Stand-ins under the keys of the game's node types that the shipped
// document and the seed corpus use, so that those documents read whole.
class goUpNode : public fuzzLeaf { Q_OBJECT public: Q_INVOKABLE goUpNode() = default; };
class goDownNode : public fuzzLeaf { Q_OBJECT public: Q_INVOKABLE goDownNode() = default; };
class goLeftNode : public fuzzLeaf { Q_OBJECT public: Q_INVOKABLE goLeftNode() = default; };
class goRightNode : public fuzzLeaf { Q_OBJECT public: Q_INVOKABLE goRightNode() = default; };
class relativeForward : public fuzzLeaf { Q_OBJECT public: Q_INVOKABLE relativeForward() = default; };
class relativeBack : public fuzzLeaf { Q_OBJECT public: Q_INVOKABLE relativeBack() = default; };
class relativeLeft : public fuzzLeaf { Q_OBJECT public: Q_INVOKABLE relativeLeft() = default; };
class relativeRight : public fuzzLeaf { Q_OBJECT public: Q_INVOKABLE relativeRight() = default; };
class stopMove : public fuzzLeaf { Q_OBJECT public: Q_INVOKABLE stopMove() = default; };
class isClose : public fuzzLeaf { Q_OBJECT public: Q_INVOKABLE isClose() = default; };
class btLoopNode : public fuzzDecorator { Q_OBJECT public: Q_INVOKABLE btLoopNode() = default; };
class btProbSelectorNode : public fuzzDecorator { Q_OBJECT public: Q_INVOKABLE btProbSelectorNode() = default; };

Registration<fuzzLeaf> fuzzLeaf_registration_(new fuzzLeaf());
Registration<fuzzDecorator> fuzzDecorator_registration_(new fuzzDecorator());
Registration<fuzzUnmakable> fuzzUnmakable_registration_(new fuzzUnmakable(0));
Registration<goUpNode> goUpNode_registration_(new goUpNode());
Registration<goDownNode> goDownNode_registration_(new goDownNode());
Registration<goLeftNode> goLeftNode_registration_(new goLeftNode());
Registration<goRightNode> goRightNode_registration_(new goRightNode());
Registration<relativeForward> relativeForward_registration_(new relativeForward());
Registration<relativeBack> relativeBack_registration_(new relativeBack());
Registration<relativeLeft> relativeLeft_registration_(new relativeLeft());
Registration<relativeRight> relativeRight_registration_(new relativeRight());
Registration<stopMove> stopMove_registration_(new stopMove());
Registration<isClose> isClose_registration_(new isClose());
Registration<btLoopNode> btLoopNode_registration_(new btLoopNode());
Registration<btProbSelectorNode> btProbSelectorNode_registration_(new btProbSelectorNode());

namespace {

const char *const prototypeKeys[] = {
    "[selector]",      "[sequence]",   "fuzzLeaf",     "fuzzDecorator", "fuzzUnmakable", "goUpNode",
    "goDownNode",      "goLeftNode",   "goRightNode",  "relativeForward", "relativeBack", "relativeLeft",
    "relativeRight",   "stopMove",     "isClose",      "btLoopNode",    "btProbSelectorNode"};

// Documents rewrite the prototypes; put them back as registered so that every
// input is read the same way whatever came before it.
void resetPrototypes()
{
    for (const char *key : prototypeKeys) {
        btNodeType *prototype = btFactory::instance()->getRegisteredNodeType(QString::fromLatin1(key));
        if (!prototype)
            fail("a registered prototype went missing");
        const QList<QByteArray> names = prototype->dynamicPropertyNames();
        for (const QByteArray &name : names)
            prototype->setProperty(name.constData(), QVariant());
        prototype->setName(QString());
        prototype->setDescription(QString());
        prototype->setClassName(QString());
        prototype->setNodeType(key[0] == '[' ? btNodeType::CompositeNodeType : btNodeType::UnusableNodeType);
    }
}

// Debug lines are dropped unless FUZZ_BRAIN_SHOW is set (for looking into an
// input by hand); they are still formatted, so that code runs too.
bool showMessages = false;

void dropMessages(QtMsgType type, const QMessageLogContext &, const QString &message)
{
    if (showMessages)
        std::fprintf(stderr, "%s\n", qPrintable(message));
    if (type == QtFatalMsg) {
        std::fprintf(stderr, "%s\n", qPrintable(message));
        std::abort();
    }
}

// The uids the trees section declares, as the reader finds them, and every
// other uid the text mentions (references included).
void collectUids(const QString &text, QSet<int> &declared, QSet<int> &mentioned)
{
    QDomDocument document;
    if (!document.setContent(text))
        return;
    const QDomElement trees = document.documentElement().firstChildElement(QStringLiteral("behaviortrees"));
    for (QDomElement tree = trees.firstChildElement(); !tree.isNull(); tree = tree.nextSiblingElement())
        declared.insert(tree.attribute(QStringLiteral("uid")).toInt());

    QList<QDomElement> pending{document.documentElement()};
    while (!pending.isEmpty()) {
        const QDomElement element = pending.takeLast();
        mentioned.insert(element.attribute(QStringLiteral("uid")).toInt());
        mentioned.insert(element.attribute(QStringLiteral("value")).toInt());
        for (QDomElement child = element.firstChildElement(); !child.isNull(); child = child.nextSiblingElement())
            pending.append(child);
    }
}

// Walks the tree below root without recursion. Aborts on a cycle, on a node
// without its own type, and on parent links that disagree with the child
// lists (a shared root's parent is one of the nodes that list it). Returns
// how many node visits one run would make at most, capped at runLimit + 1.
qint64 checkTree(btNode *root, const QSet<btNode *> &roots, btBrain *brain)
{
    enum State { Open, Done };
    QHash<btNode *, State> state;
    QHash<btNode *, qint64> size;
    QSet<btNodeType *> types;
    struct Frame { btNode *node; int next; };
    QList<Frame> stack{{root, 0}};
    state.insert(root, Open);
    while (!stack.isEmpty()) {
        Frame &frame = stack.last();
        btNode *node = frame.node;
        if (frame.next == 0) {
            btNodeType *type = node->type();
            if (!type || type->parentNode() != node)
                fail("a node without a type of its own");
            if (type->parent() != node)
                fail("a node type not owned by its node");
        }
        if (frame.next < node->childCount()) {
            btNode *child = node->child(frame.next++);
            if (!child)
                fail("a null child");
            if (roots.contains(child)) {
                if (child->parent() != child->parentNode())
                    fail("a shared root's QObject parent is not its parent node");
            } else if (child->parentNode() != node || child->parent() != node) {
                fail("a child whose parent is not the node that lists it");
            }
            const auto seen = state.constFind(child);
            if (seen == state.cend()) {
                state.insert(child, Open);
                stack.append({child, 0});
            } else if (seen.value() == Open) {
                fail("a tree that contains itself");
            }
            continue;
        }
        qint64 total = 1;
        for (int i = 0; i < node->childCount(); ++i)
            total = qMin(total + size.value(node->child(i)), runLimit + 1);
        size.insert(node, total);
        state.insert(node, Done);
        stack.removeLast();
    }
    if (root->parentNode() == nullptr && root->parent() != brain)
        fail("an unattached root that the brain does not own");
    return size.value(root);
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    showMessages = qEnvironmentVariableIsSet("FUZZ_BRAIN_SHOW");
    qInstallMessageHandler(dropMessages);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    resetPrototypes();
    const int prototypes = alive;
    const QString text = QString::fromUtf8(reinterpret_cast<const char *>(data), qsizetype(size));

    btBrain *brain = new btBrain(text);
    const int count = brain->behaviorTreesCount();
    if (count > 0) {
        QSet<int> declared;
        QSet<int> mentioned;
        collectUids(text, declared, mentioned);
        if (count != declared.size())
            fail("the brain holds another number of trees than the document declares");
        for (int uid : std::as_const(declared)) {
            if (!brain->getBehaviorTree(uid))
                fail("a declared tree is missing");
        }
        for (int uid : std::as_const(mentioned)) {
            if (!declared.contains(uid) && brain->getBehaviorTree(uid))
                fail("a tree under a uid the document does not declare");
        }

        QSet<btNode *> roots;
        for (int uid : std::as_const(declared))
            roots.insert(brain->getBehaviorTree(uid));
        for (int uid : std::as_const(declared)) {
            btNode *root = brain->getBehaviorTree(uid);
            if (root != brain->getBehaviorTree(uid))
                fail("a tree fetched twice gives two roots");
            if (checkTree(root, roots, brain) > runLimit)
                continue;
            btCharacter character;
            visits = 0;
            root->runBehavior(&character);
        }
    } else if (brain->getBehaviorTree(0) || brain->getBehaviorTree(1)) {
        fail("an empty brain gives a tree");
    }
    delete brain;
    if (alive != prototypes)
        fail("nodes outlived their brain, or were deleted twice");
    return 0;
}

#include "fuzz_brain.moc"
