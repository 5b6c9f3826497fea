// The player's figure: collects goal cells, wins with the seventh and loses
// at its first cell arrival after a guard's outline overlapped it.
#ifndef PLAYER_H
#define PLAYER_H

#include "agent.h"

class Player : public Agent
{
    Q_OBJECT
public:
    Player(Maze *game, QPoint pos);

    void setSquare(int x, int y) override;
    void paint(QPainter *painter, const QStyleOptionGraphicsItem *option, QWidget *widget) override;

    int counter = 0;
    int score = 0;

public slots:
    void sayHello() override;

signals:
    void foragerWon();
    void foragerLost();
};

#endif
