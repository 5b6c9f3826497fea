// The maze scene with its figures, controllers and runner threads: how it
// is populated from the document, what a missing tree does, and the cycle
// of games: reset, a capture, a win, the next game and the final shutdown.
#include <QTimeLine>
#include <QtTest>

#include "btfactory.h"
#include "enemy.h"
#include "game.h"
#include "guard.h"
#include "holduntil.h"
#include "mazescene.h"
#include "nodetestkit.h"
#include "player.h"
#include "runner.h"
#include "scenario.h"
#include "scenarioset.h"
#include "postedevents.h"

// Stands still until its character stops thinking.
class holdNode : public btNodeType
{
    Q_OBJECT
public:
    // Q_INVOKABLE lets the meta-object system construct the type from its meta-object, which needs
    // an invokable constructor.
    Q_INVOKABLE holdNode() = default;
    // Keeps the runner alive without asking for a single move. Tests that use it can set squares
    // and flags by hand and expect exact counts.
    bool run(btCharacter *self) override
    {
        holdUntil([self] { return !self->continueThinking(); });
        return false;
    }
};

Registration<holdNode> holdNode_registration_(new holdNode);

// Pays no attention to the end of the game until the test releases it.
class stubbornNode : public btNodeType
{
    Q_OBJECT
public:
    Q_INVOKABLE stubbornNode() = default;
    // Raises started first, so that a test can tell the thread is inside the node, then waits on
    // released alone and never asks the character whether to stop.
    bool run(btCharacter *) override
    {
        started = true;
        holdUntil([] { return released.load(); });
        return false;
    }
    // Static, because the test has no pointer to the node in the tree, and atomic, because the
    // test and the runner thread both use the flags. Neither is set back to false, so they serve
    // one stubborn run per process.
    static std::atomic<bool> started;
    static std::atomic<bool> released;
};

std::atomic<bool> stubbornNode::started{false};
std::atomic<bool> stubbornNode::released{false};
Registration<stubbornNode> stubbornNode_registration_(new stubbornNode);

namespace {

const QString hold = QStringLiteral("   <node nodetype=\"holdNode\"/>\n");

QStringList namesOf(const QList<Runner *> &runners)
{
    QStringList names;
    for (Runner *runner : runners)
        names << runner->getTarget()->name();
    return names;
}

// False for an empty list, so that waiting on it cannot succeed merely because there are no
// runners. missingTree() has to skip the wait when it expects none.
bool allRunning(const QList<Runner *> &runners)
{
    for (Runner *runner : runners) {
        if (!runner->isRunning())
            return false;
    }
    return !runners.isEmpty();
}

// The guard is reached as the player's first objective; value(0) gives null if there is none.
Agent *guardOf(Game *game)
{
    return game->marker->getObjectives().value(0);
}

// Dropping empty parts removes the piece after the final line break, so the size is the header
// plus one for each row.
QStringList logLines(const MazeDirectory &directory)
{
    return QString::fromUtf8(directory.read("log.txt")).split('\n', Qt::SkipEmptyParts);
}

} // namespace

// Every test builds its own MazeScene, so the game counter starts at 0, and the log holds just its
// header until a capture.
class tst_SceneThreaded : public QObject
{
    Q_OBJECT
private slots:
    void populated();
    void missingTree_data();
    void missingTree();
    void resetStartsTheNextGame();
    void captureWritesARowAndStartsANewRecord();
    void winStartsTheNextGameWithoutARow();
    void shutdownJoinsEveryRunner();
    void shutdownLeavesAStubbornRunnerRunning();
};

void tst_SceneThreaded::populated()
{
    MazeScene maze(wanderingDocument());
    Game *game = maze.game;
    QVERIFY(game->marker);
    QCOMPARE(game->marker->square, QPoint(8, 12));
    QCOMPARE(game->marker->brush().color(), QColor(Qt::magenta));
    QCOMPARE(game->marker->getGoals(), game->goals);
    // The player and the guard are each other's objective, but only the player is given goals.
    QCOMPARE(game->marker->getObjectives().size(), 1);
    Agent *guard = guardOf(game);
    QCOMPARE(guard->square, QPoint(6, 6));
    QCOMPARE(guard->brush().color(), QColor::fromHsv(30, 255, 255));
    QCOMPARE(guard->getObjectives(), QList<Agent *>{game->marker});
    QVERIFY(guard->getGoals().isEmpty());
    // The player's runner comes first and the guard's last, an order the two target checks below
    // rely on.
    QCOMPARE(namesOf(game->currentRunners()), (QStringList{"mr. tellman", "mr. brack 0"}));
    QCOMPARE(game->currentRunners().first()->getTarget()->target, game->marker);
    QCOMPARE(game->currentRunners().last()->getTarget()->target, guard);
    QTRY_VERIFY(allRunning(game->currentRunners()));
    QCOMPARE(logLines(maze.directory), QStringList{";Board;Killtime;Avg Killtime;Interest;Challenge;Behavior Div;Spatial Div;Max Deviation;Standard Deviation;"});
    QCOMPARE(game->ss->scenarioList().size(), 1);
}

// uids are the trees written to the document: 10 drives the player and 7 the guard. Tree 9 belongs
// to neither figure, so it gets no runner and no report.
void tst_SceneThreaded::missingTree_data()
{
    QTest::addColumn<QList<int>>("uids");
    QTest::addColumn<QStringList>("runners");
    QTest::addColumn<QStringList>("reported");
    QTest::newRow("no player tree") << QList<int>{7, 9} << QStringList{"mr. brack 0"}
                                    << QStringList{"no behavior tree 10 in test.osbt.xml: mr. tellman is not driven by a tree"};
    QTest::newRow("no guard tree") << QList<int>{10, 9} << QStringList{"mr. tellman"}
                                   << QStringList{"no behavior tree 7 in test.osbt.xml: mr. brack 0 is not driven by a tree"};
    QTest::newRow("no trees") << QList<int>{} << QStringList{}
                              << QStringList{"no behavior tree 10 in test.osbt.xml: mr. tellman is not driven by a tree",
                                             "no behavior tree 7 in test.osbt.xml: mr. brack 0 is not driven by a tree"};
}

void tst_SceneThreaded::missingTree()
{
    QFETCH(QList<int>, uids);
    QFETCH(QStringList, runners);
    QFETCH(QStringList, reported);
    QMap<int, QString> trees;
    for (int uid : uids)
        trees.insert(uid, hold);
    // Must exist before the scene, because the reports are written while the scene is being built.
    ChaseLines lines;
    MazeScene maze(mazeDocument(trees));
    QStringList noTree;
    for (const QString &line : lines.lines()) {
        if (line.startsWith("no behavior tree"))
            noTree << line;
    }
    QCOMPARE(noTree, reported);
    // The rest goes on: both figures stand on the board, the one with a
    // tree is driven by it, the other can still be steered.
    QVERIFY(maze.game->marker);
    QVERIFY(guardOf(maze.game));
    QCOMPARE(namesOf(maze.game->currentRunners()), runners);
    if (!runners.isEmpty())
        QTRY_VERIFY(allRunning(maze.game->currentRunners()));
    // Steers the player directly, whether or not it has a tree. The step takes time, so the new
    // square is waited for.
    QVERIFY(maze.game->marker->goLeft());
    QTRY_VERIFY(maze.game->marker->square != QPoint(8, 12));
}

void tst_SceneThreaded::resetStartsTheNextGame()
{
    // Outlives the scene, whose runners write lines until it is destroyed.
    ChaseLines lines;
    MazeScene maze(mazeDocument({{10, hold}, {7, hold}}));
    Game *game = maze.game;
    QTRY_VERIFY(allRunning(game->currentRunners()));
    Agent *guard = guardOf(game);
    // Mid-game state that the next game puts right.
    game->marker->setSquare(2, 12);
    game->marker->score = 3;
    game->marker->collided = true;
    game->marker->counter = 1;
    guard->setSquare(7, 6);
    // Two kinds of used goal: this one is hidden and no longer a goal, the other has lost its goal
    // flag but is still visible. The next game must restore both.
    GameItem *collected = game->goals.at(2);
    collected->setVisible(false);
    collected->setGoal(false);
    GameItem *takenByATree = game->goals.at(4);
    takenByATree->setGoal(false);

    // The second call comes while the first reset is still under way and must not lead to a second
    // new game.
    game->reset();
    game->reset();
    QTRY_COMPARE(game->gameCounter, 1);
    QCOMPARE(lines.count("exit enemy"), 2);
    const QList<Runner *> next = game->currentRunners();
    QCOMPARE(namesOf(next), (QStringList{"mr. tellman", "mr. brack 0"}));
    QTRY_VERIFY(allRunning(next));
    // Two runners for the first game and two for the next make four lines.
    QTRY_COMPARE(lines.count("runner"), 4);
    QCOMPARE(game->marker->square, QPoint(8, 12));
    QCOMPARE(game->marker->score, 0);
    QCOMPARE(game->marker->counter, 0);
    QVERIFY(!game->marker->collided);
    QCOMPARE(guard->square, QPoint(6, 6));
    QCOMPARE(guard->direction(), GameItem::None);
    for (GameItem *cell : std::as_const(game->goals)) {
        QVERIFY(cell->isVisible());
        QVERIFY(cell->goal());
    }
    // Two resets, one new game: the old runners' last signals have all
    // arrived by now.
    QVERIFY(deliverPostedEvents());
    QCOMPARE(game->gameCounter, 1);
    QCOMPARE(logLines(maze.directory).size(), 1);
}

void tst_SceneThreaded::captureWritesARowAndStartsANewRecord()
{
    MazeScene maze(mazeDocument({{10, hold}, {7, hold}}));
    Game *game = maze.game;
    Agent *guard = guardOf(game);
    QTRY_VERIFY(allRunning(game->currentRunners()));
    guard->setSquare(7, 6);
    guard->setSquare(8, 6);
    Scenario *first = game->ss->scenarioList().first();
    // The guard was moved twice by hand, and each cell entered adds one to the kill time of the
    // record.
    QCOMPARE(first->getKillTime(), 2);

    // Stands in for a real collision: with the flag set, the player's next cell change is handled
    // as a capture. The row is written during that call, so the log can be read straight away.
    game->marker->collided = true;
    game->marker->setSquare(9, 12);
    const QStringList log = logLines(maze.directory);
    QCOMPARE(log.size(), 2);
    const QStringList fields = log.last().split(';');
    QCOMPARE(fields.size(), 9);
    const QStringList counts = fields.first().split(':');
    QCOMPARE(counts.size(), 225);
    // Counts are stored column by column with 15 rows each: (7, 6) is entry 7 * 15 + 6 = 111 and
    // (8, 6) is entry 126.
    QCOMPARE(counts.at(7 * 15 + 6), QString("1"));
    QCOMPARE(counts.at(8 * 15 + 6), QString("1"));
    QCOMPARE(fields.at(1), QString("2"));

    QCOMPARE(game->ss->scenarioList().size(), 2);
    Scenario *second = game->ss->scenarioList().last();
    // The guard's entries go to the new record from the capture on; its
    // placement at the next game's start is one of them.
    guard->setSquare(8, 7);
    QCOMPARE(second->getKillTime(), 1);
    QTRY_COMPARE(game->gameCounter, 1);
    // One entry from the move to (8, 7) and one from being put back on (6, 6) for the new game.
    // The first record stays at 2, so it no longer follows the guard.
    QCOMPARE(second->getKillTime(), 2);
    QCOMPARE(second->board[6][6], 1);
    QCOMPARE(first->getKillTime(), 2);
}

void tst_SceneThreaded::winStartsTheNextGameWithoutARow()
{
    MazeScene maze(mazeDocument({{10, hold}, {7, hold}}));
    Game *game = maze.game;
    QTRY_VERIFY(allRunning(game->currentRunners()));
    // Visits each goal in turn and collects it with sayHello(); the last one wins the game. Unlike
    // a capture, this adds neither a log row nor a record.
    for (GameItem *cell : std::as_const(game->goals)) {
        game->marker->setSquare(cell->square.x(), cell->square.y());
        game->marker->sayHello();
    }
    QTRY_COMPARE(game->gameCounter, 1);
    QCOMPARE(logLines(maze.directory).size(), 1);
    QCOMPARE(game->ss->scenarioList().size(), 1);
    for (GameItem *cell : std::as_const(game->goals))
        QVERIFY(cell->isVisible() && cell->goal());
}

void tst_SceneThreaded::shutdownJoinsEveryRunner()
{
    ChaseLines lines;
    MazeScene maze(wanderingDocument());
    Game *game = maze.game;
    QTRY_VERIFY(allRunning(game->currentRunners()));
    // Let the trees get going: both figures have stepped, so their trees
    // are blocked in actions.
    QSignalSpy playerEntered(game->marker, &Agent::enteredNewCell);
    QSignalSpy guardEntered(guardOf(game), &Agent::enteredNewCell);
    QTRY_VERIFY_WITH_TIMEOUT(playerEntered.count() >= 2 && guardEntered.count() >= 2, 30000);
    game->shutdown();
    QVERIFY(game->currentRunners().isEmpty());
    // Compared without waiting: if shutdown() has really joined both threads, their exit lines are
    // already there.
    QCOMPARE(lines.count("exit enemy"), 2);
    // The runners' last signals, queued as they ended, start no game.
    QVERIFY(deliverPostedEvents());
    QCOMPARE(game->gameCounter, 0);
    // There is no runner left to stop, and the call simply has to return.
    game->reset();
}

void tst_SceneThreaded::shutdownLeavesAStubbornRunnerRunning()
{
    ChaseLines lines;
    MazeScene maze(mazeDocument({{10, hold}, {7, QStringLiteral("   <node nodetype=\"stubbornNode\"/>\n")}}));
    Game *game = maze.game;
    // Without this wait, shutdown() could come before the node has begun to hold its thread.
    QTRY_VERIFY(stubbornNode::started);
    // Returns after its time limit, without destroying the running thread.
    game->shutdown();
    QCOMPARE(lines.count("runner of mr. brack 0 did not end within 10000 ms; left running"), 1);
    // The player's runner ended and left the list. The guard's stays listed as long as its thread
    // runs, which is how the test reaches it below.
    QCOMPARE(namesOf(game->currentRunners()), QStringList{"mr. brack 0"});
    QCOMPARE(lines.count("exit enemy"), 1);
    stubbornNode::released = true;
    // The thread must have ended before the scene is torn down, since destroying a running QThread
    // aborts the program. Once it has, its exit line is the second.
    QVERIFY(game->currentRunners().first()->wait(10000));
    QCOMPARE(lines.count("exit enemy"), 2);
}

QTEST_MAIN(tst_SceneThreaded)
#include "tst_scene_threaded.moc"
