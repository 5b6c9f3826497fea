// The maze board, the step test against it, a start without a document and
// the guards' colours.
#include <QGraphicsItem>
#include <QtTest>

#include "colorgen.h"
#include "game.h"
#include "gameitem.h"
#include "mazescene.h"
#include "nodetestkit.h"
#include "player.h"

// Checks the maze as it stands once a scene is built, before any figure moves. Each maze test
// builds its own MazeScene and reads the board through maze.game, so no state passes from one test
// to the next. Construction prints a debug line about the behavior tree file, so a test must
// announce or capture that line before the scene is made. The data functions feed single cells and
// single steps, while the other tests look at the whole board, the start and the colour sequence.
class tst_Board : public QObject
{
    Q_OBJECT
private slots:
    void cells_data();
    void cells();
    void kindsAndGoals();
    void stepTest_data();
    void stepTest();
    void startWithoutDocument();
    void guardColours();
};

void tst_Board::cells_data()
{
    QTest::addColumn<QPoint>("cell");
    QTest::addColumn<bool>("blocks");
    QTest::addColumn<bool>("goal");
    QTest::addColumn<QColor>("fill");
    QTest::newRow("(1, 1) is a wall") << QPoint(1, 1) << true << false << QColor(Qt::red);
    QTest::newRow("(0, 0) is a goal") << QPoint(0, 0) << false << true << QColor(Qt::blue);
    QTest::newRow("(7, 1) is floor") << QPoint(7, 1) << false << false << QColor(Qt::white);
    // The board is indexed column first. This row and the next are a mirrored pair, a goal at (4,
    // 3) and a wall at (3, 4), so a board filled with x and y swapped fails here. (0, 14) and (14,
    // 0) do the same at the corners.
    QTest::newRow("column 4, row 3 is a goal") << QPoint(4, 3) << false << true << QColor(Qt::blue);
    QTest::newRow("column 3, row 4 is a wall") << QPoint(3, 4) << true << false << QColor(Qt::red);
    QTest::newRow("column 0, row 14 is a goal") << QPoint(0, 14) << false << true << QColor(Qt::blue);
    QTest::newRow("column 14, row 0 is floor") << QPoint(14, 0) << false << false << QColor(Qt::white);
    QTest::newRow("the player's start") << QPoint(8, 12) << false << false << QColor(Qt::white);
    QTest::newRow("the guard's start") << QPoint(6, 6) << false << false << QColor(Qt::white);
    QTest::newRow("a way out of the centre") << QPoint(9, 7) << false << false << QColor(Qt::white);
    QTest::newRow("the centre's middle") << QPoint(7, 7) << true << false << QColor(Qt::red);
}

void tst_Board::cells()
{
    QFETCH(QPoint, cell);
    QFETCH(bool, blocks);
    QFETCH(bool, goal);
    QFETCH(QColor, fill);
    // Must come before the maze, whose construction prints the line. An announced message that
    // never arrives fails the test too.
    QTest::ignoreMessage(QtDebugMsg, "Could not open behavior tree file");
    MazeScene maze;
    GameItem *item = maze.game->board[cell.x()][cell.y()];
    QVERIFY(item);
    QCOMPARE(item->square, cell);
    // Cells are 20 units wide and an item sits on its cell's centre: cell (4, 3) belongs at (90,
    // 70).
    QCOMPARE(item->pos(), QPointF(cell.x() * 20 + 10, cell.y() * 20 + 10));
    QCOMPARE(item->blocks(), blocks);
    QCOMPARE(item->goal(), goal);
    QCOMPARE(item->brush().color(), fill);
    // The colour alone doesn't show that a cell is filled, since a brush with Qt::NoBrush carries
    // a colour as well.
    QCOMPARE(item->brush().style(), Qt::SolidPattern);
    // Walls keep the large diamond; floor and goal cells are small ones.
    QCOMPARE(item->polygon().boundingRect(), blocks ? QRectF(-10, -10, 20, 20) : QRectF(-5, -5, 10, 10));
    QCOMPARE(item->zValue(), 0.0);
}

void tst_Board::kindsAndGoals()
{
    QTest::ignoreMessage(QtDebugMsg, "Could not open behavior tree file");
    MazeScene maze;
    int walls = 0;
    int goals = 0;
    int floor = 0;
    for (int x = 0; x < 15; ++x) {
        for (int y = 0; y < 15; ++y) {
            GameItem *cell = maze.game->board[x][y];
            QVERIFY(!cell->occupant);
            walls += cell->blocks() ? 1 : 0;
            goals += cell->goal() ? 1 : 0;
            // Every cell adds to at least one counter, and one that was both wall and goal would
            // add to two. The expected 85 + 7 + 133 is 225, exactly 15 * 15, so the kinds can't
            // overlap.
            floor += !cell->blocks() && !cell->goal() ? 1 : 0;
        }
    }
    QCOMPARE(walls, 85);
    QCOMPARE(goals, 7);
    QCOMPARE(floor, 133);
    QCOMPARE(maze.game->board[3][7]->pos(), QPointF(70, 150));

    QList<QPoint> listed;
    for (GameItem *cell : std::as_const(maze.game->goals))
        listed << cell->square;
    // The comparison depends on order. The goals are listed row by row from the top, and from left
    // to right within a row.
    const QList<QPoint> expected = {QPoint(0, 0), QPoint(4, 3), QPoint(10, 3), QPoint(4, 11),
                                    QPoint(10, 11), QPoint(0, 14), QPoint(14, 14)};
    QCOMPARE(listed, expected);
}

void tst_Board::stepTest_data()
{
    QTest::addColumn<QPoint>("cell");
    QTest::addColumn<GameItem::Direction>("dir");
    QTest::addColumn<bool>("open");
    QTest::newRow("player's start, up: wall") << QPoint(8, 12) << GameItem::Up << false;
    QTest::newRow("player's start, down: wall") << QPoint(8, 12) << GameItem::Down << false;
    QTest::newRow("player's start, left") << QPoint(8, 12) << GameItem::Left << true;
    QTest::newRow("player's start, right") << QPoint(8, 12) << GameItem::Right << true;
    // These four rows leave the board on each side, where there is no neighbouring cell to ask.
    QTest::newRow("row 0, up: edge") << QPoint(5, 0) << GameItem::Up << false;
    QTest::newRow("column 0, left: edge") << QPoint(0, 5) << GameItem::Left << false;
    QTest::newRow("row 14, down: edge") << QPoint(5, 14) << GameItem::Down << false;
    QTest::newRow("column 14, right: edge") << QPoint(14, 5) << GameItem::Right << false;
    // The counterpart of the edge rows: 14 is the last valid index, so a limit set one too low
    // would wrongly refuse this step and the next.
    QTest::newRow("row 13, down onto row 14") << QPoint(0, 13) << GameItem::Down << true;
    QTest::newRow("column 13, right onto column 14") << QPoint(13, 0) << GameItem::Right << true;
    QTest::newRow("corner (14, 14), up") << QPoint(14, 14) << GameItem::Up << true;
    QTest::newRow("no direction") << QPoint(8, 12) << GameItem::None << false;
}

void tst_Board::stepTest()
{
    QFETCH(QPoint, cell);
    QFETCH(GameItem::Direction, dir);
    QFETCH(bool, open);
    QTest::ignoreMessage(QtDebugMsg, "Could not open behavior tree file");
    MazeScene maze;
    Player *figure = maze.addPlayer(cell);
    // A second figure on the neighbour changes nothing: figures never block.
    if (dir != GameItem::None)
        maze.addPlayer(cell + QPoint(dir == GameItem::Right ? 1 : dir == GameItem::Left ? -1 : 0,
                                     dir == GameItem::Down ? 1 : dir == GameItem::Up ? -1 : 0));
    // The answer comes straight from the call. No event loop runs before the square is read, so
    // the figure is still in its cell whether the step is open or not.
    QCOMPARE(figure->move(dir), open);
    QCOMPARE(figure->square, cell);
}

void tst_Board::startWithoutDocument()
{
    // The pattern matches any text, so a single warning during start, key press or reset fails the
    // test.
    QTest::failOnWarning(QRegularExpression(".*"));
    // Has to exist before the maze to catch the line printed during construction.
    ChaseLines lines;
    MazeScene maze;
    QCOMPARE(lines.lines(), QStringList{"Could not open behavior tree file"});
    QVERIFY(!maze.game->marker);
    QVERIFY(maze.game->currentRunners().isEmpty());
    QVERIFY(!maze.game->ss);
    // The board and nothing else; no log is opened.
    QCOMPARE(maze.game->items().size(), 225);
    QVERIFY(!QFile::exists(maze.directory.filePath("log.txt")));
    // Keys and reset find nothing to act on.
    QKeyEvent key(QEvent::KeyPress, Qt::Key_W, Qt::NoModifier, "w");
    // sendEvent() delivers at once, so the key has been handled before reset() is called.
    QCoreApplication::sendEvent(maze.game, &key);
    maze.game->reset();
    QCOMPARE(lines.count("key "), 1);
    // The line from the start and the one for the key make two; reset() adds none.
    QCOMPARE(lines.lines().size(), 2);
}

void tst_Board::guardColours()
{
    ColorGen colors(0, 255, 30);
    for (int i = 1; i <= 9; ++i) {
        const QColor color = colors.nextColor();
        // The hue moves on before a colour is handed out: from a start of 0 and a step of 30 the
        // first colour has hue 30 and the ninth 270.
        QCOMPARE(color.hsvHue(), 30 * i);
        QCOMPARE(color.hsvSaturation(), 255);
        QCOMPARE(color.value(), 255);
        QCOMPARE(color.alpha(), 255);
    }
    // The tenth wraps the hue, and the saturation wraps from 285 to 0.
    const QColor tenth = colors.nextColor();
    QCOMPARE(tenth.hsvHue(), 30);
    QCOMPARE(tenth.hsvSaturation(), 0);
    QCOMPARE(colors.hue, 30);
    QCOMPARE(colors.sat, 0);
    colors.reset();
    // After the reset the sequence begins again at its first hue, one step past 0.
    QCOMPARE(colors.nextColor().hsvHue(), 30);
}

QTEST_MAIN(tst_Board)
#include "tst_board.moc"
