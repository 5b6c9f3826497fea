// The maze scene: the 15 x 15 board, the figures with their controllers and
// runner threads, the keyboard, and the cycle of games with its records and
// log. Everything here runs in the GUI thread.
#ifndef GAME_H
#define GAME_H

#include <QGraphicsScene>
#include <QList>

class Agent;
class Enemy;
class GameItem;
class Player;
class Runner;
class ScenarioSet;
class MainWindow;
class QFile;
class QKeyEvent;
class btBrain;

class Game : public QGraphicsScene
{
    Q_OBJECT
public:
    explicit Game(MainWindow *ui);
    ~Game() override;

    int numberOfEnemies();

    // Stops the game for good: every controller stops thinking, every
    // blocked action and watcher is woken, and every runner thread is
    // joined. Called when the window closes.
    void shutdown();

    // The runner threads of the game in progress, the player's first.
    QList<Runner *> currentRunners() const;

    Player *marker = nullptr;
    ScenarioSet *ss = nullptr;
    QFile *logFile = nullptr;
    int gameCounter = 0;
    GameItem *board[16][16] = {};
    QList<GameItem *> goals;

public slots:
    void resetAfterWon();
    void resetAfterLost();
    void resetGame();
    void reset();

protected:
    void keyPressEvent(QKeyEvent *event) override;

private:
    // Connects the runner's end to resetGame().
    void connectRunner(Runner *runner);

    MainWindow *ui = nullptr;
    QList<Runner *> runners;
    btBrain *brain = nullptr;
    // The controllers made; a figure whose tree is missing has none.
    QList<Enemy *> controllers;
    // The guard figures, in creation order (a guard keeps its place here
    // even when its tree is missing and it has no runner).
    QList<Agent *> guards;
    // Set by shutdown(): no further game is started.
    bool closing = false;
};

#endif
