// The search the pursuit and evasion node types share: along one axis of
// the board, the candidate nearest to a reference square.
#ifndef AXISSEARCH_H
#define AXISSEARCH_H

#include <QList>
#include <QPoint>

#include "board.h"

class Agent;

enum class Axis { Row, Column };

struct Nearest
{
    // The chosen candidate's coordinate on the axis; one past the board
    // when there was no candidate.
    int coordinate = Board::size;
    // The chosen candidate's index in the list, -1 when there was none.
    int index = -1;
};

// Of equally near candidates the earliest in the list wins.
Nearest nearestAlong(Axis axis, QPoint reference, const QList<QPoint> &candidates);

int coordinateOn(Axis axis, QPoint square);

// The squares of the figure's objectives, in the order of its list.
QList<QPoint> objectiveSquares(Agent *figure);
// The squares of the figure's goal cells not yet collected, in list order.
QList<QPoint> uncollectedGoalSquares(Agent *figure);

// Outlines the figure's objectives solid, and the chosen one dotted.
void markChosenObjective(Agent *figure, int chosen);

#endif
