#include <QtTest>
#include <QDir>
#include <QLCDNumber>
#include <QPointer>
#include <QPushButton>

#include <fcntl.h>
#include <atomic>
#include <mutex>
#include <unistd.h>

#include "agent.h"
#include "btfactory.h"
#include "btnode.h"
#include "btnodetype.h"
#include "enemy.h"
#include "holduntil.h"
#include "game.h"
#include "mainwindow.h"
#include "mazescene.h"
#include "nodetestkit.h"
#include "player.h"
#include "postedevents.h"
#include "runner.h"

// Faults met while the game plays: the log and the screenshots that cannot
// be written, the window closed while every tree is blocked, and guards
// that never move. Whatever happens, the game goes on or ends cleanly when
// its window closes, and each fault leaves its debug line.

namespace {

const QStringList watchedLines = {"player caught", "new game", "runner", "exit enemy", "Could not",
                                  "signal", "action asked for"};

// A document with the player's tree (uid 10) and the guard's (uid 7). The
// loop's "repeat" is not declared, so every loop repeats for the whole game.
QByteArray document(const QString &player, const QString &guard)
{
    return QStringLiteral(R"(<data name="faults">
  <nodetypes>
    <nodetype classname="btLoopNode" name="loop" category="decorator"/>
    <nodetype classname="[selector]" name="selector" category="composite"/>
    <nodetype classname="goUpNode" name="up" category="action"/>
    <nodetype classname="goDownNode" name="down" category="action"/>
    <nodetype classname="goLeftNode" name="left" category="action"/>
    <nodetype classname="goRightNode" name="right" category="action"/>
    <nodetype classname="relativeForward" name="forward" category="action"/>
    <nodetype classname="relativeBack" name="back" category="action"/>
    <nodetype classname="relativeLeft" name="turn left" category="action"/>
    <nodetype classname="relativeRight" name="turn right" category="action"/>
    <nodetype classname="moveCloserUpDown" name="rows" category="action"/>
    <nodetype classname="moveCloserLeftRight" name="columns" category="action"/>
    <nodetype classname="isClose" name="close" category="condition">
      <property name="distance" datatype="int"/>
    </nodetype>
    <nodetype classname="isCollided" name="collided" category="condition"/>
    <nodetype classname="btParallelNode" name="parallel" category="composite"/>
    <nodetype classname="keepChecking" name="keep checking" category="condition"/>
    <nodetype classname="btProbSelectorNode" name="chance" category="composite"/>
    <nodetype classname="stubbornNode" name="stubborn" category="action"/>
  </nodetypes>
  <behaviortrees>
    <behaviortree uid="10" name="player">%1</behaviortree>
    <behaviortree uid="7" name="guard">%2</behaviortree>
  </behaviortrees>
</data>
)")
        .arg(player, guard)
        .toUtf8();
}

// Tree bodies. The shuttle keeps to row 12, which holds no goal and which
// the guard never reaches unless it hunts: such games end only by Reset.
const QString shuttle = R"(<node nodetype="btLoopNode" name="shuttle">
      <node nodetype="goLeftNode"/><node nodetype="goRightNode"/></node>)";
const QString hunt = R"(<node nodetype="btLoopNode" name="hunt">
      <node nodetype="moveCloserUpDown"/><node nodetype="moveCloserLeftRight"/></node>)";
const QString relativeMoves = R"(<node nodetype="[selector]" name="next move">
      <decorator nodetype="btLoopNode"/>
      <node nodetype="relativeForward"/><node nodetype="relativeLeft"/>
      <node nodetype="relativeRight"/><node nodetype="relativeBack"/></node>)";
const QString absoluteMoves = R"(<node nodetype="[selector]" name="next move">
      <decorator nodetype="btLoopNode"/>
      <node nodetype="goUpNode"/><node nodetype="goLeftNode"/>
      <node nodetype="goRightNode"/><node nodetype="goDownNode"/></node>)";
const QString watchCollisions = R"(<node nodetype="btLoopNode" name="watch">
      <node nodetype="isCollided"/></node>)";
// A watcher beside the moves, each in a worker thread of the parallel node.
const QString watchWhileMoving = R"(<node nodetype="btParallelNode" name="watch and move">
      <decorator nodetype="btLoopNode"/>
      <node nodetype="isCollided"/>
      <node nodetype="[selector]"><node nodetype="relativeForward"/><node nodetype="relativeLeft"/>
      <node nodetype="relativeRight"/><node nodetype="relativeBack"/></node></node>)";
const QString loopOverCondition = R"(<node nodetype="btLoopNode" name="look">
      <node nodetype="isClose"><property name="distance" value="0"/></node></node>)";
const QString emptyLoop = R"(<node nodetype="btLoopNode" name="idle"/>)";
const QString conditionOnce = R"(<node nodetype="isClose" name="look once">
      <property name="distance" value="0"/></node>)";

// The player keeps checking whether it was caught while it wanders: a
// watcher under keepChecking, beside the moves.
const QString checkWhileWandering = R"(<node nodetype="btParallelNode" name="check and wander">
      <decorator nodetype="btLoopNode"/>
      <node nodetype="keepChecking" name="keep checking"><node nodetype="isCollided"/></node>
      <node nodetype="btLoopNode" name="wander"><node nodetype="btProbSelectorNode">
        <node nodetype="relativeForward"/><node nodetype="relativeLeft"/>
        <node nodetype="relativeRight"/><node nodetype="relativeBack"/></node></node></node>)";
const QString stubborn = R"(<node nodetype="stubbornNode" name="stubborn"/>)";

const QString logHeader = QStringLiteral(
    ";Board;Killtime;Avg Killtime;Interest;Challenge;Behavior Div;Spatial Div;Max Deviation;Standard Deviation;");

Agent *guardOf(Game *game)
{
    const QList<Runner *> runners = game->currentRunners();
    return runners.isEmpty() ? nullptr : runners.last()->getTarget()->target;
}

// Whether the figure's watcher (its isCollided node) is running now: its
// tree has gone into the watch. figure: 0 the player, 1 the guard.
bool watcherRuns(Game *game, int figure)
{
    QList<btNode *> nodes{game->drivenFigures().value(figure).tree};
    while (!nodes.isEmpty()) {
        btNode *node = nodes.takeLast();
        if (!node)
            continue;
        if (node->type() && qstrcmp(node->type()->metaObject()->className(), "isCollided") == 0
            && node->statistics().onPath)
            return true;
        nodes += node->children();
    }
    return false;
}

QPushButton *resetButton(MainWindow &window)
{
    return window.findChild<QPushButton *>(QStringLiteral("pushButton_5"));
}

// Closes the window and checks that the game ended cleanly: every runner
// joined within the scene's limit (none left running), every tree that
// started (treesStarted, or as many as wrote "runner") unwound.
void closeCleanly(MainWindow &window, const ChaseLines &lines, int treesStarted = -1)
{
    QVERIFY(window.close());
    QVERIFY(!window.isVisible());
    QVERIFY2(window.scene()->currentRunners().isEmpty(), "a runner thread was left running");
    QCOMPARE(lines.starting(QStringLiteral("runner of")), QStringList());
    if (treesStarted < 0)
        treesStarted = lines.exactly(QStringLiteral("runner"));
    QCOMPARE(lines.count(QStringLiteral("exit enemy")), treesStarted);
}

} // namespace

// Ignores the end of the game: keeps its thread until released, then asks
// its figure for a move and notes the answer. Stands for a node type that
// does not return within the scene's shutdown limit.
class stubbornNode : public btNodeType
{
    Q_OBJECT
public:
    Q_INVOKABLE stubbornNode() = default;
    bool run(btCharacter *self) override
    {
        holdUntil([] { return released.load(); });
        const bool moved = static_cast<Enemy *>(self)->goUp();
        answer.store(moved ? 1 : 0);
        return false;
    }
    static inline std::atomic<bool> released{false};
    // -1 until the move after the release has returned.
    static inline std::atomic<int> answer{-1};
};

Registration<stubbornNode> stubbornNode_registration_(new stubbornNode);

class tst_Faults : public QObject
{
    Q_OBJECT
private slots:
    void logRowsFailMidRun_data();
    void logRowsFailMidRun();
    void screenshotsCannotBeWritten();
    void closeWhileEveryTreeIsBlocked_data();
    void closeWhileEveryTreeIsBlocked();
    void guardThatNeverMoves_data();
    void guardThatNeverMoves();
    void keepCheckingOverAWatcherPlaysOn();
    void runnerLeftRunningKeepsItsFigure();
};

void tst_Faults::logRowsFailMidRun_data()
{
    // Permission bits cannot make an open log fail: the descriptor keeps
    // its access mode, and root writes past them anyway. So the game's own
    // descriptor is pointed at something that refuses writes, which works
    // for root and for other users alike.
    QTest::addColumn<QString>("device");
    QTest::addColumn<int>("access");
    QTest::addColumn<QString>("reason");
    QTest::newRow("disk full") << "/dev/full" << int(O_WRONLY) << "No space left on device";
    QTest::newRow("read-only descriptor") << "log.txt" << int(O_RDONLY) << "Bad file descriptor";
}

void tst_Faults::logRowsFailMidRun()
{
    QFETCH(QString, device);
    QFETCH(int, access);
    QFETCH(QString, reason);
    MazeDirectory directory(document(shuttle, hunt));
    ChaseLines lines(DebugLines::PassOn::No, watchedLines);
    MainWindow window;
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    Game *game = window.scene();
    QVERIFY(game->logFile && game->logFile->isOpen());

    QTRY_VERIFY_WITH_TIMEOUT(lines.count("player caught") >= 1, 60000);
    const int descriptor = game->logFile->handle();
    const int saved = ::dup(descriptor);
    const int refusing = ::open(QFile::encodeName(device).constData(), access | O_CLOEXEC);
    QVERIFY(saved >= 0 && refusing >= 0);
    // Rows are written in this thread, so none is half written here.
    QCOMPARE(::dup2(refusing, descriptor), descriptor);
    const int capturedBefore = lines.count("player caught");
    const int gamesBefore = game->gameCounter;

    QTRY_VERIFY_WITH_TIMEOUT(lines.count("player caught") >= capturedBefore + 2, 60000);
    QCOMPARE(::dup2(saved, descriptor), descriptor);
    ::close(saved);
    ::close(refusing);
    const int failed = lines.count("player caught") - capturedBefore;
    const QString failure = QStringLiteral("Could not write to log.txt: ") + reason;
    QCOMPARE(lines.starting("Could not"), QStringList(failed, failure));
    // The game went on: every capture starts the next game.
    QTRY_VERIFY_WITH_TIMEOUT(game->gameCounter >= gamesBefore + failed, 30000);

    // Once the log takes writes again, the rows held back go out ahead of
    // the next one: none is lost.
    QTRY_VERIFY_WITH_TIMEOUT(lines.count("player caught") > capturedBefore + failed, 60000);
    closeCleanly(window, lines);
    QCOMPARE(lines.count("Could not"), failed);

    const QList<QByteArray> log = directory.read("log.txt").split('\n');
    QCOMPARE(log.last(), QByteArray());
    QCOMPARE(log.first(), logHeader.toUtf8());
    QCOMPARE(log.size() - 2, lines.count("player caught"));
    for (int i = 1; i < log.size() - 1; ++i) {
        const QList<QByteArray> fields = log[i].split(';');
        QCOMPARE(fields.size(), 9);
        QCOMPARE(fields[0].split(':').size(), 225);
    }
}

void tst_Faults::screenshotsCannotBeWritten()
{
    // A directory where a screenshot should go cannot be replaced by the
    // picture, for root and for other users alike (permission bits on the
    // working directory would not stop root).
    MazeDirectory directory(document(shuttle, watchCollisions));
    QVERIFY(QDir(directory.filePath(".")).mkdir("game00000.png"));
    QVERIFY(QDir(directory.filePath(".")).mkdir("game00001.png"));
    ChaseLines lines(DebugLines::PassOn::No, watchedLines);
    MainWindow window;
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    Game *game = window.scene();
    QPushButton *reset = resetButton(window);
    QVERIFY(reset);

    for (int round = 1; round <= 3; ++round) {
        reset->click();
        QTRY_COMPARE_WITH_TIMEOUT(game->gameCounter, round, 30000);
        QTRY_COMPARE_WITH_TIMEOUT(lines.exactly("runner"), 2 * (round + 1), 30000);
    }

    QCOMPARE(lines.starting("Could not"),
             QStringList({"Could not save screenshot game00000.png", "Could not save screenshot game00001.png"}));
    QFile third(directory.filePath("game00002.png"));
    QVERIFY(third.open(QIODevice::ReadOnly));
    QCOMPARE(third.read(4), QByteArray("\x89PNG"));
    // The game went on: the counter shows every game, the trees run.
    QCOMPARE(window.findChild<QLCDNumber *>("lcdNumber")->intValue(), 3);
    for (Runner *runner : game->currentRunners())
        QVERIFY(runner->isRunning());
    closeCleanly(window, lines, 8);
}

void tst_Faults::closeWhileEveryTreeIsBlocked_data()
{
    QTest::addColumn<QString>("player");
    QTest::addColumn<QString>("guard");
    QTest::newRow("relative moves, no time limit") << relativeMoves << relativeMoves;
    QTest::newRow("absolute moves, 30 s limit") << absoluteMoves << absoluteMoves;
    QTest::newRow("watchers") << watchCollisions << watchCollisions;
    QTest::newRow("a move and a watcher") << relativeMoves << watchCollisions;
    QTest::newRow("parallel workers") << watchWhileMoving << watchWhileMoving;
}

void tst_Faults::closeWhileEveryTreeIsBlocked()
{
    QFETCH(QString, player);
    QFETCH(QString, guard);
    MazeDirectory directory(document(player, guard));
    ChaseLines lines(DebugLines::PassOn::No, watchedLines);
    MainWindow window;
    Game *game = window.scene();
    Agent *figures[] = {game->marker, guardOf(game)};
    QVERIFY(figures[0] && figures[1]);
    // The trees' first requests wait in the event queue. A step that takes
    // ten minutes answers none of them: a tree whose move is accepted stays
    // blocked in it.
    for (Agent *figure : figures)
        figure->timer->setDuration(600000);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));

    QTRY_COMPARE_WITH_TIMEOUT(lines.exactly("runner"), 2, 30000);
    // A figure whose tree only watches never starts a step.
    const bool watching[] = {player == watchCollisions, guard == watchCollisions};
    for (int i = 0; i < 2; ++i) {
        if (!watching[i])
            QTRY_COMPARE_WITH_TIMEOUT(figures[i]->timer->state(), QTimeLine::Running, 30000);
    }
    // A watcher waits for a move that never comes: close once it is in it.
    for (int i = 0; i < 2; ++i) {
        if (watching[i])
            QTRY_VERIFY_WITH_TIMEOUT(watcherRuns(game, i), 30000);
    }
    QCOMPARE(lines.count("exit enemy"), 0);

    closeCleanly(window, lines, 2);
}

void tst_Faults::guardThatNeverMoves_data()
{
    QTest::addColumn<QString>("guard");
    QTest::addColumn<bool>("guardTreeEndsAtOnce");
    QTest::newRow("loop over a condition") << loopOverCondition << false;
    QTest::newRow("waits in a watcher") << watchCollisions << false;
    QTest::newRow("loop with nothing in it") << emptyLoop << false;
    QTest::newRow("tree that ends at once") << conditionOnce << true;
}

void tst_Faults::guardThatNeverMoves()
{
    QFETCH(QString, guard);
    QFETCH(bool, guardTreeEndsAtOnce);
    MazeDirectory directory(document(shuttle, guard));
    ChaseLines lines(DebugLines::PassOn::No, watchedLines);
    MainWindow window;
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    Game *game = window.scene();
    const QPoint guardStart = guardOf(game)->currentSquare();
    QPushButton *reset = resetButton(window);
    QVERIFY(reset);

    for (int round = 1; round <= 2; ++round) {
        QSignalSpy playerSteps(game->marker, &Agent::enteredNewCell);
        QTRY_COMPARE_WITH_TIMEOUT(lines.exactly("runner"), 2 * round, 30000);
        if (guardTreeEndsAtOnce) {
            QTRY_COMPARE_WITH_TIMEOUT(lines.count("exit enemy"), 2 * round - 1, 30000);
            QTRY_VERIFY_WITH_TIMEOUT(game->currentRunners().constLast()->isFinished(), 30000);
        }
        // The game goes on while the player shuttles, and the guard's tree
        // ending (its runner's last signal delivered) does not end it.
        QTRY_VERIFY_WITH_TIMEOUT(playerSteps.count() >= 2, 30000);
        QVERIFY(deliverPostedEvents());
        QCOMPARE(game->gameCounter, round - 1);
        reset->click();
        QTRY_COMPARE_WITH_TIMEOUT(game->gameCounter, round, 30000);
    }
    QTRY_COMPARE_WITH_TIMEOUT(lines.exactly("runner"), 6, 30000);
    QCOMPARE(guardOf(game)->currentSquare(), guardStart);
    QCOMPARE(lines.count("player caught"), 0);
    closeCleanly(window, lines, 6);
}

void tst_Faults::keepCheckingOverAWatcherPlaysOn()
{
    MazeDirectory directory(document(checkWhileWandering, hunt));
    ChaseLines lines(DebugLines::PassOn::No, watchedLines + QStringList{"is close enough"});
    MainWindow window;
    window.scene()->setShutdownLimit(3000);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    Game *game = window.scene();

    // Captures end games and new ones start, again and again.
    QTRY_VERIFY_WITH_TIMEOUT(game->gameCounter >= 3, 90000);
    QVERIFY(lines.count("is close enough") >= 1);
    QVERIFY(lines.count("player caught") >= 1);
    closeCleanly(window, lines);
}

void tst_Faults::runnerLeftRunningKeepsItsFigure()
{
    MazeDirectory directory(document(shuttle, stubborn));
    ChaseLines lines(DebugLines::PassOn::No, watchedLines);
    auto *window = new MainWindow;
    Game *game = window->scene();
    game->setShutdownLimit(300);
    window->show();
    QVERIFY(QTest::qWaitForWindowExposed(window));
    QTRY_COMPARE_WITH_TIMEOUT(lines.exactly("runner"), 2, 30000);
    const QPointer<Agent> guard = guardOf(game);
    QVERIFY(guard);

    window->close();
    QCOMPARE(lines.starting("runner of"),
             QStringList{"runner of mr. brack 0 did not end within 300 ms; left running"});
    delete window;
    // The tree left running may still reach for its figure: it must be there.
    QVERIFY(guard);

    // Released, its move is answered false at once: nobody plays any more.
    stubbornNode::released = true;
    QTRY_COMPARE_WITH_TIMEOUT(stubbornNode::answer.load(), 0, 10000);
    QTRY_COMPARE_WITH_TIMEOUT(lines.count("exit enemy"), 2, 10000);
}

QTEST_MAIN(tst_Faults)
#include "tst_faults_threaded.moc"
