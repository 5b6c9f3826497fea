// The nine movement node types, made by the factory from their registered
// names and run from a tree thread against a figure in the GUI thread.
#include <QtTest>
#include <memory>

#include "btfactory.h"
#include "btnode.h"
#include "enemy.h"
#include "game.h"
#include "guard.h"
#include "mazescene.h"
#include "nodetestkit.h"

// Checks, for one node type per row, what a move returns, which way the figure then faces and
// which debug lines come first. Each row puts a guard in a maze cell with a heading, builds the
// node from its key and runs it through TreeRun while this thread waits in finish(). A refused
// move must leave both heading and cell as they were.
class tst_MovementNodesThreaded : public QObject
{
    Q_OBJECT
private slots:
    void run_data();
    void run();
};

void tst_MovementNodesThreaded::run_data()
{
    QTest::addColumn<QString>("key");
    QTest::addColumn<QPoint>("cell");
    QTest::addColumn<GameItem::Direction>("heading");
    QTest::addColumn<bool>("result");
    QTest::addColumn<GameItem::Direction>("travelling");
    // The node's own line, if any, then the controller's first line.
    QTest::addColumn<QStringList>("firstLines");
    const QPoint start(8, 12); // walls above and below, open sideways
    const auto U = GameItem::Up, D = GameItem::Down, L = GameItem::Left, R = GameItem::Right, N = GameItem::None;
    // The travelling column is the heading after the run. Here the wall refuses the move, so the
    // figure still faces left, not up.
    QTest::newRow("up into a wall") << "goUpNode" << start << L << false << L << QStringList{"up mr. test", "enemyUp mr. test"};
    QTest::newRow("down into a wall") << "goDownNode" << start << L << false << L << QStringList{"down mr. test", "enemyDown mr. test"};
    QTest::newRow("left into a wall") << "goLeftNode" << QPoint(2, 12) << U << false << U << QStringList{"left mr. test", "enemyLeft mr. test"};
    QTest::newRow("right into a wall") << "goRightNode" << QPoint(12, 12) << U << false << U << QStringList{"right mr. test", "enemyRight mr. test"};
    // The same key as in the wall row above, but from (8, 12) the way is open, so the heading
    // changes from up to left.
    QTest::newRow("left along the corridor") << "goLeftNode" << start << U << true << L << QStringList{"left mr. test", "enemyLeft mr. test"};
    QTest::newRow("right along the corridor") << "goRightNode" << start << U << true << R << QStringList{"right mr. test", "enemyRight mr. test"};
    QTest::newRow("forward into a wall") << "relativeForward" << start << U << false << U << QStringList{"forward mr. test"};
    QTest::newRow("forward facing right") << "relativeForward" << start << R << true << R << QStringList{"forward mr. test"};
    QTest::newRow("back facing left") << "relativeBack" << start << L << true << R << QStringList{"about to lock"};
    QTest::newRow("left facing up") << "relativeLeft" << start << U << true << L << QStringList{"about to lock"};
    // Relative turns are taken from the figure's own heading: facing down, its right is the left
    // of the board.
    QTest::newRow("right facing down") << "relativeRight" << start << D << true << L << QStringList{};
    // With no heading there is nothing to turn from, so the node fails and the heading stays None.
    QTest::newRow("right without a heading") << "relativeRight" << start << N << false << N << QStringList{};
    QTest::newRow("stop standing still") << "stopMove" << start << U << false << U << QStringList{"stopMove mr. test"};
}

void tst_MovementNodesThreaded::run()
{
    QFETCH(QString, key);
    QFETCH(QPoint, cell);
    QFETCH(GameItem::Direction, heading);
    QFETCH(bool, result);
    QFETCH(GameItem::Direction, travelling);
    QFETCH(QStringList, firstLines);

    QTest::ignoreMessage(QtDebugMsg, "Could not open behavior tree file");
    MazeScene maze;
    Guard *figure = maze.addGuard(cell);
    figure->setDirection(heading);
    // Declared after maze and before node, so the node is destroyed first, then the controller,
    // then the maze holding the figure.
    Enemy controller(figure, nullptr);
    controller.thename = "mr. test";

    QVERIFY(btFactory::instance()->getRegisteredNodeType(key));
    std::unique_ptr<btNode> node(btFactory::instance()->newObject(key));
    QVERIFY(node && node->type());
    QCOMPARE(node->type()->metaObject()->className(), key.toLatin1());
    // The stop flag means nothing to a movement node.
    node->type()->setStopFlag(true);

    ChaseLines lines;
    TreeRun run([&] { return node->runBehavior(&controller); });
    const bool returned = run.finish();
    // The result is kept in a variable because a failing QVERIFY leaves the function at once.
    // Waiters have to be woken before that, as the run uses node and controller, which live on
    // this stack.
    if (!returned)
        controller.wakeWaiters();
    QVERIFY(returned);
    QCOMPARE(run.result(), result);
    QCOMPARE(figure->direction(), travelling);
    if (!result)
        QCOMPARE(figure->square, cell);
    const QStringList written = lines.lines();
    // Just the beginning is compared, so lines written later in a move are left open. For an empty
    // list this compares nothing, hence the full check at the end.
    QCOMPARE(written.mid(0, firstLines.size()), firstLines);
    // value(0) gives an empty string for an empty list, where indexing would be out of range.
    const QString nodeLine = firstLines.value(0);
    if (key.startsWith("go"))
        QCOMPARE(written.count(nodeLine), 1);
    // Neither relativeRight nor its controller writes a line.
    if (firstLines.isEmpty())
        QCOMPARE(written, QStringList{});
}

QTEST_MAIN(tst_MovementNodesThreaded)
#include "tst_movementnodes_threaded.moc"
