// The maze the figures move on: a scene holding the 15 x 15 board of cells
// and the goal cells. It knows no game: the figures reach the board
// through it (GameItem::game), and the game cycle builds on it (Game).
#ifndef MAZE_H
#define MAZE_H

#include <QGraphicsScene>
#include <QList>

#include "mazelayout.h"

class Agent;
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

    // The figures on the maze, in the order they were made; each adds
    // itself when made and goes when destroyed. A figure's overlap with the
    // others is tested against these, not through the scene's item index,
    // which takes a moved item's new place only once the scene has caught
    // up: a scene drawn from its changed() signal (a headless run) found a
    // figure that had just moved where it had been, and most captures went
    // unseen.
    void addFigure(Agent *figure);
    void removeFigure(Agent *figure);
    QList<Agent *> figures() const;

protected:
    // Makes the cells of layout (walls, floor and goals; the built-in maze
    // unless a maze file was given) and adds them to the scene.
    void buildBoard(const MazeLayout &layout = MazeLayout::standard());

private:
    QList<Agent *> figureList;
};

#endif
