/*
 * Finds the objective with the smallest Manhattan distance in one pass, then uses that result
 * twice: to pick the dotted outline and to decide the answer against the node's limit.
 */
#include "isclose.h"

#include <QBrush>
#include <QPen>
#include <cstdlib>

#include "agent.h"
#include "btfactory.h"
#include "chaselog.h"
#include "enemy.h"
#include "nodeproperty.h"

Registration<isClose> isClose_registration_(new isClose);

isClose::isClose()
    : btNodeType()
{
}

bool isClose::run(btCharacter *self)
{
    Enemy *controller = controllerOf(self);
    Agent *figure = figureOf(self);
    const int distance = intProperty(this, "distance");
    const QPoint here = figure->currentSquare();
    const QList<Agent *> objectives = figure->getObjectives();

    // More than the longest Manhattan distance on the board, 28.
    int currentDelta = 30;
    // With no objectives this stays null and currentDelta stays 30, so a limit of 30 or less makes
    // the node fail.
    Agent *closest = objectives.isEmpty() ? nullptr : objectives.first();
    for (Agent *objective : objectives) {
        const QPoint there = objective->currentSquare();
        const int man = std::abs(there.x() - here.x()) + std::abs(there.y() - here.y());
        CHASE_DEBUG() << "squares: " << there << " " << here << " man: " << man;
        // Strict comparison: of equally near objectives the first in the list is kept.
        if (man < currentDelta) {
            currentDelta = man;
            closest = objective;
            CHASE_DEBUG() << controller->name() << " currentDelta: " << currentDelta;
            CHASE_DEBUG() << controller->name() << " closest: " << there;
        }
    }
    // Each pen set once: a changed pen costs the figure's outline again.
    for (Agent *objective : objectives)
        objective->setPenLater(QPen(objective == closest ? Qt::DotLine : Qt::SolidLine));

    // The limit itself is excluded: with a distance of 5, an objective 4 cells away is close and
    // one 5 away is not.
    const bool close = currentDelta < distance;
    // Matches the exact class name, so a class derived from Player would not be filled.
    if (qstrcmp(figure->metaObject()->className(), "Player") == 0)
        figure->setBrushLater(QBrush(close ? Qt::blue : Qt::magenta, Qt::SolidPattern));
    return close;
}
