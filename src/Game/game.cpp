/*
 * Builds the board, places the figures, drives them by behavior trees from test.osbt.xml and
 * carries play from one game to the next. A win or a loss only asks the runners to stop; the next
 * game begins in resetGame() once RunnerSet reports that they have ended. Figures, controllers and
 * trees are kept between games, while the runners are renewed and a loss opens a new scenario
 * record. After shutdown() no new game starts, and the destructor deletes controllers and trees
 * only when no tree is left running.
 */
#include "game.h"

#include <QFile>
#include <QKeyEvent>
#include <QTextStream>
#include <QTimeLine>

#include "board.h"
#include "btbrain.h"
#include "chaselog.h"
#include "colorgen.h"
#include "documentfile.h"
#include "enemy.h"
#include "gameitem.h"
#include "gamelog.h"
#include "guard.h"
#include "mainwindow.h"
#include "player.h"
#include "runner.h"
#include "runnerset.h"
#include "scenario.h"
#include "scenarioset.h"
#include "threadrandom.h"

namespace {

using Board::guardStart;
using Board::playerStart;
constexpr int playerTree = 10;
// Tree uid by guard index: guards 0 and 1 get tree 7, guard 2 gets tree 9. The length also caps
// the number of guards, so a new entry raises the cap.
constexpr int guardTrees[] = {7, 7, 9};
constexpr int maximumGuards = int(sizeof(guardTrees) / sizeof(guardTrees[0]));

QPolygonF smallDiamond()
{
    // The last point repeats the first to close the outline, which is 10 units wide and high
    // around the item's origin.
    return QPolygonF({QPointF(-5, 0), QPointF(0, 5), QPointF(5, 0), QPointF(0, -5), QPointF(-5, 0)});
}

} // namespace

Game::Game(MainWindow *ui)
    : QGraphicsScene(nullptr), ui(ui), runners(new RunnerSet(this))
{
    ThreadRandom::seed(ThreadRandom::secondsSinceEpoch());
    buildBoard();

    const QString document = readDocument();
    // Leaving here keeps a board without figures, records or started runners, which is why later
    // code tests marker, ss and logWriter before using them.
    if (document.isNull() || !openLog())
        return;
    brain = new btBrain(document);
    ss = new ScenarioSet;
    // Needed before createGuards(), which connects the guards' steps to this record.
    currentRecord = new Scenario;
    ss->addScenario(currentRecord);

    // The player comes first because each guard takes marker as its objective.
    createPlayer();
    createGuards();
    // Connected before the start, so that runners which end at once are still noticed.
    connect(runners, &RunnerSet::allRunnersEnded, this, &Game::resetGame);
    runners->start();
}

void Game::buildBoard()
{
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
            // The scene owns the cell from here on; board and goals hold plain pointers to it.
            addItem(cell);
        }
    }
}

QString Game::readDocument()
{
    const DocumentFile::Result document = DocumentFile::read(QStringLiteral("test.osbt.xml"));
    switch (document.outcome) {
    case DocumentFile::Outcome::Read:
        return document.text;
    case DocumentFile::Outcome::CannotOpen:
        CHASE_DEBUG() << "Could not open behavior tree file";
        break;
    case DocumentFile::Outcome::Refused:
        CHASE_DEBUG() << "Could not open behavior tree file: test.osbt.xml is " << document.reason;
        break;
    }
    // Both failures come back as a null string, which the constructor tests with isNull().
    return QString();
}

bool Game::openLog()
{
    // The file is opened for appending, so what earlier runs wrote stays in it.
    logFile = new QFile(QStringLiteral("log.txt"));
    // Unbuffered: the log's writer sees each write's outcome at once, so
    // that a line reaches the file whole or not at all.
    if (!logFile->open(QIODevice::WriteOnly | QIODevice::Append | QIODevice::Text | QIODevice::Unbuffered)) {
        CHASE_DEBUG() << "Could not open file";
        delete logFile;
        logFile = nullptr;
        return false;
    }
    logWriter = new GameLog::Writer(logFile);
    logWriter->writeHeader();
    return true;
}

Enemy *Game::drive(Agent *figure, int uid, const QString &name)
{
    btNode *tree = brain->getBehaviorTree(uid);
    // A figure without a tree stays on the board, with neither controller nor runner; the callers
    // carry on without looking at the result.
    if (!tree) {
        CHASE_DEBUG() << "no behavior tree " << uid << " in test.osbt.xml: " << name << " is not driven by a tree";
        return nullptr;
    }
    auto *controller = new Enemy(figure, tree);
    // Set before the runners get the controller, because the tree's threads read the name without
    // a lock.
    controller->thename = name;
    controllers.append(controller);
    runners->add(controller);
    return controller;
}

void Game::createPlayer()
{
    marker = new Player(this, playerStart);
    connect(marker, &Player::foragerLost, this, &Game::resetAfterLost);
    connect(marker, &Player::foragerWon, this, &Game::resetAfterWon);
    marker->setBrush(QBrush(Qt::magenta, Qt::SolidPattern));
    drive(marker, playerTree, QStringLiteral("mr. tellman"));
    for (GameItem *cell : std::as_const(goals))
        marker->addGoal(cell);
}

void Game::createGuards()
{
    ColorGen colors(0, 255, 30);
    // numberOfEnemies() gives 1 and the table allows 3, so one guard is made, driven by tree 7.
    const int guardCount = qMin(numberOfEnemies(), maximumGuards);
    for (int i = 0; i < guardCount; ++i) {
        Guard *guard = new Guard(this, guardStart);
        drive(guard, guardTrees[i], QStringLiteral("mr. brack ") + QString::number(i));
        guard->setBrush(QBrush(colors.nextColor(), Qt::SolidPattern));
        guard->addObjective(marker);
        // After the guard's first placement: that one is not counted.
        connect(guard, &Agent::enteredNewCell, currentRecord, &Scenario::visit);
        guards.append(guard);
        marker->addObjective(guard);
    }
}

Game::~Game()
{
    shutdown();
    // A running tree still uses its controller and nodes, so both are left undeleted in that case.
    if (hasTreesLeftRunning()) {
        CHASE_DEBUG() << "the scene is destroyed while trees still run";
        return;
    }
    // The figures go before their controllers: nothing may answer an
    // action of a controller that is gone.
    clear();
    qDeleteAll(controllers);
    delete brain;
    if (ss) {
        // currentRecord is among these, since each record is added to ss as soon as it is created.
        qDeleteAll(ss->scenarioList());
        delete ss;
    }
    // Held-back rows go out while the writer and its file still exist; the writer is then deleted
    // before the file it writes to.
    writePendingLog();
    delete logWriter;
    delete logFile;
}

bool Game::writePendingLog()
{
    // Without a writer nothing can be pending, so that counts as success.
    return !logWriter || logWriter->writePending();
}

int Game::pendingLogLines() const
{
    return logWriter ? logWriter->pendingLines() : 0;
}

int Game::numberOfEnemies()
{
    return 1;
}

QList<Runner *> Game::currentRunners() const
{
    return runners->runners();
}

bool Game::hasTreesLeftRunning() const
{
    return runners->leftRunning() > 0;
}

void Game::reset()
{
    runners->stop();
}

void Game::resetAfterWon()
{
    CHASE_DEBUG() << "player won";
    reset();
}

// Only a loss writes a row and changes the record. A win leaves currentRecord in place, so one
// record gathers the guards' steps from the games won since the last loss and from the lost one.
void Game::resetAfterLost()
{
    CHASE_DEBUG() << "player caught";
    reset();
    if (!ss)
        return;
    // A row that cannot be written leaves its own debug line and is held
    // back for the next write; the game goes on.
    if (logWriter)
        logWriter->appendRow(currentRecord, ss);

    // From now on the guard's entries, the last steps of this game
    // included, go to a new record.
    Scenario *next = new Scenario;
    // Added after the row is written, so the set passed to appendRow() does not yet hold the new,
    // empty record.
    ss->addScenario(next);
    for (Agent *guard : std::as_const(guards)) {
        // Without this the old record, whose row is already written, would go on counting steps
        // alongside the new one.
        disconnect(guard, &Agent::enteredNewCell, currentRecord, &Scenario::visit);
        connect(guard, &Agent::enteredNewCell, next, &Scenario::visit);
    }
    currentRecord = next;
}

void Game::resetGame()
{
    // Runners also end during a shutdown, and that must not start another game. allEnded() is
    // asked again instead of relying on the signal alone.
    if (closing || !runners->allEnded())
        return;
    restoreGoals();

    const int ended = gameCounter;
    gameCounter = ended + 1;
    CHASE_DEBUG() << "new game " << gameCounter;
    if (ui) {
        // With gameCounter at 4 when the game ends, the screenshot is filed under 4 and the
        // interest updated for game 5.
        ui->takeScreenshot(ended);
        ui->updateInterest(ended + 1);
    }

    runners->renew();
    // The figures move after the old runners have ended and before the new ones start, so no tree
    // acts on a half-restored board.
    placeFigures();
    runners->start();
}

void Game::restoreGoals()
{
    for (int x = 0; x < Board::size; ++x) {
        for (int y = 0; y < Board::size; ++y) {
            GameItem *cell = board[x][y];
            // Being hidden is taken as the mark of a collected goal; a wall or floor cell hidden
            // for another reason would become a goal here.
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
}

void Game::placeFigures()
{
    // Guards go back first, so none still stands on its old cell when the player is placed.
    for (Agent *guard : std::as_const(guards)) {
        guard->collided = false;
        guard->setSquare(guardStart.x(), guardStart.y());
        guard->setDirection(GameItem::None);
    }
    if (marker) {
        // Cleared first: placing a player still marked as caught would
        // count as a capture.
        marker->collided = false;
        marker->counter = 0;
        marker->score = 0;
        marker->setSquare(playerStart.x(), playerStart.y());
    }
}

void Game::setShutdownLimit(int ms)
{
    // Counts only if set before the first shutdown(), which reads it once.
    shutdownLimit = ms;
}

void Game::shutdown()
{
    if (closing)
        return;
    // Set before the runners are stopped, so a resetGame() that their end triggers returns at
    // once. A later call, such as the destructor's, does nothing more.
    closing = true;
    runners->shutdown(shutdownLimit);
}

void Game::keyPressEvent(QKeyEvent *event)
{
    CHASE_DEBUG() << "key " << event->key();
    // Keys move the player directly in the GUI thread, without going through its controller. There
    // is no player when the constructor left early.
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
            // Starting a QTimeLine that already runs only prints a warning, hence the test.
            if (marker->timer->state() != QTimeLine::Running)
                marker->timer->start();
            break;
        default:
            break;
        }
    }
    // Handled keys are passed on as well, so an item with the focus still receives them.
    QGraphicsScene::keyPressEvent(event);
}
