/*
 * Flees along rows only, choosing the objective by row distance and outlining it before the move
 * is requested.
 */
#include "moveawayupdown.h"

#include "agent.h"
#include "axissearch.h"
#include "btfactory.h"
#include "enemy.h"

Registration<moveAwayUpDown> moveAwayUpDown_registration_(new moveAwayUpDown);

moveAwayUpDown::moveAwayUpDown()
    : btNodeType()
{
}

bool moveAwayUpDown::run(btCharacter *self)
{
    Enemy *controller = controllerOf(self);
    Agent *figure = figureOf(self);
    const QPoint here = figure->currentSquare();
    const Nearest nearest = nearestAlong(Axis::Row, here, objectiveSquares(figure));
    markChosenObjective(figure, nearest.index);
    // Without objectives the coordinate is Board::size, below any row on the board, so the figure
    // goes up.
    return here.y() < nearest.coordinate ? controller->goUp() : controller->goDown();
}
