// The item model behind the Trees dock: the tree's shape in rows, the counts
// of this game and since the start, the success rate, the weights beside a
// probabilistic selector's children, the colours of the path and of the
// last results, all under QAbstractItemModelTester.
#include <QAbstractItemModelTester>
#include <QColor>
#include <QLoggingCategory>
#include <QtTest>
#include <functional>

#include "btcharacter.h"
#include "btfactory.h"
#include "btnode.h"
#include "btprobabilisticselectornode.h"
#include "treestatisticsmodel.h"

// A leaf whose result and side effect the test sets.
class scriptedLeaf : public btNodeType
{
    Q_OBJECT
public:
    // Q_INVOKABLE puts the constructor in the meta-object, so that QMetaObject::newInstance() can
    // create the type at run time.
    Q_INVOKABLE scriptedLeaf() = default;
    bool run(btCharacter *) override
    {
        // The callback runs before result is read, while this leaf and the nodes above it are
        // still in their run. It may therefore refresh a model mid-run, and a change it made to
        // result would count for this same run.
        if (during)
            during();
        return result;
    }
    bool result = true;
    // An empty function tests false and is skipped, so assigning nullptr switches the side effect
    // off again.
    std::function<void()> during;
};

// Built at namespace scope, before main() starts the tests, because Fixture asks the factory for
// "scriptedLeaf" by that name.
Registration<scriptedLeaf> scriptedLeaf_registration_(new scriptedLeaf());

namespace {

// Makes a node from its factory key, names it and hangs it under parent. Without a parent the
// caller has to see to its end: Fixture puts its root in a unique_ptr, and sharedTreeMetAgain()
// deletes its extra leaf by hand.
btNode *node(const char *key, const QString &name, btNode *parent = nullptr)
{
    btNode *made = btFactory::instance()->newObject(QString::fromLatin1(key));
    made->setName(name);
    if (parent)
        parent->appendChild(made);
    return made;
}

// The cast gives null for a node of another type, and callers use the result unchecked, so pass
// only nodes made with the key "scriptedLeaf".
scriptedLeaf *leafOf(btNode *node)
{
    return qobject_cast<scriptedLeaf *>(node->type());
}

// root: sequence "main" over a probabilistic selector "pick" (children
// "fails", "works") and a leaf "last"; "shared" is met under "pick" and
// again under "main".
struct Fixture
{
    Fixture()
    {
        root.reset(node("[sequence]", QStringLiteral("main")));
        pick = node("btProbSelectorNode", QStringLiteral("pick"), root.get());
        fails = node("scriptedLeaf", QStringLiteral("fails"), pick);
        leafOf(fails)->result = false;
        works = node("scriptedLeaf", QStringLiteral("works"), pick);
        // Comes after both children are in place, since the starting weights are shares of their
        // number: two children give the 0.5 each that shapeAndCounts() expects.
        pick->doneParsingChildren();
        last = node("scriptedLeaf", QStringLiteral("last"), root.get());
    }
    // Holds the tree; the four raw pointers below only point into it and must not be deleted.
    std::unique_ptr<btNode> root;
    btNode *pick = nullptr;
    btNode *fails = nullptr;
    btNode *works = nullptr;
    btNode *last = nullptr;
    btCharacter character;
};

// Reads the display text of one cell. A cell without data gives an invalid QVariant and so an
// empty string, which is how the tests recognise "nothing shown".
QString text(const QAbstractItemModel &model, const QModelIndex &parent, int row, int column)
{
    return model.index(row, column, parent).data().toString();
}

} // namespace

class tst_TreeStatisticsModel : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void shapeAndCounts();
    void gameAndStartCounts();
    void colours();
    void sharedTreeMetAgain();
};

void tst_TreeStatisticsModel::initTestCase()
{
    QLoggingCategory::setFilterRules(QStringLiteral("bough.debug=false\nchase.debug=false"));
}

void tst_TreeStatisticsModel::shapeAndCounts()
{
    Fixture tree;
    TreeStatisticsModel model(tree.root.get());
    // The tester stays connected to the model until the test ends, so a wrong signal or index
    // during a later refresh() fails the test too. Declared after the model, it is destroyed
    // before it.
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);

    QCOMPARE(model.rowCount(), 1);
    const QModelIndex main = model.index(0, 0);
    QCOMPARE(main.data().toString(), QStringLiteral("main"));
    QCOMPARE(text(model, QModelIndex(), 0, TreeStatisticsModel::TypeColumn), QStringLiteral("[sequence]"));
    QCOMPARE(model.rowCount(main), 2);
    const QModelIndex pick = model.index(0, 0, main);
    QCOMPARE(pick.data().toString(), QStringLiteral("pick"));
    QCOMPARE(text(model, main, 0, TreeStatisticsModel::TypeColumn), QStringLiteral("btProbSelectorNode"));
    QCOMPARE(model.rowCount(pick), 2);
    QCOMPARE(model.index(1, 0, pick).parent(), pick);
    QCOMPARE(model.headerData(TreeStatisticsModel::RateColumn, Qt::Horizontal).toString(), QStringLiteral("Success rate"));

    // Before any run: no counts, no rate; the selector's weights from the
    // start, 1/n each.
    QCOMPARE(text(model, QModelIndex(), 0, TreeStatisticsModel::RunsColumn), QStringLiteral("0"));
    // With no runs there is nothing to divide by, so the cell stays empty instead of showing 0 %.
    QCOMPARE(text(model, QModelIndex(), 0, TreeStatisticsModel::RateColumn), QString());
    QCOMPARE(text(model, pick, 0, TreeStatisticsModel::WeightColumn), QStringLiteral("0.5"));
    QCOMPARE(text(model, pick, 1, TreeStatisticsModel::WeightColumn), QStringLiteral("0.5"));
    QCOMPARE(text(model, main, 1, TreeStatisticsModel::WeightColumn), QString());

    // Whatever order the draws give, "fails" fails each time it is tried
    // and "works" ends every run.
    for (int i = 0; i < 4; ++i)
        QVERIFY(tree.root->runBehavior(&tree.character));
    // Set up after the runs and before the refresh, so that what it records comes from refresh().
    QSignalSpy changed(&model, &QAbstractItemModel::dataChanged);
    model.refresh();
    QVERIFY(!changed.isEmpty());
    // In each of the four runs "pick" succeeds through "works", then "last" succeeds, so "main"
    // does too: 4 runs, 4 successes, 100.0 %.
    QCOMPARE(text(model, QModelIndex(), 0, TreeStatisticsModel::RunsColumn), QStringLiteral("4"));
    QCOMPARE(text(model, QModelIndex(), 0, TreeStatisticsModel::SuccessesColumn), QStringLiteral("4"));
    QCOMPARE(text(model, QModelIndex(), 0, TreeStatisticsModel::RateColumn), QStringLiteral("100.0 %"));
    QCOMPARE(text(model, pick, 1, TreeStatisticsModel::RunsColumn), QStringLiteral("4"));
    // How often "fails" was drawn before "works" is left to chance, so the expected number comes
    // from the node's own counter. If it was never tried, its rate must be empty, not 0.0 %.
    const quint64 tries = tree.fails->statistics().runs;
    QCOMPARE(text(model, pick, 0, TreeStatisticsModel::FailuresColumn), QString::number(tries));
    QCOMPARE(text(model, pick, 0, TreeStatisticsModel::RateColumn), tries ? QStringLiteral("0.0 %") : QString());

    // A weight published by a learner shows at the next refresh.
    changed.clear();
    // A refresh with nothing new must stay silent. This also leaves the spy at zero for the count
    // of 2 below.
    model.refresh();
    QVERIFY(changed.isEmpty());
    auto *selector = qobject_cast<btProbSelectorNode *>(tree.pick->type());
    selector->probStats[0]->wp = 0.25f;
    selector->probStats[1]->wp = 0.75f;
    // Writing wp alone leaves the shown weight at 0.5. The new values are expected only after
    // publishWeights() and then refresh().
    QCOMPARE(text(model, pick, 0, TreeStatisticsModel::WeightColumn), QStringLiteral("0.5"));
    selector->publishWeights();
    model.refresh();
    // One signal for each of the two children whose weight changed; the rows that stayed the same
    // send none.
    QCOMPARE(changed.count(), 2);
    QCOMPARE(text(model, pick, 0, TreeStatisticsModel::WeightColumn), QStringLiteral("0.25"));
    QCOMPARE(text(model, pick, 1, TreeStatisticsModel::WeightColumn), QStringLiteral("0.75"));
}

void tst_TreeStatisticsModel::gameAndStartCounts()
{
    Fixture tree;
    TreeStatisticsModel model(tree.root.get());
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
    QCOMPARE(model.counts(), TreeStatisticsModel::ThisGame);
    for (int i = 0; i < 3; ++i)
        tree.root->runBehavior(&tree.character);
    model.markNewGame();
    // This index is kept across refreshes and changes of count, which works only as long as the
    // model updates its rows in place and does not reset.
    const QModelIndex last = model.index(1, TreeStatisticsModel::RunsColumn, model.index(0, 0));
    QCOMPARE(last.data().toString(), QStringLiteral("0"));
    tree.root->runBehavior(&tree.character);
    model.refresh();
    // Four runs in all, less the three made before markNewGame(), leave 1 for this game; since the
    // start it is 4.
    QCOMPARE(last.data().toString(), QStringLiteral("1"));

    QSignalSpy changed(&model, &QAbstractItemModel::dataChanged);
    model.setCounts(TreeStatisticsModel::SinceStart);
    // One signal for each of the fixture's five nodes. Setting the same counts again adds none, so
    // the total is still 5 afterwards.
    QCOMPARE(changed.count(), 5);
    QCOMPARE(last.data().toString(), QStringLiteral("4"));
    model.setCounts(TreeStatisticsModel::SinceStart);
    QCOMPARE(changed.count(), 5);
    model.setCounts(TreeStatisticsModel::ThisGame);
    QCOMPARE(last.data().toString(), QStringLiteral("1"));
}

// Refreshed from inside a run, the model shows the path open now; after
// the run, each node's last result.
void tst_TreeStatisticsModel::colours()
{
    Fixture tree;
    TreeStatisticsModel model(tree.root.get());
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
    const QModelIndex main = model.index(0, 0);
    const QModelIndex pick = model.index(0, 0, main);
    const QModelIndex last = model.index(1, 0, main);
    QList<QVariant> during;
    // The lambda holds references to locals of this test, so it must not be called once the test
    // has returned.
    leafOf(tree.last)->during = [&] {
        model.refresh();
        during = {main.data(Qt::BackgroundRole), pick.data(Qt::BackgroundRole), last.data(Qt::BackgroundRole)};
    };
    QVERIFY(tree.root->runBehavior(&tree.character));
    // While "last" runs, "main" is still open above it, but "pick" has already finished. Hence the
    // path colour, nothing, and the path colour.
    QCOMPARE(during, (QList<QVariant>{TreeStatisticsModel::pathColor(), QVariant(), TreeStatisticsModel::pathColor()}));

    // Without this the next run would refresh the model from inside "last" again and overwrite the
    // recorded colours.
    leafOf(tree.last)->during = nullptr;
    leafOf(tree.last)->result = false;
    QVERIFY(!tree.root->runBehavior(&tree.character));
    model.refresh();
    QCOMPARE(main.data(Qt::BackgroundRole), QVariant());
    QCOMPARE(main.data(Qt::ForegroundRole).value<QColor>(), TreeStatisticsModel::failedColor());
    // The failure of "last" fails the sequence, but "pick" and "works" keep the success they had
    // earlier in the same run.
    QCOMPARE(pick.data(Qt::ForegroundRole).value<QColor>(), TreeStatisticsModel::succeededColor());
    QCOMPARE(model.index(1, 0, pick).data(Qt::ForegroundRole).value<QColor>(), TreeStatisticsModel::succeededColor());
    QCOMPARE(last.data(Qt::ForegroundRole).value<QColor>(), TreeStatisticsModel::failedColor());
}

void tst_TreeStatisticsModel::sharedTreeMetAgain()
{
    Fixture tree;
    btNode *shared = node("scriptedLeaf", QStringLiteral("shared"));
    // The same node goes in twice, after "pick" and "last", and so takes rows 2 and 3 of "main".
    tree.root->appendChild(shared);
    tree.root->appendChild(shared);
    TreeStatisticsModel model(tree.root.get());
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
    const QModelIndex main = model.index(0, 0);
    QCOMPARE(model.rowCount(main), 4);
    QCOMPARE(text(model, main, 2, TreeStatisticsModel::NameColumn), QStringLiteral("shared"));
    QCOMPARE(text(model, main, 3, TreeStatisticsModel::NameColumn), QStringLiteral("shared (again)"));
    tree.root->runBehavior(&tree.character);
    model.refresh();
    // One run of "main" reaches the leaf at both places. Both rows read the one node's counter, so
    // the second row shows 2 as well.
    QCOMPARE(text(model, main, 3, TreeStatisticsModel::RunsColumn), QStringLiteral("2"));
    // Taken out from the back, so that index 2 still means the first entry. Both must be gone
    // before the delete, or the tree would keep a pointer to a deleted node.
    tree.root->removeChild(3);
    tree.root->removeChild(2);
    delete shared;
}

QTEST_MAIN(tst_TreeStatisticsModel)
#include "tst_treestatisticsmodel.moc"
