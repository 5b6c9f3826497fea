// Reading behaviour-tree documents into a brain: the trees that result, the
// parameters of their node types, references, decorators, the debug lines
// for documents that cannot be read as written, and deleting the brain.
#include <QFile>
#include <QPointer>
#include <QtTest>

#include "btbrain.h"
#include "btcharacter.h"
#include "btfactory.h"
#include "btnode.h"
#include "btselectornode.h"
#include "btsequencenode.h"
#include "debuglines.h"
#include "problemlines.h"
#include "recordingnode.h"

// Stand-ins for the game's node types, so that documents read as the game
// writes them.
class isClose : public recordingNode
{
    Q_OBJECT
public:
    // The factory makes instances through the meta-object, so the default constructor has to be
    // invokable; otherwise an element naming this class would be left out with a debug line.
    Q_INVOKABLE isClose() = default;
};
class btLoopNode : public recordingNode
{
    Q_OBJECT
public:
    Q_INVOKABLE btLoopNode() = default;
};
class btProbSelectorNode : public recordingNode
{
    Q_OBJECT
public:
    Q_INVOKABLE btProbSelectorNode() = default;
};
class goUpNode : public recordingNode
{
    Q_OBJECT
public:
    Q_INVOKABLE goUpNode() = default;
};
class goDownNode : public recordingNode
{
    Q_OBJECT
public:
    Q_INVOKABLE goDownNode() = default;
};

// These objects are constructed during static initialisation, so the prototypes are filed before
// main() starts the tests. The class name is the key under which a document's "classname" and
// "nodetype" attributes find them.
Registration<isClose> isClose_registration_(new isClose());
Registration<btLoopNode> btLoopNode_registration_(new btLoopNode());
Registration<btProbSelectorNode> btProbSelectorNode_registration_(new btProbSelectorNode());
Registration<goUpNode> goUpNode_registration_(new goUpNode());
Registration<goDownNode> goDownNode_registration_(new goDownNode());

namespace {

using Brain = std::unique_ptr<btBrain>;

// The trees of a small document whose node types are all recordingNode,
// with one parameter "p", an int.
QString document(const QString &trees)
{
    // Reading this text also writes the definition to the process-wide prototype of recordingNode,
    // which outlives the brain. A test that depends on a particular category or parameter
    // therefore declares it in a document of its own.
    return QStringLiteral("<data name=\"test\"><nodetypes>"
                          "<nodetype classname=\"recordingNode\" category=\"composite\">"
                          "<property name=\"p\" datatype=\"int\"/></nodetype>"
                          "</nodetypes><behaviortrees>%1</behaviortrees></data>")
        .arg(trees);
}

// Each tree as "uid: root(child, child(grandchild))", uids in order, joined
// with " | ". A child that is the root of one of the brain's trees is written
// "@uid" and not expanded, which shows that the root itself hangs there.
QString outline(btBrain *brain)
{
    // Uids from -5 to 19 are looked up, so a tree with a uid outside that range would be missing
    // from the outline, and its root would be expanded in place instead of being written "@uid".
    QHash<btNode *, int> roots;
    QList<int> uids;
    for (int uid = -5; uid < 20; ++uid) {
        if (btNode *root = brain->getBehaviorTree(uid)) {
            roots.insert(root, uid);
            uids.append(uid);
        }
    }
    // A std::function, because the lambda calls itself. The flag top marks the tree's own root: it
    // is in roots as well, and without the flag tree 1 would print as "1: @1". Stopping at the
    // other roots keeps a shared tree from being written out at each place it hangs.
    std::function<QString(btNode *, bool)> write = [&](btNode *node, bool top) {
        if (!top && roots.contains(node))
            return QStringLiteral("@%1").arg(roots.value(node));
        QString text = node->name();
        if (node->childCount() > 0) {
            QStringList children;
            for (btNode *child : node->children())
                children.append(write(child, false));
            text += QLatin1Char('(') + children.join(QStringLiteral(", ")) + QLatin1Char(')');
        }
        return text;
    };
    QStringList trees;
    for (int uid : uids)
        trees.append(QStringLiteral("%1: %2").arg(uid).arg(write(brain->getBehaviorTree(uid), true)));
    return trees.join(QStringLiteral(" | "));
}

// The number of levels below node, not descending into other trees' roots.
int levelsBelow(btNode *node, btBrain *brain)
{
    // Collected first so that the walk can stop at them: a referenced tree's root and its content
    // do not count towards the depth. The uid range is the same as in outline().
    QSet<btNode *> roots;
    for (int uid = -5; uid < 20; ++uid) {
        if (btNode *root = brain->getBehaviorTree(uid))
            roots.insert(root);
    }
    int deepest = 0;
    // A list of pending nodes takes the place of recursion, since depthLimit() passes trees as
    // deep as btBrain::maximumDepth. The start node is level 0, so a root with a chain of three
    // nodes below it gives 3.
    QList<QPair<btNode *, int>> pending{{node, 0}};
    while (!pending.isEmpty()) {
        const auto [visited, level] = pending.takeLast();
        deepest = qMax(deepest, level);
        for (btNode *child : visited->children()) {
            if (!roots.contains(child))
                pending.append({child, level + 1});
        }
    }
    return deepest;
}

} // namespace

// Qt Test runs the private slots in the order of their declaration, with init() before each test
// function and each data row; a slot named x_data() supplies the rows for x(). The factory's
// prototypes are shared by the whole run, so a definition read in one test is still there in the
// next.
class tst_btBrain : public QObject
{
    Q_OBJECT
private slots:
    void init();

    void workedExample();
    void notXml_data();
    void notXml();
    void missingSections_data();
    void missingSections();
    void treeRootsRunAsSequences();
    void uids_data();
    void uids();
    void laterTreeWithTheSameUidReplacesTheEntry();
    void categories_data();
    void categories();
    void definitionsGoToThePrototypes();
    void parameters_data();
    void parameters();
    void parameterSetAfterReading_data();
    void parameterSetAfterReading();
    void references_data();
    void references();
    void decorators_data();
    void decorators();
    void badDocuments_data();
    void badDocuments();
    void depthLimit_data();
    void depthLimit();
    void deletingTheBrainDeletesEveryTreeOnce();
    void readingReport();
};

// The warning pattern holds for the current test function alone, so it is set again each time;
// ".*" turns any unexpected warning into a failure. The hook log is static, and references() and
// decorators() compare it whole, so lines left by an earlier row would break them.
void tst_btBrain::init()
{
    QTest::failOnWarning(QRegularExpression(QStringLiteral(".*")));
    recordingNode::log.clear();
}

// Checks one complete document from three sides: the shape of the trees, the converted parameter
// values on the nodes, and the raw definitions that remain on the factory's prototypes.
void tst_btBrain::workedExample()
{
    QFile file(QFINDTESTDATA("data/guard.osbt.xml"));
    QVERIFY(file.open(QIODevice::ReadOnly));
    // The capture has to exist before the brain, because the document is read in the brain's
    // constructor.
    DebugLines debug;
    Brain brain(new btBrain(QString::fromUtf8(file.readAll())));
    QCOMPARE(debug.lines(), QStringList{});

    QCOMPARE(brain->name(), QStringLiteral("guard brains"));
    QVERIFY(brain->description().isEmpty());
    QCOMPARE(brain->behaviorTreesCount(), 2);
    // A uid without a tree gives null. Asking twice for uid 2 gives the same root, so a lookup
    // makes no copy.
    QCOMPARE(brain->getBehaviorTree(3), nullptr);
    QCOMPARE(brain->getBehaviorTree(2), brain->getBehaviorTree(2));
    QCOMPARE(outline(brain.get()), QStringLiteral("1: wander(pick(north, south)) | 2: guard(main(near, forever(roam(@1))))"));

    btNode *wander = brain->getBehaviorTree(1);
    btNode *pick = wander->child(0);
    QVERIFY(qobject_cast<btProbSelectorNode *>(pick->type()));
    QCOMPARE(pick->type()->type(), btNodeType::CompositeNodeType);
    // "btChildWeights" is the data type that the definition declares, but the value stored is a
    // QVariantList of doubles. Container and entry types are checked by themselves, because
    // toList() also converts from other list types and comparing variants may convert between
    // numbers.
    const QVariant weights = pick->type()->property("weights");
    QCOMPARE(weights.metaType(), QMetaType::fromType<QVariantList>());
    QCOMPARE(weights.toList(), (QVariantList{0.75, 0.25}));
    QCOMPARE(weights.toList().at(0).metaType(), QMetaType::fromType<double>());
    QVERIFY(qobject_cast<goUpNode *>(pick->child(0)->type()));
    QVERIFY(qobject_cast<goDownNode *>(pick->child(1)->type()));
    QCOMPARE(pick->child(1)->type()->type(), btNodeType::ActionNodeType);

    btNode *guard = brain->getBehaviorTree(2);
    btNode *main = guard->child(0);
    QVERIFY(qobject_cast<btSelectorNode *>(main->type()));
    QCOMPARE(main->type()->type(), btNodeType::CompositeNodeType);
    btNode *near = main->child(0);
    QVERIFY(qobject_cast<isClose *>(near->type()));
    QCOMPARE(near->type()->type(), btNodeType::ConditionNodeType);
    // The node holds the converted number 3, while the prototype checked further down still holds
    // the text "int", the name of the parameter's data type.
    QCOMPARE(near->type()->property("distance"), QVariant(3));
    btNode *loop = main->child(1);
    QVERIFY(qobject_cast<btLoopNode *>(loop->type()));
    QCOMPARE(loop->type()->type(), btNodeType::DecoratorNodeType);
    QCOMPARE(loop->type()->property("repeat"), QVariant(-1));
    btNode *roam = loop->child(0);
    QVERIFY(qobject_cast<btSequenceNode *>(roam->type()));
    QCOMPARE(roam->parentNode(), loop);

    // The referenced tree is shared, not copied.
    QCOMPARE(roam->child(0), wander);
    // Referencing moves ownership too: the root of tree 1 becomes a QObject child of roam, the
    // node that refers to it. Tree 2 is referenced by no node, so its root stays a child of the
    // brain and has no parent node.
    QCOMPARE(wander->parentNode(), roam);
    QCOMPARE(wander->parent(), roam);
    QCOMPARE(guard->parent(), brain.get());
    QCOMPARE(guard->parentNode(), nullptr);

    btFactory *factory = btFactory::instance();
    btNodeType *close = factory->getRegisteredNodeType(QStringLiteral("isClose"));
    QCOMPARE(close->name(), QStringLiteral("close"));
    QCOMPARE(close->className(), QStringLiteral("isClose"));
    QCOMPARE(close->type(), btNodeType::ConditionNodeType);
    // On a prototype the parameter's value is the name of its data type; the reader looks there to
    // learn what a node's text must be converted to.
    QCOMPARE(close->property("distance"), QVariant(QStringLiteral("int")));
    QCOMPARE(factory->getRegisteredNodeType(QStringLiteral("btProbSelectorNode"))->property("weights"),
             QVariant(QStringLiteral("btChildWeights")));
    QCOMPARE(factory->getRegisteredNodeType(QStringLiteral("btLoopNode"))->type(), btNodeType::DecoratorNodeType);
    QCOMPARE(factory->getRegisteredNodeType(QStringLiteral("goDownNode"))->name(), QStringLiteral("down"));
    // Strings stay on the prototypes.
    QVERIFY(near->type()->name().isEmpty());
    QVERIFY(near->type()->className().isEmpty());
}

// The words between the fixed prefix and "at line" are those of Qt's XML parser, so these rows
// depend on its wording and on how it counts columns.
void tst_btBrain::notXml_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("line");
    QTest::newRow("empty text")
        << "" << "behavior tree document is not well-formed XML: Premature end of document. at line 1, column 0";
    QTest::newRow("plain text")
        << "not xml" << "behavior tree document is not well-formed XML: Start tag expected. at line 1, column 1";
    // The fault shows only at the closing tag on the third line, after the start tag with its name
    // was read without trouble. The name "lost" must still not reach the brain, which notXml()
    // checks.
    QTest::newRow("unclosed element")
        << "<data name=\"lost\">\n  <nodetypes>\n</data>"
        << "behavior tree document is not well-formed XML: Opening and ending tag mismatch. at line 3, column 7";
    QTest::newRow("content after the root")
        << "<data name=\"a\"><x/></data><second/>"
        << "behavior tree document is not well-formed XML: Extra content at end of document. at line 1, column 35";
}

void tst_btBrain::notXml()
{
    QFETCH(QString, text);
    QFETCH(QString, line);

    DebugLines debug;
    // Registered before the brain is made. Besides hiding the message it demands it: the test
    // fails when the message does not arrive.
    QTest::ignoreMessage(QtDebugMsg, line.toUtf8().constData());
    Brain brain(new btBrain(text));
    QCOMPARE(debug.lines(), QStringList{line});
    // The checker's form: the line, and the rest of the words.
    const QRegularExpressionMatch at = QRegularExpression(QStringLiteral("^(.*) at line (\\d+), (column \\d+)$")).match(line);
    QVERIFY(at.hasMatch());
    QCOMPARE(brain->readingProblems().size(), 1);
    // The captures are reordered. For the empty text they are the words up to "Premature end of
    // document.", then "1", then "column 0", which gives "doc:1: error:", the words, and "(column
    // 0)" at the end.
    QCOMPARE(brain->readingProblems().at(0).format(QStringLiteral("doc")),
             QStringLiteral("doc:%1: error: %2 (%3)").arg(at.captured(2), at.captured(1), at.captured(3)));
    QCOMPARE(brain->behaviorTreesCount(), 0);
    QCOMPARE(brain->getBehaviorTree(1), nullptr);
    QCOMPARE(brain->getBehaviorTree(0), nullptr);
    QVERIFY(brain->name().isEmpty());
    // No QObject children at all: a document that cannot be parsed leaves no half-made tree root
    // behind.
    QVERIFY(brain->children().isEmpty());
}

// A section that is absent is no mistake. These rows expect an empty part of the brain and, in
// missingSections(), no debug line.
void tst_btBrain::missingSections_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("trees");

    QTest::newRow("root only") << "<data name=\"bare\"/>" << "bare" << "";
    QTest::newRow("no name attribute") << "<data/>" << "" << "";
    QTest::newRow("no node types section")
        << "<data name=\"n\"><behaviortrees><tree uid=\"1\" name=\"one\"/></behaviortrees></data>" << "n" << "1: one";
    QTest::newRow("no trees section")
        << "<data name=\"n\"><nodetypes><nodetype classname=\"recordingNode\"/></nodetypes></data>" << "n" << "";
    // The root's tag is free, and the trees section is found by its own tag even behind other
    // elements such as <notes/>.
    QTest::newRow("other tag for the root, sections after other elements")
        << "<brains name=\"b\"><notes/><behaviortrees><tree uid=\"4\" name=\"four\"/></behaviortrees></brains>"
        << "b" << "4: four";
    // The trees are written as <t> here, so the tag of a tree element does not matter either. Tree
    // 2 stands in the second section and must not appear.
    QTest::newRow("only the first trees section counts")
        << "<data><behaviortrees><t uid=\"1\" name=\"one\"/></behaviortrees>"
           "<behaviortrees><t uid=\"2\" name=\"two\"/></behaviortrees></data>"
        << "" << "1: one";
}

void tst_btBrain::missingSections()
{
    QFETCH(QString, text);
    QFETCH(QString, name);
    QFETCH(QString, trees);

    DebugLines debug;
    Brain brain(new btBrain(text));
    QCOMPARE(brain->name(), name);
    QCOMPARE(outline(brain.get()), trees);
    // The rows hold at most one readable tree, so a filled outline means a count of 1. A row with
    // more trees would need a column for the count.
    QCOMPARE(brain->behaviorTreesCount(), trees.isEmpty() ? 0 : 1);
    QCOMPARE(debug.lines(), QStringList{});
}

// A tree element names no node type, yet its root must behave like a sequence: run its children in
// order and stop at the first failure.
void tst_btBrain::treeRootsRunAsSequences()
{
    Brain brain(new btBrain(document(QStringLiteral("<tree uid=\"5\" name=\"five\" description=\"the fifth\">"
                                                    "<node nodetype=\"recordingNode\" name=\"a\"/>"
                                                    "<node nodetype=\"recordingNode\" name=\"b\"/>"
                                                    "<node nodetype=\"recordingNode\" name=\"c\"/>"
                                                    "</tree><tree uid=\"6\"/>"))));
    btNode *root = brain->getBehaviorTree(5);
    QVERIFY(root);
    QCOMPARE(root->name(), QStringLiteral("five"));
    QCOMPARE(root->description(), QStringLiteral("the fifth"));
    QCOMPARE(root->parentNode(), nullptr);
    QCOMPARE(root->parent(), brain.get());
    QVERIFY(qobject_cast<btSequenceNode *>(root->type()));
    // The root's node type carries no category and no parameters, since the document defines
    // nothing for it. Tree 6 has no name or description attribute, and both read as empty strings.
    QCOMPARE(root->type()->type(), btNodeType::UnusableNodeType);
    QVERIFY(root->type()->dynamicPropertyNames().isEmpty());
    QVERIFY(brain->getBehaviorTree(6)->name().isEmpty());
    QVERIFY(brain->getBehaviorTree(6)->description().isEmpty());

    // With b failing, one run must reach a and b but not c, so the run counts become 1, 1 and 0.
    recordingNode::of(root->child(1))->result = false;
    btCharacter character;
    QCOMPARE(root->runBehavior(&character), false);
    QCOMPARE(recordingNode::of(root->child(0))->runs.load(), 1);
    QCOMPARE(recordingNode::of(root->child(1))->runs.load(), 1);
    QCOMPARE(recordingNode::of(root->child(2))->runs.load(), 0);

    // Now b succeeds and the same root runs again. It reaches c for the first time, which also
    // shows that the failed run left nothing behind that blocks the next one.
    recordingNode::of(root->child(1))->result = true;
    QCOMPARE(root->runBehavior(&character), true);
    QCOMPARE(recordingNode::of(root->child(2))->runs.load(), 1);
}

// Text that is no decimal number gives uid 0 and the tree is still kept, so a mistyped uid makes
// the tree reachable as number 0.
void tst_btBrain::uids_data()
{
    QTest::addColumn<QString>("attribute");
    QTest::addColumn<int>("uid");
    QTest::newRow("decimal") << "uid=\"7\"" << 7;
    QTest::newRow("negative") << "uid=\"-3\"" << -3;
    QTest::newRow("not a number") << "uid=\"x1\"" << 0;
    // The number is not read up to its first odd character, nor by its prefix: "0x10" gives
    // neither 16 nor an error, but 0.
    QTest::newRow("hexadecimal counts as 0") << "uid=\"0x10\"" << 0;
    QTest::newRow("empty") << "uid=\"\"" << 0;
}

void tst_btBrain::uids()
{
    QFETCH(QString, attribute);
    QFETCH(int, uid);
    Brain brain(new btBrain(document(QStringLiteral("<tree %1 name=\"t\"/>").arg(attribute))));
    QCOMPARE(brain->behaviorTreesCount(), 1);
    QVERIFY(brain->getBehaviorTree(uid));
    QCOMPARE(brain->getBehaviorTree(uid)->name(), QStringLiteral("t"));
}

// Both elements are read into the later root; the earlier one stays empty,
// a child object of the brain, and goes with it.
void tst_btBrain::laterTreeWithTheSameUidReplacesTheEntry()
{
    // The count includes the registered prototypes and whatever else is alive already, so the
    // difference to this starting value is what matters, not the number itself.
    const int alive = recordingNode::alive;
    Brain brain(new btBrain(document(QStringLiteral("<tree uid=\"1\" name=\"first\"><node nodetype=\"recordingNode\" name=\"a\"/></tree>"
                                                    "<tree uid=\"1\" name=\"second\"><node nodetype=\"recordingNode\" name=\"b\"/></tree>"))));
    QCOMPARE(brain->behaviorTreesCount(), 1);
    QCOMPARE(outline(brain.get()), QStringLiteral("1: second(a, b)"));
    // Both roots are direct children of the brain. The one that getBehaviorTree(1) does not return
    // is the replaced one; it is picked by comparison, so the order of the list does not matter.
    const QList<btNode *> roots = brain->findChildren<btNode *>(QString(), Qt::FindDirectChildrenOnly);
    QCOMPARE(roots.size(), 2);
    // A QPointer turns null when its object is destroyed, so it can be asked about the root after
    // the brain is gone.
    QPointer<btNode> first = roots.at(0) == brain->getBehaviorTree(1) ? roots.at(1) : roots.at(0);
    QCOMPARE(first->name(), QStringLiteral("first"));
    QCOMPARE(first->childCount(), 0);

    brain.reset();
    QVERIFY(first.isNull());
    // Back at the starting count: a and b and their node types went with the brain as well.
    QCOMPARE(recordingNode::alive, alive);
}

// The text must match exactly, capitals included. Any other text, or no attribute at all, gives
// UnusableNodeType, the same value for a mistake as for an omission.
void tst_btBrain::categories_data()
{
    QTest::addColumn<QString>("attribute");
    QTest::addColumn<btNodeType::nodeType>("category");
    QTest::newRow("action") << "category=\"action\"" << btNodeType::ActionNodeType;
    QTest::newRow("condition") << "category=\"condition\"" << btNodeType::ConditionNodeType;
    QTest::newRow("composite") << "category=\"composite\"" << btNodeType::CompositeNodeType;
    QTest::newRow("decorator") << "category=\"decorator\"" << btNodeType::DecoratorNodeType;
    QTest::newRow("reference") << "category=\"reference\"" << btNodeType::ReferenceNodeType;
    QTest::newRow("capital letter") << "category=\"Action\"" << btNodeType::UnusableNodeType;
    QTest::newRow("unknown text") << "category=\"leaf\"" << btNodeType::UnusableNodeType;
    QTest::newRow("absent") << "" << btNodeType::UnusableNodeType;
}

void tst_btBrain::categories()
{
    QFETCH(QString, attribute);
    QFETCH(btNodeType::nodeType, category);
    Brain brain(new btBrain(QStringLiteral("<data><nodetypes><nodetype classname=\"recordingNode\" %1/></nodetypes>"
                                           "<behaviortrees><tree uid=\"1\"><node nodetype=\"recordingNode\"/></tree>"
                                           "</behaviortrees></data>")
                                .arg(attribute)));
    // The category is written to the prototype first, and the node made from it afterwards has to
    // carry the same one.
    QCOMPARE(btFactory::instance()->getRegisteredNodeType(QStringLiteral("recordingNode"))->type(), category);
    QCOMPARE(brain->getBehaviorTree(1)->child(0)->type()->type(), category);
}

// Follows two documents that define the same class. The parameters "alpha" and "beta" stay on the
// shared prototype after this test, so a name that another test expects to be undeclared has to
// differ from them.
void tst_btBrain::definitionsGoToThePrototypes()
{
    // The pointer stays good across both documents, because a definition changes the registered
    // prototype in place and does not register a new one.
    btNodeType *prototype = btFactory::instance()->getRegisteredNodeType(QStringLiteral("recordingNode"));
    Brain first(new btBrain(QStringLiteral(
        "<data><nodetypes>"
        "<nodetype classname=\"recordingNode\" name=\"rec\" description=\"records\" category=\"action\">"
        "<property name=\"alpha\" datatype=\"int\"/></nodetype></nodetypes>"
        "<behaviortrees><tree uid=\"1\">"
        "<node nodetype=\"recordingNode\" name=\"n\" description=\"the n\"/><node nodetype=\"recordingNode\"/>"
        "</tree></behaviortrees></data>")));
    QCOMPARE(prototype->name(), QStringLiteral("rec"));
    QCOMPARE(prototype->description(), QStringLiteral("records"));
    QCOMPARE(prototype->className(), QStringLiteral("recordingNode"));
    QCOMPARE(prototype->type(), btNodeType::ActionNodeType);
    QCOMPARE(prototype->property("alpha"), QVariant(QStringLiteral("int")));

    btNode *n = first->getBehaviorTree(1)->child(0);
    btNode *unnamed = first->getBehaviorTree(1)->child(1);
    QCOMPARE(n->name(), QStringLiteral("n"));
    QCOMPARE(n->description(), QStringLiteral("the n"));
    // A node without name or description does not borrow those of its definition: "rec" and
    // "records" stay on the prototype.
    QVERIFY(unnamed->name().isEmpty());
    QVERIFY(unnamed->description().isEmpty());
    QVERIFY(n->type()->name().isEmpty());
    QVERIFY(n->type()->description().isEmpty());
    QVERIFY(n->type()->className().isEmpty());
    // The document gives "alpha" no value on this node, so the instance shows what it copied from
    // the prototype: the data type's name.
    QCOMPARE(n->type()->property("alpha"), QVariant(QStringLiteral("int")));
    // Two nodes of one key: two node types, each with its own stop flag.
    QVERIFY(n->type() != unnamed->type());
    n->type()->setStopFlag(true);
    QCOMPARE(unnamed->type()->stopFlag(), false);

    // A second document overwrites the strings and the category and adds
    // parameters; earlier parameters stay, and nodes already made keep
    // what they copied.
    Brain second(new btBrain(QStringLiteral(
        "<data><nodetypes><nodetype classname=\"recordingNode\" name=\"again\" category=\"condition\">"
        "<property name=\"beta\" datatype=\"double\"/></nodetype></nodetypes></data>")));
    QCOMPARE(prototype->name(), QStringLiteral("again"));
    // The second definition has no description, which empties "records" instead of leaving it.
    // Strings and category are replaced as a whole, while parameters accumulate, as "alpha" and
    // "beta" show.
    QVERIFY(prototype->description().isEmpty());
    QCOMPARE(prototype->type(), btNodeType::ConditionNodeType);
    QCOMPARE(prototype->property("alpha"), QVariant(QStringLiteral("int")));
    QCOMPARE(prototype->property("beta"), QVariant(QStringLiteral("double")));
    QCOMPARE(n->type()->type(), btNodeType::ActionNodeType);
    QVERIFY(!n->type()->dynamicPropertyNames().contains("beta"));
}

// Each row declares one parameter "p" of the given data type and expects one value on the node.
// Text that does not fit costs a warning and never the node itself, so the value column names the
// fallback.
void tst_btBrain::parameters_data()
{
    QTest::addColumn<QString>("datatype");
    QTest::addColumn<QString>("properties");
    QTest::addColumn<QVariant>("value");
    QTest::addColumn<QString>("line");

    // An invalid variant stands for a node type that must not have the parameter "p" any more, not
    // even with its data type's name.
    const QVariant absent;
    // The empty string means that reading must produce no debug line.
    const QString fine;
    // Takes the offending text at "%1": "abc" gives a message that begins with value "abc" of
    // parameter "p".
    const QString noInt = QStringLiteral("value \"%1\" of parameter \"p\" does not convert to \"int\", in <property> at "
                                         "line 1: parameter set to the type's default");
    QTest::newRow("int") << "int" << "<property name=\"p\" value=\"12\"/>" << QVariant(12) << fine;
    QTest::newRow("int from text that is no number") << "int" << "<property name=\"p\" value=\"abc\"/>" << QVariant(0)
                                                     << noInt.arg("abc");
    // A missing value attribute reads as empty text, which is no number either, so the message
    // quotes an empty value and the parameter becomes 0.
    QTest::newRow("int without a value attribute") << "int" << "<property name=\"p\"/>" << QVariant(0) << noInt.arg("");
    QTest::newRow("int not set keeps the type name") << "int" << "" << QVariant(QStringLiteral("int")) << fine;
    QTest::newRow("double") << "double" << "<property name=\"p\" value=\"2.5\"/>" << QVariant(2.5) << fine;
    QTest::newRow("bool") << "bool" << "<property name=\"p\" value=\"true\"/>" << QVariant(true) << fine;
    // The case of the letters does not matter for a bool: "False" gives false without a warning.
    QTest::newRow("bool written False") << "bool" << "<property name=\"p\" value=\"False\"/>" << QVariant(false) << fine;
    // Text outside the four accepted forms becomes true, as it does in QVariant's own conversion
    // from text, so "no" means the opposite of what it says. The warning is the only sign of that.
    QTest::newRow("bool written no reads as true")
        << "bool" << "<property name=\"p\" value=\"no\"/>" << QVariant(true)
        << "value \"no\" of parameter \"p\" is neither true, false, 1 nor 0, in <property> at line 1: parameter read "
           "as true";
    QTest::newRow("text") << "QString" << "<property name=\"p\" value=\"stay alert\"/>"
                          << QVariant(QStringLiteral("stay alert")) << fine;
    // Four items give three entries: the one without a value attribute takes no place in the list
    // and is not reported.
    QTest::newRow("list of texts, entries without value skipped")
        << "QVariantList"
        << "<property name=\"p\"><item value=\"a\"/><item/><item value=\"b\"/><item value=\"c\"/></property>"
        << QVariant(QVariantList{QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c")}) << fine;
    // Two kinds of incomplete entry differ. "x" keeps its place as 0 and is reported, while the
    // item without a value is passed over, so the four items give 0.5, 0, 2.
    QTest::newRow("child weights, text that is no number gives 0")
        << "btChildWeights"
        << "<property name=\"p\"><item value=\"0.5\"/><item value=\"x\"/><item/><item value=\"2\"/></property>"
        << QVariant(QVariantList{0.5, 0.0, 2.0})
        << "entry \"x\" of parameter \"p\" is no number, in <item> at line 1: entry read as 0";
    // The stray name touches nothing else: "p" was not set and still holds "int".
    QTest::newRow("undeclared parameter is not set")
        << "int" << "<property name=\"undeclared\" value=\"1\"/>" << QVariant(QStringLiteral("int"))
        << "node type \"recordingNode\" declares no parameter \"undeclared\", in <property> at line 1: parameter not set";
    // Without a known type there is nothing to convert to, so the parameter is taken off the node
    // instead of keeping the text "noSuchType" as if it were a value.
    QTest::newRow("data type the meta-type system does not know")
        << "noSuchType" << "<property name=\"p\" value=\"1\"/>" << absent
        << "parameter \"p\" has the data type \"noSuchType\", which names no type, in <property> at line 1: parameter "
           "not set";
    // The first setting replaces the type name "int" by the number 12. The second finds no type
    // name there to convert by, so neither 12 nor 13 is kept and the parameter goes.
    QTest::newRow("set twice removes the parameter")
        << "int" << "<property name=\"p\" value=\"12\"/><property name=\"p\" value=\"13\"/>" << absent
        << "parameter \"p\" set again in <property> at line 1: parameter removed";
    // The type exists but has no conversion from text. The node gets the type's default, a null
    // pointer that is still typed as QObject*, which makes it a valid variant.
    QTest::newRow("data type that text cannot become")
        << "QObject*" << "<property name=\"p\" value=\"1\"/>" << QVariant::fromValue<QObject *>(nullptr)
        << "value \"1\" of parameter \"p\" does not convert to \"QObject*\", in <property> at line 1: parameter set to "
           "the type's default";
    // Unlike the unknown name, "void" is a type that Qt knows, but no value of it can exist, so
    // the parameter is removed here too.
    QTest::newRow("void is no value")
        << "void" << "<property name=\"p\" value=\"1\"/>" << absent
        << "parameter \"p\" has the data type \"void\", which holds no value, in <property> at line 1: parameter not set";
}

void tst_btBrain::parameters()
{
    QFETCH(QString, datatype);
    QFETCH(QString, properties);
    QFETCH(QVariant, value);
    QFETCH(QString, line);

    DebugLines debug;
    const QStringList lines = line.isEmpty() ? QStringList() : QStringList{line};
    for (const QString &expected : lines)
        QTest::ignoreMessage(QtDebugMsg, expected.toUtf8().constData());
    // The definition stands in the same document as the node, so the prototype holds this row's
    // data type for "p" before the node is made, whatever earlier rows left there.
    Brain brain(new btBrain(QStringLiteral(
        "<data><nodetypes><nodetype classname=\"recordingNode\" category=\"action\">"
        "<property name=\"p\" datatype=\"%1\"/></nodetype></nodetypes>"
        "<behaviortrees><tree uid=\"1\"><node nodetype=\"recordingNode\" name=\"n\">%2</node></tree>"
        "</behaviortrees></data>")
                                .arg(datatype, properties)));
    QCOMPARE(debug.lines(), lines);
    // The brain's own list must tell the same story as the debug lines. Each problem here is a
    // warning, because the node is read and just one part of it is dropped or defaulted.
    compareProblems(brain.get(), lines, btReadingProblem::Warning);
    btNodeType *type = brain->getBehaviorTree(1)->child(0)->type();
    // Presence is checked by name first. A missing property reads as an invalid variant, so a look
    // at the value alone would not tell a removed parameter from one that is there without a
    // value.
    QCOMPARE(type->dynamicPropertyNames().contains("p"), value.isValid());
    QCOMPARE(type->property("p"), value);
    // Comparing variants may convert between numeric types, so an int 12 could pass for a double
    // 12. The stored type is therefore compared as well.
    if (value.isValid())
        QCOMPARE(type->property("p").metaType(), value.metaType());
    QVERIFY(!type->dynamicPropertyNames().contains("undeclared"));
}

// A parameter set on a tree already read converts its text as the reader
// converts the document's; a list takes its entries from the text split at
// commas.
void tst_btBrain::parameterSetAfterReading_data()
{
    // Each row gives one value in both notations, once as text for setParameter() and once as
    // elements of a document. No expected value is written down; the test demands that both ways
    // agree.
    QTest::addColumn<QString>("datatype");
    QTest::addColumn<QString>("text");
    // The same value as the document would give it.
    QTest::addColumn<QString>("properties");

    QTest::newRow("int") << "int" << "12" << "<property name=\"p\" value=\"12\"/>";
    // Too large for a 32-bit int. The row does not say what becomes of it, but it must be the same
    // by either way.
    QTest::newRow("int out of range") << "int" << "99999999999" << "<property name=\"p\" value=\"99999999999\"/>";
    QTest::newRow("no number") << "int" << "abc" << "<property name=\"p\" value=\"abc\"/>";
    QTest::newRow("double") << "double" << "2.5" << "<property name=\"p\" value=\"2.5\"/>";
    QTest::newRow("bool") << "bool" << "true" << "<property name=\"p\" value=\"true\"/>";
    // Split at the commas, "0.5,x,2" has three entries, matching the three elements. The "x" has
    // to become the same number as in a document. The elements are called <i> here, so the tag of
    // a list entry is free.
    QTest::newRow("child weights") << "btChildWeights" << "0.5,x,2"
                                   << "<property name=\"p\"><i value=\"0.5\"/><i value=\"x\"/><i value=\"2\"/></property>";
    QTest::newRow("list of texts") << "QVariantList" << "a,b" << "<property name=\"p\"><i value=\"a\"/><i value=\"b\"/></property>";
}

void tst_btBrain::parameterSetAfterReading()
{
    QFETCH(QString, datatype);
    QFETCH(QString, text);
    QFETCH(QString, properties);

    // This local string hides the function document(), whose definition is fixed to an int. Here
    // the data type comes from the row.
    const QString document = QStringLiteral(
        "<data><nodetypes><nodetype classname=\"recordingNode\" category=\"action\">"
        "<property name=\"p\" datatype=\"%1\"/></nodetype></nodetypes>"
        "<behaviortrees><tree uid=\"1\"><node nodetype=\"recordingNode\" name=\"n\">%2</node></tree>"
        "</behaviortrees></data>");
    // The first brain gets the value from the elements. The second reads the same document without
    // them, so its "p" still holds the data type's name when setParameter() is called.
    Brain read(new btBrain(document.arg(datatype, properties)));
    Brain later(new btBrain(document.arg(datatype, QString())));
    btNode *node = later->getBehaviorTree(1)->child(0);
    QVERIFY(btFactory::instance()->setParameter(node, QStringLiteral("p"), text));
    const QVariant expected = read->getBehaviorTree(1)->child(0)->type()->property("p");
    QCOMPARE(node->type()->property("p"), expected);
    // Equal values are not enough: an int and a double could compare as equal, so the types must
    // match too.
    QCOMPARE(node->type()->property("p").metaType(), expected.metaType());

    // A parameter the type does not declare is refused and left unset.
    QVERIFY(!btFactory::instance()->setParameter(node, QStringLiteral("undeclared"), text));
    QVERIFY(!node->type()->dynamicPropertyNames().contains("undeclared"));
    // Setting parameters leaves the brain's trees as they were, with uid 1 as the single one.
    QCOMPARE(later->behaviorTreeUids(), QList<int>{1});
}

// The hooks column is the log that the recordingNode instances write while the document is read,
// in order. Tree roots are sequences and write no lines, so a child appended straight to a root
// leaves no trace in it.
void tst_btBrain::references_data()
{
    QTest::addColumn<QString>("trees");
    QTest::addColumn<QString>("outline");
    QTest::addColumn<QStringList>("hooks");

    const QString two = QStringLiteral("<tree uid=\"2\" name=\"two\"><node nodetype=\"recordingNode\" name=\"q\"/></tree>");
    // The line "p appending 0 two" comes before any line of q: the root of tree 2 exists, with its
    // name, before its content is read. That is what lets a reference point forward in the
    // document.
    QTest::newRow("reference to a tree defined later")
        << "<tree uid=\"1\" name=\"one\"><node nodetype=\"recordingNode\" name=\"p\">"
           "<node nodetype=\"[reference]\"><property name=\"reference\" value=\"2\"/></node>"
           "</node></tree>" + two
        << "1: one(p(@2)) | 2: two(q)" << QStringList{"p appending 0 two", "p childrenAdded", "q childrenAdded"};
    // The shape is the same as in the row before. What moves is the line of q, because contents
    // are read in document order.
    QTest::newRow("reference to a tree defined earlier")
        << two + "<tree uid=\"1\" name=\"one\"><node nodetype=\"recordingNode\" name=\"p\">"
                 "<node nodetype=\"[reference]\"><property name=\"reference\" value=\"2\"/></node>"
                 "</node></tree>"
        << "1: one(p(@2)) | 2: two(q)"
        << QStringList{"q childrenAdded", "p appending 0 two", "p childrenAdded"};
    // The reference takes its place among the children where its property stands: the root of tree
    // 2 gets index 0 and the node after it index 1.
    QTest::newRow("reference property in an ordinary node element")
        << "<tree uid=\"1\" name=\"one\"><node nodetype=\"recordingNode\" name=\"p\">"
           "<property name=\"reference\" value=\"2\"/><node nodetype=\"recordingNode\" name=\"after\"/>"
           "</node></tree>" + two
        << "1: one(p(@2, after)) | 2: two(q)"
        << QStringList{"p appending 0 two", "p appending 1 after", "after childrenAdded", "p childrenAdded",
                       "q childrenAdded"};
    // Nodes inside the reference property go between the referring node and the tree. Their own
    // elements are not read further, so "ignored" never becomes a node, and w gets no
    // childrenAdded line.
    QTest::newRow("wrapper node: no content, no childrenAdded")
        << "<tree uid=\"1\" name=\"one\"><node nodetype=\"recordingNode\" name=\"p\">"
           "<node nodetype=\"[reference]\"><property name=\"reference\" value=\"2\">"
           "<node nodetype=\"recordingNode\" name=\"w\"><node nodetype=\"recordingNode\" name=\"ignored\"/></node>"
           "</property></node></node></tree>" + two
        << "1: one(p(w(@2))) | 2: two(q)"
        << QStringList{"p appending 0 w", "w appending 0 two", "p childrenAdded", "q childrenAdded"};
    // Sibling wrappers do not become sibling nodes: the first is outermost and the next goes
    // inside it, with the tree at the bottom. The log starts at w1 because the parent of w1 is a
    // tree root.
    QTest::newRow("two wrapper nodes nest")
        << "<tree uid=\"1\" name=\"one\"><node nodetype=\"[reference]\"><property name=\"reference\" value=\"2\">"
           "<node nodetype=\"recordingNode\" name=\"w1\"/><node nodetype=\"recordingNode\" name=\"w2\"/>"
           "</property></node></tree>" + two
        << "1: one(w1(w2(@2))) | 2: two(q)"
        << QStringList{"w1 appending 0 w2", "w2 appending 0 two", "q childrenAdded"};
    // Both p and r list the one root, and q reports its children once: the content of tree 2 is
    // read a single time however often the tree is referenced.
    QTest::newRow("tree referenced from two nodes")
        << "<tree uid=\"1\" name=\"one\">"
           "<node nodetype=\"recordingNode\" name=\"p\"><property name=\"reference\" value=\"2\"/></node>"
           "<node nodetype=\"recordingNode\" name=\"r\"><property name=\"reference\" value=\"2\"/></node>"
           "</tree>" + two
        << "1: one(p(@2), r(@2)) | 2: two(q)"
        << QStringList{"p appending 0 two", "p childrenAdded", "r appending 0 two", "r childrenAdded",
                       "q childrenAdded"};
    // With neither a node nor a wrapper in between, the root of tree 2 becomes a direct child of
    // the root of tree 1.
    QTest::newRow("reference straight from a tree element")
        << "<tree uid=\"1\" name=\"one\"><property name=\"reference\" value=\"2\"/></tree>" + two
        << "1: one(@2) | 2: two(q)" << QStringList{"q childrenAdded"};
}

void tst_btBrain::references()
{
    QFETCH(QString, trees);
    QFETCH(QString, outline);
    QFETCH(QStringList, hooks);

    DebugLines debug;
    Brain brain(new btBrain(document(trees)));
    // The fetched variable hides the function of the same name, hence the "::".
    QCOMPARE(::outline(brain.get()), outline);
    QCOMPARE(recordingNode::log, hooks);
    QCOMPARE(debug.lines(), QStringList{});

    // The last node that took the root is its parent, in both senses.
    btNode *two = brain->getBehaviorTree(2);
    btNode *holder = two->parentNode();
    QVERIFY(holder);
    // The parent pointer must name a node that really lists the root. In the row with two
    // references p and r both list it, and the pointer can name just one of them.
    QVERIFY(holder->children().contains(two));
    QCOMPARE(two->parent(), holder);
    QCOMPARE(brain->getBehaviorTree(1)->parentNode(), nullptr);
}

// A decorator is written inside the node it wraps but ends up above it, so the reader has to
// rearrange nodes it has already placed. The hooks column fixes the order of those steps, not just
// the final shape.
void tst_btBrain::decorators_data()
{
    QTest::addColumn<QString>("nodes");
    QTest::addColumn<QString>("outline");
    QTest::addColumn<QStringList>("hooks");

    // The node n is first appended to p at index 1. Its decorator makes the reader take it out and
    // put d at that same index. Only when x arrives is n appended to d, and x then goes below n.
    QTest::newRow("one decorator, the node second of its parent")
        << "<node nodetype=\"recordingNode\" name=\"p\">"
           "<node nodetype=\"recordingNode\" name=\"a\"/>"
           "<node nodetype=\"recordingNode\" name=\"n\">"
           "<decorator nodetype=\"recordingNode\" name=\"d\"/>"
           "<node nodetype=\"recordingNode\" name=\"x\"/>"
           "</node></node>"
        << "1: t(p(a, d(n(x))))"
        << QStringList{"p appending 0 a", "a childrenAdded", "p appending 1 n", "p removing 1 n", "p appending 1 d",
                       "d childrenAdded", "d appending 0 n", "n appending 0 x", "x childrenAdded", "n childrenAdded",
                       "p childrenAdded"};
    // The first decorator written is the outermost. It takes the place of n, the second goes below
    // it, and n waits until a child that is no decorator shows that the chain is finished.
    QTest::newRow("two decorators")
        << "<node nodetype=\"recordingNode\" name=\"p\">"
           "<node nodetype=\"recordingNode\" name=\"n\">"
           "<decorator nodetype=\"recordingNode\" name=\"d1\"/>"
           "<decorator nodetype=\"recordingNode\" name=\"d2\"/>"
           "<node nodetype=\"recordingNode\" name=\"x\"/>"
           "</node></node>"
        << "1: t(p(d1(d2(n(x)))))"
        << QStringList{"p appending 0 n", "p removing 0 n", "p appending 0 d1", "d1 childrenAdded",
                       "d1 appending 0 d2", "d2 childrenAdded", "d2 appending 0 n", "n appending 0 x",
                       "x childrenAdded", "n childrenAdded", "p childrenAdded"};
    // No child node arrives to end the wait, so n is placed below d when its own element ends,
    // still before its childrenAdded line. The sibling s gets index 1, since d took over index 0.
    QTest::newRow("decorated node without child nodes, then a sibling")
        << "<node nodetype=\"recordingNode\" name=\"p\">"
           "<node nodetype=\"recordingNode\" name=\"n\"><decorator nodetype=\"recordingNode\" name=\"d\"/></node>"
           "<node nodetype=\"recordingNode\" name=\"s\"/>"
           "</node>"
        << "1: t(p(d(n), s))"
        << QStringList{"p appending 0 n", "p removing 0 n", "p appending 0 d", "d childrenAdded", "d appending 0 n",
                       "n childrenAdded", "p appending 1 s", "s childrenAdded", "p childrenAdded"};
    // A property in front of the decorators does not end the wait for them. The parent here is a
    // tree root, so taking n out and putting d1 in its place leaves no log line.
    QTest::newRow("decorated node with a property only")
        << "<node nodetype=\"recordingNode\" name=\"n\"><property name=\"p\" value=\"1\"/>"
           "<decorator nodetype=\"recordingNode\" name=\"d1\"/><decorator nodetype=\"recordingNode\" name=\"d2\"/>"
           "</node>"
        << "1: t(d1(d2(n)))"
        << QStringList{"d1 childrenAdded", "d1 appending 0 d2", "d2 childrenAdded", "d2 appending 0 n",
                       "n childrenAdded"};
    // The decorator's own property is read into d. It does not disturb the wrapping: the log is
    // that of a plain decorator.
    QTest::newRow("decorator with content")
        << "<node nodetype=\"recordingNode\" name=\"n\">"
           "<decorator nodetype=\"recordingNode\" name=\"d\"><property name=\"p\" value=\"1\"/></decorator>"
           "<node nodetype=\"recordingNode\" name=\"x\"/></node>"
        << "1: t(d(n(x)))"
        << QStringList{"d childrenAdded", "d appending 0 n", "n appending 0 x", "x childrenAdded", "n childrenAdded"};
}

void tst_btBrain::decorators()
{
    QFETCH(QString, nodes);
    QFETCH(QString, outline);
    QFETCH(QStringList, hooks);

    DebugLines debug;
    Brain brain(new btBrain(document(QStringLiteral("<tree uid=\"1\" name=\"t\">%1</tree>").arg(nodes))));
    QCOMPARE(::outline(brain.get()), outline);
    QCOMPARE(recordingNode::log, hooks);
    QCOMPARE(debug.lines(), QStringList{});

    // Every node's parent pointer and QObject parent agree with the lists.
    QList<btNode *> pending{brain->getBehaviorTree(1)};
    // These documents hold one tree without references, so the walk meets each node once and ends
    // without a record of the nodes visited.
    while (!pending.isEmpty()) {
        btNode *node = pending.takeLast();
        // The link between a node and its node type is checked from the type's side too, since
        // run() finds the children through it.
        QCOMPARE(node->type()->parentNode(), node);
        for (btNode *child : node->children()) {
            QCOMPARE(child->parentNode(), node);
            QCOMPARE(child->parent(), node);
            pending.append(child);
        }
    }
}

void tst_btBrain::badDocuments_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QStringList>("lines");
    QTest::addColumn<QString>("outline");

    // Start tags spread over several lines: the line named is the one with
    // the "<".
    QTest::newRow("node type not registered") << R"(<data>
  <behaviortrees>
    <tree uid="1" name="one">
      <node nodetype="recordingNode" name="kept"/>
      <node
         nodetype="nothingRegistered"
         name="lost">
        <node nodetype="recordingNode" name="lostChild"/>
      </node>
      <node nodetype="recordingNode" name="after"/>
    </tree>
  </behaviortrees>
</data>)" << QStringList{"unknown node type \"nothingRegistered\" in <node> at line 5: element left out"}
                                              << "1: one(kept, after)";
    QTest::newRow("no invokable default constructor") << R"(<data>
  <behaviortrees>
    <tree uid="1" name="one">
      <node nodetype="recordingNode" name="kept"><node
         nodetype="noDefaultConstructorNode"/>
      </node>
    </tree>
  </behaviortrees>
</data>)" << QStringList{"node type \"noDefaultConstructorNode\" has no invokable default constructor, in <node> at "
                         "line 4: element left out"}
                                                      << "1: one(kept)";
    // With its one decorator lost, n must not be left waiting for a new place: it stays a direct
    // child of the tree and keeps x.
    QTest::newRow("decorator not registered: the node stays in place") << R"(<data>
  <behaviortrees>
    <tree uid="1" name="one">
      <node nodetype="recordingNode" name="n">
        <decorator name="lost"
                   nodetype="nothingRegistered"/>
        <node nodetype="recordingNode" name="x"/>
      </node>
    </tree>
  </behaviortrees>
</data>)" << QStringList{"unknown node type \"nothingRegistered\" in <decorator> at line 5: element left out"}
                                                                       << "1: one(n(x))";
    // Three decorators, of which the first and the last cannot be made. Each costs one line, and
    // the one in the middle still takes the place of n and wraps it.
    QTest::newRow("first decorator not registered, second one wraps") << R"(<data>
  <behaviortrees>
    <tree uid="1" name="one">
      <node nodetype="recordingNode" name="n">
        <decorator nodetype="noDefaultConstructorNode"/>
        <decorator nodetype="recordingNode" name="d"/>
        <decorator nodetype="nothingRegistered"/>
        <node nodetype="recordingNode" name="x"/>
      </node>
    </tree>
  </behaviortrees>
</data>)" << QStringList{"node type \"noDefaultConstructorNode\" has no invokable default constructor, in "
                         "<decorator> at line 5: element left out",
                         "unknown node type \"nothingRegistered\" in <decorator> at line 7: element left out"}
                                                                      << "1: one(d(n(x)))";
    // The definition is dropped together with its property. The next definition and the trees are
    // read as usual.
    QTest::newRow("definition of a class not registered") << R"(<data>
  <nodetypes>
    <nodetype category="action"
              classname="nothingRegistered">
      <property name="p" datatype="int"/>
    </nodetype>
    <nodetype classname="recordingNode" category="action"/>
  </nodetypes>
  <behaviortrees>
    <tree uid="1" name="one"><node nodetype="recordingNode" name="n"/></tree>
  </behaviortrees>
</data>)" << QStringList{"unknown node type class \"nothingRegistered\" in <nodetype> at line 3: definition ignored"}
                                                          << "1: one(n)";
    // The referring element leaves no empty node behind, so "after" becomes the first child of p.
    QTest::newRow("reference element to an undefined tree") << R"(<data>
  <behaviortrees>
    <tree uid="1" name="one">
      <node nodetype="recordingNode" name="p">
        <node nodetype="[reference]">
          <property name="reference"
                    value="9"/>
        </node>
        <node nodetype="recordingNode" name="after"/>
      </node>
    </tree>
  </behaviortrees>
</data>)" << QStringList{"reference to undefined tree 9 in <property> at line 6: reference left out"}
                                                            << "1: one(p(after))";
    // The message quotes the text as written. "nine" is shown as it stands and not as the uid 0
    // that a tree element would make of such text.
    QTest::newRow("reference property to an undefined tree") << R"(<data>
  <behaviortrees>
    <tree uid="1" name="one">
      <node nodetype="recordingNode" name="p">
        <property
          name="reference" value="nine"/>
      </node>
    </tree>
  </behaviortrees>
</data>)" << QStringList{"reference to undefined tree nine in <property> at line 5: reference left out"}
                                                             << "1: one(p)";
    // There is no property to point at, so the message names the line of the node element itself.
    QTest::newRow("reference element without its property") << R"(<data>
  <behaviortrees>
    <tree uid="1" name="one">
      <node nodetype="recordingNode" name="p">
        <node
          nodetype="[reference]"/>
      </node>
    </tree>
  </behaviortrees>
</data>)" << QStringList{"reference without a \"reference\" property in <node> at line 5: reference left out"}
                                                            << "1: one(p)";
    // The tree is refused as its own content in both places: below p and directly below the root.
    // The two lines show that the first refusal does not end the reading.
    QTest::newRow("tree that references itself") << R"(<data>
  <behaviortrees>
    <tree uid="1" name="one">
      <node nodetype="recordingNode" name="p">
        <node nodetype="[reference]"><property name="reference" value="1"/></node>
      </node>
      <property name="reference" value="1"/>
    </tree>
  </behaviortrees>
</data>)" << QStringList{"reference cycle: tree 1 would contain itself, in <property> at line 5: reference left out",
                         "reference cycle: tree 1 would contain itself, in <property> at line 7: reference left out"}
                                                 << "1: one(p)";
    // The order of reading decides which reference goes. Tree 1 takes tree 2 first; then tree 2
    // asks for tree 1, which already reaches it, so the second reference is refused. Its wrapper
    // goes with it and q stays without children.
    QTest::newRow("cycle through another tree") << R"(<data>
  <behaviortrees>
    <tree uid="1" name="one">
      <node nodetype="recordingNode" name="p"><property name="reference" value="2"/></node>
    </tree>
    <tree uid="2" name="two">
      <node nodetype="recordingNode" name="q">
        <node nodetype="[reference]">
          <property name="reference" value="1">
            <node nodetype="recordingNode" name="wrapper"/>
          </property>
        </node>
      </node>
    </tree>
  </behaviortrees>
</data>)" << QStringList{"reference cycle: tree 1 would contain itself, in <property> at line 9: reference left out"}
                                                << "1: one(p(@2)) | 2: two(q)";
    // When the property is read, n has been taken from its place for d and is in no child list
    // yet. The cycle has to be found all the same, so the check cannot rely on finding n from the
    // root.
    QTest::newRow("cycle through a decorated node that waits for its place") << R"(<data>
  <behaviortrees>
    <tree uid="1" name="one">
      <node nodetype="recordingNode" name="n">
        <decorator nodetype="recordingNode" name="d"/>
        <property name="reference" value="1"/>
      </node>
    </tree>
  </behaviortrees>
</data>)" << QStringList{"reference cycle: tree 1 would contain itself, in <property> at line 6: reference left out"}
                                                                             << "1: one(d(n))";
    // Losing a wrapper does not lose the reference: p gets the root of tree 2 directly, as if the
    // wrapper had not been written.
    QTest::newRow("wrapper not registered: the tree is still attached") << R"(<data>
  <behaviortrees>
    <tree uid="1" name="one">
      <node nodetype="recordingNode" name="p">
        <property name="reference" value="2">
          <node nodetype="nothingRegistered"/>
        </property>
      </node>
    </tree>
    <tree uid="2" name="two"/>
  </behaviortrees>
</data>)" << QStringList{"unknown node type \"nothingRegistered\" in <node> at line 6: element left out"}
                                                                        << "1: one(p(@2)) | 2: two";
    // A root has no parent node in whose list a decorator could take its place, so the decorator
    // is refused and the tree keeps its other children.
    QTest::newRow("decorator directly in a tree") << R"(<data>
  <behaviortrees>
    <tree uid="1" name="one">
      <decorator nodetype="recordingNode"
                 name="d"/>
      <node nodetype="recordingNode" name="n"/>
    </tree>
  </behaviortrees>
</data>)" << QStringList{"decorator of a tree root in <decorator> at line 4: element left out"}
                                                  << "1: one(n)";
    QTest::newRow("line breaks written as CR LF and CR") << QStringLiteral(
        "<data>\r\n  <behaviortrees>\r    <tree uid=\"1\" name=\"one\">\r\n      <node\r\n"
        "  nodetype=\"nothingRegistered\"/>\r\n    </tree>\r\n  </behaviortrees>\r\n</data>")
                                                         << QStringList{"unknown node type \"nothingRegistered\" in "
                                                                        "<node> at line 4: element left out"}
                                                         << "1: one";
}

void tst_btBrain::badDocuments()
{
    QFETCH(QString, text);
    QFETCH(QStringList, lines);
    QFETCH(QString, outline);

    const int alive = recordingNode::alive;
    DebugLines debug;
    for (const QString &line : lines)
        QTest::ignoreMessage(QtDebugMsg, line.toUtf8().constData());
    Brain brain(new btBrain(text));
    QCOMPARE(debug.lines(), lines);
    // Problems in these documents are errors, since each one leaves a whole element out.
    compareProblems(brain.get(), lines, btReadingProblem::Error);
    QCOMPARE(::outline(brain.get()), outline);

    // What was read runs and ends.
    btCharacter character;
    // A cycle that slipped through would make this call recurse without end. The result is not
    // checked; returning is what counts.
    brain->getBehaviorTree(1)->runBehavior(&character);
    brain.reset();
    // A node that was made and then left out would still be counted here after the brain is gone.
    QCOMPARE(recordingNode::alive, alive);
}

// The limit counts levels below the tree's root, for nodes and decorators together. A chain of
// wrappers has a limit of its own, checked for each reference.
void tst_btBrain::depthLimit_data()
{
    QTest::addColumn<int>("levels");
    QTest::addColumn<int>("decorators");
    QTest::addColumn<int>("wrappers");
    QTest::addColumn<QString>("line");
    QTest::addColumn<int>("depth");

    const int most = btBrain::maximumDepth;
    QTest::newRow("nested to the limit") << most << 0 << 0 << QString() << most;
    QTest::newRow("nested one beyond") << most + 1 << 0 << 0
                                       << QStringLiteral("behavior tree deeper than %1 levels at <node> at line %2: "
                                                         "element left out")
                                              .arg(most)
                                              .arg(4 + most)
                                       << most;
    // Fifty levels too many still give one line, because the content of an element that is left
    // out is not read.
    QTest::newRow("nested far beyond: one line") << most + 50 << 0 << 0
                                                 << QStringLiteral("behavior tree deeper than %1 levels at <node> at "
                                                                   "line %2: element left out")
                                                        .arg(most)
                                                        .arg(4 + most)
                                                 << most;
    // The single node and most - 1 decorators above it make exactly most levels.
    QTest::newRow("decorators count as levels, to the limit") << 1 << most - 1 << 0 << QString() << most;
    QTest::newRow("decorators one beyond") << 1 << most << 0
                                           << QStringLiteral("behavior tree deeper than %1 levels at <decorator> at "
                                                             "line %2: element left out")
                                                  .arg(most)
                                                  .arg(4 + most)
                                           << most;
    // The wrappers hang below a node on level 1 and may still number most, so the tree becomes one
    // level deeper than nested nodes alone could make it. The root of tree 2 is not counted.
    QTest::newRow("wrappers to the limit") << 1 << 0 << most << QString() << most + 1;
    QTest::newRow("wrappers one beyond") << 1 << 0 << most + 1
                                         << QStringLiteral("reference to tree 2 wrapped in more than %1 nodes, in "
                                                           "<property> at line 5: reference left out")
                                                .arg(most)
                                         << 1;
}

// One element per line: line 4 holds the first node element, the
// decorators follow it, then the reference property and its wrappers.
void tst_btBrain::depthLimit()
{
    QFETCH(int, levels);
    QFETCH(int, decorators);
    QFETCH(int, wrappers);
    QFETCH(QString, line);
    QFETCH(int, depth);

    QStringList text{"<data>", "<behaviortrees>", "<tree uid=\"1\" name=\"one\">"};
    for (int level = 1; level <= levels; ++level) {
        text.append(QStringLiteral("<node nodetype=\"recordingNode\" name=\"n%1\">").arg(level));
        // Decorators and the reference go into the outermost node only. The rows that use them
        // have one level, so the counts do not mix.
        if (level == 1) {
            for (int i = 0; i < decorators; ++i)
                text.append(QStringLiteral("<decorator nodetype=\"recordingNode\"/>"));
            if (wrappers > 0) {
                text.append(QStringLiteral("<property name=\"reference\" value=\"2\">"));
                for (int i = 0; i < wrappers; ++i)
                    text.append(QStringLiteral("<node nodetype=\"recordingNode\"/>"));
                text.append(QStringLiteral("</property>"));
            }
        }
    }
    // The closing tags come after all the opening ones, which is what nests the nodes. They follow
    // the lines that the messages name and do not shift them.
    for (int level = 1; level <= levels; ++level)
        text.append(QStringLiteral("</node>"));
    text << "</tree>" << "<tree uid=\"2\" name=\"two\"/>" << "</behaviortrees>" << "</data>";

    DebugLines debug;
    if (!line.isEmpty())
        QTest::ignoreMessage(QtDebugMsg, line.toUtf8().constData());
    // One list entry per line: the entry at index i is on line i + 1, which the line numbers in
    // the rows rely on.
    Brain brain(new btBrain(text.join(QLatin1Char('\n'))));
    const QStringList lines = line.isEmpty() ? QStringList() : QStringList{line};
    QCOMPARE(debug.lines(), lines);
    compareProblems(brain.get(), lines, btReadingProblem::Error);
    QCOMPARE(levelsBelow(brain->getBehaviorTree(1), brain.get()), depth);
}

void tst_btBrain::deletingTheBrainDeletesEveryTreeOnce()
{
    const int alive = recordingNode::alive;
    // Tree 3 hangs below trees 1, 2 and 4 (there below a decorated node),
    // tree 2 twice below tree 1, tree 4 below a wrapper; a second tree 4
    // replaces the first, which stays empty.
    Brain brain(new btBrain(document(QStringLiteral(
        "<tree uid=\"1\" name=\"one\">"
        "<node nodetype=\"recordingNode\" name=\"a\"><property name=\"reference\" value=\"2\"/></node>"
        "<node nodetype=\"recordingNode\" name=\"b\"><property name=\"reference\" value=\"2\"/>"
        "<property name=\"reference\" value=\"3\"/></node>"
        "<node nodetype=\"[reference]\"><property name=\"reference\" value=\"4\">"
        "<node nodetype=\"recordingNode\" name=\"w\"/></property></node>"
        "</tree>"
        "<tree uid=\"2\" name=\"two\"><node nodetype=\"recordingNode\" name=\"c\">"
        "<property name=\"reference\" value=\"3\"/></node></tree>"
        "<tree uid=\"3\" name=\"three\"><node nodetype=\"recordingNode\" name=\"d\"/></tree>"
        "<tree uid=\"4\" name=\"four\"><node nodetype=\"recordingNode\" name=\"e\">"
        "<decorator nodetype=\"recordingNode\" name=\"f\"/><property name=\"reference\" value=\"3\"/></node></tree>"
        "<tree uid=\"4\" name=\"replaced\"/>"))));
    QCOMPARE(outline(brain.get()),
             QStringLiteral("1: one(a(@2), b(@2, @3), w(@4)) | 2: two(c(@3)) | 3: three(d) | 4: replaced(f(e(@3)))"));
    // The seven are a, b, c, d, e, f and w. Tree roots are sequences and are not counted here, and
    // a node below a shared tree counts once.
    QCOMPARE(recordingNode::alive - alive, 7);

    QHash<QObject *, int> destroyed;
    QSet<QObject *> all;
    QList<btNode *> pending{brain->getBehaviorTree(1), brain->getBehaviorTree(2), brain->getBehaviorTree(3),
                            brain->getBehaviorTree(4)};
    // The first root of uid 4 can no longer be reached by its uid, so it comes in through the
    // brain's direct children.
    pending += brain->findChildren<btNode *>(QString(), Qt::FindDirectChildrenOnly);
    while (!pending.isEmpty()) {
        btNode *node = pending.takeLast();
        // Shared roots are met several times, tree 3 through b, c and e. Connecting one twice
        // would count its single destruction as two.
        if (all.contains(node))
            continue;
        all.insert(node);
        // The signal is emitted while the object is being destroyed, so the lambda uses the
        // pointer as a key only. The map is captured by reference and has to outlive the brain.
        connect(node, &QObject::destroyed, this, [&destroyed](QObject *object) { ++destroyed[object]; });
        pending += node->children();
    }
    // Five roots, two of them for uid 4, and the seven recordingNode nodes.
    QCOMPARE(all.size(), 5 + 7);

    brain.reset();
    // The same number of objects reported as were collected, and a count of 1 for each: a root
    // that several nodes list is deleted once, and the replaced root is not forgotten.
    QCOMPARE(destroyed.size(), all.size());
    for (auto count = destroyed.cbegin(); count != destroyed.cend(); ++count)
        QCOMPARE(count.value(), 1);
    QCOMPARE(recordingNode::alive, alive);
}

// What a checker prints, and what it knows about the declarations, for a
// document with one problem of each severity in each section.
void tst_btBrain::readingReport()
{
    const QString text = QStringLiteral(R"(<data name="report">
  <nodetypes>
    <nodetype classname="recordingNode" category="action">
      <property name="p" datatype="int"/>
    </nodetype>
    <nodetype classname="isClose" category="condition"/>
    <nodetype
       classname="nothingRegistered"/>
    <nodetype classname="goUpNode" category="decorator"/>
  </nodetypes>
  <behaviortrees>
    <tree uid="1" name="shared">
      <node nodetype="recordingNode" name="a">
        <property name="q" value="1"/>
        <decorator nodetype="goUpNode"/>
      </node>
    </tree>
    <tree uid="2" name="main">
      <node nodetype="[reference]"><property name="reference" value="1"/></node>
      <node nodetype="[reference]"><property name="reference" value="9"/></node>
    </tree>
    <tree uid="3" name="first three"/>
    <tree uid="3" name="second three">
      <node nodetype="recordingNode"><property name="p" value="x"/></node>
    </tree>
  </behaviortrees>
</data>)");
    DebugLines debug;
    Brain brain(new btBrain(text));
    QStringList printed;
    for (const btReadingProblem &problem : brain->readingProblems())
        printed.append(problem.format(QStringLiteral("report.xml")));
    QCOMPARE(printed,
             (QStringList{
                 "report.xml:7: error: unknown node type class \"nothingRegistered\" in <nodetype>: definition ignored",
                 "report.xml:23: warning: tree uid 3 given again in <tree>: the content of both is read into this one",
                 "report.xml:14: warning: node type \"recordingNode\" declares no parameter \"q\", in <property>: "
                 "parameter not set",
                 "report.xml:20: error: reference to undefined tree 9 in <property>: reference left out",
                 "report.xml:24: warning: value \"x\" of parameter \"p\" does not convert to \"int\", in <property>: "
                 "parameter set to the type's default",
             }));
    // Each problem kept by the brain was also written as one debug line.
    QCOMPARE(debug.lines().size(), printed.size());

    QStringList nodeTypes;
    for (const btNodeTypeDeclaration &declaration : brain->nodeTypeDeclarations())
        nodeTypes.append(QStringLiteral("%1 %2 %3").arg(declaration.key).arg(declaration.line).arg(declaration.used));
    // The last figure is the used flag. goUpNode counts as used through a decorator element,
    // isClose is defined but named nowhere, and nothingRegistered is listed although its
    // definition was ignored.
    QCOMPARE(nodeTypes, (QStringList{"recordingNode 3 1", "isClose 6 0", "nothingRegistered 7 0", "goUpNode 9 1"}));
    QStringList trees;
    for (const btTreeDeclaration &declaration : brain->treeDeclarations())
        trees.append(QStringLiteral("%1 %2 %3 %4").arg(declaration.uid).arg(declaration.name).arg(declaration.line).arg(declaration.referenced));
    // Both elements with uid 3 are declared, each on its own line. Tree 1 counts as referenced
    // through the node in tree 2; the failed reference to 9 marks nothing.
    QCOMPARE(trees, (QStringList{"1 shared 12 1", "2 main 18 0", "3 first three 22 0", "3 second three 23 0"}));
    // Here uid 3 appears once, because the later root replaced the earlier entry.
    QCOMPARE(brain->behaviorTreeUids(), (QList<int>{1, 2, 3}));
}

// Starts the tests with a QCoreApplication, so no display is needed. The moc output is included
// below because classes with Q_OBJECT are declared in this source file and not in a header.
QTEST_GUILESS_MAIN(tst_btBrain)
#include "tst_btbrain.moc"
