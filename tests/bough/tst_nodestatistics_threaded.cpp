// Per-node run counts: what a run adds to them, what a refused run does not,
// the path open while a node runs, a reset, and counts read from another
// thread while a tree runs (run under ThreadSanitizer too).
#include <QLoggingCategory>
#include <QThread>
#include <QtTest>

#include "btcharacter.h"
#include "btfactory.h"
#include "btnode.h"
#include "recordingnode.h"

using Counts = QList<quint64>; // runs, successes, failures

class tst_NodeStatistics : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void countsOfTwoRuns_data();
    void countsOfTwoRuns();
    void pathWhileALeafRuns();
    void refusedRunsAreNotCounted();
    void resetAndSince();
    void readWhileAnotherThreadRuns();
};

namespace {

Counts countsOf(const btNodeStatistics &statistics)
{
    return {statistics.runs, statistics.successes, statistics.failures};
}

// A root composite over one recording leaf per result.
btNode *treeOf(const char *key, const QList<bool> &results)
{
    btNode *root = btFactory::instance()->newObject(QString::fromLatin1(key));
    for (qsizetype i = 0; i < results.size(); ++i)
        makeRecordingNode(QString::number(i), root, results.at(i));
    return root;
}

} // namespace

void tst_NodeStatistics::initTestCase()
{
    QLoggingCategory::setFilterRules(QStringLiteral("bough.debug=false"));
}

void tst_NodeStatistics::countsOfTwoRuns_data()
{
    QTest::addColumn<QString>("key");
    QTest::addColumn<QList<bool>>("results");
    QTest::addColumn<Counts>("root");
    // One entry per child: runs, successes, failures after two runs.
    QTest::addColumn<QList<Counts>>("children");
    QTest::addColumn<QList<int>>("lastResults");
    const int none = btNodeStatistics::NoResult;
    const int succeeded = btNodeStatistics::Succeeded;
    const int failed = btNodeStatistics::Failed;
    QTest::newRow("sequence stops at a failure")
        << "[sequence]" << QList<bool>{true, false, true} << Counts{2, 0, 2}
        << QList<Counts>{{2, 2, 0}, {2, 0, 2}, {0, 0, 0}} << QList<int>{succeeded, failed, none};
    QTest::newRow("selector stops at a success")
        << "[selector]" << QList<bool>{false, true, false} << Counts{2, 2, 0}
        << QList<Counts>{{2, 0, 2}, {2, 2, 0}, {0, 0, 0}} << QList<int>{failed, succeeded, none};
    QTest::newRow("empty selector fails") << "[selector]" << QList<bool>{} << Counts{2, 0, 2} << QList<Counts>{}
                                          << QList<int>{};
}

void tst_NodeStatistics::countsOfTwoRuns()
{
    QFETCH(QString, key);
    QFETCH(QList<bool>, results);
    QFETCH(Counts, root);
    QFETCH(QList<Counts>, children);
    QFETCH(QList<int>, lastResults);

    std::unique_ptr<btNode> tree(treeOf(key.toLatin1().constData(), results));
    btCharacter character;
    tree->runBehavior(&character);
    tree->runBehavior(&character);

    QCOMPARE(countsOf(tree->statistics()), root);
    QVERIFY(!tree->statistics().onPath);
    for (int i = 0; i < tree->childCount(); ++i) {
        const btNodeStatistics statistics = tree->child(i)->statistics();
        QCOMPARE(countsOf(statistics), children.at(i));
        QCOMPARE(int(statistics.lastResult), lastResults.at(i));
        QVERIFY(!statistics.onPath);
    }
}

void tst_NodeStatistics::pathWhileALeafRuns()
{
    std::unique_ptr<btNode> tree(treeOf("[sequence]", {true, true, true}));
    btNode *middle = makeRecordingNode(QStringLiteral("middle"), nullptr);
    tree->child(1)->appendChild(middle);
    QList<bool> seen;
    recordingNode::of(middle)->onRun = [&](btCharacter *) {
        for (btNode *node : {tree.get(), tree->child(0), tree->child(1), middle, tree->child(2)})
            seen.append(node->statistics().onPath);
    };
    btCharacter character;
    // The recording leaf "1" runs no children: run the inner node through it.
    recordingNode::of(tree->child(1))->onRun = [&](btCharacter *self) { middle->runBehavior(self); };
    QVERIFY(tree->runBehavior(&character));
    QCOMPARE(seen, (QList<bool>{true, false, true, true, false}));
    QCOMPARE(tree->child(0)->statistics().lastResult, btNodeStatistics::Succeeded);
    QCOMPARE(tree->child(2)->statistics().lastResult, btNodeStatistics::Succeeded);
}

void tst_NodeStatistics::refusedRunsAreNotCounted()
{
    std::unique_ptr<btNode> tree(treeOf("[sequence]", {true}));
    btCharacter character;
    character.stopThinking();
    QVERIFY(!tree->runBehavior(&character));
    QCOMPARE(countsOf(tree->statistics()), (Counts{0, 0, 0}));
    QCOMPARE(tree->statistics().lastResult, btNodeStatistics::NoResult);

    // A chain deeper than the run-depth guard: the node the guard refuses
    // and every node below it stay at zero, the nodes above fail.
    std::unique_ptr<btNode> chain(btFactory::instance()->newObject(QStringLiteral("[sequence]")));
    btNode *innermost = chain.get();
    for (int level = 1; level <= btNode::maximumRunDepth; ++level) {
        btNode *next = btFactory::instance()->newObject(QStringLiteral("[sequence]"));
        innermost->appendChild(next);
        innermost = next;
    }
    btCharacter thinking;
    QVERIFY(!chain->runBehavior(&thinking));
    QCOMPARE(countsOf(chain->statistics()), (Counts{1, 0, 1}));
    QCOMPARE(countsOf(innermost->statistics()), (Counts{0, 0, 0}));
    QCOMPARE(countsOf(innermost->parentNode()->statistics()), (Counts{1, 0, 1}));
}

void tst_NodeStatistics::resetAndSince()
{
    std::unique_ptr<btNode> tree(treeOf("[selector]", {false, true}));
    btCharacter character;
    for (int i = 0; i < 3; ++i)
        tree->runBehavior(&character);
    const btNodeStatistics before = tree->child(0)->statistics();
    tree->runBehavior(&character);
    const btNodeStatistics after = tree->child(0)->statistics();
    QCOMPARE(countsOf(after.since(before)), (Counts{1, 0, 1}));
    QCOMPARE(after.since(before).lastResult, btNodeStatistics::Failed);
    QCOMPARE(tree->child(1)->statistics().successRate(), 1.0);
    QCOMPARE(after.successRate(), 0.0);
    // Counts read before a reset are never subtracted below zero.
    tree->child(0)->resetStatistics();
    QCOMPARE(countsOf(tree->child(0)->statistics().since(before)), (Counts{0, 0, 0}));
    QCOMPARE(tree->child(0)->statistics().lastResult, btNodeStatistics::NoResult);
    QCOMPARE(countsOf(tree->statistics()), (Counts{4, 4, 0}));
    QCOMPARE(btNodeStatistics().successRate(), 0.0);
}

// The reader sees counts that only grow, never more ended runs than runs,
// and at the end exactly the runs made.
void tst_NodeStatistics::readWhileAnotherThreadRuns()
{
    std::unique_ptr<btNode> tree(treeOf("[sequence]", {true, false}));
    btCharacter character;
    const int rounds = 20000;
    std::atomic<bool> done{false};
    std::unique_ptr<QThread> runner(QThread::create([&] {
        for (int i = 0; i < rounds; ++i)
            tree->runBehavior(&character);
        done.store(true, std::memory_order_release);
    }));
    runner->start();
    btNodeStatistics last;
    QDeadlineTimer deadline(60000);
    do {
        for (btNode *node : {tree.get(), tree->child(1)}) {
            const btNodeStatistics now = node->statistics();
            QVERIFY(now.successes + now.failures <= now.runs);
            QVERIFY(now.runs <= quint64(rounds));
            if (node == tree.get()) {
                QVERIFY(now.runs >= last.runs);
                last = now;
            }
        }
    } while (!done.load(std::memory_order_acquire) && !deadline.hasExpired());
    QVERIFY2(runner->wait(QDeadlineTimer(60000)), "the runner did not end within a minute");
    QVERIFY(done.load(std::memory_order_acquire));
    QCOMPARE(countsOf(tree->statistics()), (Counts{rounds, 0, rounds}));
    QCOMPARE(countsOf(tree->child(1)->statistics()), (Counts{rounds, 0, rounds}));
}

QTEST_GUILESS_MAIN(tst_NodeStatistics)
#include "tst_nodestatistics_threaded.moc"
