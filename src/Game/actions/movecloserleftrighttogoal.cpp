/*
 * Heads for goals by column distance alone, leaving out those already collected at the time of the
 * run.
 */
#include "movecloserleftrighttogoal.h"

#include "agent.h"
#include "axissearch.h"
#include "btfactory.h"
#include "enemy.h"

Registration<moveCloserLeftRightToGoal> moveCloserLeftRightToGoal_registration_(new moveCloserLeftRightToGoal);

moveCloserLeftRightToGoal::moveCloserLeftRightToGoal()
    : btNodeType()
{
}

bool moveCloserLeftRightToGoal::run(btCharacter *self)
{
    Enemy *controller = controllerOf(self);
    Agent *figure = figureOf(self);
    const QPoint here = figure->currentSquare();
    const Nearest nearest = nearestAlong(Axis::Column, here, uncollectedGoalSquares(figure));
    // The fallback coordinate Board::size exceeds any column, which gives the move right when no
    // goal is left.
    return here.x() > nearest.coordinate ? controller->goLeft() : controller->goRight();
}
