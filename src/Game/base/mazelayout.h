// A maze as the board is built from it: the kind of each of the 15 x 15
// cells and the two figures' start cells. standard() is the maze the game
// has always had; read() takes one from a text file, one line per row, row
// 0 first, one character per cell:
//
//   #  wall          .  floor        *  goal
//   P  the player's start (floor)    G  the guard's start (floor)
//
// Lines that begin with ";" are comments, and blank lines are skipped. A
// maze must have 15 rows of 15 cells, one P, one G, at least one goal, and
// a way from the guard's start to the player's and to every goal.
#ifndef MAZELAYOUT_H
#define MAZELAYOUT_H

#include <QPoint>
#include <QString>
#include <QStringList>

#include "board.h"

class MazeLayout
{
public:
    // The standard maze (Board::layout and its start cells).
    MazeLayout();
    static MazeLayout standard();

    // The maze in the file at path. On failure returns false and lines
    // holds the problems, each "PATH:LINE: error: MESSAGE" (LINE 0 when the
    // file as a whole is at fault).
    static bool read(const QString &path, MazeLayout *maze, QStringList *lines);
    // The same from text; name stands for the file in the lines.
    static bool parse(const QString &name, const QString &text, MazeLayout *maze, QStringList *lines);

    Board::CellKind kindAt(int x, int y) const;
    QPoint playerStart() const;
    QPoint guardStart() const;

    // Cell entries on the shortest way from one cell to another (walls are
    // closed, goals open); 0 from a cell to itself, -1 when either is off
    // the board or a wall, or there is no way.
    int stepsBetween(QPoint from, QPoint to) const;
    // From the guard's start to the player's: t_min of the interest.
    int shortestWay() const;

    bool operator==(const MazeLayout &other) const;

private:
    bool isOpen(QPoint cell) const;

    Board::CellKind cells[Board::size][Board::size];
    QPoint player;
    QPoint guard;
};

#endif
