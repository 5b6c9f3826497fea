#include "visitsheatmap.h"

#include <QPainter>
#include <algorithm>
#include <cmath>

#include "board.h"

namespace {

QRectF cellRect(int x, int y)
{
    return QRectF(x * Board::cellSize, y * Board::cellSize, Board::cellSize, Board::cellSize);
}

} // namespace

VisitsHeatMap::VisitsHeatMap(QGraphicsItem *parent)
    : QGraphicsObject(parent)
{
    // Above the cells (0), below the figures, which start at 10 and are the
    // only items a figure's collision test counts.
    setZValue(5);
    setAcceptedMouseButtons(Qt::NoButton);
    setAcceptHoverEvents(false);
}

void VisitsHeatMap::setRecord(Scenario *record)
{
    current = record;
    update();
}

Scenario *VisitsHeatMap::record() const
{
    return current;
}

void VisitsHeatMap::setMaze(const MazeLayout &layout)
{
    maze = layout;
    update();
}

void VisitsHeatMap::setDrawsMaze(bool draws)
{
    drawsMaze = draws;
    update();
}

QColor VisitsHeatMap::colourFor(int count, int maximum)
{
    if (count <= 0 || maximum <= 0)
        return Qt::transparent;
    // The share of the maximum, on a square root so that a cell entered
    // once still shows against one entered a hundred times.
    const double share = std::sqrt(double(std::min(count, maximum)) / maximum);
    // Teal, a hue apart from the walls' red, the goals' blue and the
    // figures' magenta and orange.
    const QColor few(204, 236, 230);
    const QColor many(0, 76, 84);
    const auto mix = [share](int low, int high) { return int(low + (high - low) * share + 0.5); };
    return QColor(mix(few.red(), many.red()), mix(few.green(), many.green()), mix(few.blue(), many.blue()), 210);
}

QRectF VisitsHeatMap::boundingRect() const
{
    return QRectF(0, 0, Board::size * Board::cellSize, Board::size * Board::cellSize);
}

void VisitsHeatMap::paint(QPainter *painter, const QStyleOptionGraphicsItem *, QWidget *)
{
    if (drawsMaze) {
        for (int x = 0; x < Board::size; ++x) {
            for (int y = 0; y < Board::size; ++y) {
                const Board::CellKind kind = maze.kindAt(x, y);
                painter->fillRect(cellRect(x, y), kind == Board::Wall ? QColor(60, 60, 70) : QColor(Qt::white));
                if (kind == Board::Goal) {
                    painter->setPen(QPen(QColor(40, 120, 200), 2));
                    painter->setBrush(Qt::NoBrush);
                    painter->drawRect(cellRect(x, y).adjusted(2, 2, -2, -2));
                }
            }
        }
    }
    if (!current)
        return;

    int maximum = 0;
    for (int x = 0; x < Board::size; ++x)
        for (int y = 0; y < Board::size; ++y)
            maximum = std::max(maximum, current->board[x][y]);
    painter->setPen(Qt::NoPen);
    for (int x = 0; x < Board::size; ++x) {
        for (int y = 0; y < Board::size; ++y) {
            if (current->board[x][y] <= 0)
                continue;
            QColor tint = colourFor(current->board[x][y], maximum);
            // Over a maze of its own there is nothing to see through to.
            if (drawsMaze)
                tint.setAlpha(255);
            painter->fillRect(cellRect(x, y), tint);
        }
    }
}

void VisitsHeatMap::refresh()
{
    update();
}
