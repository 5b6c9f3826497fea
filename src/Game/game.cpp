#include "game.h"

#include <QDeadlineTimer>
#include <QFile>
#include <QKeyEvent>
#include <QTextStream>
#include <QTimeLine>

#include "board.h"
#include "btbrain.h"
#include "chaselog.h"
#include "colorgen.h"
#include "enemy.h"
#include "gameitem.h"
#include "gamelog.h"
#include "guard.h"
#include "mainwindow.h"
#include "player.h"
#include "runner.h"
#include "scenario.h"
#include "scenarioset.h"
#include "threadrandom.h"
#include "tsanannotations.h"

namespace {

using Board::guardStart;
using Board::playerStart;
constexpr int playerTree = 10;
constexpr int guardTrees[] = {7, 7, 9};
constexpr int maximumGuards = int(sizeof(guardTrees) / sizeof(guardTrees[0]));

// How long closing the window waits for the runner threads in all.
constexpr int shutdownLimit = 10000;

QPolygonF smallDiamond()
{
    return QPolygonF({QPointF(-5, 0), QPointF(0, 5), QPointF(5, 0), QPointF(0, -5), QPointF(-5, 0)});
}

} // namespace

Game::Game(MainWindow *ui)
    : QGraphicsScene(nullptr), ui(ui)
{
    ThreadRandom::seed(ThreadRandom::secondsSinceEpoch());

    for (int y = 0; y < Board::size; ++y) {
        for (int x = 0; x < Board::size; ++x) {
            GameItem *cell = new GameItem(x, y, this);
            board[x][y] = cell;
            switch (Board::kindAt(x, y)) {
            case Board::Wall:
                cell->setBlocks(true);
                cell->setGoal(false);
                cell->setBrush(QBrush(Qt::red, Qt::SolidPattern));
                break;
            case Board::Floor:
                cell->setBlocks(false);
                cell->setGoal(false);
                cell->setPolygon(smallDiamond());
                cell->setBrush(QBrush(Qt::white, Qt::SolidPattern));
                cell->setPen(QPen(Qt::transparent));
                break;
            case Board::Goal:
                cell->setBlocks(false);
                cell->setGoal(true);
                cell->setPolygon(smallDiamond());
                cell->setBrush(QBrush(Qt::blue, Qt::SolidPattern));
                goals.append(cell);
                break;
            }
            cell->setZValue(0);
            cell->occupant = nullptr;
            addItem(cell);
        }
    }

    QFile file(QStringLiteral("test.osbt.xml"));
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text)) {
        CHASE_DEBUG() << "Could not open behavior tree file";
        return;
    }
    const QString document = QTextStream(&file).readAll();
    file.close();

    logFile = new QFile(QStringLiteral("log.txt"));
    if (!logFile->open(QIODevice::WriteOnly | QIODevice::Append | QIODevice::Text)) {
        CHASE_DEBUG() << "Could not open file";
        delete logFile;
        logFile = nullptr;
        return;
    }
    GameLog::writeHeader(logFile);

    brain = new btBrain(document);

    ss = new ScenarioSet;
    Scenario *s1 = new Scenario;
    ss->addScenario(s1);

    marker = new Player(this, playerStart);
    connect(marker, &Player::foragerLost, this, &Game::resetAfterLost);
    connect(marker, &Player::foragerWon, this, &Game::resetAfterWon);
    marker->setBrush(QBrush(Qt::magenta, Qt::SolidPattern));

    const QString playerName = QStringLiteral("mr. tellman");
    if (btNode *tree = brain->getBehaviorTree(playerTree)) {
        Enemy *controller = new Enemy(marker, tree);
        controller->thename = playerName;
        controllers.append(controller);
        Runner *playerRunner = new Runner(controller);
        connectRunner(playerRunner);
        runners.append(playerRunner);
    } else {
        CHASE_DEBUG() << "no behavior tree " << playerTree << " in test.osbt.xml: " << playerName
                      << " is not driven by a tree";
    }

    ColorGen colors(0, 255, 30);
    const int guardCount = qMin(numberOfEnemies(), maximumGuards);
    for (int i = 0; i < guardCount; ++i) {
        Guard *agent = new Guard(this, guardStart);
        const QString name = QStringLiteral("mr. brack ") + QString::number(i);
        btNode *tree = brain->getBehaviorTree(guardTrees[i]);
        Enemy *enemy = tree ? new Enemy(agent, tree) : nullptr;
        agent->setBrush(QBrush(colors.nextColor(), Qt::SolidPattern));
        if (enemy) {
            controllers.append(enemy);
            Runner *runner = new Runner(enemy);
            connectRunner(runner);
            runners.append(runner);
            enemy->thename = name;
        } else {
            CHASE_DEBUG() << "no behavior tree " << guardTrees[i] << " in test.osbt.xml: " << name
                          << " is not driven by a tree";
        }
        agent->addObjective(marker);
        // After the guard's first placement: that one is not counted.
        connect(agent, &Agent::enteredNewCell, s1, &Scenario::visit);
        guards.append(agent);
        marker->addObjective(agent);
    }

    for (GameItem *cell : std::as_const(goals))
        marker->addGoal(cell);

    for (Runner *runner : std::as_const(runners))
        runner->start();
}

Game::~Game()
{
    shutdown();
    // A runner that outlived shutdown() may have ended since.
    for (int i = runners.size() - 1; i >= 0; --i) {
        if (!runners[i]->isRunning()) {
            runners[i]->wait();
            tsanAcquire(runners[i]);
            delete runners.takeAt(i);
        }
    }
    // One still running keeps its controller, its tree and the records.
    if (!runners.isEmpty())
        return;
    // The figures go before their controllers: nothing may answer an
    // action of a controller that is gone.
    clear();
    qDeleteAll(controllers);
    delete brain;
    if (ss) {
        qDeleteAll(ss->scenarioList());
        delete ss;
    }
    delete logFile;
}

int Game::numberOfEnemies()
{
    return 1;
}

QList<Runner *> Game::currentRunners() const
{
    return runners;
}

void Game::connectRunner(Runner *runner)
{
    connect(runner, &QThread::finished, this, &Game::resetGame);
    // Runs in the ending thread after the queued call above was posted, the
    // last thing the thread does with the runner that the sanitizer can be
    // told of: deleting the runner (after wait()) acquires it.
    connect(runner, &QThread::finished, runner, [runner] { tsanRelease(runner); }, Qt::DirectConnection);
}

void Game::reset()
{
    for (Runner *runner : std::as_const(runners))
        runner->getTarget()->stopThinking();
    // A tree blocked in an action or a watcher would otherwise sit out its
    // time limit before it sees that the game is over.
    for (Runner *runner : std::as_const(runners))
        runner->getTarget()->wakeWaiters();
}

void Game::resetAfterWon()
{
    CHASE_DEBUG() << "player won";
    reset();
}

void Game::resetAfterLost()
{
    CHASE_DEBUG() << "player caught";
    reset();
    if (!ss)
        return;
    Scenario *ended = ss->scenarioList().last();
    // A row that cannot be written leaves its own debug line; the game goes on.
    GameLog::appendRow(logFile, ended, ss);

    // From now on the guard's entries, the last steps of this game
    // included, go to a new record.
    Scenario *next = new Scenario;
    ss->addScenario(next);
    for (Agent *guard : std::as_const(guards)) {
        disconnect(guard, &Agent::enteredNewCell, ended, &Scenario::visit);
        connect(guard, &Agent::enteredNewCell, next, &Scenario::visit);
    }
}

void Game::resetGame()
{
    if (closing)
        return;
    for (Runner *runner : std::as_const(runners)) {
        if (runner->isRunning())
            return;
    }

    for (int x = 0; x < Board::size; ++x) {
        for (int y = 0; y < Board::size; ++y) {
            GameItem *cell = board[x][y];
            if (!cell->isVisible()) {
                cell->setGoal(true);
                cell->setVisible(true);
            }
        }
    }
    // A goal that a tree collected is not hidden, only cleared: every goal
    // cell comes back.
    for (GameItem *cell : std::as_const(goals))
        cell->setGoal(true);

    const int ended = gameCounter;
    gameCounter = ended + 1;
    CHASE_DEBUG() << "new game " << gameCounter;
    if (ui) {
        ui->takeScreenshot(ended);
        ui->updateInterest(ended + 1);
    }

    for (int i = 0; i < runners.size(); ++i) {
        Enemy *t = runners[i]->getTarget();
        // Its body has returned; wait() only lets the thread leave Qt's
        // bookkeeping before the object goes.
        runners[i]->wait();
        tsanAcquire(runners[i]);
        delete runners[i];
        runners[i] = new Runner(t);
        connectRunner(runners[i]);
        t->startThinking();
        Agent *figure = t->target;
        figure->collided = false;
        if (figure == marker) {
            marker->setSquare(playerStart.x(), playerStart.y());
            marker->collided = false;
        } else {
            figure->setSquare(guardStart.x(), guardStart.y());
            figure->setDirection(GameItem::None);
        }
    }

    if (marker) {
        marker->setSquare(playerStart.x(), playerStart.y());
        marker->collided = false;
        marker->counter = 0;
        marker->score = 0;
    }

    for (Runner *runner : std::as_const(runners))
        runner->start();
}

void Game::shutdown()
{
    if (closing)
        return;
    closing = true;
    if (runners.isEmpty())
        return;
    for (Runner *runner : std::as_const(runners))
        runner->getTarget()->stopThinking();
    // Wake again and again: a tree may reach a new wait after the first wake.
    const QDeadlineTimer deadline(shutdownLimit);
    bool allEnded = false;
    while (!allEnded && !deadline.hasExpired()) {
        for (Runner *runner : std::as_const(runners))
            runner->getTarget()->wakeWaiters();
        allEnded = true;
        for (Runner *runner : std::as_const(runners)) {
            if (!runner->wait(QDeadlineTimer(20)))
                allEnded = false;
        }
    }
    QList<Runner *> stillRunning;
    for (Runner *runner : std::as_const(runners)) {
        if (!runner->isRunning()) {
            runner->wait();
            tsanAcquire(runner);
            delete runner;
        } else {
            // Destroying a running thread aborts the program; this one is
            // left to the end of the process, with everything it uses.
            CHASE_DEBUG() << "runner of " << runner->getTarget()->name() << " did not end within "
                          << shutdownLimit << " ms; left running";
            stillRunning.append(runner);
        }
    }
    runners = stillRunning;
}

void Game::keyPressEvent(QKeyEvent *event)
{
    CHASE_DEBUG() << "key " << event->key();
    if (marker) {
        switch (event->key()) {
        case Qt::Key_W:
            marker->goUp();
            break;
        case Qt::Key_S:
            marker->goDown();
            break;
        case Qt::Key_A:
            marker->goLeft();
            break;
        case Qt::Key_D:
            marker->goRight();
            break;
        case Qt::Key_Return:
            if (marker->timer->state() != QTimeLine::Running)
                marker->timer->start();
            break;
        default:
            break;
        }
    }
    QGraphicsScene::keyPressEvent(event);
}
