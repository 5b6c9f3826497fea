/*
 * Chases along columns only; closing the row distance is left to other nodes, such as
 * moveCloserUpDown.
 */
#include "movecloserleftright.h"

#include "agent.h"
#include "axissearch.h"
#include "btfactory.h"
#include "enemy.h"

Registration<moveCloserLeftRight> moveCloserLeftRight_registration_(new moveCloserLeftRight);

moveCloserLeftRight::moveCloserLeftRight()
    : btNodeType()
{
}

bool moveCloserLeftRight::run(btCharacter *self)
{
    Enemy *controller = controllerOf(self);
    Agent *figure = figureOf(self);
    const QPoint here = figure->currentSquare();
    const Nearest nearest = nearestAlong(Axis::Column, here, objectiveSquares(figure));
    // Without objectives the coordinate is Board::size, so the comparison fails and the figure
    // goes right.
    return here.x() > nearest.coordinate ? controller->goLeft() : controller->goRight();
}
