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
    auto *controller = static_cast<Enemy *>(self);
    Agent *figure = controller->target;
    const QPoint here = figure->currentSquare();
    const Nearest nearest = nearestAlong(Axis::Row, here, objectiveSquares(figure));
    return here.y() < nearest.coordinate ? controller->goDown() : controller->goUp();
}
