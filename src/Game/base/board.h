// The maze's geometry: a square board of cells, where each cell sits on the
// scene, the maze's walls and goals, and the figures' start cells. Column x
// runs 0 at the left to lastIndex at the right, row y 0 at the top to
// lastIndex at the bottom.
#ifndef BOARD_H
#define BOARD_H

#include <QPoint>
#include <QPointF>
#include <QtGlobal>

namespace Board {

constexpr int size = 15;
constexpr int lastIndex = size - 1;
constexpr int cellCount = size * size;
// Scene units from one cell's centre to the next.
constexpr int cellSize = 20;

enum CellKind { Floor = 0, Wall = 1, Goal = 2 };

// The maze, row by row: layout[y][x] is the cell in column x, row y.
constexpr int layout[size][size] = {
    {2, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0},
    {0, 1, 1, 1, 1, 1, 1, 0, 1, 1, 1, 1, 1, 1, 0},
    {0, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 0},
    {0, 1, 0, 1, 2, 1, 1, 1, 1, 1, 2, 1, 0, 1, 0},
    {0, 1, 0, 1, 0, 0, 0, 0, 0, 0, 0, 1, 0, 1, 0},
    {0, 1, 0, 1, 0, 1, 1, 0, 1, 1, 0, 1, 0, 1, 0},
    {0, 1, 0, 1, 0, 1, 0, 0, 0, 1, 0, 1, 0, 1, 0},
    {0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0},
    {0, 1, 0, 1, 0, 1, 0, 0, 0, 1, 0, 1, 0, 1, 0},
    {0, 1, 0, 1, 0, 1, 1, 0, 1, 1, 0, 1, 0, 1, 0},
    {0, 1, 0, 1, 0, 0, 0, 0, 0, 0, 0, 1, 0, 1, 0},
    {0, 1, 0, 1, 2, 1, 1, 1, 1, 1, 2, 1, 0, 1, 0},
    {0, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 0},
    {0, 1, 1, 1, 1, 1, 1, 0, 1, 1, 1, 1, 1, 1, 0},
    {2, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 2},
};

constexpr QPoint playerStart(8, 12);
constexpr QPoint guardStart(6, 6);

inline CellKind kindAt(int x, int y)
{
    return CellKind(layout[y][x]);
}

inline int clamped(int coordinate)
{
    return qBound(0, coordinate, lastIndex);
}

inline QPoint clamped(QPoint cell)
{
    return QPoint(clamped(cell.x()), clamped(cell.y()));
}

inline QPointF centreOf(QPoint cell)
{
    return QPointF(cell.x() * cellSize + cellSize / 2, cell.y() * cellSize + cellSize / 2);
}

} // namespace Board

#endif
