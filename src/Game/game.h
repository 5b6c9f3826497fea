// The maze scene: the 15 x 15 board, the figures with their controllers and
// runner threads, the keyboard, and the cycle of games with its records and
// log. Everything here runs in the GUI thread.
#ifndef GAME_H
#define GAME_H

#include <QGraphicsScene>
#include <QList>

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
    MainWindow *ui = nullptr;
    QList<Runner *> runners;
    btBrain *brain = nullptr;
};

#endif
