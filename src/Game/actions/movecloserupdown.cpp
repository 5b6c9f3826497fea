/*
 * Chases along rows only, the counterpart of moveCloserLeftRight; the objective's column plays no
 * part.
 */
#include "movecloserupdown.h"

#include "agent.h"
#include "axissearch.h"
#include "btfactory.h"
#include "enemy.h"

Registration<moveCloserUpDown> moveCloserUpDown_registration_(new moveCloserUpDown);

moveCloserUpDown::moveCloserUpDown()
    : btNodeType()
{
}

bool moveCloserUpDown::run(btCharacter *self)
{
    Enemy *controller = controllerOf(self);
    Agent *figure = figureOf(self);
    const QPoint here = figure->currentSquare();
    const Nearest nearest = nearestAlong(Axis::Row, here, objectiveSquares(figure));
    // Without objectives the coordinate is Board::size, which lies below any row, so the figure
    // goes down.
    return here.y() < nearest.coordinate ? controller->goDown() : controller->goUp();
}
