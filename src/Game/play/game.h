// The maze scene: the 15 x 15 board, the figures with their controllers and
// runner threads, the keyboard, and the cycle of games with its records and
// log. Everything here runs in the GUI thread.
#ifndef GAME_H
#define GAME_H

#include <QElapsedTimer>
#include <QList>
#include <QString>
#include <QStringList>
#include <memory>

#include "checkeddocument.h"
#include "gameresult.h"
#include "interesthistory.h"
#include "maze.h"
#include "runoptions.h"

class Agent;
class Enemy;
class GameItem;
class Player;
class Runner;
class RunnerSet;
class Scenario;
class TickDriver;
class FiberClock;
class ScenarioSet;
class GameEvents;
class GameWindow;
class QFile;
class QKeyEvent;
class btBrain;
class btNode;
namespace GameLog {
class Writer;
}

class Game : public Maze
{
    Q_OBJECT
public:
    // options: where the document is read from and log.txt and the
    // screenshots go, whether screenshots are taken, the cell limit of a
    // game and the parameters set on the trees' nodes. checked: the
    // document as the run read and checked it, played instead of reading
    // the document again.
    explicit Game(GameWindow *ui, const RunOptions &options = RunOptions(), CheckedDocument checked = CheckedDocument());
    // Must not be called while hasTreesLeftRunning(): such a tree may still
    // reach the figures and the board.
    ~Game() override;

    int numberOfEnemies();
    // The uids of the trees a figure can be driven by: the player's, then
    // each guard's, as many as there can be guards.
    // The uids of the trees the figures run: the player's and each guard's,
    // or the ones chosen (--tree) where a choice is 0 or more.
    static QList<int> figureTreeUids(int playerChoice = -1, int guardChoice = -1);

    // Stops the game for good: every controller stops thinking, every
    // blocked action and watcher is woken, and every runner thread is
    // joined, all within the shutdown limit. Called when the window closes.
    void shutdown();
    // How long shutdown() waits for all runner threads together (ms).
    void setShutdownLimit(int ms);
    // A runner outlived shutdown()'s limit: its tree is cut off from its
    // figure, but the scene must outlive it.
    bool hasTreesLeftRunning() const;
    // False once a lockstep run's tick has gone ahead without a tree; true
    // in a free run.
    bool lockstepKept() const;

    // The log's lines that met a full disk or a write error and are held
    // back: writePendingLog() tries them once more (true when none is left;
    // the scene's end tries too), pendingLogLines() counts them. A run that
    // ends with lines held back has lost them.
    bool writePendingLog();
    int pendingLogLines() const;

    // The runner threads of the game in progress, the player's first.
    QList<Runner *> currentRunners() const;

    // The game in progress as it stands: its number, its outcome once it
    // has ended (Reset until then), its counts and the set's figures now,
    // over the records closed by captures (the one still open left out).
    GameResult currentResult() const;
    // Whether a game has been started and its result not yet handed out by
    // GameEvents::gameEnded().
    bool hasGameInProgress() const;

    // Whether the game in progress has ended. The first end decides its
    // outcome; a later one (a capture while a won game is stopping)
    // changes nothing and writes no row.
    bool hasEnded() const;

    // The guard figures, in creation order; empty when no document was read.
    QList<Agent *> guardFigures() const;
    // The record the guards' cell entries go to now: a new one starts at
    // every capture. Null when no document was read.
    Scenario *visitsRecord() const;

    // Where the game cycle's signals come from (GameEvents::GameEvents::gameEnded()).
    GameEvents *events() const;

    // The interest figures of every game ended so far, added before
    // GameEvents::gameEnded() reports the game.
    const InterestHistory &interestHistory() const;

    // The brain read from the document; null when none was read.
    btBrain *trees() const;

    // What stood in the way as the scene was built, one line each: a
    // document or log that could not be opened, the reader's problems
    // ("FILE:LINE: error: ..."), a figure without its tree.
    QStringList documentProblems() const;
    // Whether any figure is driven by a tree: false when the document or
    // the log could not be read or the document has none of the trees.
    bool canPlay() const;

    // A figure that a tree drives: the controller's name and the tree.
    struct DrivenFigure
    {
        QString name;
        btNode *tree = nullptr;
        // The player figure's; else a guard's.
        bool isPlayer = false;
        int uid = 0;
        Agent *figure = nullptr;
        Enemy *controller = nullptr;
    };
    // Every figure driven by a tree, the player's first; the trees live as
    // long as the scene.
    QList<DrivenFigure> drivenFigures() const;
    // The clock of a lockstep run; null otherwise.
    TickDriver *tickDriver() const;

    Player *marker = nullptr;
    ScenarioSet *ss = nullptr;
    QFile *logFile = nullptr;
    int gameCounter = 0;

public slots:
    void resetAfterWon();
    void resetAfterLost();
    void resetGame();
    void reset();

protected:
    void keyPressEvent(QKeyEvent *event) override;

private:
    // The document's text, or a null string (with a debug line) when it
    // cannot be read.
    QString readDocument();
    bool openLog();
    void createPlayer();
    void createGuards();
    // A controller and a runner for figure when the brain has tree uid;
    // otherwise one debug line, and the figure stands still.
    Enemy *drive(Agent *figure, int uid, const QString &name, quint32 role);
    void restoreGoals();
    void endAsTreesEnded();
    void placeFigures();
    // The brain of document, or the checked one with its held debug lines,
    // with the reader's problems, parameters and learned state.
    void takeBrain(const QString &document, CheckedDocument checked);
    // The parameters of options applied to the brain's nodes, then the
    // learned state it starts from (unless the check did both already)
    // and whether it is frozen.
    void applyParameters(bool checked);
    // In a lockstep run: the clock that moves the figures.
    void startTicks();
    // A controller on the clock of a lockstep run, or a free one.
    Enemy *newController(Agent *figure, btNode *tree) const;
    // Decides the outcome of the game in progress if it is undecided: true
    // then, false when the game had ended already.
    bool endWith(GameResult::Outcome outcome);
    void guardEntered(int x, int y);
    int collectedGoals() const;
    void playerEntered();
    // Counts and clock for a game that starts now.
    void beginRecord();
    // The set's figures over its closed records, the goals and the number
    // into result.
    void completeResult(GameResult &result) const;
    // The game in progress is over: its result, completed, goes to the
    // history and out through GameEvents::gameEnded().
    void announceEnd();

    GameWindow *ui = nullptr;
    RunnerSet *runners = nullptr;
    TickDriver *ticks = nullptr;
    // The clock of a lockstep run; null in a free run.
    std::shared_ptr<FiberClock> lockstep;
    GameLog::Writer *logWriter = nullptr;
    btBrain *brain = nullptr;
    // The record the guards' cell entries go to.
    Scenario *currentRecord = nullptr;
    // The controllers made; a figure whose tree is missing has none.
    QList<Enemy *> controllers;
    QList<DrivenFigure> driven;
    QStringList problems;
    // The guard figures, in creation order (a guard keeps its place here
    // even when its tree is missing and it has no runner).
    QList<Agent *> guards;
    // Set by shutdown(): no further game is started.
    bool closing = false;
    int shutdownLimit = 10000;

    RunOptions options;
    // The game in progress.
    GameResult record;
    InterestHistory history;
    GameEvents *cycle = nullptr;
    bool outcomeDecided = false;
    bool inProgress = false;
    QElapsedTimer clock;
};

#endif
