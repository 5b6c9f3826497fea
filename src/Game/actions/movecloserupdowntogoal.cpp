/*
 * Heads for goals by row distance alone; the list is rebuilt on each run, so collected goals drop
 * out.
 */
#include "movecloserupdowntogoal.h"

#include "agent.h"
#include "axissearch.h"
#include "btfactory.h"
#include "enemy.h"

Registration<moveCloserUpDownToGoal> moveCloserUpDownToGoal_registration_(new moveCloserUpDownToGoal);

moveCloserUpDownToGoal::moveCloserUpDownToGoal()
    : btNodeType()
{
}

bool moveCloserUpDownToGoal::run(btCharacter *self)
{
    Enemy *controller = controllerOf(self);
    Agent *figure = figureOf(self);
    const QPoint here = figure->currentSquare();
    const Nearest nearest = nearestAlong(Axis::Row, here, uncollectedGoalSquares(figure));
    // In the goal's own row the comparison fails and the figure goes up.
    return here.y() < nearest.coordinate ? controller->goDown() : controller->goUp();
}
