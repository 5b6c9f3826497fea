/*
 * Builds the board from a layout and keeps the list of figures on it. buildBoard() hands each cell
 * to the scene, which then owns it; board and goals hold plain pointers to the same objects. The
 * figure list owns nothing either.
 */
#include "maze.h"

#include <QBrush>
#include <QPen>

#include "board.h"
#include "gameitem.h"

namespace {

QPolygonF smallDiamond()
{
    return QPolygonF({QPointF(-5, 0), QPointF(0, 5), QPointF(5, 0), QPointF(0, -5), QPointF(-5, 0)});
}

} // namespace

Maze::Maze(QObject *parent)
    : QGraphicsScene(parent)
{
}

void Maze::addFigure(Agent *figure)
{
    figureList.append(figure);
}

void Maze::removeFigure(Agent *figure)
{
    figureList.removeAll(figure);
}

QList<Agent *> Maze::figures() const
{
    return figureList;
}

void Maze::buildBoard(const MazeLayout &layout)
{
    for (int y = 0; y < Board::size; ++y) {
        for (int x = 0; x < Board::size; ++x) {
            // Rows run outside and columns inside, yet the array takes the column first.
            GameItem *cell = new GameItem(x, y, this);
            board[x][y] = cell;
            switch (layout.kindAt(x, y)) {
            case Board::Wall:
                cell->setBlocks(true);
                cell->setGoal(false);
                cell->setBrush(QBrush(Qt::red, Qt::SolidPattern));
                break;
            case Board::Floor:
                cell->setBlocks(false);
                cell->setGoal(false);
                cell->setPolygon(smallDiamond());
                cell->setBrush(QBrush(Qt::white, Qt::SolidPattern));
                cell->setPen(QPen(Qt::transparent));
                break;
            // The flag and the list must agree: Player::setSquare() scores by goal() and compares
            // the score with goals.size().
            case Board::Goal:
                cell->setBlocks(false);
                cell->setGoal(true);
                cell->setPolygon(smallDiamond());
                cell->setBrush(QBrush(Qt::blue, Qt::SolidPattern));
                goals.append(cell);
                break;
            }
            cell->setZValue(0);
            cell->occupant = nullptr;
            addItem(cell);
        }
    }
}
