#include "player.h"

#include "board.h"
#include "chaselog.h"
#include "maze.h"
#include "pace.h"

Player::Player(Maze *game, QPoint pos)
    : Agent(game, pos)
{
    score = 0;
    setZValue(13);
    collided = false;
    counter = 0;
}

void Player::setSquare(int x, int y)
{
    x = Board::clamped(x);
    y = Board::clamped(y);
    CHASE_DEBUG() << "entered a cell";
    if (collided) {
        ++counter;
        if (counter == 1)
            emit foragerLost();
    }
    GameItem *cell = game ? game->board[x][y] : nullptr;
    if (cell && cell->goal()) {
        ++score;
        cell->setVisible(false);
        // Every goal of the maze collected (seven on the standard one).
        if (game && score >= int(game->goals.size())) {
            score = 0;
            emit foragerWon();
        }
    }
    Agent::setSquare(x, y);
}

void Player::paint(QPainter *painter, const QStyleOptionGraphicsItem *option, QWidget *widget)
{
    GameItem::paint(painter, option, widget);
    // Stays set until the next game clears it. In a lockstep run the tick
    // tests it.
    if (!followsTicks() && collision())
        collided = true;
}

void Player::sayHello()
{
    Agent::sayHello();
    GameItem *cell = game ? game->board[square.x()][square.y()] : nullptr;
    if (cell && cell->takeGoal())
        cell->setVisible(false);
}
