/*
 * Writes a run's two pictures as PNG files: the interest plot, which InterestPlot draws, and a map
 * of the guard's cell entries, which is composed here. The shorter write() overloads fill in an
 * empty label and the standard maze and pass on to the last one, which does the work. The map is a
 * VisitsHeatMap rendered through a temporary scene, with the goal and start marks painted over it
 * and a key below. Title, marks and key share one painter and build on the font, pen and brush the
 * step before left, so their order matters.
 */
#include "plots.h"

#include <QDir>
#include <QGraphicsScene>
#include <QImage>
#include <QPainter>
#include <algorithm>

#include "board.h"
#include "interestplot.h"
#include "scenario.h"
#include "screenshot.h"
#include "visitsheatmap.h"

namespace {

// A null record ends the outer loop at once and gives 0, the same as a record without entries.
int mostEntries(Scenario *record)
{
    int most = 0;
    for (int x = 0; record && x < Board::size; ++x)
        for (int y = 0; y < Board::size; ++y)
            most = std::max(most, record->board[x][y]);
    return most;
}

// Where cell lands in the picture's map.
QRectF mapCell(QPoint cell)
{
    // Picture pixels per board unit; the cast keeps the division from being cut to a whole number.
    // The marks meet their cells because visitsImage() renders the map into this same square below
    // the title.
    const double scale = double(Plots::visitsMapSize) / (Board::size * Board::cellSize);
    return QRectF(cell.x() * Board::cellSize * scale, Plots::visitsTitleHeight + cell.y() * Board::cellSize * scale,
                  Board::cellSize * scale, Board::cellSize * scale);
}

// Used for the marks on the map and again in the key, so the two agree.
const QColor goalMark(40, 120, 200);
const QColor playerMark(200, 0, 200);
const QColor guardMark(230, 120, 0);

// A start cell: a ring in the figure's colour with its initial.
void drawStart(QPainter *painter, const QRectF &cell, const QColor &colour, const QString &initial)
{
    painter->setPen(QPen(colour, 3));
    painter->setBrush(Qt::NoBrush);
    painter->drawEllipse(cell.adjusted(4, 4, -4, -4));
    // The pen stays black on return, and drawKey() relies on that for the labels it writes after a
    // start mark.
    painter->setPen(Qt::black);
    painter->drawText(cell, Qt::AlignCenter, initial);
}

void drawMarks(QPainter *painter, const MazeLayout &maze)
{
    painter->setPen(QPen(goalMark, 3));
    painter->setBrush(Qt::NoBrush);
    for (int x = 0; x < Board::size; ++x)
        for (int y = 0; y < Board::size; ++y)
            if (maze.kindAt(x, y) == Board::Goal)
                painter->drawRect(mapCell({x, y}).adjusted(3, 3, -3, -3));
    // Only the weight changes: the title's enlarged size carries over to the initials and the key.
    QFont bold = painter->font();
    bold.setBold(true);
    painter->setFont(bold);
    drawStart(painter, mapCell(maze.playerStart()), playerMark, QStringLiteral("P"));
    drawStart(painter, mapCell(maze.guardStart()), guardMark, QStringLiteral("G"));
}

// Below the map: the colour scale from one entry to the most, and what the
// marks are.
void drawKey(QPainter *painter, int most)
{
    const int top = Plots::visitsTitleHeight + Plots::visitsMapSize + 10;
    const QRectF bar(70, top, 200, 16);
    constexpr int steps = 100;
    for (int i = 0; i < steps; ++i) {
        // Whole-number steps from 1 to the most: with a most of 10, strip 0 stands for 1, strip 50
        // for 1 + 9 * 50 / 99 = 5 and strip 99 for 10. With no entries at all, the most counts as
        // 1 and the whole bar has one colour.
        QColor colour = VisitsHeatMap::colourFor(1 + (std::max(most, 1) - 1) * i / (steps - 1), std::max(most, 1));
        // Each strip is a pixel wider than its share so that no seams show. Opaque colours keep
        // those overlaps from blending into darker stripes.
        colour.setAlpha(255);
        painter->fillRect(QRectF(bar.left() + i * bar.width() / steps, bar.top(), bar.width() / steps + 1, bar.height()), colour);
    }
    QFont plain = painter->font();
    plain.setBold(false);
    painter->setFont(plain);
    painter->setPen(Qt::black);
    painter->drawText(QRectF(0, top, 64, 16), Qt::AlignRight | Qt::AlignVCenter, QStringLiteral("1"));
    painter->drawText(QRectF(bar.right() + 6, top, 60, 16), Qt::AlignLeft | Qt::AlignVCenter, QString::number(std::max(most, 1)));
    painter->drawText(QRectF(10, top + 20, 330, 18), Qt::AlignLeft | Qt::AlignVCenter,
                      QStringLiteral("the guard's entries per cell"));
    painter->drawText(QRectF(10, top + 38, 330, 18), Qt::AlignLeft | Qt::AlignVCenter,
                      QStringLiteral("never entered: white floor, grey wall"));
    const double x = 360;
    // The sample square stays hollow because drawMarks() left the painter without a brush.
    painter->setPen(QPen(goalMark, 3));
    painter->drawRect(QRectF(x, top, 14, 14));
    painter->setPen(Qt::black);
    painter->drawText(QRectF(x + 20, top - 1, 200, 16), Qt::AlignLeft | Qt::AlignVCenter, QStringLiteral("goal"));
    drawStart(painter, QRectF(x - 3, top + 18, 22, 22), playerMark, QStringLiteral("P"));
    painter->drawText(QRectF(x + 20, top + 20, 220, 18), Qt::AlignLeft | Qt::AlignVCenter, QStringLiteral("player's start"));
    drawStart(painter, QRectF(x + 117, top + 18, 22, 22), guardMark, QStringLiteral("G"));
    painter->drawText(QRectF(x + 140, top + 20, 100, 18), Qt::AlignLeft | Qt::AlignVCenter, QStringLiteral("guard's start"));
}

QImage visitsImage(Scenario *record, const QString &label, const MazeLayout &maze)
{
    QImage image(Plots::visitsSize, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::white);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    QFont title = painter.font();
    title.setPointSizeF(title.pointSizeF() * 1.2);
    title.setBold(true);
    painter.setFont(title);
    const QString heading = label.isEmpty() ? QStringLiteral("The guard's cell entries over the run")
                                            : QStringLiteral("The guard's cell entries over the run: %1").arg(label);
    painter.drawText(QRectF(8, 0, Plots::visitsMapSize - 16, Plots::visitsTitleHeight),
                     Qt::AlignCenter | Qt::TextWordWrap, heading);

    // The scene exists only for this rendering. It takes ownership of the map in addItem() and
    // deletes it when the function returns.
    QGraphicsScene scene;
    auto *map = new VisitsHeatMap;
    map->setDrawsMaze(true);
    map->setMaze(maze);
    map->setRecord(record);
    scene.addItem(map);
    // Ignoring the aspect ratio makes the map fill the whole square, as mapCell() assumes; keeping
    // it could leave margins and shift the marks off their cells.
    scene.render(&painter, QRectF(0, Plots::visitsTitleHeight, Plots::visitsMapSize, Plots::visitsMapSize),
                 map->boundingRect(), Qt::IgnoreAspectRatio);
    drawMarks(&painter, maze);
    // The scale's upper end comes from the record itself, so the key's last number is the highest
    // count in a cell.
    drawKey(&painter, mostEntries(record));
    painter.end();
    return image;
}

// A full disk leaves no empty picture behind.
bool save(const QImage &image, const QString &fileName, QStringList *problems)
{
    // An empty reason means success. Otherwise the file and the reason join the list, so one
    // message can report both pictures.
    const QString reason = Screenshot::writePng(image, fileName);
    if (reason.isEmpty())
        return true;
    *problems << QStringLiteral("could not write %1: %2").arg(fileName, reason);
    return false;
}

} // namespace

QString Plots::interestFileName()
{
    return QStringLiteral("interest.png");
}

QString Plots::visitsFileName()
{
    return QStringLiteral("visits.png");
}

bool Plots::write(const QString &directory, const QList<GameInterest> &games, Scenario *record,
                  QString *error)
{
    return write(directory, games, record, QString(), error);
}

bool Plots::write(const QString &directory, const QList<GameInterest> &games, Scenario *record,
                  const QString &label, QString *error)
{
    return write(directory, games, record, label, MazeLayout::standard(), error);
}

// Returns true only when both files were written. filePath() merely joins the names, so the
// directory has to exist already.
bool Plots::write(const QString &directory, const QList<GameInterest> &games, Scenario *record,
                  const QString &label, const MazeLayout &maze, QString *error)
{
    const QDir target(directory);
    QStringList problems;
    // The two saves are separate statements, so a failure of the first does not skip the second.
    const bool interest = save(InterestPlot::draw(games, label, interestSize), target.filePath(interestFileName()), &problems);
    const bool visits = save(visitsImage(record, label, maze), target.filePath(visitsFileName()), &problems);
    // Set on success too, to an empty text, so an old message does not linger. With both failing
    // it holds the two reasons, parted by a semicolon.
    if (error)
        *error = problems.join(QStringLiteral("; "));
    return interest && visits;
}
