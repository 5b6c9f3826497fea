// Figures on the board, in the GUI thread with the step timer running:
// starting, refusing and changing moves, stepping along corridors, the
// moves relative to the heading, placement, goals, captures and tints.
#include <QTimeLine>
#include <QtTest>

#include "game.h"
#include "guard.h"
#include "mazescene.h"
#include "nodetestkit.h"
#include "player.h"
#include "postedevents.h"

namespace {

// Turns the recorded signals into cells in the order they were emitted, reading the first two
// arguments of each as column and row. The first entry is therefore the first cell entered since
// the spy was attached.
QList<QPoint> cellsOf(const QSignalSpy &spy)
{
    QList<QPoint> cells;
    for (const QList<QVariant> &arguments : spy)
        cells << QPoint(arguments.at(0).toInt(), arguments.at(1).toInt());
    return cells;
}

// Only a time line that has stopped counts as standing; a figure between two cells has a running
// one.
bool standsStill(GameItem *figure)
{
    return figure->timer->state() == QTimeLine::NotRunning;
}

// A guard that can tell whether its square lock is free, without blocking.
class ProbedGuard : public Guard
{
public:
    using Guard::Guard;
    // tryLock() returns at once whether or not it gets the lock, so the probe can be called from a
    // slot that runs while the lock might be held. On success it unlocks again and leaves the lock
    // as it found it.
    bool squareLockIsFree()
    {
        if (!squareLock.tryLock())
            return false;
        squareLock.unlock();
        return true;
    }
};

} // namespace

// Each test places figures in a fresh maze, drives them by moves, by setSquare() or by starting
// the timer, and follows them through signal spies. Steps only advance while events are processed,
// which the QTRY_ macros do. A plain check straight after a call therefore sees the figure before
// its step has ended, and the tests rely on this to tell what changes at once from what changes on
// arrival.
class tst_Figures : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void corridor_data();
    void corridor();
    void refusedAndAcceptedMove();
    void changeOfDirectionMidStep();
    void noDirectionStep();
    void neverEndsAStepOnAWall_data();
    void neverEndsAStepOnAWall();
    void relativeMoves_data();
    void relativeMoves();
    void placement();
    void cellEntryIsReportedOutsideTheLock();
    void answers();
    void seventhGoalWins();
    void captureIsReportedOnce();
    void guardTintsCells();
    void overlap();
};

void tst_Figures::init()
{
    // Runs before each test and each data row. As an announced message that never comes is a
    // failure, every test here has to build a maze.
    QTest::ignoreMessage(QtDebugMsg, "Could not open behavior tree file");
}

void tst_Figures::corridor_data()
{
    QTest::addColumn<QPoint>("start");
    QTest::addColumn<QString>("move");
    QTest::addColumn<QList<QPoint>>("cells");
    QTest::addColumn<GameItem::Direction>("heading");
    // One call is enough for the whole corridor, since the figure keeps stepping until something
    // stops it. The start cell isn't in the list, only the cells entered after it.
    QTest::newRow("right along row 12 to the wall")
        << QPoint(7, 12) << "goRight"
        << QList<QPoint>{{8, 12}, {9, 12}, {10, 12}, {11, 12}, {12, 12}} << GameItem::Right;
    QTest::newRow("up column 0 to the edge")
        << QPoint(0, 4) << "goUp" << QList<QPoint>{{0, 3}, {0, 2}, {0, 1}, {0, 0}} << GameItem::Up;
    QTest::newRow("left along row 14 to the edge")
        << QPoint(3, 14) << "goLeft" << QList<QPoint>{{2, 14}, {1, 14}, {0, 14}} << GameItem::Left;
    QTest::newRow("down out of the centre")
        << QPoint(7, 9) << "goDown" << QList<QPoint>{{7, 10}} << GameItem::Down;
}

void tst_Figures::corridor()
{
    QFETCH(QPoint, start);
    QFETCH(QString, move);
    QFETCH(QList<QPoint>, cells);
    QFETCH(GameItem::Direction, heading);
    MazeScene maze;
    Guard *figure = maze.addGuard(start);
    // Attached after the guard is placed, so only cells entered through the move are recorded.
    QSignalSpy entered(figure, &Agent::enteredNewCell);
    bool accepted = false;
    // The outer check tells whether a method of that name was found and called, while accepted
    // holds the move's own answer. The direct connection runs the call in place, so the answer is
    // there on the next line.
    QVERIFY(QMetaObject::invokeMethod(figure, move.toLatin1(), Qt::DirectConnection,
                                      Q_RETURN_ARG(bool, accepted)));
    QVERIFY(accepted);
    QTRY_COMPARE(entered.size(), cells.size());
    // The last cell can be reported while the time line is still running, so reaching the expected
    // count doesn't yet mean that the figure has stopped.
    QTRY_VERIFY(standsStill(figure));
    // A step set going by what was still on its way would show here.
    QVERIFY(deliverPostedEvents());
    QVERIFY(standsStill(figure));
    QCOMPARE(cellsOf(entered), cells);
    QCOMPARE(figure->square, cells.last());
    QCOMPARE(figure->pos(), QPointF(cells.last().x() * 20 + 10, cells.last().y() * 20 + 10));
    QCOMPARE(figure->direction(), heading);
    QVERIFY(maze.game->board[cells.last().x()][cells.last().y()]->occupant == figure);
}

void tst_Figures::refusedAndAcceptedMove()
{
    MazeScene maze;
    Guard *figure = maze.addGuard(QPoint(2, 12));
    // A heading other than the refused one, so that the check below can tell an untouched heading
    // from one overwritten by left.
    figure->setDirection(GameItem::Down);
    QSignalSpy failed(figure, &GameItem::actionFailed);
    QSignalSpy entered(figure, &Agent::enteredNewCell);

    QTest::ignoreMessage(QtDebugMsg, "action left failed");
    QVERIFY(!figure->goLeft());
    // Read without waiting: the signal has to be emitted within goLeft() itself.
    QCOMPARE(failed.size(), 1);
    QCOMPARE(figure->direction(), GameItem::Down);
    QCOMPARE(figure->square, QPoint(2, 12));
    QVERIFY(standsStill(figure));

    QVERIFY(figure->goRight());
    // The heading changes at once, before any cell does.
    QCOMPARE(figure->direction(), GameItem::Right);
    // No events have been processed since goRight(), so the step can't have ended yet.
    QCOMPARE(entered.size(), 0);
    QCOMPARE(failed.size(), 1);
    // The figure goes on along its heading, step after step: on a loaded
    // machine several cells may pass before the check looks.
    QTRY_VERIFY(entered.size() >= 1);
    QCOMPARE(cellsOf(entered).first(), QPoint(3, 12));
}

void tst_Figures::changeOfDirectionMidStep()
{
    MazeScene maze;
    Guard *figure = maze.addGuard(QPoint(8, 12));
    QSignalSpy entered(figure, &Agent::enteredNewCell);
    QVERIFY(figure->goRight());
    QVERIFY(!standsStill(figure));
    // Tested from the cell the running step began on, not from (9, 12).
    QVERIFY(figure->goLeft());
    QTRY_VERIFY(entered.size() >= 1);
    // The first arrival is (7, 12), so the step to the right was dropped and not finished first.
    QCOMPARE(cellsOf(entered).first(), QPoint(7, 12));
    QTRY_VERIFY(standsStill(figure));
    // The new direction carries on like any other move, up to the wall left of (2, 12).
    QCOMPARE(figure->square, QPoint(2, 12));
    QCOMPARE(figure->direction(), GameItem::Left);
}

void tst_Figures::noDirectionStep()
{
    MazeScene maze;
    Guard *figure = maze.addGuard(QPoint(8, 12));
    QSignalSpy entered(figure, &Agent::enteredNewCell);
    QSignalSpy stepEnded(figure->timer, &QTimeLine::finished);
    // Start and end are the same cell and there is no direction. The time line still runs a full
    // step and finishes once, but no cell counts as entered.
    figure->setAnimationStep(figure->square, figure->square, GameItem::None);
    QVERIFY(!standsStill(figure));
    QTRY_COMPARE(stepEnded.size(), 1);
    QCOMPARE(entered.size(), 0);
    QCOMPARE(figure->square, QPoint(8, 12));
    QCOMPARE(figure->direction(), GameItem::None);
}

void tst_Figures::neverEndsAStepOnAWall_data()
{
    QTest::addColumn<QPoint>("start");
    QTest::addColumn<GameItem::Direction>("heading");
    // A column of -1 means that the figure isn't put back; the test looks only at the sign of x.
    QTest::addColumn<QPoint>("putBackOn");
    QTest::addColumn<QPoint>("end");
    QTest::addColumn<int>("arrivals");
    // The timer started by hand, as the Return key does.
    QTest::newRow("standing, facing a wall") << QPoint(8, 12) << GameItem::Up << QPoint(-1, -1) << QPoint(8, 12) << 0;
    QTest::newRow("standing, facing the edge") << QPoint(0, 0) << GameItem::Left << QPoint(-1, -1) << QPoint(0, 0) << 0;
    // Six arrivals, from (7, 12) to (2, 12).
    QTest::newRow("standing, facing open floor") << QPoint(8, 12) << GameItem::Left << QPoint(-1, -1) << QPoint(2, 12) << 6;
    // A figure put back while it steps up: from (8, 12) up is a wall.
    QTest::newRow("put back mid-step before a wall") << QPoint(2, 12) << GameItem::Up << QPoint(8, 12) << QPoint(8, 12) << 1;
    // The placement itself is reported as one arrival, and the steps up from row 12 to row 2 add
    // ten, which makes 11. In the row above, the wall leaves only the placement.
    QTest::newRow("put back mid-step before floor") << QPoint(2, 12) << GameItem::Up << QPoint(4, 12) << QPoint(4, 2) << 11;
}

void tst_Figures::neverEndsAStepOnAWall()
{
    QFETCH(QPoint, start);
    QFETCH(GameItem::Direction, heading);
    QFETCH(QPoint, putBackOn);
    QFETCH(QPoint, end);
    QFETCH(int, arrivals);
    MazeScene maze;
    Guard *figure = maze.addGuard(start);
    figure->setDirection(heading);
    QSignalSpy entered(figure, &Agent::enteredNewCell);
    // Starting the timer directly goes past the test that goUp() and its like make before a step.
    // The wall or edge must therefore be noticed when the step ends.
    figure->timer->start();
    // No events have run since the start, so this placement falls into a step still under way.
    if (putBackOn.x() >= 0)
        figure->setSquare(putBackOn.x(), putBackOn.y());
    QTRY_VERIFY(standsStill(figure));
    QVERIFY(deliverPostedEvents());
    QVERIFY(standsStill(figure));
    QCOMPARE(figure->square, end);
    QVERIFY(!maze.game->board[end.x()][end.y()]->blocks());
    QCOMPARE(entered.size(), arrivals);
}

void tst_Figures::relativeMoves_data()
{
    QTest::addColumn<GameItem::Direction>("heading");
    QTest::addColumn<QString>("move");
    QTest::addColumn<GameItem::Direction>("absolute");
    // From (7, 6): open up, left and right; a wall below.
    const GameItem::Direction U = GameItem::Up, D = GameItem::Down, L = GameItem::Left, R = GameItem::Right;
    const struct {
        GameItem::Direction heading;
        const char *move;
        GameItem::Direction absolute;
    } table[] = {
        {U, "forward", U}, {U, "back", D}, {U, "relativeLeft", L}, {U, "relativeRight", R},
        {D, "forward", D}, {D, "back", U}, {D, "relativeLeft", R}, {D, "relativeRight", L},
        {L, "forward", L}, {L, "back", R}, {L, "relativeLeft", D}, {L, "relativeRight", U},
        {R, "forward", R}, {R, "back", L}, {R, "relativeLeft", U}, {R, "relativeRight", D},
    };
    // Indexed by the direction's numeric value, so the order must follow the enum: up, down, left,
    // right.
    const char *names[] = {"up", "down", "left", "right"};
    for (const auto &row : table) {
        QTest::addRow("heading %s, %s goes %s", names[row.heading], row.move, names[row.absolute])
            << row.heading << QString(row.move) << row.absolute;
    }
}

void tst_Figures::relativeMoves()
{
    QFETCH(GameItem::Direction, heading);
    QFETCH(QString, move);
    QFETCH(GameItem::Direction, absolute);
    MazeScene maze;
    Guard *figure = maze.addGuard(QPoint(7, 6));
    figure->setDirection(heading);
    QSignalSpy failed(figure, &GameItem::actionFailed);
    // Only down is closed at (7, 6), so one move per heading is refused. With heading right,
    // relativeRight means down: it fails and the heading stays right.
    const bool open = absolute != GameItem::Down;
    if (!open)
        QTest::ignoreMessage(QtDebugMsg, "action down failed");
    // Preset to the wrong answer, so a call that never writes its result can't pass.
    bool result = !open;
    QVERIFY(QMetaObject::invokeMethod(figure, move.toLatin1(), Qt::DirectConnection, Q_RETURN_ARG(bool, result)));
    QCOMPARE(result, open);
    QCOMPARE(failed.size(), open ? 0 : 1);
    QCOMPARE(figure->direction(), open ? absolute : heading);
    QCOMPARE(standsStill(figure), !open);
}

void tst_Figures::placement()
{
    MazeScene maze;
    Guard *figure = maze.addGuard(QPoint(2, 2));
    QSignalSpy entered(figure, &Agent::enteredNewCell);
    figure->setSquare(-3, 20);
    // Coordinates off the board are pulled to the nearest valid index, each on its own: -3 becomes
    // 0 and 20 becomes 14. The signal reports the corrected cell, not the one asked for.
    QCOMPARE(figure->square, QPoint(0, 14));
    QCOMPARE(cellsOf(entered), QList<QPoint>{QPoint(0, 14)});
    figure->setSquare(4, 5);
    QVERIFY(maze.game->board[4][5]->occupant == figure);
    // Moving on must clear the cell left behind, or the board would show the figure in two places.
    QVERIFY(!maze.game->board[0][14]->occupant);
    QVERIFY(!maze.game->board[2][2]->occupant);
    QCOMPARE(figure->currentSquare(), QPoint(4, 5));
    QCOMPARE(figure->pos(), QPointF(90, 110));
}

void tst_Figures::cellEntryIsReportedOutsideTheLock()
{
    // A slot connected directly to enteredNewCell (a heat map, a live view)
    // may read the square: the lock must be free by then, and the square
    // already the new one.
    MazeScene maze;
    auto *figure = new ProbedGuard(maze.game, QPoint(2, 2));
    QList<bool> lockFree;
    QList<QPoint> seen;
    // The direct connection makes the slot run inside the emitting call. A queued one would run
    // later, when the lock might have been released in the meantime, and would prove nothing.
    connect(figure, &Agent::enteredNewCell, this, [&] {
        lockFree << figure->squareLockIsFree();
        if (lockFree.last())
            seen << figure->currentSquare();
    }, Qt::DirectConnection);
    // Placement and a timed step both report a cell, and the two calls here cover both ways.
    figure->setSquare(4, 5);
    QVERIFY(figure->goDown());
    QTRY_VERIFY(standsStill(figure));
    QCOMPARE(lockFree, QList<bool>(lockFree.size(), true));
    QCOMPARE(seen.first(), QPoint(4, 5));
    QCOMPARE(seen.last(), figure->currentSquare());
    // A square is noted only when the lock was free, so equal lengths mean that no report came
    // with the lock held.
    QCOMPARE(seen.size(), lockFree.size());
}

void tst_Figures::answers()
{
    MazeScene maze;
    Guard *figure = maze.addGuard(QPoint(2, 12));
    QVERIFY(figure->returnValue);
    QTest::ignoreMessage(QtDebugMsg, "action left failed");
    QVERIFY(!figure->goLeft());
    QVERIFY(!figure->returnValue);

    // (3, 12) has no side opening; (4, 12) opens upward onto a goal.
    QList<bool> answerAtArrival;
    // Takes the answer at the end of each step, before the next arrival can replace it.
    connect(figure->timer, &QTimeLine::finished, this, [&] { answerAtArrival << figure->returnValue; });
    QVERIFY(figure->goRight());
    QTRY_VERIFY(standsStill(figure));
    // Only the first two arrivals are compared, (3, 12) and (4, 12), as the guard runs on until it
    // is stopped. goRight() itself answered true, so the false at (3, 12) comes from the arrival.
    QCOMPARE(answerAtArrival.mid(0, 2), (QList<bool>{false, true}));

    // A relative move without a heading, and a stop while standing still,
    // answer false at once and send no signal.
    QSignalSpy failed(figure, &GameItem::actionFailed);
    figure->setDirection(GameItem::None);
    QVERIFY(!figure->forward());
    QVERIFY(!figure->returnValue);
    // Set to true by hand, so that the false read afterwards must have been written by stopMove().
    figure->returnValue = true;
    QVERIFY(!figure->stopMove());
    QVERIFY(!figure->returnValue);
    QCOMPARE(failed.size(), 0);
}

void tst_Figures::seventhGoalWins()
{
    MazeScene maze;
    Player *player = maze.addPlayer(QPoint(8, 12));
    QSignalSpy won(player, &Player::foragerWon);
    QSignalSpy lost(player, &Player::foragerLost);
    // A copy of the list, so the loop keeps its seven entries and their order whatever happens to
    // the game's own list.
    const QList<GameItem *> goals = maze.game->goals;
    for (int i = 0; i < goals.size(); ++i) {
        player->setSquare(goals[i]->square.x(), goals[i]->square.y());
        // Called by hand in place of a step's end; after it the goal is hidden and its cell is no
        // longer a goal.
        player->sayHello();
        QVERIFY(!goals[i]->isVisible());
        QVERIFY(!goals[i]->goal());
        // Checked after every goal: the signal may not come before the seventh, at index 6, and
        // then only once.
        QCOMPARE(won.size(), i == 6 ? 1 : 0);
    }
    // The score stands at 0 after the win, not at 7.
    QCOMPARE(player->score, 0);
    QCOMPARE(lost.size(), 0);
    // A collected goal counts no more.
    player->setSquare(goals[0]->square.x(), goals[0]->square.y());
    QCOMPARE(player->score, 0);
}

void tst_Figures::captureIsReportedOnce()
{
    MazeScene maze;
    Player *player = maze.addPlayer(QPoint(8, 12));
    QSignalSpy lost(player, &Player::foragerLost);
    // Set by hand, so the capture needs no guard in the maze.
    player->collided = true;
    player->setSquare(9, 12);
    player->setSquare(10, 12);
    player->setSquare(11, 12);
    QCOMPARE(lost.size(), 1);
    // All three placements are counted, although the loss was reported for only one of them.
    QCOMPARE(player->counter, 3);
}

void tst_Figures::guardTintsCells()
{
    MazeScene maze;
    Guard *guard = maze.addGuard(QPoint(6, 6));
    GameItem *cell = maze.game->board[6][6];
    // Placing tints nothing; the end of a step does, once per step.
    QCOMPARE(cell->brush().color(), QColor(Qt::white));
    guard->sayHello();
    guard->sayHello();
    // The tint builds on the cell's present colour, so two calls darken twice: a value of 255
    // drops to about 250 and then to about 245.
    QCOMPARE(cell->brush().color(), QColor(Qt::white).darker(102).darker(102));
    QCOMPARE(cell->brush().style(), Qt::SolidPattern);
    // The neighbouring cell keeps its white; the tint goes only to the cell the guard is on.
    QCOMPARE(maze.game->board[6][7]->brush().color(), QColor(Qt::white));
}

void tst_Figures::overlap()
{
    MazeScene maze;
    Player *player = maze.addPlayer(QPoint(8, 12));
    Guard *guard = maze.addGuard(QPoint(6, 6));
    QVERIFY(!player->collision());
    QVERIFY(!guard->collision());
    guard->setSquare(8, 10);
    // Two cells apart the centres are 40 units from each other, too far for the outlines to meet.
    QVERIFY(!player->collision());
    // On the neighbouring cell the diamonds' tips touch, and that counts.
    guard->setSquare(8, 11);
    // (8, 11) is the wall above the player's start. setSquare() places a figure there all the
    // same, since only moves ask about walls.
    QVERIFY(player->collision());
    guard->setSquare(8, 12);
    QVERIFY(player->collision());
    QVERIFY(guard->collision());
    // Higher values are drawn on top: on a shared cell the player covers the guard, and both lie
    // above the board's cells at 0.
    QCOMPARE(player->zValue(), 13.0);
    QCOMPARE(guard->zValue(), 12.0);
}

QTEST_MAIN(tst_Figures)
#include "tst_figures.moc"
