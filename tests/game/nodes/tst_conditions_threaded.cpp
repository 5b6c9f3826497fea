// The condition node types: isClose and the four watchers, run from a tree
// thread against a real controller and figure on a board of walls. A move
// event for the watchers is a refused move of the figure, made in this (the
// GUI) thread: the figure then wakes its controller's event condition.
#include <QBrush>
#include <QDir>
#include <QPen>
#include <QTemporaryDir>
#include <QtTest>
#include <memory>

#include "btfactory.h"
#include "btnode.h"
#include "enemy.h"
#include "game.h"
#include "mazescene.h"
#include "guard.h"
#include "nodetestkit.h"
#include "player.h"
#include "tsanannotations.h"

namespace {

// Sends the figure against a wall every few milliseconds until run ends or
// count events were made; whether run ended.
bool makeMoveEvents(TreeRun &run, GameItem *figure, int count = 500)
{
    for (int i = 0; i < count && !run.done(); ++i) {
        figure->goUp();
        TreeRun::deliverEvents(10);
    }
    return run.finish(1000);
}

btNode *makeNode(const QString &key)
{
    btNode *node = btFactory::instance()->newObject(key);
    Q_ASSERT(node);
    return node;
}

} // namespace

class tst_Conditions : public QObject
{
    Q_OBJECT
public:
    // What a watcher row sets up so that its condition holds (or not).
    enum Condition { Collided, OnGoal, OnCell, ChildSucceeds };
    Q_ENUM(Condition)
    // How a watcher row asks the watcher to stop.
    enum Stop { FlagBeforeTheRun, FlagWhileWaiting, ThinkingWhileWaiting };
    Q_ENUM(Stop)

private slots:
    void initTestCase();
    void init();
    void cleanupTestCase();

    void watcherSucceedsAfterMoveEvent_data();
    void watcherSucceedsAfterMoveEvent();
    void watcherStops_data();
    void watcherStops();
    void goalCellIsCollectedOnce();
    void keepCheckingRunsChildOncePerWake();
    void keepCheckingWithoutChildFails();
    void keepCheckingDoesNotSpinOnItsChildsRefusals();
    void watchersNestUnderKeepChecking_data();
    void watchersNestUnderKeepChecking();
    void childsOwnEventsDoNotRunItAgain();
    void watcherTestsAtItsLimit();

    void isCloseResult_data();
    void isCloseResult();
    void isCloseRecoloursPlayerOnly_data();
    void isCloseRecoloursPlayerOnly();

private:
    // Makes the row's condition hold (holds true) or not for figure and node.
    void prepare(Condition condition, bool holds, Agent *figure, btNode *node);

    std::unique_ptr<WalledScene> maze;
    Game *walls = nullptr;
};

void tst_Conditions::initTestCase()
{
    maze = std::make_unique<WalledScene>();
    walls = maze->game;
}

void tst_Conditions::init()
{
    maze->clearGoals();
}

void tst_Conditions::cleanupTestCase()
{
    maze.reset();
}

void tst_Conditions::prepare(Condition condition, bool holds, Agent *figure, btNode *node)
{
    switch (condition) {
    case Collided:
        figure->collided = holds;
        break;
    case OnGoal:
        figure->setSquare(4, 3);
        walls->board[4][3]->setGoal(holds);
        break;
    case OnCell:
        node->type()->setProperty("x", 7);
        node->type()->setProperty("y", 3);
        // Column and row swapped does not count.
        figure->setSquare(holds ? 7 : 3, holds ? 3 : 7);
        break;
    case ChildSucceeds:
        makeRecordingNode("check", node, holds);
        break;
    }
}

void tst_Conditions::watcherSucceedsAfterMoveEvent_data()
{
    QTest::addColumn<QString>("key");
    QTest::addColumn<Condition>("condition");
    QTest::newRow("isCollided, figure collided") << "isCollided" << Collided;
    QTest::newRow("btGoalNode, figure on an uncollected goal") << "btGoalNode" << OnGoal;
    QTest::newRow("btWonNode, figure on column x, row y") << "btWonNode" << OnCell;
    QTest::newRow("keepChecking, child succeeds") << "keepChecking" << ChildSucceeds;
}

void tst_Conditions::watcherSucceedsAfterMoveEvent()
{
    QFETCH(QString, key);
    QFETCH(Condition, condition);

    HeldFigures held;
    auto *figure = held(new Guard(walls, QPoint(1, 1)));
    Enemy controller(figure, nullptr);
    QScopedPointer<btNode> node(makeNode(key));
    prepare(condition, true, figure, node.data());
    ChaseLines lines;

    TreeRun run([&] { return node->runBehavior(&controller); }, [&] { controller.stopThinking(); });
    // A condition that holds from the start is seen only at a move event.
    TreeRun::deliverEvents(200);
    QVERIFY(!run.done());

    QVERIFY(makeMoveEvents(run, figure));
    QCOMPARE(run.result(), true);
    QCOMPARE(node->type()->stopFlag(), false);
    if (condition == OnGoal)
        QCOMPARE(walls->board[4][3]->goal(), false);
    if (condition == ChildSucceeds) {
        QVERIFY(lines.count("is close enough") >= 1);
        QCOMPARE(lines.count("yes it is"), 1);
    }
}

void tst_Conditions::watcherStops_data()
{
    QTest::addColumn<QString>("key");
    QTest::addColumn<Condition>("condition");
    QTest::addColumn<Stop>("stop");
    QTest::addColumn<bool>("flagAfter");
    QTest::newRow("isCollided, stop flag before the run: cleared") << "isCollided" << Collided << FlagBeforeTheRun << false;
    QTest::newRow("btGoalNode, stop flag before the run: left raised") << "btGoalNode" << OnGoal << FlagBeforeTheRun << true;
    QTest::newRow("btWonNode, stop flag before the run: left raised") << "btWonNode" << OnCell << FlagBeforeTheRun << true;
    QTest::newRow("keepChecking, stop flag before the run: cleared") << "keepChecking" << ChildSucceeds << FlagBeforeTheRun << false;
    QTest::newRow("isCollided, stop flag while waiting: cleared") << "isCollided" << Collided << FlagWhileWaiting << false;
    QTest::newRow("btGoalNode, stop flag while waiting: left raised") << "btGoalNode" << OnGoal << FlagWhileWaiting << true;
    QTest::newRow("btWonNode, stop flag while waiting: left raised") << "btWonNode" << OnCell << FlagWhileWaiting << true;
    QTest::newRow("keepChecking, stop flag while waiting: cleared") << "keepChecking" << ChildSucceeds << FlagWhileWaiting << false;
    QTest::newRow("isCollided, stops thinking while waiting") << "isCollided" << Collided << ThinkingWhileWaiting << false;
    QTest::newRow("btGoalNode, stops thinking while waiting") << "btGoalNode" << OnGoal << ThinkingWhileWaiting << false;
    QTest::newRow("btWonNode, stops thinking while waiting") << "btWonNode" << OnCell << ThinkingWhileWaiting << false;
    QTest::newRow("keepChecking, stops thinking while waiting") << "keepChecking" << ChildSucceeds << ThinkingWhileWaiting << false;
}

// A watcher asked to stop fails, whether the stop flag was raised before
// it ran (it fails at once, without looking even at a condition that
// holds) or while it waits, or the character stopped thinking then (no
// wake follows: it must notice by itself, well before its 30000 ms limit).
// The flag is cleared or left raised as the node type does it; one left
// raised fails every later run at once.
void tst_Conditions::watcherStops()
{
    QFETCH(QString, key);
    QFETCH(Condition, condition);
    QFETCH(Stop, stop);
    QFETCH(bool, flagAfter);

    HeldFigures held;
    auto *figure = held(new Guard(walls, QPoint(1, 1)));
    Enemy controller(figure, nullptr);
    QScopedPointer<btNode> node(makeNode(key));
    const bool beforeTheRun = stop == FlagBeforeTheRun;
    prepare(condition, beforeTheRun, figure, node.data());
    if (beforeTheRun)
        node->type()->setStopFlag(true);

    TreeRun run([&] { return node->runBehavior(&controller); }, [&] { controller.stopThinking(); });
    if (!beforeTheRun) {
        // Move events whose test fails keep the watcher waiting.
        for (int i = 0; i < 5; ++i) {
            figure->goUp();
            TreeRun::deliverEvents(20);
        }
        QVERIFY(!run.done());
        if (stop == FlagWhileWaiting)
            node->type()->setStopFlag(true);
        else
            controller.stopThinking();
    }
    QVERIFY(run.finish(5000));
    QCOMPARE(run.result(), false);
    QCOMPARE(node->type()->stopFlag(), flagAfter);
    // The goal is not collected (before the run it was one).
    if (condition == OnGoal)
        QCOMPARE(walls->board[4][3]->goal(), beforeTheRun);

    if (flagAfter) {
        TreeRun again([&] { return node->runBehavior(&controller); }, [&] { controller.stopThinking(); });
        QVERIFY(again.finish(5000));
        QCOMPARE(again.result(), false);
    }
}

void tst_Conditions::goalCellIsCollectedOnce()
{
    HeldFigures held;
    auto *figure = held(new Guard(walls, QPoint(1, 1)));
    Enemy controller(figure, nullptr);
    QScopedPointer<btNode> node(makeNode("btGoalNode"));
    prepare(OnGoal, true, figure, node.data());

    TreeRun first([&] { return node->runBehavior(&controller); }, [&] { controller.stopThinking(); });
    QVERIFY(makeMoveEvents(first, figure));
    QCOMPARE(first.result(), true);
    QCOMPARE(walls->board[4][3]->goal(), false);

    TreeRun second([&] { return node->runBehavior(&controller); }, [&] { controller.stopThinking(); });
    QVERIFY(!makeMoveEvents(second, figure, 10));
    node->type()->setStopFlag(true);
    QVERIFY(second.finish(5000));
    QCOMPARE(second.result(), false);
}

void tst_Conditions::keepCheckingRunsChildOncePerWake()
{
    HeldFigures held;
    auto *figure = held(new Guard(walls, QPoint(1, 1)));
    Enemy controller(figure, nullptr);
    QScopedPointer<btNode> node(makeNode("keepChecking"));
    btNode *child = makeRecordingNode("check", node.data(), false);
    ChaseLines lines;

    TreeRun run([&] { return node->runBehavior(&controller); }, [&] { controller.stopThinking(); });
    QVERIFY(!makeMoveEvents(run, figure, 10));
    node->type()->setStopFlag(true);
    QVERIFY(run.finish(5000));
    QCOMPARE(run.result(), false);

    // Events that fall while the child runs are seen together at the next
    // wait, so there may be fewer checks than events, but never a check
    // without one.
    const int runs = recordingNode::of(child)->runs;
    QVERIFY(runs >= 1);
    QVERIFY(runs <= 10);
    QCOMPARE(lines.count("is close enough"), runs);
    QCOMPARE(lines.count("yes it is"), 0);
}

// The child's own refused moves are move events too; they fall while the
// child runs and must not run it again, or keepChecking spins (thousands of
// runs a second) while its figure stands against the wall.
void tst_Conditions::keepCheckingDoesNotSpinOnItsChildsRefusals()
{
    HeldFigures held;
    auto *figure = held(new Guard(walls, QPoint(1, 1)));
    Enemy controller(figure, nullptr);
    QScopedPointer<btNode> node(makeNode("keepChecking"));
    node->appendChild(makeNode("goLeftNode"));
    ChaseLines lines;

    TreeRun run([&] { return node->runBehavior(&controller); }, [&] { controller.stopThinking(); });
    // Events from outside until the watch has seen one and run the child.
    for (int i = 0; i < 500 && lines.count("is close enough") == 0; ++i) {
        figure->goUp();
        TreeRun::deliverEvents(10);
    }
    QVERIFY(lines.count("is close enough") >= 1);
    const int first = lines.count("is close enough");
    TreeRun::deliverEvents(500);
    node->type()->setStopFlag(true);
    controller.wakeWaiters();
    QVERIFY(run.finish(5000));
    QCOMPARE(run.result(), false);
    // No event from outside since: the child's refusals are no reason for
    // another run (the stop may add one).
    const int later = lines.count("is close enough") - first;
    QVERIFY2(later <= 1, qPrintable(QStringLiteral("%1 more runs").arg(later)));
}

void tst_Conditions::keepCheckingWithoutChildFails()
{
    HeldFigures held;
    auto *figure = held(new Guard(walls, QPoint(1, 1)));
    Enemy controller(figure, nullptr);
    QScopedPointer<btNode> node(makeNode("keepChecking"));
    node->setName("watch the player");
    ChaseLines lines;

    TreeRun run([&] { return node->runBehavior(&controller); });
    QVERIFY(run.finish(5000));
    QCOMPARE(run.result(), false);
    QCOMPARE(lines.lines(), QStringList{"keepChecking without a child: watch the player"});
}

void tst_Conditions::watchersNestUnderKeepChecking_data()
{
    // The tree under keepChecking, as node type keys with their depth; the
    // figure is collided, so each isCollided holds at its next move event.
    QTest::addColumn<QStringList>("keys");
    QTest::addColumn<QList<int>>("depths");
    QTest::newRow("isCollided") << QStringList{"isCollided"} << QList<int>{1};
    QTest::newRow("keepChecking over isCollided")
        << QStringList{"keepChecking", "isCollided"} << QList<int>{1, 2};
    QTest::newRow("a parallel node with isCollided beside another watcher")
        << QStringList{"btParallelNode", "isCollided", "btWonNode"} << QList<int>{1, 2, 2};
}

void tst_Conditions::watchersNestUnderKeepChecking()
{
    QFETCH(QStringList, keys);
    QFETCH(QList<int>, depths);
    HeldFigures held;
    auto *figure = held(new Guard(walls, QPoint(1, 1)));
    figure->collided = true;
    Enemy controller(figure, nullptr);
    QScopedPointer<btNode> root(makeNode("keepChecking"));
    QList<btNode *> parents{root.data()};
    for (int i = 0; i < keys.size(); ++i) {
        btNode *node = makeNode(keys.at(i));
        parents.resize(depths.at(i));
        parents.last()->appendChild(node);
        parents << node;
    }
    ChaseLines lines;

    TreeRun run([&] { return root->runBehavior(&controller); }, [&] { controller.stopThinking(); });
    QVERIFY(makeMoveEvents(run, figure));
    QVERIFY(run.result());
    QVERIFY(lines.count("yes it is") >= 1);
}

void tst_Conditions::childsOwnEventsDoNotRunItAgain()
{
    // The child's first run makes a move event of its own (the figure's
    // refused move, in the GUI thread) and fails; that event is passed
    // over, not a reason to run the child again. The next event from
    // outside runs it again, and it succeeds.
    HeldFigures held;
    auto *figure = held(new Guard(walls, QPoint(1, 1)));
    Enemy controller(figure, nullptr);
    QScopedPointer<btNode> node(makeNode("keepChecking"));
    btNode *child = makeRecordingNode("check", node.data(), false);
    recordingNode *check = recordingNode::of(child);
    check->onRun = [figure, check](btCharacter *) {
        if (check->runs == 1) {
            // Qt hands the call over out of the thread sanitizer's sight.
            const TsanQueuedPost posting;
            QMetaObject::invokeMethod(figure, [figure] { figure->goUp(); }, Qt::BlockingQueuedConnection);
        }
        check->result = check->runs > 1;
    };

    TreeRun run([&] { return node->runBehavior(&controller); }, [&] { controller.stopThinking(); });
    for (int i = 0; i < 500 && check->runs == 0; ++i) {
        figure->goUp();
        TreeRun::deliverEvents(10);
    }
    TreeRun::deliverEvents(300);
    QCOMPARE(check->runs.load(), 1);
    figure->goUp();
    QVERIFY(run.finish(5000));
    QVERIFY(run.result());
    QCOMPARE(check->runs.load(), 2);
}

void tst_Conditions::watcherTestsAtItsLimit()
{
    // No move event comes: at the end of its limit the watcher tests anyway.
    HeldFigures held;
    auto *figure = held(new Guard(walls, QPoint(1, 1)));
    figure->collided = true;
    Enemy controller(figure, nullptr);
    controller.setTimeLimits(30000, 300);
    QScopedPointer<btNode> node(makeNode("isCollided"));
    TreeRun run([&] { return node->runBehavior(&controller); }, [&] { controller.stopThinking(); });
    QVERIFY(run.finish(5000));
    QVERIFY(run.result());
}

void tst_Conditions::isCloseResult_data()
{
    QTest::addColumn<QVariant>("distance");
    QTest::addColumn<QList<QPoint>>("objectives");
    QTest::addColumn<bool>("close");
    // The objective left with a dotted outline, -1 for none.
    QTest::addColumn<int>("dotted");
    // The figure stands on (5, 5).
    QTest::newRow("distance 3, objective at 2") << QVariant(3) << QList<QPoint>{{6, 6}} << true << 0;
    QTest::newRow("distance 3, objective at exactly 3") << QVariant(3) << QList<QPoint>{{7, 4}} << false << 0;
    QTest::newRow("distance 3, the nearer of two decides") << QVariant(3) << QList<QPoint>{{12, 12}, {5, 3}} << true << 1;
    QTest::newRow("two at 4 and 4, the earlier is chosen") << QVariant(5) << QList<QPoint>{{9, 5}, {5, 1}} << true << 0;
    QTest::newRow("distance absent") << QVariant() << QList<QPoint>{{5, 5}} << false << 0;
    QTest::newRow("distance declared, left unset") << QVariant("int") << QList<QPoint>{{5, 6}} << false << 0;
    QTest::newRow("no objectives, distance 30") << QVariant(30) << QList<QPoint>{} << false << -1;
    QTest::newRow("no objectives, distance 31") << QVariant(31) << QList<QPoint>{} << true << -1;
}

void tst_Conditions::isCloseResult()
{
    QFETCH(QVariant, distance);
    QFETCH(QList<QPoint>, objectives);
    QFETCH(bool, close);
    QFETCH(int, dotted);

    HeldFigures held;
    auto *figure = held(new Guard(walls, QPoint(5, 5)));
    QList<Agent *> others;
    for (const QPoint &at : objectives) {
        auto *objective = held(new Guard(walls, at));
        objective->setPen(QPen(Qt::DashLine));
        others << objective;
        figure->addObjective(objective);
    }
    Enemy controller(figure, nullptr);
    controller.thename = "mr. brack 0";
    QScopedPointer<btNode> node(makeNode("isClose"));
    if (distance.isValid())
        node->type()->setProperty("distance", distance);
    ChaseLines lines;

    TreeRun run([&] { return node->runBehavior(&controller); });
    QVERIFY(run.finish());
    QCOMPARE(run.result(), close);
    for (int i = 0; i < others.size(); ++i)
        QTRY_COMPARE(others[i]->pen().style(), i == dotted ? Qt::DotLine : Qt::SolidLine);
    QCOMPARE(lines.count("squares: "), objectives.size());
    if (dotted >= 0)
        QVERIFY(lines.lines().contains("mr. brack 0 closest: " + QDebug::toString(objectives[dotted])));
}

void tst_Conditions::isCloseRecoloursPlayerOnly_data()
{
    QTest::addColumn<bool>("onPlayer");
    QTest::addColumn<int>("distance");
    QTest::addColumn<QColor>("fill");
    // The player on (5, 5) with guards at distances 4 and 4; or a guard on
    // (5, 5) with the player at distance 4.
    QTest::newRow("player, close: blue") << true << 5 << QColor(Qt::blue);
    QTest::newRow("player, not close: magenta") << true << 4 << QColor(Qt::magenta);
    QTest::newRow("guard, close: fill unchanged") << false << 5 << QColor(Qt::green);
    QTest::newRow("guard, not close: fill unchanged") << false << 4 << QColor(Qt::green);
}

void tst_Conditions::isCloseRecoloursPlayerOnly()
{
    QFETCH(bool, onPlayer);
    QFETCH(int, distance);
    QFETCH(QColor, fill);

    HeldFigures held;
    QList<Agent *> figures;
    Agent *figure = held(onPlayer ? static_cast<Agent *>(new Player(walls, QPoint(5, 5))) : new Guard(walls, QPoint(5, 5)));
    figure->setBrush(QBrush(Qt::green, Qt::SolidPattern));
    figures << figure;
    if (onPlayer) {
        figures << held(new Guard(walls, QPoint(9, 5))) << held(new Guard(walls, QPoint(5, 1)));
    } else {
        figures << held(new Player(walls, QPoint(5, 9)));
    }
    for (int i = 1; i < figures.size(); ++i) {
        figures[i]->setBrush(QBrush(Qt::green, Qt::SolidPattern));
        figure->addObjective(figures[i]);
    }
    Enemy controller(figure, nullptr);
    QScopedPointer<btNode> node(makeNode("isClose"));
    node->type()->setProperty("distance", distance);

    TreeRun run([&] { return node->runBehavior(&controller); });
    QVERIFY(run.finish());
    QCOMPARE(run.result(), distance > 4);
    QTRY_COMPARE(figures[1]->pen().style(), Qt::DotLine);
    QTRY_COMPARE(figure->brush().color(), fill);
    for (int i = 1; i < figures.size(); ++i)
        QCOMPARE(figures[i]->brush().color(), QColor(Qt::green));
    if (onPlayer)
        QCOMPARE(figures[2]->pen().style(), Qt::SolidLine);
}

QTEST_MAIN(tst_Conditions)
#include "tst_conditions_threaded.moc"
