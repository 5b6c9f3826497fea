/*
 * Reduces a chase or an escape to one axis: figures' squares are gathered into a list, and the
 * list is searched for the entry nearest in row or column alone. The index found leads back to the
 * objective to outline.
 */
#include "axissearch.h"

#include <QPen>
#include <cstdlib>

#include "agent.h"

int coordinateOn(Axis axis, QPoint square)
{
    return axis == Axis::Row ? square.y() : square.x();
}

// Distance on the other axis is ignored. From column 4, candidates in columns 7, 1 and 6 lie 3, 3
// and 2 away, giving coordinate 6 and index 2.
Nearest nearestAlong(Axis axis, QPoint reference, const QList<QPoint> &candidates)
{
    Nearest nearest;
    // Larger than the distance between two squares on the board, so the first such candidate is
    // accepted.
    int bestDistance = Board::size;
    const int from = coordinateOn(axis, reference);
    for (int i = 0; i < candidates.size(); ++i) {
        const int coordinate = coordinateOn(axis, candidates.at(i));
        const int distance = std::abs(coordinate - from);
        if (distance < bestDistance) {
            bestDistance = distance;
            nearest.coordinate = coordinate;
            nearest.index = i;
        }
    }
    return nearest;
}

QList<QPoint> objectiveSquares(Agent *figure)
{
    QList<QPoint> squares;
    const QList<Agent *> objectives = figure->getObjectives();
    for (Agent *objective : objectives)
        squares.append(objective->currentSquare());
    return squares;
}

QList<QPoint> uncollectedGoalSquares(Agent *figure)
{
    QList<QPoint> squares;
    const QList<GameItem *> goals = figure->getGoals();
    for (GameItem *goal : goals) {
        // Skipping collected goals shifts positions: an index into this result is not an index
        // into getGoals().
        if (goal->goal())
            squares.append(goal->currentSquare());
    }
    return squares;
}

void markChosenObjective(Agent *figure, int chosen)
{
    // Each pen set once: a changed pen costs the figure's outline again.
    const QList<Agent *> objectives = figure->getObjectives();
    // With chosen at -1 no index matches, and the objectives all become solid.
    for (int k = 0; k < objectives.size(); ++k)
        objectives.at(k)->setPenLater(QPen(k == chosen ? Qt::DotLine : Qt::SolidLine));
}
