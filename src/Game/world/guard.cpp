/*
 * Each sayHello() divides the brightness of the cell's brush by 1.02, so repeated visits add up.
 */
#include "guard.h"

#include "maze.h"

Guard::Guard(Maze *game, QPoint pos)
    : Agent(game, pos)
{
    setZValue(12);
}

void Guard::sayHello()
{
    Agent::sayHello();
    GameItem *cell = game ? game->board[square.x()][square.y()] : nullptr;
    if (cell)
        cell->setBrush(QBrush(cell->brush().color().darker(102), Qt::SolidPattern));
}
