// The pursuit and evasion node types: which move each asks for, run from a
// tree thread against a real controller and figure. On a board of walls
// every move is refused at once, so the move asked for is the one request
// the figure received, and the node's result is false.
#include <QDir>
#include <QPen>
#include <QTemporaryDir>
#include <QtTest>
#include <memory>

#include "agent.h"
#include "btfactory.h"
#include "btnode.h"
#include "enemy.h"
#include "game.h"
#include "mazescene.h"
#include "guard.h"
#include "interceptsquare.h"
#include "nodetestkit.h"

// Checks of the move nodes, most of them fed from tables. A data function lists squares, headings
// and targets; the matching test places a guard, wraps it in an Enemy, runs one node through
// TreeRun and compares what came out: the direction taken down by RequestLog, or the outlines of
// the objectives. The walled board is built once and shared, so its goals are cleared before every
// row. Two tests go other ways: interceptSquare() is called directly, and the accepted move is
// played on a Game of its own.
Q_DECLARE_METATYPE(GameItem::Direction)

// The requests a controller sends its figure, recorded in the GUI thread.
class RequestLog : public QObject
{
public:
    // The log itself is the context object of the four connections. A signal emitted in the tree
    // thread is therefore queued to the log's own thread, and the list needs no lock. It also
    // means a request shows up only once that thread delivers events.
    explicit RequestLog(Enemy *controller)
    {
        connect(controller, &Enemy::goUpSignal, this, [this] { asked << "up"; });
        connect(controller, &Enemy::goDownSignal, this, [this] { asked << "down"; });
        connect(controller, &Enemy::goLeftSignal, this, [this] { asked << "left"; });
        connect(controller, &Enemy::goRightSignal, this, [this] { asked << "right"; });
    }
    // In order of arrival, so a second request would show as a second entry.
    QStringList asked;
};

class tst_Pursuit : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanupTestCase();
    void moveAsked_data();
    void moveAsked();
    void interceptSquareClamps_data();
    void interceptSquareClamps();
    void moveAwayMarksNearest_data();
    void moveAwayMarksNearest();
    void acceptedMoveOnTheMaze();

private:
    // Owns the scene that walls points into; after cleanupTestCase() has reset it, walls must not
    // be used.
    std::unique_ptr<WalledScene> maze;
    Game *walls = nullptr;
};

void tst_Pursuit::initTestCase()
{
    // No behaviour-tree document here: the scene builds its board only.
    maze = std::make_unique<WalledScene>();
    walls = maze->game;
}

void tst_Pursuit::init()
{
    // Qt Test calls init() before every data row, not just once per test. moveAsked() marks cells
    // of the shared board as goals, and without this they would still be marked in the next row.
    maze->clearGoals();
}

void tst_Pursuit::cleanupTestCase()
{
    maze.reset();
}

// Rows for moveAsked(). The order of objectives and goals matters, because the earlier one wins a
// tie. goals and collected are parallel lists and must be equally long: the test reads
// collected[i] for every goal.
void tst_Pursuit::moveAsked_data()
{
    QTest::addColumn<QString>("key");
    QTest::addColumn<QPoint>("square");
    QTest::addColumn<GameItem::Direction>("heading");
    QTest::addColumn<QList<QPoint>>("objectives");
    QTest::addColumn<QList<QPoint>>("goals");
    QTest::addColumn<QList<bool>>("collected");
    QTest::addColumn<QString>("move");

    // Typed empty lists, since each value streamed into a row must have exactly the type of its
    // column.
    const QList<QPoint> none;
    const QList<bool> noFlags;
    const auto up = GameItem::Up;
    const auto down = GameItem::Down;
    const auto left = GameItem::Left;
    const auto right = GameItem::Right;
    const auto still = GameItem::None;

    // Only the row counts for an up-down node: 8 is greater than 5, so down, although the
    // objective is also five columns away.
    QTest::newRow("closer up-down, objective below") << "moveCloserUpDown" << QPoint(4, 5) << up
        << QList<QPoint>{{9, 8}} << none << noFlags << "down";
    // Equal rows still ask for a move, and the heading is down here to show that up is not simply
    // the current heading.
    QTest::newRow("closer up-down, same row goes up") << "moveCloserUpDown" << QPoint(4, 5) << down
        << QList<QPoint>{{9, 5}} << none << noFlags << "up";
    QTest::newRow("closer up-down, objective above") << "moveCloserUpDown" << QPoint(4, 5) << still
        << QList<QPoint>{{4, 2}} << none << noFlags << "up";
    // Rows 3 and 7 are both two away from row 5, so the list order decides. The next row swaps the
    // two and expects the opposite move.
    QTest::newRow("closer up-down, tie goes to the earlier (above)") << "moveCloserUpDown" << QPoint(4, 5) << up
        << QList<QPoint>{{0, 3}, {0, 7}} << none << noFlags << "up";
    QTest::newRow("closer up-down, tie goes to the earlier (below)") << "moveCloserUpDown" << QPoint(4, 5) << up
        << QList<QPoint>{{0, 7}, {0, 3}} << none << noFlags << "down";
    // Row 0 is five away and row 6 only one, so the second entry wins.
    QTest::newRow("closer up-down, nearer beats earlier") << "moveCloserUpDown" << QPoint(4, 5) << up
        << QList<QPoint>{{0, 0}, {0, 6}} << none << noFlags << "down";
    // On the bottom row an objective on any square of the board would give up, as the same row
    // does too. Down can therefore come only from the case without an objective.
    QTest::newRow("closer up-down, no objective goes down") << "moveCloserUpDown" << QPoint(4, 14) << up
        << none << none << noFlags << "down";

    QTest::newRow("closer left-right, objective right") << "moveCloserLeftRight" << QPoint(3, 5) << up
        << QList<QPoint>{{9, 5}} << none << noFlags << "right";
    QTest::newRow("closer left-right, objective left") << "moveCloserLeftRight" << QPoint(3, 5) << up
        << QList<QPoint>{{1, 12}} << none << noFlags << "left";
    // The left-right counterpart of the equal row: an equal column asks for right, here against
    // the heading.
    QTest::newRow("closer left-right, same column goes right") << "moveCloserLeftRight" << QPoint(3, 5) << left
        << QList<QPoint>{{3, 0}} << none << noFlags << "right";
    QTest::newRow("closer left-right, tie goes to the earlier (left)") << "moveCloserLeftRight" << QPoint(5, 5) << up
        << QList<QPoint>{{3, 0}, {7, 0}} << none << noFlags << "left";
    QTest::newRow("closer left-right, tie goes to the earlier (right)") << "moveCloserLeftRight" << QPoint(5, 5) << up
        << QList<QPoint>{{7, 0}, {3, 0}} << none << noFlags << "right";
    QTest::newRow("closer left-right, no objective goes right") << "moveCloserLeftRight" << QPoint(14, 3) << up
        << none << none << noFlags << "right";

    // The collected cell is one row above, the open one seven rows below. Down shows that the
    // collected cell was passed over; counting it would give up.
    QTest::newRow("to goal up-down, nearer collected cell skipped") << "moveCloserUpDownToGoal" << QPoint(7, 7) << up
        << none << QList<QPoint>{{5, 6}, {0, 14}} << QList<bool>{true, false} << "down";
    // Without the collected cell, rows 0 and 14 are both seven away from row 7, and the earlier
    // entry, above, decides.
    QTest::newRow("to goal up-down, first uncollected decides a tie") << "moveCloserUpDownToGoal" << QPoint(7, 7) << up
        << none << QList<QPoint>{{7, 9}, {0, 0}, {14, 14}} << QList<bool>{true, false, false} << "up";
    // The objective and both collected goals lie above the figure, so following any of them would
    // give up. The node must ignore objectives and use its answer for no goal.
    QTest::newRow("to goal up-down, all collected goes down") << "moveCloserUpDownToGoal" << QPoint(7, 12) << up
        << QList<QPoint>{{7, 0}} << QList<QPoint>{{0, 0}, {4, 3}} << QList<bool>{true, true} << "down";
    QTest::newRow("to goal up-down, no goals goes down") << "moveCloserUpDownToGoal" << QPoint(7, 12) << up
        << none << none << noFlags << "down";
    QTest::newRow("to goal left-right, nearer collected cell skipped") << "moveCloserLeftRightToGoal" << QPoint(7, 7) << up
        << none << QList<QPoint>{{9, 7}, {1, 1}} << QList<bool>{true, false} << "left";
    QTest::newRow("to goal left-right, goal to the right") << "moveCloserLeftRightToGoal" << QPoint(7, 7) << up
        << none << QList<QPoint>{{0, 0}, {10, 3}} << QList<bool>{false, false} << "right";
    // Here too the objective and the collected goal both lie on the other side, in column 0.
    QTest::newRow("to goal left-right, all collected goes right") << "moveCloserLeftRightToGoal" << QPoint(12, 7) << up
        << QList<QPoint>{{0, 7}} << QList<QPoint>{{0, 0}} << QList<bool>{true} << "right";
    QTest::newRow("to goal left-right, no goals goes right") << "moveCloserLeftRightToGoal" << QPoint(12, 7) << up
        << none << none << noFlags << "right";

    QTest::newRow("intercept up-down, look-ahead passes the objective") << "moveCloserUpDownIntercept" << QPoint(4, 9) << up
        << QList<QPoint>{{4, 1}} << none << noFlags << "up";
    // Seven rows down from row 9 is 16, clamped to 14. The objective on row 12 is above that, so
    // up, though it is below the figure itself.
    QTest::newRow("intercept up-down, look-ahead below the objective") << "moveCloserUpDownIntercept" << QPoint(4, 9) << down
        << QList<QPoint>{{4, 12}} << none << noFlags << "up";
    // Same squares as the row before, but without a heading the look-ahead stays on row 9, and row
    // 12 is below it.
    QTest::newRow("intercept up-down, heading none measures from the figure") << "moveCloserUpDownIntercept" << QPoint(4, 9) << still
        << QList<QPoint>{{4, 12}} << none << noFlags << "down";
    QTest::newRow("intercept up-down, no objective goes down") << "moveCloserUpDownIntercept" << QPoint(4, 9) << down
        << none << none << noFlags << "down";
    // The look-ahead is column 2 + 7 = 9, already past the objective in column 6, so the node asks
    // for left.
    QTest::newRow("intercept left-right, look-ahead right of the objective") << "moveCloserLeftRightIntercept" << QPoint(2, 4) << right
        << QList<QPoint>{{6, 4}} << none << noFlags << "left";
    QTest::newRow("intercept left-right, look-ahead left of the objective") << "moveCloserLeftRightIntercept" << QPoint(12, 4) << left
        << QList<QPoint>{{8, 4}} << none << noFlags << "right";
    // Heading up changes only the row of the look-ahead. Column 12 is compared with column 8,
    // which gives left.
    QTest::newRow("intercept left-right, heading up keeps the column") << "moveCloserLeftRightIntercept" << QPoint(12, 4) << up
        << QList<QPoint>{{8, 4}} << none << noFlags << "left";

    // The away nodes mirror the closer ones in the undecided cases too: the same row gives down
    // here and up there, and no objective gives up here and down there.
    QTest::newRow("away up-down, same row goes down") << "moveAwayUpDown" << QPoint(4, 5) << up
        << QList<QPoint>{{9, 5}} << none << noFlags << "down";
    QTest::newRow("away up-down, objective below goes up") << "moveAwayUpDown" << QPoint(4, 5) << up
        << QList<QPoint>{{4, 9}} << none << noFlags << "up";
    QTest::newRow("away up-down, objective above goes down") << "moveAwayUpDown" << QPoint(4, 5) << up
        << QList<QPoint>{{4, 1}} << none << noFlags << "down";
    QTest::newRow("away up-down, no objective goes up") << "moveAwayUpDown" << QPoint(4, 5) << up
        << none << none << noFlags << "up";
    QTest::newRow("away left-right, objective right goes left") << "moveAwayLeftRight" << QPoint(3, 5) << up
        << QList<QPoint>{{9, 5}} << none << noFlags << "left";
    QTest::newRow("away left-right, objective left goes right") << "moveAwayLeftRight" << QPoint(3, 5) << up
        << QList<QPoint>{{1, 5}} << none << noFlags << "right";
    // Columns 7 and 3 are both two away from column 5. The earlier one is on the right, so the
    // figure flees left.
    QTest::newRow("away left-right, tie goes to the earlier") << "moveAwayLeftRight" << QPoint(5, 5) << up
        << QList<QPoint>{{7, 0}, {3, 0}} << none << noFlags << "left";
    QTest::newRow("away left-right, no objective goes left") << "moveAwayLeftRight" << QPoint(3, 5) << up
        << none << none << noFlags << "left";
}

// Runs one node once for a row of moveAsked_data(). Everything the node reads, heading, objectives
// and goals, must be set before the tree thread starts.
void tst_Pursuit::moveAsked()
{
    QFETCH(QString, key);
    QFETCH(QPoint, square);
    QFETCH(GameItem::Direction, heading);
    QFETCH(QList<QPoint>, objectives);
    QFETCH(QList<QPoint>, goals);
    QFETCH(QList<bool>, collected);
    QFETCH(QString, move);

    QScopedPointer<btNode> node(btFactory::instance()->newObject(key));
    QVERIFY(node);
    QCOMPARE(node->type()->metaObject()->className(), key);

    QObjectList figures;
    auto *figure = new Guard(walls, square);
    figures << figure;
    figure->setDirection(heading);
    for (const QPoint &at : objectives) {
        auto *objective = new Guard(walls, at);
        figures << objective;
        figure->addObjective(objective);
    }
    for (int i = 0; i < goals.size(); ++i) {
        GameItem *cell = walls->board[goals[i].x()][goals[i].y()];
        // The board is indexed by column, then row. A collected cell is no longer a goal but is
        // still handed to the figure, so skipping it is left to the node.
        cell->setGoal(!collected[i]);
        figure->addGoal(cell);
    }
    QScopedPointer<Enemy> controller(new Enemy(figure, nullptr));
    // Connected before the run starts; a request sent earlier would go unrecorded.
    RequestLog log(controller.data());

    TreeRun run([&] { return node->runBehavior(controller.data()); });
    QVERIFY(run.finish());
    // The request may still be queued when the run has finished, so this waits while delivering
    // events. Comparing the whole list also rejects an additional request.
    QTRY_COMPARE(log.asked, QStringList{move});
    QCOMPARE(run.result(), false);
    QCOMPARE(figure->currentSquare(), square);

    // The controller goes first, while the figure it was built on still exists.
    controller.reset();
    qDeleteAll(figures);
}

// The look-ahead is seven squares along the heading, held within 0 to 14 on either axis.
void tst_Pursuit::interceptSquareClamps_data()
{
    QTest::addColumn<QPoint>("square");
    QTest::addColumn<GameItem::Direction>("heading");
    QTest::addColumn<QPoint>("ahead");
    // 2 - 7 = -5 becomes 0; the column is left alone.
    QTest::newRow("up, clamped at row 0") << QPoint(3, 2) << GameItem::Up << QPoint(3, 0);
    QTest::newRow("up, on the board") << QPoint(10, 10) << GameItem::Up << QPoint(10, 3);
    QTest::newRow("down, clamped at row 14") << QPoint(3, 12) << GameItem::Down << QPoint(3, 14);
    QTest::newRow("down, on the board") << QPoint(3, 0) << GameItem::Down << QPoint(3, 7);
    QTest::newRow("left, clamped at column 0") << QPoint(5, 5) << GameItem::Left << QPoint(0, 5);
    // 7 - 7 is exactly 0, the edge reached without clamping.
    QTest::newRow("left, exactly to column 0") << QPoint(7, 5) << GameItem::Left << QPoint(0, 5);
    // 10 + 7 = 17 becomes 14.
    QTest::newRow("right, clamped at column 14") << QPoint(10, 5) << GameItem::Right << QPoint(14, 5);
    QTest::newRow("right, on the board") << QPoint(0, 5) << GameItem::Right << QPoint(7, 5);
    QTest::newRow("none, unchanged") << QPoint(6, 9) << GameItem::None << QPoint(6, 9);
}

void tst_Pursuit::interceptSquareClamps()
{
    QFETCH(QPoint, square);
    QFETCH(GameItem::Direction, heading);
    QFETCH(QPoint, ahead);
    QCOMPARE(interceptSquare(square, heading), ahead);
}

// Distances are taken along the node's own axis only. In the first row (0, 3) and (9, 7) are both
// two rows from row 5 and tie, although (9, 7) is nearer overall.
void tst_Pursuit::moveAwayMarksNearest_data()
{
    QTest::addColumn<QString>("key");
    QTest::addColumn<QList<QPoint>>("objectives");
    // The objective left with a dotted outline; -1: no outline touched.
    QTest::addColumn<int>("dotted");
    // The figure stands on (5, 5).
    QTest::newRow("away up-down, tie marks the earlier") << "moveAwayUpDown" << QList<QPoint>{{0, 3}, {9, 7}} << 0;
    QTest::newRow("away up-down, the nearer is marked") << "moveAwayUpDown" << QList<QPoint>{{0, 1}, {9, 6}} << 1;
    // Column 6 is one away and column 0 five, so the second is marked, even though it is five rows
    // off.
    QTest::newRow("away left-right, the nearer is marked") << "moveAwayLeftRight" << QList<QPoint>{{0, 5}, {6, 0}} << 1;
    QTest::newRow("closer up-down marks nothing") << "moveCloserUpDown" << QList<QPoint>{{0, 3}, {9, 7}} << -1;
}

void tst_Pursuit::moveAwayMarksNearest()
{
    QFETCH(QString, key);
    QFETCH(QList<QPoint>, objectives);
    QFETCH(int, dotted);

    QScopedPointer<btNode> node(btFactory::instance()->newObject(key));
    auto *figure = new Guard(walls, QPoint(5, 5));
    QList<Agent *> others;
    for (const QPoint &at : objectives) {
        auto *objective = new Guard(walls, at);
        // Dashed, so that both the solid and the dotted marks show.
        objective->setPen(QPen(Qt::DashLine));
        others << objective;
        figure->addObjective(objective);
    }
    QScopedPointer<Enemy> controller(new Enemy(figure, nullptr));
    TreeRun run([&] { return node->runBehavior(controller.data()); });
    QVERIFY(run.finish());

    for (int i = 0; i < others.size(); ++i) {
        // With -1 both outlines must still be dashed. Otherwise the chosen objective is dotted and
        // the other is set to solid, so an away node restyles every objective, not just the
        // nearest.
        const Qt::PenStyle expected = dotted < 0 ? Qt::DashLine : i == dotted ? Qt::DotLine : Qt::SolidLine;
        QTRY_COMPARE(others[i]->pen().style(), expected);
    }
    controller.reset();
    qDeleteAll(others);
    delete figure;
}

void tst_Pursuit::acceptedMoveOnTheMaze()
{
    // On the real maze: from (8, 12) toward an objective at (12, 12) the
    // guard is sent right, answers at the junction (10, 12) and runs on to
    // the wall at (13, 12).
    Game maze(nullptr);
    // These figures stand on the local maze, which hides the member of the same name, so the
    // shared board of walls plays no part.
    auto *figure = new Guard(&maze, QPoint(8, 12));
    auto *objective = new Guard(&maze, QPoint(12, 12));
    figure->addObjective(objective);
    Enemy controller(figure, nullptr);
    QScopedPointer<btNode> node(btFactory::instance()->newObject("moveCloserLeftRight"));

    TreeRun run([&] { return node->runBehavior(&controller); });
    QVERIFY(run.finish());
    // True because the move was accepted, the opposite of the result on the walled board.
    QCOMPARE(run.result(), true);
    QCOMPARE(figure->direction(), GameItem::Right);
    // The node has already returned by now, but the guard walks on alone, so its last open square
    // before the wall has to be waited for.
    QTRY_COMPARE(figure->currentSquare(), QPoint(12, 12));
}

QTEST_MAIN(tst_Pursuit)
#include "tst_pursuit_threaded.moc"
