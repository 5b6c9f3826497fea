/*
 * Explains the maze's colours in a grid of pictures and texts, reading polygons and brushes from
 * the game's own items. describe() clears the old entries, then adds those for the board, the
 * figures and the heat scale in that order. Each passes through addEntry(), which places two
 * labels and records the entry in shown; the length of shown also decides the next free place, so
 * grid and list must be emptied together. Colours are read once per describe() and do not follow
 * later changes on the board.
 */
#include "boardlegend.h"

#include <QGridLayout>
#include <QLabel>
#include <QPainter>

#include "agent.h"
#include "board.h"
#include "game.h"
#include "gameitem.h"
#include "player.h"
#include "visitsheatmap.h"

namespace {

constexpr int swatchSize = 22;

// A cell's or figure's outline, filled as given, on the window's background.
QPixmap swatch(const QPolygonF &outline, const QColor &fill, Qt::PenStyle pen = Qt::SolidLine)
{
    QPixmap pixmap(swatchSize, swatchSize);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    // Moves the origin to the middle, (11, 11) for a size of 22: outlines have to be centred on
    // (0, 0), and whatever reaches further than 11 from it is cut off.
    painter.translate(swatchSize / 2.0, swatchSize / 2.0);
    painter.setPen(QPen(QColor(90, 90, 90), 1, pen));
    painter.setBrush(fill);
    painter.drawPolygon(outline);
    return pixmap;
}

// Several outlines side by side: the steps of a change of colour.
QPixmap swatches(const QPolygonF &outline, const QList<QColor> &fills)
{
    // Three fills give a pixmap of 66 by 22. The list must not be empty, as a pixmap of zero width
    // cannot be painted on.
    QPixmap pixmap(swatchSize * int(fills.size()), swatchSize);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    for (int i = 0; i < fills.size(); ++i)
        painter.drawPixmap(i * swatchSize, 0, swatch(outline, fills.at(i)));
    return pixmap;
}

// Searches x by x, then y, and stops at the first match. Null when the board has no cell of that
// kind; the callers then leave the entry out.
GameItem *firstCellOf(Game *game, Board::CellKind kind)
{
    for (int x = 0; x < Board::size; ++x)
        for (int y = 0; y < Board::size; ++y)
            if (Board::kindAt(x, y) == kind)
                return game->board[x][y];
    return nullptr;
}

} // namespace

BoardLegend::BoardLegend(QWidget *parent)
    : QWidget(parent), grid(new QGridLayout(this))
{
    setObjectName(QStringLiteral("boardLegend"));
    grid->setHorizontalSpacing(8);
    grid->setVerticalSpacing(2);
}

QColor BoardLegend::floorAfter(int count)
{
    // A guard darkens the floor it enters by 2 % each time.
    QColor colour(Qt::white);
    // darker(102) divides the brightness by 1.02 and the steps compound: 40 entries leave about 45
    // % of white, 150 about 5 %. A count of zero gives plain white.
    for (int i = 0; i < count; ++i)
        colour = colour.darker(102);
    return colour;
}

// Can be called again at any time for another game. The game must not be null; no pointer into it
// is kept after the call.
void BoardLegend::describe(Game *game)
{
    clearEntries();
    addBoardEntries(game);
    addFigureEntries(game);
    addHeatScale();
}

QList<BoardLegend::Entry> BoardLegend::entries() const
{
    return shown;
}

void BoardLegend::clearEntries()
{
    // takeAt(0) hands over the item and moves the rest up, until it returns null. The item does
    // not own its label, which would otherwise stay visible as a child of this widget.
    while (QLayoutItem *item = grid->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    shown.clear();
}

void BoardLegend::addEntry(const QPixmap &picture, const QColor &colour, const QString &text, const QString &more)
{
    const int index = int(shown.size());
    // Two entries a row.
    const int row = index / 2;
    // Each entry takes two columns, picture and text: index 5 goes to row 2, with its picture in
    // column 2 and its text in column 3.
    const int column = (index % 2) * 2;
    auto *image = new QLabel(this);
    image->setPixmap(picture);
    auto *label = new QLabel(text, this);
    label->setToolTip(more);
    image->setToolTip(more);
    label->setObjectName(QStringLiteral("legendEntry_") + QString::number(index));
    grid->addWidget(image, row, column, Qt::AlignRight | Qt::AlignVCenter);
    grid->addWidget(label, row, column + 1);
    // Only the text columns stretch, which keeps each picture next to its text.
    grid->setColumnStretch(column + 1, 1);
    shown.append({colour, text, more});
}

void BoardLegend::addBoardEntries(Game *game)
{
    if (GameItem *wall = firstCellOf(game, Board::Wall))
        addEntry(swatch(wall->polygon(), wall->brush().color()), wall->brush().color(), tr("Wall"),
                 tr("A wall: no figure enters it"));
    if (GameItem *floor = firstCellOf(game, Board::Floor)) {
        // The first step is the cell's present colour, perhaps already darkened; the other two are
        // counted from white.
        const QList<QColor> steps{floor->brush().color(), floorAfter(40), floorAfter(150)};
        addEntry(swatches(floor->polygon(), steps), floor->brush().color(), tr("Floor; greyer at each guard entry"),
                 tr("Floor: grey, then black, the more often a guard has entered it since the program started"));
    }
    if (GameItem *goal = firstCellOf(game, Board::Goal))
        addEntry(swatch(goal->polygon(), goal->brush().color()), goal->brush().color(), tr("Goal (collect all seven)"),
                 tr("A goal: the player wins when it has collected all seven"));
}

void BoardLegend::addFigureEntries(Game *game)
{
    // Without goals on the board, plain blue stands in for their colour.
    const QColor goalColour = game->goals.isEmpty() ? QColor(Qt::blue) : game->goals.constFirst()->brush().color();
    if (Player *player = game->marker) {
        const QColor colour = player->brush().color();
        addEntry(swatches(player->polygon(), {colour, goalColour}), colour, tr("Player; blue: a guard is near"),
                 tr("The player; it takes the goals' blue while a guard is near (its tree's isClose holds)"));
    }
    const QList<Agent *> guards = game->guardFigures();
    for (int i = 0; i < guards.size(); ++i) {
        const QColor colour = guards.at(i)->brush().color();
        // Guards are numbered from 1, and only when there are several.
        const QString name = guards.size() > 1 ? tr("Guard %1").arg(i + 1) : tr("Guard");
        addEntry(swatch(guards.at(i)->polygon(), colour), colour, name, tr("%1: hunts the player").arg(name));
    }
    // Needs the player and at least one guard, since a nearest figure takes two.
    if (game->marker && !guards.isEmpty())
        addEntry(swatch(game->marker->polygon(), Qt::white, Qt::DotLine), QColor(Qt::transparent),
                 tr("Dotted: the nearest figure"), tr("Dotted outline: the figure another figure's tree found nearest"));
}

void BoardLegend::addHeatScale()
{
    const int width = 3 * swatchSize;
    QPixmap scale(width, swatchSize);
    scale.fill(Qt::transparent);
    QPainter painter(&scale);
    constexpr int steps = 48;
    for (int i = 0; i < steps; ++i) {
        QColor colour = VisitsHeatMap::colourFor(i + 1, steps);
        // Makes the strip opaque, whatever alpha the heat map's colour carries.
        colour.setAlpha(255);
        // Each of the 48 strips is 66 / 48 = 1.375 wide; the extra pixel closes the seams, and the
        // next strip paints over it.
        painter.fillRect(QRectF(i * double(width) / steps, 4, double(width) / steps + 1, swatchSize - 8), colour);
    }
    // The painter has to let go of the pixmap before it is handed to a label.
    painter.end();
    addEntry(scale, VisitsHeatMap::colourFor(1, 1), tr("Visits: entries, one to most"),
             tr("View → Visits: the guard's entries into each cell in this record, from one (left) to the "
                "most-entered cell (right)"));
}
