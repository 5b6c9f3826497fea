/*
 * Chases along rows from a projected square instead of the figure's own.
 */
#include "movecloserupdownintercept.h"

#include "agent.h"
#include "axissearch.h"
#include "btfactory.h"
#include "enemy.h"
#include "interceptsquare.h"

Registration<moveCloserUpDownIntercept> moveCloserUpDownIntercept_registration_(new moveCloserUpDownIntercept);

moveCloserUpDownIntercept::moveCloserUpDownIntercept()
    : btNodeType()
{
}

bool moveCloserUpDownIntercept::run(btCharacter *self)
{
    Enemy *controller = controllerOf(self);
    Agent *figure = figureOf(self);
    const QPoint from = interceptSquare(figure->currentSquare(), figure->direction());
    const Nearest nearest = nearestAlong(Axis::Row, from, objectiveSquares(figure));
    // The projected row decides: from row 10 heading Up, the reference is 3, so an objective in
    // row 6 sends the figure down.
    return from.y() < nearest.coordinate ? controller->goDown() : controller->goUp();
}
