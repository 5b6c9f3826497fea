/*
 * Chases along columns from a projected square instead of the figure's own.
 */
#include "movecloserleftrightintercept.h"

#include "agent.h"
#include "axissearch.h"
#include "btfactory.h"
#include "enemy.h"
#include "interceptsquare.h"

Registration<moveCloserLeftRightIntercept> moveCloserLeftRightIntercept_registration_(new moveCloserLeftRightIntercept);

moveCloserLeftRightIntercept::moveCloserLeftRightIntercept()
    : btNodeType()
{
}

bool moveCloserLeftRightIntercept::run(btCharacter *self)
{
    Enemy *controller = controllerOf(self);
    Agent *figure = figureOf(self);
    const QPoint from = interceptSquare(figure->currentSquare(), figure->direction());
    const Nearest nearest = nearestAlong(Axis::Column, from, objectiveSquares(figure));
    // The projected column decides: from column 3 heading Right, the reference is 10, so an
    // objective in column 5 sends the figure left.
    return from.x() > nearest.coordinate ? controller->goLeft() : controller->goRight();
}
