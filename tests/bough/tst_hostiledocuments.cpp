// Documents written to hurt the reader: entity expansion, extreme nesting, a
// very large text, reference rings, a tree shared from a thousand places and
// numbers that do not fit. Each must end in a clear debug line or a normal
// brain, in bounded time and memory, and deleting the brain frees every node.
//
// Bounds. Time: every read runs in a thread of its own and must finish within
// a generous wait (a hang fails there, or at CTest's timeout), but no test
// asserts how long it took. Memory: the peak resident size during a read,
// taken from the kernel's high-water mark, must stay below a fixed ceiling
// for texts that the reader refuses (entity declarations, deep nesting), and
// below a fixed multiple of the text's size for the large document.
#include <QFile>
#include <QThread>
#include <QtTest>

#include <functional>
#include <memory>

#include "btbrain.h"
#include "btcharacter.h"
#include "btfactory.h"
#include "btnode.h"
#include "debuglines.h"
#include "problemlines.h"
#include "recordingnode.h"

namespace {

using Brain = std::unique_ptr<btBrain>;

// The deepest element nesting the reader accepts (twice the deepest tree).
constexpr int maximumNesting = 2 * btBrain::maximumDepth;

// A refused read must not grow the process by more than this.
constexpr qint64 refusedReadCeiling = 64 << 20;
// The large document may take this many bytes of peak memory per byte of
// text; the text itself is held as UTF-16 (two bytes per character) by the
// caller and by the parsed document.
constexpr qint64 bytesPerTextByte = 40;

QString document(const QString &trees, const QString &prologue = QString())
{
    return prologue
        + QStringLiteral("<data name=\"hostile\">\n<nodetypes>\n"
                         "<nodetype classname=\"recordingNode\" category=\"action\"/>\n"
                         "</nodetypes>\n<behaviortrees>\n%1</behaviortrees>\n</data>\n")
              .arg(trees);
}

// The kernel's record of this process's peak resident memory, reset so that
// peak() tells the most that was resident since construction.
class PeakMemory
{
public:
    PeakMemory()
    {
        QFile reset(QStringLiteral("/proc/self/clear_refs"));
        m_available = reset.open(QIODevice::WriteOnly) && reset.write("5") == 1;
        reset.close();
        m_start = field("VmRSS:");
    }
    bool available() const { return m_available && m_start > 0; }
    qint64 growth() const { return field("VmHWM:") - m_start; }

private:
    static qint64 field(const char *name)
    {
        QFile status(QStringLiteral("/proc/self/status"));
        if (!status.open(QIODevice::ReadOnly))
            return -1;
        for (const QByteArray &line : status.readAll().split('\n')) {
            if (line.startsWith(name))
                return line.mid(int(qstrlen(name))).trimmed().split(' ').value(0).toLongLong() * 1024;
        }
        return -1;
    }
    bool m_available = false;
    qint64 m_start = 0;
};

// Reads text into a brain in a thread of its own. A read that does not end
// within the wait fails the test; its thread is left running (and leaked) so
// that the test can report instead of blocking.
Brain readWithin(const QString &text, int seconds)
{
    auto brain = std::make_shared<std::atomic<btBrain *>>(nullptr);
    QThread *caller = QThread::currentThread();
    QThread *reader = QThread::create([text, brain, caller] {
        auto *read = new btBrain(text);
        read->moveToThread(caller);
        brain->store(read);
    });
    reader->start();
    if (!reader->wait(QDeadlineTimer(seconds * 1000))) {
        qCritical("the read did not end within %d s", seconds);
        return Brain();
    }
    delete reader;
    return Brain(brain->load());
}

// count copies of pattern, with %1 replaced by the copy's number.
QString repeated(const QString &pattern, int count)
{
    QString text;
    for (int i = 0; i < count; ++i)
        text += pattern.arg(i);
    return text;
}

// Whether the tree below root contains itself, walking without recursion.
bool containsItself(btNode *root)
{
    QList<QPair<btNode *, int>> path{{root, 0}};
    QSet<btNode *> onPath{root};
    while (!path.isEmpty()) {
        auto &[node, next] = path.last();
        if (next == node->childCount()) {
            onPath.remove(node);
            path.removeLast();
            continue;
        }
        btNode *child = node->child(next++);
        if (onPath.contains(child))
            return true;
        onPath.insert(child);
        path.append({child, 0});
    }
    return false;
}

} // namespace

class tst_HostileDocuments : public QObject
{
    Q_OBJECT
private slots:
    void init();

    void entityExpansion_data();
    void entityExpansion();
    void harmlessMarkupStillReads_data();
    void harmlessMarkupStillReads();
    void deepNesting_data();
    void deepNesting();
    void largeDocument_data();
    void largeDocument();
    void referenceRings_data();
    void referenceRings();
    void treeSharedFromAThousandPlaces_data();
    void treeSharedFromAThousandPlaces();
    void referenceChainsDeeperThanARun_data();
    void referenceChainsDeeperThanARun();
    void longReferenceChains_data();
    void longReferenceChains();
    void uidsThatAreNoNumbers_data();
    void uidsThatAreNoNumbers();
    void parameterValuesThatDoNotConvert_data();
    void parameterValuesThatDoNotConvert();
};

void tst_HostileDocuments::init()
{
    recordingNode::log.clear();
}

void tst_HostileDocuments::entityExpansion_data()
{
    QTest::addColumn<QString>("text");

    // Ten entities, each ten uses of the one before: 10^9 characters.
    QString laughs = QStringLiteral("<?xml version=\"1.0\"?>\n<!DOCTYPE data [\n<!ENTITY lol0 \"lol\">\n");
    for (int i = 1; i < 10; ++i)
        laughs += QStringLiteral("<!ENTITY lol%1 \"%2\">\n").arg(i).arg(QStringLiteral("&lol%1;").arg(i - 1).repeated(10));
    laughs += QStringLiteral("]>\n");
    QTest::newRow("billion laughs in the content")
        << laughs + QStringLiteral("<data name=\"x\"><behaviortrees><t uid=\"1\">&lol9;</t></behaviortrees></data>");
    QTest::newRow("billion laughs in the name the brain reads") << laughs + QStringLiteral("<data name=\"&lol9;\"/>");

    // One entity within the XML reader's limit for a single entity, used
    // 100,000 times: 300 kB of text that would expand to 200 MB.
    const QString uses = QStringLiteral("&big;").repeated(100000);
    const QString prologue = QStringLiteral("<!DOCTYPE data [\n\n<!ENTITY big \"%1\">\n]>\n").arg(QString(1000, u'x'));
    QTest::newRow("one entity used 100,000 times in a description")
        << document(QStringLiteral("<tree uid=\"1\" description=\"%1\"/>\n").arg(uses), prologue);
    QTest::newRow("one entity used 100,000 times as text")
        << document(QStringLiteral("<tree uid=\"1\">%1</tree>\n").arg(uses), prologue);
    QTest::newRow("external entity")
        << document(QStringLiteral("<tree uid=\"1\" name=\"&file;\"/>\n"),
                    QStringLiteral("<!DOCTYPE data [\n\n<!ENTITY file SYSTEM \"file:///etc/passwd\">\n]>\n"));
}

// The reader refuses any document that declares entities, before the XML
// reader expands them: an empty brain and one line naming the declaration.
void tst_HostileDocuments::entityExpansion()
{
    QFETCH(QString, text);
    const QString line = QStringLiteral("behavior tree document declares an entity at line 3: document not read");

    DebugLines debug;
    QTest::ignoreMessage(QtDebugMsg, line.toUtf8().constData());
    PeakMemory memory;
    Brain brain = readWithin(text, 60);
    QVERIFY(brain);
    QCOMPARE(debug.lines(), QStringList{line});
    compareProblems(brain.get(), debug.lines(), btReadingProblem::Error);
    QCOMPARE(brain->behaviorTreesCount(), 0);
    QVERIFY(brain->name().isEmpty());
    if (memory.available())
        QVERIFY2(memory.growth() < refusedReadCeiling, qPrintable(QString::number(memory.growth())));
}

void tst_HostileDocuments::harmlessMarkupStillReads_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("name");

    const QString tree = QStringLiteral("<tree uid=\"1\" name=\"%1\"><node nodetype=\"recordingNode\"/></tree>\n");
    QTest::newRow("document type without declarations")
        << document(tree.arg(QStringLiteral("t")), QStringLiteral("<!DOCTYPE data>\n")) << "t";
    QTest::newRow("document type with element declarations")
        << document(tree.arg(QStringLiteral("t")),
                    QStringLiteral("<!DOCTYPE data [\n<!ELEMENT data ANY>\n<!ATTLIST data name CDATA \"x>y\">\n]>\n"))
        << "t";
    QTest::newRow("predefined entities and character references")
        << document(tree.arg(QStringLiteral("a &amp; b &lt;&#62; &#x41;"))) << "a & b <> A";
    const QString deep = QStringLiteral("<a>").repeated(maximumNesting + 1);
    QTest::newRow("markup inside comments, CDATA and instructions is no element")
        << document(QStringLiteral("<!-- <!ENTITY e \"x\"> %1 -->\n<?note %1 ?>\n<tree uid=\"1\" name=\"t\">"
                                   "<![CDATA[%1]]><node nodetype=\"recordingNode\"/></tree>\n")
                        .arg(deep))
        << "t";
    QTest::newRow("\">\" and \"/>\" inside an attribute value") << document(tree.arg(QStringLiteral("a/> b>")))
                                                              << "a/> b>";
}

// What the refusal scan must let through: none of these declares an entity
// or nests deeply, so each reads as a normal brain without a debug line.
void tst_HostileDocuments::harmlessMarkupStillReads()
{
    QFETCH(QString, text);
    QFETCH(QString, name);

    DebugLines debug;
    Brain brain(new btBrain(text));
    QCOMPARE(debug.lines(), QStringList{});
    QCOMPARE(brain->behaviorTreesCount(), 1);
    QCOMPARE(brain->getBehaviorTree(1)->name(), name);
    QCOMPARE(brain->getBehaviorTree(1)->childCount(), 1);
}

void tst_HostileDocuments::deepNesting_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("line");
    QTest::addColumn<int>("treeDepth");

    const auto nested = [](int levels, const QString &open, const QString &close) {
        // data, behaviortrees and the tree take the first three levels and
        // lines; one element per line.
        return QStringLiteral("<data>\n<behaviortrees>\n<tree uid=\"1\">\n") + (open + u'\n').repeated(levels - 3)
            + (close + u'\n').repeated(levels - 3) + QStringLiteral("</tree>\n</behaviortrees>\n</data>\n");
    };
    const QString node = QStringLiteral("<node nodetype=\"recordingNode\">");
    const QString refused = QStringLiteral("behavior tree document nested deeper than %1 elements at line %2: "
                                           "document not read")
                                .arg(maximumNesting)
                                .arg(maximumNesting + 1);

    QTest::newRow("100,000 nested tree nodes") << nested(100000, node, QStringLiteral("</node>")) << refused << -1;
    QTest::newRow("100,000 nested elements of no meaning")
        << nested(100000, QStringLiteral("<a>"), QStringLiteral("</a>")) << refused << -1;
    QTest::newRow("100,000 start tags never closed") << nested(100000, node, QString()) << refused << -1;
    // An end of tag inside quotes must not end the tag (and "/>" there must
    // not make it an empty element).
    QTest::newRow("100,000 nested elements with \"/>\" in an attribute")
        << nested(100000, QStringLiteral("<node nodetype=\"recordingNode\" name=\"a/>\">"), QStringLiteral("</node>"))
        << refused << -1;
    QTest::newRow("one level beyond the limit")
        << nested(maximumNesting + 1, node, QStringLiteral("</node>")) << refused << -1;
    // At the limit the document is read, and the tree is cut at its own
    // depth limit as usual.
    QTest::newRow("at the limit")
        << nested(maximumNesting, node, QStringLiteral("</node>"))
        << QStringLiteral("behavior tree deeper than %1 levels at <node> at line %2: element left out")
               .arg(btBrain::maximumDepth)
               .arg(btBrain::maximumDepth + 4)
        << btBrain::maximumDepth;
}

// Deep nesting is refused before the XML reader sees it: the reader's time
// grows with the square of the depth and the parsed document is destroyed
// recursively. treeDepth -1: the brain is empty.
void tst_HostileDocuments::deepNesting()
{
    QFETCH(QString, text);
    QFETCH(QString, line);
    QFETCH(int, treeDepth);

    DebugLines debug;
    QTest::ignoreMessage(QtDebugMsg, line.toUtf8().constData());
    PeakMemory memory;
    Brain brain = readWithin(text, 60);
    QVERIFY(brain);
    QCOMPARE(debug.lines(), QStringList{line});
    compareProblems(brain.get(), debug.lines(), btReadingProblem::Error);
    if (treeDepth < 0) {
        QCOMPARE(brain->behaviorTreesCount(), 0);
        if (memory.available())
            QVERIFY2(memory.growth() < refusedReadCeiling, qPrintable(QString::number(memory.growth())));
        return;
    }
    int depth = 0;
    for (btNode *node = brain->getBehaviorTree(1); node->childCount() > 0; node = node->child(0))
        ++depth;
    QCOMPARE(depth, treeDepth);
    btCharacter character;
    QVERIFY(brain->getBehaviorTree(1)->runBehavior(&character));
}

void tst_HostileDocuments::largeDocument_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("trees");
    QTest::addColumn<int>("leaves");

    constexpr int size = 50 << 20;
    // About 10,000 trees of 20 leaves, each leaf with a description of 200
    // characters.
    const QString leaf = QStringLiteral("<node nodetype=\"recordingNode\" name=\"leaf %1\" description=\"%2\"/>\n")
                             .arg(QStringLiteral("%1"), QString(200, u'd'));
    const QString tree = QStringLiteral("<tree uid=\"%1\" name=\"tree\">\n<node nodetype=\"[sequence]\">\n")
        + repeated(leaf, 20) + QStringLiteral("</node>\n</tree>\n");
    const int trees = int(size / tree.toUtf8().size()) + 1;
    QTest::newRow("50 MB of trees") << document(repeated(tree, trees)) << trees << 20;

    // One tree whose description is 50 MB of text.
    QTest::newRow("a description of 50 MB")
        << document(QStringLiteral("<tree uid=\"1\" description=\"%1\"><node nodetype=\"recordingNode\"/></tree>\n")
                        .arg(QString(size, u'd')))
        << 1 << 1;
}

// A very large document reads into a normal brain; the peak memory of the
// read grows at most in proportion to the text.
void tst_HostileDocuments::largeDocument()
{
    QFETCH(QString, text);
    QFETCH(int, trees);
    QFETCH(int, leaves);
    const qint64 bytes = text.toUtf8().size();
    QVERIFY(bytes >= 50 << 20);

    const int alive = recordingNode::alive;
    DebugLines debug;
    PeakMemory memory;
    Brain brain = readWithin(text, 300);
    QVERIFY(brain);
    QCOMPARE(debug.lines(), QStringList{});
    if (memory.available()) {
        qInfo("peak memory of the read: %lld bytes for %lld bytes of text", memory.growth(), bytes);
        QVERIFY2(memory.growth() < bytesPerTextByte * bytes,
                 qPrintable(QStringLiteral("%1 bytes for %2 bytes of text").arg(memory.growth()).arg(bytes)));
    }
    QCOMPARE(brain->behaviorTreesCount(), trees);
    QCOMPARE(recordingNode::alive - alive, trees * leaves);

    btCharacter character;
    btNode *last = brain->getBehaviorTree(trees == 1 ? 1 : trees - 1);
    QVERIFY(last->runBehavior(&character));
    brain.reset();
    QCOMPARE(recordingNode::alive, alive);
}

void tst_HostileDocuments::referenceRings_data()
{
    QTest::addColumn<QString>("trees");
    QTest::addColumn<QString>("line");

    // Each tree holds a leaf and a reference to the next tree of the ring.
    const QString reference = QStringLiteral("<node nodetype=\"[reference]\">\n<property name=\"reference\" value=\"%1\"/>\n"
                                             "</node>\n");
    const auto tree = [&](int uid, int next) {
        return QStringLiteral("<tree uid=\"%1\">\n<node nodetype=\"recordingNode\"/>\n").arg(uid) + reference.arg(next)
            + QStringLiteral("</tree>\n");
    };
    // Lines: the sections open on lines 1 to 5, and each tree takes six.
    const QString cycle = QStringLiteral("reference cycle: tree %1 would contain itself, in <property> at line %2: "
                                         "reference left out");
    QTest::newRow("three trees in a ring") << tree(1, 2) + tree(2, 3) + tree(3, 1) << cycle.arg(1).arg(21);
    QTest::newRow("the ring written backwards") << tree(3, 1) + tree(2, 3) + tree(1, 2) << cycle.arg(2).arg(21);
    QTest::newRow("a ring through a wrapper and a decorated node")
        << QStringLiteral("<tree uid=\"1\">\n<node nodetype=\"recordingNode\">\n"
                          "<decorator nodetype=\"recordingNode\"/>\n<node nodetype=\"[reference]\">\n"
                          "<property name=\"reference\" value=\"2\">\n<node nodetype=\"recordingNode\"/>\n"
                          "</property>\n</node>\n</node>\n</tree>\n")
            + tree(2, 3) + tree(3, 1)
        << cycle.arg(1).arg(25);
}

// Reading a ring leaves out the one reference that would close it; every
// tree then runs to an end, and deleting the brain frees every node once.
void tst_HostileDocuments::referenceRings()
{
    QFETCH(QString, trees);
    QFETCH(QString, line);

    const int alive = recordingNode::alive;
    DebugLines debug;
    QTest::ignoreMessage(QtDebugMsg, line.toUtf8().constData());
    Brain brain = readWithin(document(trees), 60);
    QVERIFY(brain);
    QCOMPARE(debug.lines(), QStringList{line});
    QCOMPARE(brain->behaviorTreesCount(), 3);
    for (int uid = 1; uid <= 3; ++uid) {
        QVERIFY(!containsItself(brain->getBehaviorTree(uid)));
        btCharacter character;
        QVERIFY(brain->getBehaviorTree(uid)->runBehavior(&character));
    }
    brain.reset();
    QCOMPARE(recordingNode::alive, alive);
}

void tst_HostileDocuments::treeSharedFromAThousandPlaces_data()
{
    QTest::addColumn<QString>("trees");
    QTest::addColumn<QList<int>>("referencing");

    const QString reference = QStringLiteral("<node nodetype=\"[reference]\"><property name=\"reference\" value=\"1\"/>"
                                             "</node>\n");
    const QString shared = QStringLiteral("<tree uid=\"1\" name=\"shared\"><node nodetype=\"recordingNode\"/></tree>\n");
    QTest::newRow("1,000 references in one tree")
        << shared + QStringLiteral("<tree uid=\"2\">\n") + reference.repeated(1000) + QStringLiteral("</tree>\n")
        << QList<int>{2};

    QList<int> uids;
    QString trees = shared;
    for (int uid = 2; uid <= 1001; ++uid) {
        trees += QStringLiteral("<tree uid=\"%1\">").arg(uid) + reference + QStringLiteral("</tree>\n");
        uids.append(uid);
    }
    QTest::newRow("one reference in each of 1,000 trees") << trees << uids;
}

// The shared tree is one object below every place that refers to it: it
// runs once per place, and deleting the brain frees it once.
void tst_HostileDocuments::treeSharedFromAThousandPlaces()
{
    QFETCH(QString, trees);
    QFETCH(QList<int>, referencing);

    const int alive = recordingNode::alive;
    DebugLines debug;
    Brain brain = readWithin(document(trees), 60);
    QVERIFY(brain);
    QCOMPARE(debug.lines(), QStringList{});
    btNode *shared = brain->getBehaviorTree(1);
    recordingNode *leaf = recordingNode::of(shared->child(0));
    QVERIFY(leaf);

    int places = 0;
    btCharacter character;
    for (int uid : referencing) {
        btNode *root = brain->getBehaviorTree(uid);
        for (btNode *child : root->children())
            places += child == shared;
        QVERIFY(root->runBehavior(&character));
    }
    QCOMPARE(places, 1000);
    QCOMPARE(leaf->runs.load(), 1000);
    QCOMPARE(recordingNode::alive - alive, 1);

    brain.reset();
    QCOMPARE(recordingNode::alive, alive);
}

void tst_HostileDocuments::referenceChainsDeeperThanARun_data()
{
    QTest::addColumn<int>("trees");
    QTest::addColumn<bool>("runs");

    // Each tree nests 900 sequences, the innermost referring to the next
    // tree; the last holds one leaf.
    const int levels = 900;
    static_assert(levels < btBrain::maximumDepth, "each tree on its own must be readable");
    QTest::newRow("4 trees, 3,600 levels: runs") << 4 << true;
    QTest::newRow("40 trees, 36,000 levels: the guard fails it") << 40 << false;
}

// Every tree is within the reading limit, yet references chain them deeper
// than a thread's stack could run: the run fails with one debug line instead
// of overflowing the stack.
void tst_HostileDocuments::referenceChainsDeeperThanARun()
{
    QFETCH(int, trees);
    QFETCH(bool, runs);

    const int levels = 900;
    QString text;
    for (int uid = 1; uid <= trees; ++uid) {
        const QString inner = uid < trees
            ? QStringLiteral("<node nodetype=\"[reference]\"><property name=\"reference\" value=\"%1\"/></node>\n")
                  .arg(uid + 1)
            : QStringLiteral("<node nodetype=\"recordingNode\"/>\n");
        text += QStringLiteral("<tree uid=\"%1\">\n").arg(uid)
            + QStringLiteral("<node nodetype=\"[sequence]\">").repeated(levels) + inner
            + QStringLiteral("</node>").repeated(levels) + QStringLiteral("\n</tree>\n");
    }
    DebugLines debug;
    Brain brain = readWithin(document(text), 60);
    QVERIFY(brain);
    QCOMPARE(debug.lines(), QStringList{});
    btCharacter character;
    QCOMPARE(brain->getBehaviorTree(1)->runBehavior(&character), runs);

    const QString guard = QStringLiteral("behavior tree runs deeper than %1 levels at node \"\": node fails")
                              .arg(btNode::maximumRunDepth);
    QCOMPARE(debug.lines(), runs ? QStringList{} : QStringList{guard});
}

void tst_HostileDocuments::longReferenceChains_data()
{
    QTest::addColumn<int>("trees");
    QTest::addColumn<bool>("forward");

    QTest::newRow("40,000 trees, each referring to the one after it") << 40000 << true;
    QTest::newRow("40,000 trees, each referring to the one before it") << 40000 << false;
}

// Each tree is a sequence over a reference to the next tree of a chain. The
// cycle check before each reference must not walk the chain again: reading
// takes time in proportion to the document (a walk per reference takes
// minutes at this size).
void tst_HostileDocuments::longReferenceChains()
{
    QFETCH(int, trees);
    QFETCH(bool, forward);

    QString text;
    for (int uid = 1; uid <= trees; ++uid) {
        const int next = forward ? uid + 1 : uid - 1;
        const QString content = next >= 1 && next <= trees
            ? QStringLiteral("<node nodetype=\"[reference]\"><property name=\"reference\" value=\"%1\"/></node>").arg(next)
            : QStringLiteral("<node nodetype=\"recordingNode\"/>");
        text += QStringLiteral("<tree uid=\"%1\"><node nodetype=\"[sequence]\">%2</node></tree>\n").arg(uid).arg(content);
    }
    DebugLines debug;
    Brain brain = readWithin(document(text), 30);
    QVERIFY(brain);
    QCOMPARE(debug.lines(), QStringList{});
    QCOMPARE(brain->behaviorTreesCount(), trees);
    // The chain is whole: every tree but the last holds the next one.
    btNode *link = brain->getBehaviorTree(forward ? 1 : trees)->child(0);
    QCOMPARE(link->childCount(), 1);
    QCOMPARE(link->child(0), brain->getBehaviorTree(forward ? 2 : trees - 1));
}

void tst_HostileDocuments::uidsThatAreNoNumbers_data()
{
    QTest::addColumn<QString>("uid");
    QTest::addColumn<int>("readAs");

    QTest::newRow("abc") << "abc" << 0;
    QTest::newRow("1e5, no integer") << "1e5" << 0;
    QTest::newRow("99999999999, beyond int") << "99999999999" << 0;
    QTest::newRow("-99999999999, beyond int") << "-99999999999" << 0;
    QTest::newRow("-0") << "-0" << 0;
    QTest::newRow("+7") << "+7" << 7;
    QTest::newRow("padded with spaces") << " 7 " << 7;
}

// A uid that is no decimal int counts as 0, for a tree and for a reference
// alike, so the reference written with the same text finds the tree.
void tst_HostileDocuments::uidsThatAreNoNumbers()
{
    QFETCH(QString, uid);
    QFETCH(int, readAs);

    DebugLines debug;
    Brain brain(new btBrain(document(
        QStringLiteral("<tree uid=\"%1\" name=\"odd\"><node nodetype=\"recordingNode\"/></tree>\n"
                       "<tree uid=\"500\"><node nodetype=\"[reference]\"><property name=\"reference\" value=\"%1\"/>"
                       "</node></tree>\n")
            .arg(uid))));
    QCOMPARE(debug.lines(), QStringList{});
    QCOMPARE(brain->behaviorTreesCount(), 2);
    QVERIFY(brain->getBehaviorTree(readAs));
    QCOMPARE(brain->getBehaviorTree(readAs)->name(), QStringLiteral("odd"));
    QCOMPARE(brain->getBehaviorTree(500)->child(0), brain->getBehaviorTree(readAs));

    // With no tree under that number the reference is reported with its text.
    const QString line = QStringLiteral("reference to undefined tree %1 in <property> at line 8: reference left out");
    QTest::ignoreMessage(QtDebugMsg, line.arg(uid).toUtf8().constData());
    Brain alone(new btBrain(document(
        QStringLiteral("<tree uid=\"500\">\n<node nodetype=\"[reference]\">\n<property name=\"reference\" value=\"%1\"/>"
                       "</node></tree>\n")
            .arg(uid))));
    QCOMPARE(alone->getBehaviorTree(500)->childCount(), 0);
}

void tst_HostileDocuments::parameterValuesThatDoNotConvert_data()
{
    QTest::addColumn<QString>("datatype");
    QTest::addColumn<QString>("value");
    QTest::addColumn<QVariant>("expected");
    QTest::addColumn<QString>("line");

    const QString converts;
    // The debug line for a text that does not make a value of the type.
    const auto noValue = [](const char *value, const char *datatype) {
        return QStringLiteral("value \"%1\" of parameter \"p\" does not convert to \"%2\", in <property> at line 1: "
                              "parameter set to the type's default")
            .arg(QLatin1String(value), QLatin1String(datatype));
    };
    const auto noBool = [](const char *value) {
        return QStringLiteral("value \"%1\" of parameter \"p\" is neither true, false, 1 nor 0, in <property> at line "
                              "1: parameter read as %2")
            .arg(QLatin1String(value), QLatin1String(*value ? "true" : "false"));
    };

    QTest::newRow("int abc") << "int" << "abc" << QVariant(0) << noValue("abc", "int");
    QTest::newRow("int 1e5") << "int" << "1e5" << QVariant(0) << noValue("1e5", "int");
    QTest::newRow("int 12.5") << "int" << "12.5" << QVariant(0) << noValue("12.5", "int");
    QTest::newRow("int 99999999999 is out of range") << "int" << "99999999999" << QVariant(0) << noValue("99999999999", "int");
    QTest::newRow("int 4294967297 is out of range") << "int" << "4294967297" << QVariant(0) << noValue("4294967297", "int");
    QTest::newRow("int -99999999999 is out of range") << "int" << "-99999999999" << QVariant(0) << noValue("-99999999999", "int");
    QTest::newRow("int 2147483647 fits") << "int" << "2147483647" << QVariant(2147483647) << converts;
    QTest::newRow("int -0") << "int" << "-0" << QVariant(0) << converts;
    QTest::newRow("uint -1") << "uint" << "-1" << QVariant(0u) << noValue("-1", "uint");
    QTest::newRow("short 70000 is out of range") << "short" << "70000" << QVariant::fromValue<short>(0) << noValue("70000", "short");
    QTest::newRow("qlonglong 99999999999 fits") << "qlonglong" << "99999999999" << QVariant(99999999999LL) << converts;
    QTest::newRow("double abc") << "double" << "abc" << QVariant(0.0) << noValue("abc", "double");
    QTest::newRow("double 1e5") << "double" << "1e5" << QVariant(100000.0) << converts;
    QTest::newRow("double 12,5") << "double" << "12,5" << QVariant(0.0) << noValue("12,5", "double");
    QTest::newRow("double 99999999999") << "double" << "99999999999" << QVariant(99999999999.0) << converts;
    QTest::newRow("bool false") << "bool" << "false" << QVariant(false) << converts;
    QTest::newRow("bool 0") << "bool" << "0" << QVariant(false) << converts;
    QTest::newRow("bool empty") << "bool" << "" << QVariant(false) << noBool("");
    // Qt's text-to-bool rule: every other text is true, "no" and "abc" too.
    QTest::newRow("bool abc") << "bool" << "abc" << QVariant(true) << noBool("abc");
}

// A parameter text that does not make a number of the declared type gives
// the type's default value, never a different number, and says so.
void tst_HostileDocuments::parameterValuesThatDoNotConvert()
{
    QFETCH(QString, datatype);
    QFETCH(QString, value);
    QFETCH(QVariant, expected);
    QFETCH(QString, line);

    DebugLines debug;
    if (!line.isEmpty())
        QTest::ignoreMessage(QtDebugMsg, line.toUtf8().constData());
    Brain brain(new btBrain(QStringLiteral("<data><nodetypes><nodetype classname=\"recordingNode\">"
                                           "<property name=\"p\" datatype=\"%1\"/></nodetype></nodetypes>"
                                           "<behaviortrees><tree uid=\"1\"><node nodetype=\"recordingNode\">"
                                           "<property name=\"p\" value=\"%2\"/></node></tree></behaviortrees></data>")
                                .arg(datatype, value)));
    QCOMPARE(debug.lines(), line.isEmpty() ? QStringList() : QStringList{line});
    const QVariant actual = brain->getBehaviorTree(1)->child(0)->type()->property("p");
    QCOMPARE(actual.metaType(), expected.metaType());
    QCOMPARE(actual, expected);
}

QTEST_GUILESS_MAIN(tst_HostileDocuments)
#include "tst_hostiledocuments.moc"
