// The learning node: runs its probabilistic selector, then turns the
// selector's success and failure counts into new weights.
#include <QtTest>

#include "btbrain.h"
#include "btcharacter.h"
#include "btlearningnode.h"
#include "btnode.h"
#include "btprobabilisticselectornode.h"
#include "exactfloat.h"
#include "nodetestkit.h"

namespace {

// A selector that always draws r = 1, so it picks the first child with a
// weight and then goes on to the next.
class firstChoiceSelector : public btProbSelectorNode
{
protected:
    // The fixed draw makes the order of the children certain. With a random one, a succeeding
    // second child could be chosen before the failing first child ran, and the exact counts
    // expected below would not hold.
    int draw() override { return 1; }
};

// The rule exactly, then rounded to single precision, as the weights are kept.
// alpha and gamma are kept as floats, so the rule sees them rounded.
float expectedP(float alpha, float gamma, int succes, int fail, float oldP)
{
    // Widening happens after the rounding to float, so an alpha of 0.3 enters the rule as the
    // double value of 0.3f, not as 0.3. The arithmetic then stays in double until the one rounding
    // at the end.
    const double a = alpha, g = gamma;
    // With alpha 0.5, gamma 0, three successes and one failure this gives 0.5 * 4 + 0.5 / 2 =
    // 2.25. Adding 1 to the failures keeps the divisor above zero when there are none.
    return float((1 - a) * (succes + 1) + a / (fail + 1) + double(oldP) * g);
}

// A learning node over a probabilistic selector over recording leaves. The member order matters:
// root is built from learning, so learning must be declared, and thereby initialised, before it.
struct Tree
{
    // Makes one leaf for each entry of results, in order; the entry is what that leaf returns when
    // it runs.
    explicit Tree(btProbSelectorNode *selectorType, const QList<bool> &results)
        : learning(new btLearningNode)
        , root(learning)
        , selector(selectorType)
    {
        btNode *selectorNode = new btNode(selector);
        root.appendChild(selectorNode);
        for (bool result : results)
            selectorNode->appendChild(new btNode(new recordingNode(result)));
        // The selector is finished before its parent. Tests index probStats right after
        // construction, so by then it must hold one record per leaf.
        selectorNode->doneParsingChildren();
        root.doneParsingChildren();
    }
    // Kept as typed pointers beside the nodes, so that tests can set parameters and read weights
    // without casting what the nodes hold.
    btLearningNode *learning;
    btNode root;
    btProbSelectorNode *selector;
};

} // namespace

// Qt Test pairs each slot ending in _data with the slot of the same name without the ending: the
// first fills a table, the second runs once for every row of it.
class tst_btLearningNode : public QObject
{
    Q_OBJECT

private slots:
    void rule_data();
    void rule();
    void ruleLines();
    void runLearnsFromTheRun();
    void withoutSelector_data();
    void withoutSelector();
    void parametersOutOfRange_data();
    void parametersOutOfRange();
    void outOfRangeFromDocument();
};

void tst_btLearningNode::rule_data()
{
    // The inputs are variants so that a row can pass a number, a text or nothing at all. What the
    // node should make of them stands apart in usedAlpha and usedGamma.
    QTest::addColumn<QVariant>("alpha");
    QTest::addColumn<QVariant>("gamma");
    QTest::addColumn<QList<int>>("succes");
    QTest::addColumn<QList<int>>("fail");
    QTest::addColumn<float>("usedAlpha");
    QTest::addColumn<float>("usedGamma");

    QTest::newRow("alpha 0.5, gamma 0 on (1,1) and (3,1)")
        << QVariant(0.5) << QVariant(0.0) << QList<int>{1, 3} << QList<int>{1, 1} << 0.5f << 0.0f;
    QTest::newRow("defaults without parameters")
        << QVariant() << QVariant() << QList<int>{1, 3} << QList<int>{1, 1} << 0.5f << 0.0f;
    // A declared parameter the tree leaves unset holds its type's name.
    QTest::newRow("unset parameters fall back to defaults")
        << QVariant("float") << QVariant("float") << QList<int>{1, 3} << QList<int>{1, 1} << 0.5f << 0.0f;
    // Half the old score is added to what the counts give: from an old p of 0.5, the pair (1,1)
    // comes to 1.25 + 0.25 = 1.5.
    QTest::newRow("gamma carries the old score over")
        << QVariant(0.5) << QVariant(0.5) << QList<int>{1, 3} << QList<int>{1, 1} << 0.5f << 0.5f;
    // The success term is multiplied by 1 - 1 = 0, leaving 1 / (fail + 1): 1/2 for the first child
    // and 1/6 for the second, although the first has four successes.
    QTest::newRow("alpha 1 weighs failures only")
        << QVariant(1.0) << QVariant(0.0) << QList<int>{4, 1} << QList<int>{1, 5} << 1.0f << 0.0f;
    // Alpha is given as text here and must still be read as a number. The first child, (2,5), gets
    // 0.7 * 3 + 0.3 / 6 = 2.15.
    QTest::newRow("alpha 0.3 on three children")
        << QVariant("0.3") << QVariant(0.0) << QList<int>{2, 1, 7} << QList<int>{5, 1, 2} << 0.3f << 0.0f;
}

void tst_btLearningNode::rule()
{
    QFETCH(QVariant, alpha);
    QFETCH(QVariant, gamma);
    QFETCH(QList<int>, succes);
    QFETCH(QList<int>, fail);
    QFETCH(float, usedAlpha);
    QFETCH(float, usedGamma);

    // Only the number of leaves matters. The tree is not run in this test, so their results are
    // not used.
    Tree tree(new btProbSelectorNode, QList<bool>(succes.count(), true));
    // An invalid variant leaves the property untouched, which is how the row without parameters
    // reaches the node's own defaults.
    if (alpha.isValid())
        tree.learning->setProperty("alpha", alpha);
    if (gamma.isValid())
        tree.learning->setProperty("gamma", gamma);
    QList<float> oldP;
    for (int k = 0; k < succes.count(); ++k) {
        // The counts are written straight into the records, and p is saved first because the
        // calculation overwrites it and the rule needs the earlier value.
        StatNode *record = tree.selector->probStats.at(k);
        record->succes = succes.at(k);
        record->fail = fail.at(k);
        oldP << record->p;
    }

    tree.learning->calculateProbability();

    QList<float> p, expected;
    float combined = 0;
    for (int k = 0; k < succes.count(); ++k) {
        p << tree.selector->probStats.at(k)->p;
        expected << expectedP(usedAlpha, usedGamma, succes.at(k), fail.at(k), oldP.at(k));
        // The sum is rounded to single precision after every addition, in child order. Adding up
        // in double and rounding once could end on a different float.
        combined = float(double(combined) + double(expected.last()));
        QCOMPARE(tree.selector->probStats.at(k)->old_p, oldP.at(k));
    }
    QCOMPARE(p, expected);
    QCOMPARE(tree.learning->combined_p, combined);
    QList<float> wp, expectedWp;
    for (int k = 0; k < succes.count(); ++k) {
        wp << tree.selector->probStats.at(k)->wp;
        // A weight is the child's share of the sum, so the weights of one selector add up to about
        // 1.
        expectedWp << float(double(expected.at(k)) / double(combined));
    }
    QCOMPARE(wp, expectedWp);
}

// The worked case with its figures written out, and the lines it writes.
void tst_btLearningNode::ruleLines()
{
    // Counts start at 1, so raising one success count gives the pairs (1,1) and (3,1). Their
    // scores are 0.5 * 2 + 0.5 / 2 = 1.25 and 0.5 * 4 + 0.5 / 2 = 2.25, and 1.25 / 3.5 is the
    // 0.357143 printed.
    Tree tree(new btProbSelectorNode, {true, true});
    tree.selector->probStats.at(1)->succes = 3;
    // Expected messages must be announced before the call that writes them; the test also fails if
    // one of them does not appear.
    QTest::ignoreMessage(QtDebugMsg, "wp 0: 0.357143");
    QTest::ignoreMessage(QtDebugMsg, "wp 1: 0.642857");
    tree.learning->calculateProbability();
    QCOMPARE(tree.selector->probStats.at(0)->p, 1.25f);
    QCOMPARE(tree.selector->probStats.at(1)->p, 2.25f);
    QCOMPARE(tree.learning->combined_p, 3.5f);
    QCOMPARE(tree.selector->probStats.at(0)->wp, float(1.25 / 3.5));
    QCOMPARE(tree.selector->probStats.at(1)->wp, float(2.25 / 3.5));
}

// The first child fails and the second succeeds: the counts move, and the
// weights follow them (alpha 0.5, gamma 0: p = (s + 1) / 2 + 1 / (2 (f + 1))).
void tst_btLearningNode::runLearnsFromTheRun()
{
    Tree tree(new firstChoiceSelector, {false, true});
    btCharacter character;
    QVERIFY(tree.root.runBehavior(&character));
    QCOMPARE(tree.learning->tries, 1);
    const StatNode *first = tree.selector->probStats.at(0);
    const StatNode *second = tree.selector->probStats.at(1);
    // One failure on top of the starting 1 makes 2, and likewise for the success of the second
    // child. The first score is therefore 0.5 * 2 + 0.5 / 3, the second 0.5 * 3 + 0.5 / 2.
    QCOMPARE(first->fail, 2);
    QCOMPARE(second->succes, 2);
    QCOMPARE(first->p, float(1.0 + 1.0 / 6));
    QCOMPARE(second->p, float(1.5 + 0.25));
    QVERIFY(second->wp > first->wp);
    // The inner cast repeats the rounding of the combined score to float before the division.
    QCOMPARE(first->wp, float(double(first->p) / double(float(double(first->p) + double(second->p)))));

    QVERIFY(tree.root.runBehavior(&character));
    QCOMPARE(tree.learning->tries, 2);
}

void tst_btLearningNode::withoutSelector_data()
{
    QTest::addColumn<QList<bool>>("children");
    QTest::addColumn<bool>("result");
    QTest::addColumn<QString>("line");
    QTest::newRow("no child") << QList<bool>{} << false << "learning node without a child: learn";
    QTest::newRow("first child succeeds")
        << QList<bool>{true} << true << "learning node whose first child is no probabilistic selector: learn";
    // The second child would succeed, so a false result shows that the node passes on its first
    // child's answer and does not try the next.
    QTest::newRow("first child fails")
        << QList<bool>{false, true} << false << "learning node whose first child is no probabilistic selector: learn";
}

void tst_btLearningNode::withoutSelector()
{
    QFETCH(QList<bool>, children);
    QFETCH(bool, result);
    QFETCH(QString, line);

    btLearningNode *learning = new btLearningNode;
    btNode root(learning);
    root.setName("learn");
    QList<recordingNode *> types;
    for (bool childResult : children) {
        types << new recordingNode(childResult);
        root.appendChild(new btNode(types.last()));
    }
    btCharacter character;
    // The complaint is expected as a debug line; a warning of whatever text fails the test.
    QTest::failOnWarning(QRegularExpression(".*"));
    QTest::ignoreMessage(QtDebugMsg, qPrintable(line));
    QCOMPARE(root.runBehavior(&character), result);
    QCOMPARE(learning->tries, 1);
    // The first child, if there is one, ran exactly once and its siblings not at all.
    for (int i = 0; i < types.count(); ++i)
        QCOMPARE(types.at(i)->runs.load(), i == 0 ? 1 : 0);
}

void tst_btLearningNode::parametersOutOfRange_data()
{
    QTest::addColumn<QVariant>("alpha");
    QTest::addColumn<QVariant>("gamma");
    QTest::addColumn<float>("usedAlpha");
    QTest::addColumn<float>("usedGamma");
    QTest::addColumn<QString>("line");
    const QString node = QStringLiteral("learning node learn: ");
    QTest::newRow("gamma just above 1") << QVariant(0.5) << QVariant(1.01) << 0.5f << 1.0f
                                        << node + "gamma 1.01 is not in [0, 1], 1 is used";
    // 3e38 still fits in a float, whose largest value is about 3.4e38, so it counts as finite and
    // is brought to the nearer end.
    QTest::newRow("gamma far above 1") << QVariant(0.25f) << QVariant(3e38f) << 0.25f << 1.0f
                                       << node + "gamma 3e+38 is not in [0, 1], 1 is used";
    QTest::newRow("alpha far below 0") << QVariant(-1e30f) << QVariant(0.5f) << 0.0f << 0.5f
                                       << node + "alpha -1e+30 is not in [0, 1], 0 is used";
    QTest::newRow("alpha not a number") << QVariant(qQNaN()) << QVariant(0.0f) << 0.5f << 0.0f
                                        << node + "alpha nan is not in [0, 1], 0.5 is used";
    // Infinity gives the default 0, not the nearer end 1: being finite is decided before the
    // range.
    QTest::newRow("gamma infinite") << QVariant(0.5f) << QVariant(qInf()) << 0.5f << 0.0f
                                    << node + "gamma inf is not in [0, 1], 0 is used";
    QTest::newRow("alpha minus infinite") << QVariant(-qInf()) << QVariant(0.0) << 0.5f << 0.0f
                                          << node + "alpha -inf is not in [0, 1], 0.5 is used";
    QTest::newRow("both just outside")
        << QVariant(1.5) << QVariant(-0.5) << 1.0f << 0.0f
        << node + "alpha 1.5 is not in [0, 1], 1 is used; gamma -0.5 is not in [0, 1], 0 is used";
    // 1e39 is finite as a double but would become infinite as a float. Expecting 1 and not the
    // default 0.5 requires the check to come before the narrowing.
    QTest::newRow("beyond the float range") << QVariant(1e39) << QVariant(0.0) << 1.0f << 0.0f
                                            << node + "alpha 1e+39 is not in [0, 1], 1 is used";
    // An empty line means that no message is expected: both ends belong to the range.
    QTest::newRow("the ends 0 and 1 are shares") << QVariant(0.0) << QVariant(1.0) << 0.0f << 1.0f << QString();
}

// Parameters outside [0, 1] are taken as its nearer end, those that are not
// finite give way to the defaults, with one line for the node however
// often it learns; the weights stay finite.
void tst_btLearningNode::parametersOutOfRange()
{
    QFETCH(QVariant, alpha);
    QFETCH(QVariant, gamma);
    QFETCH(float, usedAlpha);
    QFETCH(float, usedGamma);
    QFETCH(QString, line);

    Tree tree(new firstChoiceSelector, {false, true});
    tree.root.setName("learn");
    tree.learning->setProperty("alpha", alpha);
    tree.learning->setProperty("gamma", gamma);
    btCharacter character;
    // The scores two children start with. They count where gamma is not 0: with alpha 0.25 and
    // gamma 1, the first step gives the failing child 0.75 * 2 + 0.25 / 3 + 0.5, about 2.083, and
    // the next step builds on that.
    QList<float> p{0.5f, 0.5f};
    ChaseLines lines;
    for (int step = 0; step < 3; ++step) {
        QVERIFY(tree.root.runBehavior(&character));
        // Exact comparison, because QCOMPARE accepts floats that differ slightly.
        COMPARE_EXACT(tree.learning->alpha, usedAlpha);
        COMPARE_EXACT(tree.learning->gamma, usedGamma);
        for (int k = 0; k < 2; ++k) {
            const StatNode *record = tree.selector->probStats.at(k);
            // The counts are read after the run that changed them, while the old score comes from
            // the test's own list, so an error in one step would show in the later ones.
            p[k] = expectedP(usedAlpha, usedGamma, record->succes, record->fail, p.at(k));
            COMPARE_EXACT(record->p, p.at(k));
            QVERIFY(std::isfinite(record->wp));
        }
    }
    // Three runs must leave one line. The empty case needs its own branch, since a list made from
    // an empty string still has one entry.
    QCOMPARE(lines.lines().filter("learning node"), line.isEmpty() ? QStringList() : QStringList(line));
}

// The document's own values reach the node as it reads them: two learning
// nodes with a runaway gamma and alpha, one line each, and weights that go
// on moving.
void tst_btLearningNode::outOfRangeFromDocument()
{
    const QString document = R"(<?xml version="1.0"?>
<behaviortree name="t">
  <nodetypes>
    <nodetype name="learning" classname="btLearningNode" category="composite">
      <property name="alpha" datatype="float"/>
      <property name="gamma" datatype="float"/>
    </nodetype>
    <nodetype name="random choice" classname="btProbSelectorNode" category="composite"/>
  </nodetypes>
  <behaviortrees>
    <behaviortree uid="1" name="one">
      <node nodetype="btLearningNode" name="runaway gamma">
        <property name="alpha" value="0.5"/>
        <property name="gamma" value="3e38"/>
        <node nodetype="btProbSelectorNode" name="first choice">
          <node nodetype="[selector]" name="fails"/>
          <node nodetype="[sequence]" name="succeeds"/>
        </node>
      </node>
      <node nodetype="btLearningNode" name="runaway alpha">
        <property name="alpha" value="-1e30"/>
        <property name="gamma" value="0"/>
        <node nodetype="btProbSelectorNode" name="second choice">
          <node nodetype="[sequence]" name="succeeds"/>
          <node nodetype="[selector]" name="fails"/>
        </node>
      </node>
    </behaviortree>
  </behaviortrees>
</behaviortree>)";
    ChaseLines lines;
    btBrain brain(document);
    btNode *root = brain.getBehaviorTree(1);
    QVERIFY(root);
    QCOMPARE(root->childCount(), 2);
    btCharacter character;
    QList<QList<float>> weights;
    // The selectors draw at random here, so the test checks for finite and changing weights
    // instead of exact ones. Used as written, a gamma of 3e38 would take a score of 0.5 to about
    // 1.5e38 in one step and past the float range in the next.
    for (int step = 0; step < 20; ++step) {
        // Both selectors hold one child that succeeds, so the tree succeeds whichever child is
        // drawn first.
        QVERIFY(root->runBehavior(&character));
        QList<float> now;
        for (int i = 0; i < 2; ++i) {
            auto *selector = qobject_cast<btProbSelectorNode *>(root->child(i)->child(0)->type());
            QVERIFY(selector);
            for (const StatNode *record : selector->probStats) {
                QVERIFY2(std::isfinite(record->p) && std::isfinite(record->wp),
                         qPrintable(QStringLiteral("step %1: p %2, wp %3").arg(step).arg(record->p).arg(record->wp)));
                now << record->wp;
            }
        }
        // One entry per step, with four weights: two selectors of two children.
        weights << now;
    }
    // The order follows the tree: the first learning node reports before the second.
    QCOMPARE(lines.lines().filter("learning node"),
             QStringList({"learning node runaway gamma: gamma 3e+38 is not in [0, 1], 1 is used",
                          "learning node runaway alpha: alpha -1e+30 is not in [0, 1], 0 is used"}));
    // The counts keep changing the weights: learning goes on.
    QVERIFY(weights.first() != weights.last());
}

QTEST_GUILESS_MAIN(tst_btLearningNode)
#include "tst_btlearningnode.moc"
