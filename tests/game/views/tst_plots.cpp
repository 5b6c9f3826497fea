/*
 * Calls Plots::write on a temporary directory, loads interest.png and visits.png back and judges
 * them by size and by the colour of chosen pixels, not against stored reference images. A point on
 * the board is found in the visits picture by scaling it to the map and then moving it down by the
 * height of the title band. Most colour checks use thresholds, while bare floor must be exactly
 * white. The tests share no state, as each one has a directory of its own.
 */
#include <QtTest>
#include <QImage>
#include <QTemporaryDir>

#include "board.h"
#include "mazelayout.h"
#include "plots.h"
#include "scenario.h"

// The pictures of a run, written without a display and read back as the
// user would open them.
class tst_Plots : public QObject
{
    Q_OBJECT
private slots:
    void writesBothPictures();
    void replacesEarlierPictures();
    void unwritableDirectoryIsReported();
    void drawsTheRunsOwnMaze();
};

namespace {

// Looks at every third pixel in both directions, about a ninth of the image, so the result is a
// lower bound. A null image gives 0.
int distinctColours(const QImage &image)
{
    QSet<QRgb> colours;
    for (int y = 0; y < image.height(); y += 3)
        for (int x = 0; x < image.width(); x += 3)
            colours.insert(image.pixel(x, y));
    return int(colours.size());
}

} // namespace

void tst_Plots::writesBothPictures()
{
    QTemporaryDir directory;
    QVERIFY(directory.isValid());
    Scenario record;
    // Nine entries against one give two shades far enough apart to compare below.
    for (int i = 0; i < 9; ++i)
        record.visit(6, 6);
    record.visit(7, 6);
    const QList<GameInterest> games{{0.25, 0.5, 0.0, 0.75, 0.4}, {0.53, 0.33, 0.67, 0.58, 0.61},
                                              {0.6, 0.4, 0.7, 0.6, 0.7}};

    QString error;
    QVERIFY2(Plots::write(directory.path(), games, &record, "guard near.distance=5 test.osbt.xml seed 1", &error),
             qPrintable(error));
    QVERIFY(error.isEmpty());

    const QImage interest(directory.filePath("interest.png"));
    QVERIFY(!interest.isNull());
    QCOMPARE(interest.size(), Plots::interestSize);
    // Axes, labels, five coloured lines and a legend: far more than a blank
    // or single-colour image holds.
    QVERIFY2(distinctColours(interest) > 20, qPrintable(QString::number(distinctColours(interest))));
    // The published I's red is somewhere on the chart.
    bool red = false;
    // Both loops end at the first match. The colour is tested by ranges, since smoothed line edges
    // blend with the background.
    for (int y = 0; y < interest.height() && !red; ++y)
        for (int x = 0; x < interest.width() && !red; ++x) {
            const QColor colour = interest.pixelColor(x, y);
            red = colour.red() > 170 && colour.green() < 60 && colour.blue() < 70;
        }
    QVERIFY(red);

    const QImage visits(directory.filePath("visits.png"));
    QVERIFY(!visits.isNull());
    QCOMPARE(visits.size(), Plots::visitsSize);
    // Picture pixels per board unit: the map's side divided by the board's side.
    const double scale = double(Plots::visitsMapSize) / (Board::size * Board::cellSize);
    // The title height is already in picture pixels, so it is added after scaling. The map starts
    // at the left edge, so x needs no shift.
    const auto inMap = [&](QPointF point) { return (point * scale + QPointF(0, Plots::visitsTitleHeight)).toPoint(); };
    // Samples 6 units right of and below the centre, not at the spots used further down for the
    // goal and start marks.
    const auto at = [&](QPoint cell) { return visits.pixelColor(inMap(Board::centreOf(cell) + QPointF(6, 6))); };
    const QColor most = at({6, 6});
    const QColor once = at({7, 6});
    // Teal, far from red; the more entries, the darker.
    QVERIFY2(most.red() < 40 && most.green() > 60 && most.blue() > 60, qPrintable(most.name()));
    // Lightness runs from 0 to 255, so a margin of 80 asks for a plainly visible step between one
    // entry and nine.
    QVERIFY2(once.lightness() > most.lightness() + 80, qPrintable(once.name()));
    QCOMPARE(at({2, 2}), QColor(Qt::white));
    // This cell was never entered either, so its darkness comes from the maze drawn under the map
    // and not from visits.
    QVERIFY(at({1, 1}).lightness() < 100);
    // The goals and the start cells are marked.
    const auto markAt = [&](QPoint cell, QPointF offset) { return visits.pixelColor(inMap(Board::centreOf(cell) + offset)); };
    const QColor goal = markAt({4, 3}, QPointF(-7.5, 0));
    QVERIFY2(goal.blue() > 150 && goal.red() < 100, qPrintable(goal.name()));
    const QColor playerRing = markAt(Board::playerStart, QPointF(0, -8));
    QVERIFY2(playerRing.red() > 150 && playerRing.blue() > 150 && playerRing.green() < 80, qPrintable(playerRing.name()));
    const QColor guardRing = markAt(Board::guardStart, QPointF(0, -8));
    QVERIFY2(guardRing.red() > 180 && guardRing.green() > 80 && guardRing.blue() < 60, qPrintable(guardRing.name()));
    // The title band holds text; the key below holds the scale from pale to dark.
    bool titled = false;
    for (int y = 0; y < Plots::visitsTitleHeight && !titled; ++y)
        for (int x = 0; x < visits.width() && !titled; ++x)
            titled = visits.pixelColor(x, y).lightness() < 100;
    QVERIFY(titled);
    // The row lies 18 pixels below the map. The scale must grow darker from x 72 to x 268 by the
    // margin used for the cells.
    const int keyRow = Plots::visitsTitleHeight + Plots::visitsMapSize + 18;
    QVERIFY(visits.pixelColor(72, keyRow).lightness() > visits.pixelColor(268, keyRow).lightness() + 80);
}

void tst_Plots::replacesEarlierPictures()
{
    QTemporaryDir directory;
    QVERIFY(directory.isValid());
    for (const QString name : {"interest.png", "visits.png"}) {
        // The file closes at the end of each pass, so the stale bytes are on disk before the
        // pictures are written. Left in place, they would load as a null image and fail the size
        // checks.
        QFile stale(directory.filePath(name));
        QVERIFY(stale.open(QIODevice::WriteOnly));
        stale.write("not a picture");
    }
    // No games and no record are valid input: both pictures are still written at full size.
    QVERIFY(Plots::write(directory.path(), {}, nullptr));
    QCOMPARE(QImage(directory.filePath("interest.png")).size(), Plots::interestSize);
    QCOMPARE(QImage(directory.filePath("visits.png")).size(), Plots::visitsSize);
}

void tst_Plots::unwritableDirectoryIsReported()
{
    QTemporaryDir directory;
    QVERIFY(directory.isValid());
    const QString missing = directory.filePath("no/such/place");
    QString error;
    QVERIFY(!Plots::write(missing, {}, nullptr, &error));
    // Both paths must be named, so a failure on the first picture must not keep the second from
    // being tried and reported.
    QVERIFY2(error.contains(missing + "/interest.png") && error.contains(missing + "/visits.png"), qPrintable(error));
}

// A run on a maze of its own (--maze) shows that maze under the map: here
// the standard one with a wall at (2, 2), a goal moved from (4, 3) to
// (2, 4) and the guard starting at (8, 2).
void tst_Plots::drawsTheRunsOwnMaze()
{
    QStringList rows;
    for (int y = 0; y < Board::size; ++y) {
        QString row;
        for (int x = 0; x < Board::size; ++x)
            row += Board::kindAt(x, y) == Board::Wall ? '#' : Board::kindAt(x, y) == Board::Goal ? '*' : '.';
        rows << row;
    }
    // Rows are indexed by y first: rows[3][4] is the cell (4, 3) and rows[2][8] is (8, 2).
    rows[2][2] = '#';
    rows[3][4] = '.';
    rows[4][2] = '*';
    rows[Board::playerStart.y()][Board::playerStart.x()] = 'P';
    rows[2][8] = 'G';
    MazeLayout maze;
    QStringList problems;
    QVERIFY2(MazeLayout::parse("own.txt", rows.join('\n'), &maze, &problems), qPrintable(problems.join('\n')));

    QTemporaryDir directory;
    QVERIFY(directory.isValid());
    // Without a record no cell is shaded, so what is sampled below comes from the maze and its
    // marks alone.
    QVERIFY(Plots::write(directory.path(), {}, nullptr, QString(), maze));
    const QImage visits(directory.filePath("visits.png"));
    QCOMPARE(visits.size(), Plots::visitsSize);
    const double scale = double(Plots::visitsMapSize) / (Board::size * Board::cellSize);
    const auto at = [&](QPoint cell, QPointF offset) {
        return visits.pixelColor(((Board::centreOf(cell) + offset) * scale + QPointF(0, Plots::visitsTitleHeight)).toPoint());
    };
    QVERIFY2(at({2, 2}, {6, 6}).lightness() < 100, qPrintable(at({2, 2}, {6, 6}).name()));
    // The goal's old place must be plain floor again, which shows that the mark moved and was not
    // merely added at (2, 4). The last check does the same for the guard's usual start.
    QCOMPARE(at({4, 3}, {-7.5, 0}), QColor(Qt::white));
    const QColor goal = at({2, 4}, {-7.5, 0});
    QVERIFY2(goal.blue() > 150 && goal.red() < 100, qPrintable(goal.name()));
    const QColor guardRing = at({8, 2}, {0, -8});
    QVERIFY2(guardRing.red() > 180 && guardRing.green() > 80 && guardRing.blue() < 60, qPrintable(guardRing.name()));
    QCOMPARE(at(Board::guardStart, {0, -8}), QColor(Qt::white));
}

QTEST_MAIN(tst_Plots)
#include "tst_plots.moc"
