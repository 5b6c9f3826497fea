// The probabilistic selector: the weighted draw over the children not yet
// tried, one draw per pass, the counts, and the weights it starts from.
#include <QtTest>

#include "btbrain.h"
#include "btcharacter.h"
#include "btfactory.h"
#include "btnode.h"
#include "btprobabilisticselectornode.h"
#include "enemy.h"
#include "recordingnode.h"

namespace {

// A selector whose draws are given, in order; draws beyond them are counted.
class scriptedSelector : public btProbSelectorNode
{
public:
    // Taken from the front, one for each call of draw(), so the list reads in pass order. A test
    // assigns a whole new list before each run.
    QList<int> draws;
    // Draws asked for after the script ran out. Together with an empty draws list, a 0 here proves
    // that a run drew exactly as often as its row says.
    int extraDraws = 0;

protected:
    int draw() override
    {
        // The spare draw is 0, which lies in no child's interval because the intervals are open at
        // the bottom. A selector that draws too often therefore runs no child by accident, and the
        // counter shows it.
        if (draws.isEmpty()) {
            ++extraDraws;
            return 0;
        }
        return draws.takeFirst();
    }
};

// The integer draw r for which r / 32767 is nearest to fraction.
int drawFor(double fraction)
{
    // The rounding can land on either side of the fraction: 0.2 gives 6553, just under 0.2, while
    // 0.5 gives 16384, just over 0.5. Rows that test an interval's edge depend on that side.
    return qRound(fraction * 32767);
}

// A selector node with one recording child per entry of results, built in the order a parsed tree
// would be: weights first, then the children, then the end of parsing. The raw pointers let a test
// script the draws and read the records while root holds the nodes.
struct Tree
{
    Tree(const QVariant &weights, const QList<bool> &results)
        : selector(new scriptedSelector)
        , root(selector)
    {
        // An invalid QVariant leaves the property untouched, which is a different case from
        // setting an unusable value.
        if (weights.isValid())
            selector->setProperty("weights", weights);
        for (bool result : results) {
            children << new recordingNode(result);
            root.appendChild(new btNode(children.last()));
        }
        // Comes after the last child, since the even share that missing weights get depends on how
        // many there are: 1/2 for two, 1/3 for three.
        root.doneParsingChildren();
    }
    QList<int> runs() const
    {
        QList<int> counts;
        for (recordingNode *child : children)
            counts << child->runs.load();
        return counts;
    }
    // The marks in the order of probStats, which matches the order of the children, so index i
    // means the same child here and in runs().
    QList<bool> visited() const
    {
        QList<bool> marks;
        for (StatNode *record : selector->probStats)
            marks << record->visited;
        return marks;
    }

    // Must stay declared before root: members are initialised in declaration order, and root's
    // constructor is given this pointer.
    scriptedSelector *selector;
    btNode root;
    QList<recordingNode *> children;
};

} // namespace

// The class has no fields: every test builds its own tree, so no counts, marks or flags pass from
// one to the next.
class tst_btProbSelectorNode : public QObject
{
    Q_OBJECT

private slots:
    void draw_data();
    void draw();
    void stopFlagAtTheMomentOfChoice();
    void stopFlagBeforeTheRun();
    void startingWeights_data();
    void startingWeights();
    void weightsFromDocument();
    void nameInTheFirstLine();
    void recordsFollowChildren();
};

void tst_btProbSelectorNode::draw_data()
{
    QTest::addColumn<QVariant>("weights");
    QTest::addColumn<QList<bool>>("results");
    QTest::addColumn<QList<int>>("draws");
    QTest::addColumn<bool>("result");
    QTest::addColumn<QList<int>>("runs");

    const QVariant none;
    QTest::newRow("0.3 picks the first of two")
        << none << QList<bool>{true, true} << QList<int>{drawFor(0.3)} << true << QList<int>{1, 0};
    // After the first fails the second pass draws in [0, 0.5], and the
    // second child's interval is then (0, 0.5]: the top of it counts.
    QTest::newRow("second pass over the rest, scaled")
        << none << QList<bool>{false, true} << QList<int>{drawFor(0.3), 32767} << true << QList<int>{1, 1};
    QTest::newRow("0.5 picks the second of 0.2/0.8")
        << QVariant(QVariantList{0.2, 0.8}) << QList<bool>{true, true} << QList<int>{drawFor(0.5)} << true
        << QList<int>{0, 1};
    // drawFor(0.2) is 6553, and 6553 / 32767 is about 0.19999, so it falls inside the first
    // interval (0, 0.2].
    QTest::newRow("0.2 is still the first of 0.2/0.8")
        << QVariant(QVariantList{0.2, 0.8}) << QList<bool>{true, true} << QList<int>{drawFor(0.2)} << true
        << QList<int>{1, 0};
    // Both zeros are used up: a pass that chooses nobody still counts, and two children allow two
    // passes.
    QTest::newRow("a draw of exactly 0 chooses nothing")
        << none << QList<bool>{true, true} << QList<int>{0, 0} << false << QList<int>{0, 0};
    // A draw of 1 is the smallest above 0. The first interval (0, 0] is empty, so even this draw
    // goes to the second child.
    QTest::newRow("a weight of 0 is never chosen")
        << QVariant(QVariantList{0.0, 1.0}) << QList<bool>{true, true} << QList<int>{1} << true << QList<int>{0, 1};
    // The first pass picks the second child, which fails. Only the weight of 0 is left then, and
    // even the largest draw, 32767, does not choose it.
    QTest::newRow("a weight that is no number counts as 0")
        << QVariant(QVariantList{"x", 1.0}) << QList<bool>{false, false} << QList<int>{1, 32767} << false
        << QList<int>{0, 1};
    // The first child not yet tried has its interval starting at 0, and 0.1 is below each of the
    // three weights, so the same draw picks a different child on each pass.
    QTest::newRow("every child fails, one per pass")
        << QVariant(QVariantList{0.2, 0.3, 0.5}) << QList<bool>{false, false, false}
        << QList<int>{drawFor(0.1), drawFor(0.1), drawFor(0.1)} << false << QList<int>{1, 1, 1};
    // The weights add up to 0.4, so 0.9 lies past both intervals. The second pass still has both
    // children to choose from, and 0.1 picks the first.
    QTest::newRow("a draw above the weights uses up a pass")
        << QVariant(QVariantList{0.2, 0.2}) << QList<bool>{true, true} << QList<int>{drawFor(0.9), drawFor(0.1)}
        << true << QList<int>{1, 0};
    QTest::newRow("no children") << none << QList<bool>{} << QList<int>{} << false << QList<int>{};
}

void tst_btProbSelectorNode::draw()
{
    QFETCH(QVariant, weights);
    QFETCH(QList<bool>, results);
    QFETCH(QList<int>, draws);
    QFETCH(bool, result);
    QFETCH(QList<int>, runs);

    Tree tree(weights, results);
    tree.selector->draws = draws;
    btCharacter character;
    QCOMPARE(tree.root.runBehavior(&character), result);

    QCOMPARE(tree.runs(), runs);
    QVERIFY(tree.selector->draws.isEmpty());
    QCOMPARE(tree.selector->extraDraws, 0);
    // A run that ends normally clears the marks, whether it succeeded or failed, so the next run
    // draws over all children again.
    QCOMPARE(tree.visited(), QList<bool>(results.count(), false));
    QVERIFY(!tree.selector->stopFlag());
    for (int i = 0; i < results.count(); ++i) {
        const StatNode *record = tree.selector->probStats.at(i);
        // Both counters start at 1, not 0. In the row with results false, true and both children
        // run, the first ends with succes 1 and fail 2, the second with succes 2 and fail 1.
        QCOMPARE(record->succes, 1 + (runs.at(i) && results.at(i) ? 1 : 0));
        QCOMPARE(record->fail, 1 + (runs.at(i) && !results.at(i) ? 1 : 0));
    }
}

// A child's failure raises the flag; the next child chosen is not run, and
// the child that failed stays out of the draw until a run ends normally.
void tst_btProbSelectorNode::stopFlagAtTheMomentOfChoice()
{
    Tree tree(QVariant(), {false, true});
    // Raised from inside the child's run, so the flag is already up when the second pass makes its
    // choice.
    tree.children.first()->onRun = [&](btCharacter *) { tree.selector->setStopFlag(true); };
    tree.selector->draws = {drawFor(0.3), drawFor(0.6)};
    btCharacter character;
    QVERIFY(!tree.root.runBehavior(&character));
    QCOMPARE(tree.runs(), (QList<int>{1, 0}));
    QVERIFY(!tree.selector->stopFlag());
    QCOMPARE(tree.visited(), (QList<bool>{true, false}));

    // Scale starts at 1 again, over the second child alone: (0, 0.5].
    tree.selector->draws = {drawFor(0.3)};
    QVERIFY(tree.root.runBehavior(&character));
    // The draw of 0.3 would pick the first child, on (0, 0.5], if its mark had been lost. Counts
    // of 1 and 1 show that the mark was kept between the runs.
    QCOMPARE(tree.runs(), (QList<int>{1, 1}));
    QCOMPARE(tree.visited(), (QList<bool>{false, false}));
}

void tst_btProbSelectorNode::stopFlagBeforeTheRun()
{
    Tree tree(QVariant(), {true, true});
    tree.selector->draws = {drawFor(0.3)};
    tree.selector->setStopFlag(true);
    btCharacter character;
    QVERIFY(!tree.root.runBehavior(&character));
    QCOMPARE(tree.runs(), (QList<int>{0, 0}));
    QVERIFY(!tree.selector->stopFlag());
    // A stopped run leaves the counter at its starting value, although the scripted draw would
    // have picked this child and it would have succeeded.
    QCOMPARE(tree.selector->probStats.first()->succes, 1);
}

void tst_btProbSelectorNode::startingWeights_data()
{
    QTest::addColumn<QVariant>("weights");
    QTest::addColumn<int>("children");
    QTest::addColumn<QList<float>>("wp");
    QTest::addColumn<QString>("line");

    // Divided as double and then narrowed, the same way startingWeights() computes the expected p.
    const float third = float(1.0 / 3);
    QTest::newRow("no weights") << QVariant() << 2 << QList<float>{0.5f, 0.5f} << QString();
    QTest::newRow("0.2 and 0.8") << QVariant(QVariantList{0.2, 0.8}) << 2 << QList<float>{0.2f, 0.8f} << QString();
    QTest::newRow("extra weights ignored")
        << QVariant(QVariantList{0.1, 0.2, 0.3}) << 2 << QList<float>{0.1f, 0.2f} << QString();
    QTest::newRow("one weight for three children")
        << QVariant(QVariantList{0.5}) << 3 << QList<float>{0.5f, third, third}
        << QString("weights: 1 for 3 children, the others get 0.333333");
    // A declared parameter that the tree leaves unset holds its type's name.
    QTest::newRow("weights left unset")
        << QVariant(QString("btChildWeights")) << 2 << QList<float>{0.5f, 0.5f}
        << QString("weights: 0 for 2 children, the others get 0.5");
}

void tst_btProbSelectorNode::startingWeights()
{
    QFETCH(QVariant, weights);
    QFETCH(int, children);
    QFETCH(QList<float>, wp);
    QFETCH(QString, line);

    // Has to be registered before the tree is built, because the line is printed during
    // construction. Qt Test fails the row if the announced message never comes.
    if (!line.isEmpty())
        QTest::ignoreMessage(QtDebugMsg, qPrintable(line));
    Tree tree(weights, QList<bool>(children, true));
    QList<float> actualWp, actualP;
    for (StatNode *record : tree.selector->probStats) {
        actualWp << record->wp;
        actualP << record->p;
    }
    QCOMPARE(actualWp, wp);
    // The weights only affect wp: p is the even share in every row, also for 0.2 and 0.8.
    QCOMPARE(actualP, QList<float>(children, float(1.0 / children)));
}

void tst_btProbSelectorNode::weightsFromDocument()
{
    const QString document = R"(<?xml version="1.0"?>
<behaviortree name="t">
  <nodetypes>
    <nodetype name="prob" classname="btProbSelectorNode" category="composite">
      <property name="weights" datatype="btChildWeights"/>
    </nodetype>
  </nodetypes>
  <behaviortrees>
    <behaviortree uid="1" name="one">
      <node nodetype="btProbSelectorNode">
        <property name="weights"><entry value="0.25"/><entry value="x"/><entry value="0.75"/></property>
        <node nodetype="[selector]"/>
        <node nodetype="[selector]"/>
        <node nodetype="[selector]"/>
      </node>
    </behaviortree>
  </behaviortrees>
</behaviortree>)";
    btBrain brain(document);
    btNode *root = brain.getBehaviorTree(1);
    QVERIFY(root);
    // The tree's root is a node of its own, and the selector from the document is its single
    // child.
    QCOMPARE(root->childCount(), 1);
    auto *selector = qobject_cast<btProbSelectorNode *>(root->child(0)->type());
    QVERIFY(selector);
    QCOMPARE(selector->probStats.count(), 3);
    QCOMPARE(selector->probStats.at(0)->wp, 0.25f);
    // The unreadable entry counts as 0 but keeps its place, so 0.75 still goes to the third child.
    QCOMPARE(selector->probStats.at(1)->wp, 0.0f);
    QCOMPARE(selector->probStats.at(2)->wp, 0.75f);
    QCOMPARE(selector->probStats.at(2)->p, float(1.0 / 3));
}

void tst_btProbSelectorNode::nameInTheFirstLine()
{
    Tree tree(QVariant(), {true});
    tree.selector->draws = {drawFor(0.5)};
    Enemy enemy;
    enemy.thename = QStringLiteral("mr. brack 0");
    QTest::ignoreMessage(QtDebugMsg, "prob: mr. brack 0");
    QTest::ignoreMessage(QtDebugMsg, "behavior run succes");
    QVERIFY(tree.root.runBehavior(&enemy));

    // The first run took its only draw. Without a new one the spare 0 would choose nobody and the
    // run would fail.
    tree.selector->draws = {drawFor(0.5)};
    btCharacter character;
    // A plain btCharacter gives an empty name, but the space after the colon stays. Each ignored
    // message is good for one occurrence, so both are announced again.
    QTest::ignoreMessage(QtDebugMsg, "prob: ");
    QTest::ignoreMessage(QtDebugMsg, "behavior run succes");
    QVERIFY(tree.root.runBehavior(&character));
}

void tst_btProbSelectorNode::recordsFollowChildren()
{
    Tree tree(QVariantList{0.2, 0.8}, {true, true});
    // Kept to compare addresses: the child's record has to move along with it, from index 1 to 2
    // and back, rather than be replaced by a fresh one.
    StatNode *second = tree.selector->probStats.at(1);
    tree.root.insertChild(0, new btNode(new recordingNode(true)));
    QCOMPARE(tree.selector->probStats.count(), 3);
    QCOMPARE(tree.selector->probStats.at(2), second);
    // The new record carries 0.5, although an even share among three children would be 1/3.
    QCOMPARE(tree.selector->probStats.at(0)->wp, 0.5f);

    tree.root.removeChild(0);
    // An index past the end removes nothing, so the count below is still 2.
    tree.root.removeChild(7);
    QCOMPARE(tree.selector->probStats.count(), 2);
    QCOMPARE(tree.selector->probStats.at(1), second);
}

QTEST_GUILESS_MAIN(tst_btProbSelectorNode)
#include "tst_btprobabilisticselectornode.moc"
