/*
 * Runs one maze game after another on a single scene. The constructor builds the board, takes the
 * checked brain or reads one, and gives each figure that has a tree a controller and a runner. The
 * first call of endWith() fixes a game's outcome; once all runners have ended, resetGame()
 * announces the result, restores goals and figures and starts the runners again. The flags
 * inProgress and outcomeDecided decide what still counts towards a result, and closing ends the
 * cycle for good.
 */
#include "game.h"

#include <QDir>
#include <QFile>
#include <QKeyEvent>
#include <QTextStream>
#include <QTimeLine>

#include "board.h"
#include "btbrain.h"
#include "btreadingproblem.h"
#include "chaselog.h"
#include "colorgen.h"
#include "documentfile.h"
#include "enemy.h"
#include "gameitem.h"
#include "gameevents.h"
#include "gamelog.h"
#include "guard.h"
#include "fiberclock.h"
#include "gamewindow.h"
#include "nodeparameters.h"
#include "learningstate.h"
#include "pace.h"
#include "player.h"
#include "runner.h"
#include "runnerset.h"
#include "scenario.h"
#include "scenarioset.h"
#include "threadrandom.h"
#include "tickdriver.h"

namespace {

constexpr int playerTree = 10;
constexpr int guardTrees[] = {7, 7, 9};
// Taken from the table's length, 3 here; createGuards() caps its count with it so that
// guardTrees[i] stays in range.
constexpr int maximumGuards = int(sizeof(guardTrees) / sizeof(guardTrees[0]));

// The set's figures over its closed records, each from one capture to the
// next, as log.txt's rows give them: the record still open (the fresh one
// that a capture has just begun, or one that wins or the step limit left
// running) is left out, so that a game's figures and the run's last ones
// are those of the log's rows.
void scoreClosedRecords(ScenarioSet *set, GameResult &result)
{
    // A temporary set that borrows the records: they stay in the game's own set, and ~Game()
    // deletes them. The weights are copied so that both sets score alike.
    ScenarioSet closed;
    closed.setWChallenge(set->wchallenge());
    closed.setWBehavior(set->wbehavior());
    closed.setWSpatial(set->wspatial());
    QList<Scenario *> records = set->scenarioList();
    // The open record is the last one, as resetAfterLost() appends each new record at the end. Of
    // three records two are scored; with a single one the temporary set stays empty.
    if (!records.isEmpty())
        records.removeLast();
    for (Scenario *record : std::as_const(records))
        closed.addScenario(record);
    result.interest = closed.calculateInterest();
    result.challenge = closed.calculateChallengeLevel();
    result.behaviorDiversity = closed.calculateBehavioralDiversity();
    result.spatialDiversity = closed.calculateSpatialDiversity();
}

} // namespace

Game::Game(GameWindow *ui, const RunOptions &options, CheckedDocument checked)
    : Maze(nullptr), ui(ui), runners(new RunnerSet(this)), options(options),
      history(InterestHistory::parametersFor(options)), cycle(new GameEvents(this))
{
    ThreadRandom::seed(ThreadRandom::controllerSeed(0, ThreadRandom::windowRole));
    buildBoard(options.maze);

    const QString document = options.documentRead ? QString() : readDocument();
    // A null string means that reading failed. Leaving here keeps brain, marker and ss null and
    // starts no runner, which is why later methods test these pointers.
    if ((!checked.brain && document.isNull()) || !openLog())
        return;
    takeBrain(document, std::move(checked));
    ss = new ScenarioSet;
    currentRecord = new Scenario;
    ss->addScenario(currentRecord);
    // Must exist before the figures are created, because newController() hands this clock to each
    // controller.
    if (Pace::isLockstep())
        lockstep = std::make_shared<FiberClock>();

    createPlayer();
    createGuards();
    connect(runners, &RunnerSet::allRunnersEnded, this, &Game::resetGame);
    // Comes after both create calls, since it pairs the finished figures with their controllers.
    if (lockstep)
        startTicks();
    // The record is opened before the runners start, so that the first steps already find
    // inProgress set and are counted.
    beginRecord();
    runners->start();
}

Enemy *Game::newController(Agent *figure, btNode *tree) const
{
    if (lockstep)
        return new Enemy(figure, tree, lockstep);
    return new Enemy(figure, tree);
}

void Game::startTicks()
{
    QList<TickDriver::Figure> figures;
    QList<Agent *> order{marker};
    order += guards;
    for (Agent *figure : std::as_const(order)) {
        // Stays null for a figure whose tree is missing, as drive() made no controller for it.
        Enemy *controller = nullptr;
        for (Enemy *candidate : std::as_const(controllers)) {
            if (candidate->target == figure)
                controller = candidate;
        }
        figures.append({figure, controller});
    }
    // The condition holds from beginRecord() until an outcome is decided, provided there is a
    // runner.
    ticks = new TickDriver(this, [this] { return hasGameInProgress() && !hasEnded(); }, lockstep, marker, figures);
    connect(ticks, &TickDriver::ticked, events(), &GameEvents::tickEnded);
    ticks->start();
}

void Game::takeBrain(const QString &document, CheckedDocument checked)
{
    // Remembered now, because release() below leaves checked.brain null.
    const bool wasChecked = checked.brain != nullptr;
    if (wasChecked) {
        checked.writeHeldLines();
        // Ownership passes to the scene here; ~Game() deletes the brain whichever way it was
        // obtained.
        brain = checked.brain.release();
    } else {
        brain = new btBrain(document);
    }
    for (const btReadingProblem &problem : brain->readingProblems())
        problems << problem.format(options.document);
    applyParameters(wasChecked);
}

QString Game::readDocument()
{
    const DocumentFile::Result document = DocumentFile::read(options.document);
    switch (document.outcome) {
    case DocumentFile::Outcome::Read:
        return document.text;
    case DocumentFile::Outcome::CannotOpen:
        CHASE_DEBUG() << "Could not open behavior tree file";
        problems << QStringLiteral("%1 cannot be opened: %2").arg(options.document, document.reason);
        break;
    case DocumentFile::Outcome::Refused:
        CHASE_DEBUG() << "Could not open behavior tree file: " << options.document << " is " << document.reason;
        problems << QStringLiteral("%1 is %2").arg(options.document, document.reason);
        break;
    }
    return QString();
}

bool Game::openLog()
{
    logFile = new QFile(options.outputPath(QStringLiteral("log.txt")));
    // Unbuffered: the log's writer sees each write's outcome at once, so
    // that a line reaches the file whole or not at all.
    if (!logFile->open(QIODevice::WriteOnly | QIODevice::Append | QIODevice::Text | QIODevice::Unbuffered)) {
        CHASE_DEBUG() << "Could not open file";
        problems << QStringLiteral("%1 cannot be opened: %2").arg(logFile->fileName(), logFile->errorString());
        delete logFile;
        logFile = nullptr;
        return false;
    }
    logWriter = new GameLog::Writer(logFile);
    logWriter->writeHeader();
    return true;
}

// Without a tree the figure stays on the board but gets no entry in controllers, driven or
// runners, so callers must not count on a controller.
Enemy *Game::drive(Agent *figure, int uid, const QString &name, quint32 role)
{
    btNode *tree = brain->getBehaviorTree(uid);
    if (!tree) {
        CHASE_DEBUG() << "no behavior tree " << uid << " in " << options.document << ": " << name
                      << " is not driven by a tree";
        problems << QStringLiteral("no tree %1: %2 stands still").arg(uid).arg(name);
        return nullptr;
    }
    Enemy *controller = newController(figure, tree);
    controller->thename = name;
    controllers.append(controller);
    driven.append({name, tree, figure == marker, uid, figure, controller});
    runners->add(controller, role);
    return controller;
}

void Game::createPlayer()
{
    marker = new Player(this, options.maze.playerStart());
    connect(marker, &Player::foragerLost, this, &Game::resetAfterLost);
    connect(marker, &Player::foragerWon, this, &Game::resetAfterWon);
    marker->setBrush(QBrush(Qt::magenta, Qt::SolidPattern));
    // A choice of 0 or more replaces the built-in uid: -1 gives tree 10, while 0 selects tree 0.
    drive(marker, options.playerTree >= 0 ? options.playerTree : playerTree, QStringLiteral("mr. tellman"),
          ThreadRandom::playerRole);
    for (GameItem *cell : std::as_const(goals))
        marker->addGoal(cell);
    connect(marker, &Agent::enteredNewCell, this, &Game::playerEntered);
}

void Game::createGuards()
{
    ColorGen colors(0, 255, 30);
    // With numberOfEnemies() at 1 and a maximum of 3 this makes one guard, driven by tree 7 unless
    // another is chosen.
    const int guardCount = qMin(numberOfEnemies(), maximumGuards);
    for (int i = 0; i < guardCount; ++i) {
        Guard *guard = new Guard(this, options.maze.guardStart());
        drive(guard, options.guardTree >= 0 ? options.guardTree : guardTrees[i], QStringLiteral("mr. brack ") + QString::number(i),
              ThreadRandom::guardRole + quint32(i));
        guard->setBrush(QBrush(colors.nextColor(), Qt::SolidPattern));
        guard->addObjective(marker);
        // After the guard's first placement: that one is not counted.
        connect(guard, &Agent::enteredNewCell, currentRecord, &Scenario::visit);
        connect(guard, &Agent::enteredNewCell, this, &Game::guardEntered);
        guards.append(guard);
        marker->addObjective(guard);
    }
}

// shutdown() does nothing the second time, so it does not matter whether the closing window has
// called it already. When a tree outlived the limit, the controllers, brain and records are
// deliberately left undeleted, because that tree may still use them.
Game::~Game()
{
    shutdown();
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
        qDeleteAll(ss->scenarioList());
        delete ss;
    }
    // Held-back lines get their last attempt while writer and file still exist; the writer goes
    // before the file it writes to.
    writePendingLog();
    delete logWriter;
    delete logFile;
}

bool Game::writePendingLog()
{
    // Without a writer nothing can be held back, so the answer is true.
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

bool Game::lockstepKept() const
{
    return !lockstep || lockstep->kept();
}

// resetAfterWon(), resetAfterLost() and guardEntered() come here with an outcome already decided;
// Reset is then refused and only stopping the runners takes effect.
void Game::reset()
{
    // The Reset button ends the game unless something else already did.
    endWith(GameResult::Outcome::Reset);
    runners->stop();
}

void Game::resetAfterWon()
{
    CHASE_DEBUG() << "player won";
    if (endWith(GameResult::Outcome::Won))
        reset();
}

void Game::resetAfterLost()
{
    CHASE_DEBUG() << "player caught";
    if (!endWith(GameResult::Outcome::Caught))
        return;
    reset();
    if (!ss)
        return;
    // A row that cannot be written leaves its own debug line and is held
    // back for the next write; the game goes on.
    // A replay writes the row of its own game only.
    if (logWriter && gameCounter + 1 >= options.replayGame)
        logWriter->appendRow(currentRecord, ss);

    // From now on the guard's entries, the last steps of this game
    // included, go to a new record.
    Scenario *next = new Scenario;
    // Appending the new record closes the previous one: scoreClosedRecords() leaves out just the
    // last in the list.
    ss->addScenario(next);
    // Each guard is moved from the old record to the new one; without the disconnect its entries
    // would go on changing a record whose row may already be written.
    for (Agent *guard : std::as_const(guards)) {
        disconnect(guard, &Agent::enteredNewCell, currentRecord, &Scenario::visit);
        connect(guard, &Agent::enteredNewCell, next, &Scenario::visit);
    }
    // Changed only after the loop, which needs the old pointer to disconnect.
    currentRecord = next;
}

// With no choices the list is 10, 7, 7, 9; choices of 3 and 5 give 3, 5, 5, 5.
QList<int> Game::figureTreeUids(int playerChoice, int guardChoice)
{
    QList<int> uids{playerChoice >= 0 ? playerChoice : playerTree};
    for (const int uid : guardTrees)
        uids.append(guardChoice >= 0 ? guardChoice : uid);
    return uids;
}

TickDriver *Game::tickDriver() const
{
    return ticks;
}

QList<Game::DrivenFigure> Game::drivenFigures() const
{
    return driven;
}

QStringList Game::documentProblems() const
{
    return problems;
}

bool Game::canPlay() const
{
    return !driven.isEmpty();
}

void Game::resetGame()
{
    // A call while a runner is still going is ignored, so figures and goals are not reset under a
    // running tree.
    if (closing || !runners->allEnded())
        return;
    // Before the goals come back: the record counts those collected.
    if (inProgress && !outcomeDecided)
        endAsTreesEnded();
    restoreGoals();

    // The old count numbers the screenshot and one more the interest update: after the first game
    // these are 0 and 1, and beginRecord() then numbers the next game 2.
    const int ended = gameCounter;
    gameCounter = ended + 1;
    CHASE_DEBUG() << "new game " << gameCounter;
    // The scene can run without a window; it then takes no screenshot and updates no interest
    // display.
    if (ui) {
        QString fileName, reason;
        if (options.screenshots && !ui->takeScreenshot(ended, &fileName, &reason))
            emit cycle->screenshotNotSaved(fileName, reason);
        ui->updateInterest(ended + 1);
    }
    // Must come before beginRecord(), which overwrites the finished game's record.
    if (inProgress) {
        announceEnd();
        // A receiver may have ended the run.
        if (closing)
            return;
    }

    runners->renew();
    // inProgress is false at this point, so a cell entry caused by the placing adds no step to the
    // result.
    placeFigures();
    beginRecord();
    runners->start();
}

// Nothing ended the game, yet every runner has: each tree ended of its own
// accord.
void Game::endAsTreesEnded()
{
    for (const DrivenFigure &figure : std::as_const(driven))
        CHASE_DEBUG() << "tree ended " << figure.name;
    endWith(GameResult::Outcome::Ended);
}

void Game::restoreGoals()
{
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
}

void Game::placeFigures()
{
    for (Agent *guard : std::as_const(guards)) {
        guard->placeAt(options.maze.guardStart());
        guard->setDirection(GameItem::None);
    }
    if (marker) {
        // Cleared first: placing a player still marked as caught would
        // count as a capture.
        marker->counter = 0;
        marker->score = 0;
        marker->placeAt(options.maze.playerStart());
    }
}

void Game::setShutdownLimit(int ms)
{
    shutdownLimit = ms;
}

void Game::shutdown()
{
    if (closing)
        return;
    // Set before the runners are stopped: if their end leads to resetGame(), it returns at once
    // and no new game begins.
    closing = true;
    if (ticks)
        ticks->stop();
    runners->shutdown(shutdownLimit);
    if (inProgress) {
        // Written directly and not through endWith(), so outcomeDecided stays false and
        // completeResult() fills in the time and goals as they stand now.
        if (!outcomeDecided)
            record.outcome = GameResult::Outcome::Reset;
        announceEnd();
    }
}

bool Game::hasEnded() const
{
    return outcomeDecided;
}

bool Game::hasGameInProgress() const
{
    return inProgress;
}

GameResult Game::currentResult() const
{
    GameResult result = record;
    completeResult(result);
    return result;
}

// Besides the outcome this fixes the duration and goal count at the moment of the end, so the time
// runners take to stop is not included. The true answer goes to one caller per game.
bool Game::endWith(GameResult::Outcome outcome)
{
    if (outcomeDecided)
        return false;
    outcomeDecided = true;
    record.outcome = outcome;
    record.durationMs = clock.isValid() ? clock.elapsed() : 0;
    // Has to be counted before restoreGoals() brings the cells back.
    record.goals = collectedGoals();
    return true;
}

// A goal cell the player entered is hidden; one a tree collected has its
// flag cleared.
int Game::collectedGoals() const
{
    int collected = 0;
    for (GameItem *cell : std::as_const(goals))
        collected += (!cell->isVisible() || !cell->goal()) ? 1 : 0;
    return collected;
}

QList<Agent *> Game::guardFigures() const
{
    return guards;
}

Scenario *Game::visitsRecord() const
{
    return currentRecord;
}

btBrain *Game::trees() const
{
    return brain;
}

void Game::guardEntered(int x, int y)
{
    // Steps taken while the runners are stopping, or between games, do not count.
    if (outcomeDecided || !inProgress)
        return;
    ++record.guardSteps;
    // Sized at the first counted entry, so a game without one keeps an empty list.
    if (record.guardVisits.isEmpty())
        record.guardVisits.resize(Board::cellCount);
    // Cells are stored column after column of x: on the 15 x 15 board x = 2, y = 3 is index 33.
    ++record.guardVisits[x * Board::size + y];
    // Zero or less means no limit. The steps of all guards are added together, so a limit of 100
    // ends the game at their hundredth counted entry.
    if (options.maxSteps > 0 && record.guardSteps >= options.maxSteps) {
        CHASE_DEBUG() << "cell limit of " << options.maxSteps << " reached";
        if (endWith(GameResult::Outcome::Limit))
            reset();
    }
}

// The signal's cell coordinates are dropped, as Qt allows a slot to take fewer arguments.
void Game::playerEntered()
{
    if (!outcomeDecided && inProgress)
        ++record.playerSteps;
}

void Game::beginRecord()
{
    record = GameResult();
    record.game = gameCounter + 1;
    record.seed = ThreadRandom::runSeed();
    outcomeDecided = false;
    // Without any runner no game counts as running, and so no result is announced for it.
    inProgress = !runners->isEmpty();
    clock.start();
}

// Fills in the caller's copy and leaves the running record alone. A decided game keeps the time
// and goals endWith() stored; an undecided one gets the present values. The set's figures are
// computed anew on each call.
void Game::completeResult(GameResult &result) const
{
    if (!outcomeDecided && clock.isValid())
        result.durationMs = clock.elapsed();
    if (!outcomeDecided)
        result.goals = collectedGoals();
    if (ss)
        scoreClosedRecords(ss, result);
}

void Game::announceEnd()
{
    // Cleared before the signal goes out: a receiver that calls shutdown() then finds no game in
    // progress, and the same game is not announced twice.
    inProgress = false;
    GameResult result = record;
    completeResult(result);
    history.add(result);
    emit cycle->gameEnded(result);
}

GameEvents *Game::events() const
{
    return cycle;
}

const InterestHistory &Game::interestHistory() const
{
    return history;
}

void Game::applyParameters(bool checked)
{
    // The check set them on the brain it read (BatchRun::check).
    if (!checked) {
        for (const NodeParameter &parameter : std::as_const(options.parameters))
            NodeParameters::apply(brain, parameter);
        if (!options.loadLearning.isEmpty())
            LearningState::load(brain, options.loadLearning);
    }
    // Outside the branch, so that it applies to a checked brain as well as to one read here.
    LearningState::freeze(brain, options.freezeLearning);
}

void Game::keyPressEvent(QKeyEvent *event)
{
    CHASE_DEBUG() << "key " << event->key();
    // Null when the document or the log could not be opened; the keys then move nothing.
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
            // Return does not start a second step while one is under way.
            if (!marker->isStepping())
                marker->startStep();
            break;
        default:
            break;
        }
    }
    // The scene receives every key afterwards, including those handled above.
    QGraphicsScene::keyPressEvent(event);
}
