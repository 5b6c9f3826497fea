// Maze files: the shipped one is the standard board, and a file that is no
// maze is refused with the line of each problem.
#include <QtTest>

#include "mazelayout.h"
#include "publishedinterest.h"

namespace {

// The standard maze as text, with one row replaced (row -1: none).
QString standardText(int row = -1, const QString &replacement = QString())
{
    QFile file(QStringLiteral(CHASE_SOURCE_DIR "/mazes/standard.txt"));
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return {};
    QStringList lines = QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'));
    // Three lines of comments come first.
    if (row >= 0)
        lines[3 + row] = replacement;
    return lines.join(QLatin1Char('\n'));
}

// The standard maze with single cells changed: (column, row) to symbol.
QString standardWith(const QList<QPair<QPoint, char>> &cells)
{
    // Single cells are written as item 3 + y, character x. Only characters are swapped, so the row
    // lengths and line numbers of the shipped file stay as they are.
    QStringList lines = standardText().split(QLatin1Char('\n'));
    for (const auto &[cell, symbol] : cells)
        lines[3 + cell.y()][cell.x()] = QLatin1Char(symbol);
    return lines.join(QLatin1Char('\n'));
}

} // namespace

class tst_MazeLayout : public QObject
{
    Q_OBJECT
private slots:
    void shippedMazeIsTheStandardBoard();
    void problemsAreNamedWithTheirLine_data();
    void problemsAreNamedWithTheirLine();
    void shortestWayIsTheMazes();
};

// Equality with the built-in maze is the main check. The cells (4, 3) and (3, 4) mirror each other
// and differ in kind, so a reader that swapped column and row would fail here.
void tst_MazeLayout::shippedMazeIsTheStandardBoard()
{
    MazeLayout read;
    QStringList problems;
    QVERIFY2(MazeLayout::read(QStringLiteral(CHASE_SOURCE_DIR "/mazes/standard.txt"), &read, &problems),
             qPrintable(problems.join('\n')));
    QVERIFY(read == MazeLayout::standard());
    QCOMPARE(read.kindAt(4, 3), Board::Goal);
    QCOMPARE(read.kindAt(3, 4), Board::Wall);
    QCOMPARE(read.playerStart(), QPoint(8, 12));
    QCOMPARE(read.guardStart(), QPoint(6, 6));
    // The way found in the maze read from the file has to agree with the published figure, which
    // is kept apart from the layout.
    QCOMPARE(read.shortestWay(), PublishedInterest::shortestWay());
}

void tst_MazeLayout::problemsAreNamedWithTheirLine_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QStringList>("problems");
    QTest::newRow("a short row") << standardText(2, ".#...") << QStringList{"m.txt:6: error: 5 cells in a row, expected 15"};
    QTest::newRow("an unknown cell") << standardText(0, "x..............")
                                     << QStringList{"m.txt:4: error: \"x\" in column 0 is none of # . * P G"};
    // Row 0 gains a P beside the one at (8, 12). The count is complete only after the last row, so
    // the problem carries that row's line, 3 + 15 = 18.
    QTest::newRow("a second player's start") << standardText(0, "P..............")
                                             << QStringList{"m.txt:18: error: 2 player's starts (P), expected 1"};
    QTest::newRow("a row too many") << standardText() + "\n..............."
                                    << QStringList{"m.txt:20: error: more than 15 rows"};
    QTest::newRow("rows missing") << QString("; a comment\n\n*.............P\n") << QStringList{"m.txt:3: error: 1 rows, expected 15"};
    QTest::newRow("the guard walled in") << standardWith({{{7, 6}, '#'}, {{6, 7}, '#'}})
                                         << QStringList{"m.txt:10: error: no way from the guard's start to the player's"};
    QTest::newRow("a goal walled in") << standardWith({{{1, 0}, '#'}, {{0, 1}, '#'}})
                                      << QStringList{"m.txt:4: error: no way from the player's start to the goal in column 0"};
}

void tst_MazeLayout::problemsAreNamedWithTheirLine()
{
    QFETCH(QString, text);
    QFETCH(QStringList, problems);
    MazeLayout maze;
    QStringList found;
    QVERIFY(!MazeLayout::parse(QStringLiteral("m.txt"), text, &maze, &found));
    // The whole list is compared, so a further problem reported for the same text fails the row
    // too.
    QCOMPARE(found, problems);
    // After a refusal the layout equals the standard maze, with nothing of the refused text left
    // in it.
    QVERIFY(maze == MazeLayout::standard());
}

void tst_MazeLayout::shortestWayIsTheMazes()
{
    // The guard starts next to the player.
    const QString text = standardWith({{{6, 6}, '.'}, {{7, 12}, 'G'}});
    // The old G at (6, 6) is cleared so that one guard's start remains. The new one at (7, 12) is
    // next to the player at (8, 12), hence a shortest way of 1.
    MazeLayout maze;
    QStringList problems;
    QVERIFY2(MazeLayout::parse(QStringLiteral("m.txt"), text, &maze, &problems), qPrintable(problems.join('\n')));
    QCOMPARE(maze.stepsBetween(maze.guardStart(), maze.playerStart()), maze.shortestWay());
    QCOMPARE(maze.shortestWay(), 1);
    QCOMPARE(maze.guardStart(), QPoint(7, 12));
    // The standard maze needs more than one step, so the 1 above can only come from the parsed
    // text.
    QVERIFY(MazeLayout::standard().shortestWay() > 1);
    QCOMPARE(maze.stepsBetween(QPoint(0, 0), QPoint(0, 0)), 0);
    // A pair of cells with no way between them gives -1, distinct from the 0 for a cell to itself.
    QCOMPARE(maze.stepsBetween(QPoint(1, 1), QPoint(0, 0)), -1);
}

QTEST_MAIN(tst_MazeLayout)
#include "tst_mazelayout.moc"
