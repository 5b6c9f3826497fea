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
class RunnerSet;
class Scenario;
class ScenarioSet;
class MainWindow;
class QFile;
class QKeyEvent;
class btBrain;
namespace GameLog {
class Writer;
}

class Game : public QGraphicsScene
{
    Q_OBJECT
public:
    explicit Game(MainWindow *ui);
    // Must not be called while hasTreesLeftRunning(): such a tree may still
    // reach the figures and the board.
    ~Game() override;

    int numberOfEnemies();

    // Stops the game for good: every controller stops thinking, every
    // blocked action and watcher is woken, and every runner thread is
    // joined, all within the shutdown limit. Called when the window closes.
    void shutdown();
    // How long shutdown() waits for all runner threads together (ms).
    void setShutdownLimit(int ms);
    // A runner outlived shutdown()'s limit: its tree is cut off from its
    // figure, but the scene must outlive it.
    bool hasTreesLeftRunning() const;

    // The log's lines that met a full disk or a write error and are held
    // back: writePendingLog() tries them once more (true when none is left;
    // the scene's end tries too), pendingLogLines() counts them. A run that
    // ends with lines held back has lost them.
    bool writePendingLog();
    int pendingLogLines() const;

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
    void buildBoard();
    // The document's text, or a null string (with a debug line) when it
    // cannot be read.
    QString readDocument();
    bool openLog();
    void createPlayer();
    void createGuards();
    // A controller and a runner for figure when the brain has tree uid;
    // otherwise one debug line, and the figure stands still.
    Enemy *drive(Agent *figure, int uid, const QString &name);
    void restoreGoals();
    void placeFigures();

    MainWindow *ui = nullptr;
    RunnerSet *runners = nullptr;
    GameLog::Writer *logWriter = nullptr;
    btBrain *brain = nullptr;
    // The record the guards' cell entries go to.
    Scenario *currentRecord = nullptr;
    // The controllers made; a figure whose tree is missing has none.
    QList<Enemy *> controllers;
    // The guard figures, in creation order (a guard keeps its place here
    // even when its tree is missing and it has no runner).
    QList<Agent *> guards;
    // Set by shutdown(): no further game is started.
    bool closing = false;
    int shutdownLimit = 10000;
};

#endif
