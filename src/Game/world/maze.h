// The maze the figures move on: a scene holding the 15 x 15 board of cells
// and the goal cells. It knows no game: the figures reach the board
// through it (GameItem::game), and the game cycle builds on it (Game).
#ifndef MAZE_H
#define MAZE_H

#include <QGraphicsScene>
#include <QList>

#include "mazelayout.h"

class GameItem;

class Maze : public QGraphicsScene
{
    Q_OBJECT
public:
    explicit Maze(QObject *parent = nullptr);

    // Indexed by column, then row; cells in 0..14 only, filled by
    // buildBoard().
    GameItem *board[16][16] = {};
    QList<GameItem *> goals;

protected:
    // Makes the cells of layout (walls, floor and goals; the built-in maze
    // unless a maze file was given) and adds them to the scene.
    void buildBoard(const MazeLayout &layout = MazeLayout::standard());
};

#endif
