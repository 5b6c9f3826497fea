// The action handshake driven from real tree threads: a figure's
// controller asks, the figure answers in the GUI thread. Also the runner
// thread that runs a controller's tree.
#include <QTimeLine>
#include <QtTest>
#include <mutex>

#include "btfactory.h"
#include "btnode.h"
#include "enemy.h"
#include "game.h"
#include "guard.h"
#include "holduntil.h"
#include "mazescene.h"
#include "nodetestkit.h"
#include "runner.h"
#include "threadrandom.h"
#include "tsanannotations.h"

namespace {

bool standsStill(GameItem *figure)
{
    return figure->timer->state() == QTimeLine::NotRunning;
}

using Action = bool (Enemy::*)();

Action actionNamed(const QString &name)
{
    const QHash<QString, Action> actions = {
        {"goUp", &Enemy::goUp},       {"goDown", &Enemy::goDown},
        {"goLeft", &Enemy::goLeft},   {"goRight", &Enemy::goRight},
        {"forward", &Enemy::forward}, {"back", &Enemy::back},
        {"relativeLeft", &Enemy::relativeLeft}, {"relativeRight", &Enemy::relativeRight},
        {"stopMove", &Enemy::stopMove},
    };
    return actions.value(name);
}

// Paces until its character stops thinking, recording a few draws of the
// thread's random generator first.
class pacingNode : public btNodeType
{
public:
    bool run(btCharacter *self) override
    {
        QList<int> values;
        for (int i = 0; i < 4; ++i)
            values << ThreadRandom::draw();
        {
            std::lock_guard<std::mutex> locker(lock);
            draws = values;
        }
        holdUntil([self] { return !self->continueThinking(); });
        return false;
    }
    std::mutex lock;
    QList<int> draws;
};

} // namespace

class tst_ControllerThreaded : public QObject
{
    Q_OBJECT
private slots:
    void loopOfRefusedMovesPausesEachPass();
    void init();
    void refusedMoveReturnsFalse_data();
    void refusedMoveReturnsFalse();
    void absoluteMoveGivesUpAtItsLimit();
    void acceptedMoveAnswersAtFirstJunction_data();
    void acceptedMoveAnswersAtFirstJunction();
    void neverWaitsForever_data();
    void neverWaitsForever();
    void stopMoveIsAnsweredByTheNextJunction();
    void onlyAWakeMeantForTheActionEndsIt();
    void runnerRunsTheTreeUntilStopped();
};

void tst_ControllerThreaded::init()
{
    QTest::ignoreMessage(QtDebugMsg, "Could not open behavior tree file");
}

void tst_ControllerThreaded::refusedMoveReturnsFalse_data()
{
    // On a cell walled in on every side, heading up: every move is refused,
    // and a stop finds the figure standing still. The lines of the tree's
    // thread and of the figure's, in the order they are written.
    QTest::addColumn<QString>("action");
    QTest::addColumn<QStringList>("expected");
    const QStringList around = {"finished waiting", "unlocked now"};
    QTest::newRow("goUp") << "goUp" << QStringList{"enemyUp mr. test", "locking", "action up failed"} + around;
    QTest::newRow("goDown") << "goDown" << QStringList{"enemyDown mr. test", "action down failed"};
    QTest::newRow("goLeft") << "goLeft" << QStringList{"enemyLeft mr. test", "locking", "action left failed"} + around;
    QTest::newRow("goRight") << "goRight"
                             << QStringList{"enemyRight mr. test", "locking", "action right failed"} + around;
    QTest::newRow("stopMove") << "stopMove" << QStringList{"stopMove mr. test", "locking"} + around;
    QTest::newRow("forward") << "forward" << QStringList{"forward mr. test", "about to lock", "action up failed"} + around;
    QTest::newRow("back") << "back" << QStringList{"about to lock", "action down failed"} + around;
    QTest::newRow("relativeLeft") << "relativeLeft" << QStringList{"about to lock", "action left failed"};
    QTest::newRow("relativeRight") << "relativeRight" << QStringList{"action right failed"};
}

void tst_ControllerThreaded::refusedMoveReturnsFalse()
{
    QFETCH(QString, action);
    QFETCH(QStringList, expected);
    WalledScene maze;
    Guard *figure = maze.addGuard(QPoint(8, 12));
    Enemy controller(figure, nullptr);
    controller.thename = "mr. test";
    const Action act = actionNamed(action);
    ChaseLines lines;
    TreeRun run([&] { return (controller.*act)(); }, [&] { controller.wakeWaiters(); });
    QVERIFY(run.finish(5000));
    QVERIFY(!run.result());
    QCOMPARE(figure->square, QPoint(8, 12));
    QVERIFY(standsStill(figure));
    QCOMPARE(lines.lines(), expected);
}

void tst_ControllerThreaded::absoluteMoveGivesUpAtItsLimit()
{
    // The step takes ten minutes: the accepted move is never answered, and
    // the action returns the figure's answer to an earlier one.
    MazeScene maze;
    Guard *figure = maze.addGuard(QPoint(2, 12));
    figure->timer->setDuration(600000);
    figure->returnValue = false;
    Enemy controller(figure, nullptr);
    controller.setTimeLimits(300, 30000);
    TreeRun run([&] { return controller.goRight(); }, [&] { controller.wakeWaiters(); });
    QTRY_COMPARE_WITH_TIMEOUT(figure->timer->state(), QTimeLine::Running, 5000);
    QVERIFY(run.finish(5000));
    QVERIFY(!run.result());
    QCOMPARE(figure->currentSquare(), QPoint(2, 12));
    // A relative move has no limit.
    TreeRun forward([&] { return controller.forward(); }, [&] { controller.wakeWaiters(); });
    QVERIFY(!forward.finish(1000));
    controller.wakeWaiters();
    QVERIFY(forward.finish(5000));
}

void tst_ControllerThreaded::acceptedMoveAnswersAtFirstJunction_data()
{
    QTest::addColumn<QPoint>("start");
    QTest::addColumn<QPoint>("junction");
    QTest::addColumn<QPoint>("end");
    // Along row 12, (4, 12) and (10, 12) open upward onto goals and
    // (12, 12) is the corner; the cells between have no side opening.
    QTest::newRow("third cell ahead") << QPoint(7, 12) << QPoint(10, 12) << QPoint(12, 12);
    QTest::newRow("second cell ahead") << QPoint(2, 12) << QPoint(4, 12) << QPoint(12, 12);
    QTest::newRow("the corner") << QPoint(10, 12) << QPoint(12, 12) << QPoint(12, 12);
}

void tst_ControllerThreaded::acceptedMoveAnswersAtFirstJunction()
{
    QFETCH(QPoint, start);
    QFETCH(QPoint, junction);
    QFETCH(QPoint, end);
    MazeScene maze;
    Guard *figure = maze.addGuard(start);
    Enemy controller(figure, nullptr);
    std::atomic<int> returnedAt{-1};
    TreeRun run([&] {
        const bool answer = controller.goRight();
        returnedAt = figure->currentSquare().x();
        return answer;
    });
    QList<QPoint> answeredBeforeArrival;
    connect(figure, &Agent::enteredNewCell, this, [&](int x, int y) {
        if (run.done())
            answeredBeforeArrival << QPoint(x, y);
    });
    QVERIFY(run.finish());
    QVERIFY(run.result());
    // Not answered at any cell up to the junction, the junction included
    // (the answer follows the arrival)...
    for (const QPoint &cell : std::as_const(answeredBeforeArrival))
        QVERIFY2(cell.x() > junction.x(), qPrintable(QString::number(cell.x())));
    // ...and answered without waiting for the figure to stop.
    QVERIFY2(returnedAt >= junction.x(), qPrintable(QString::number(returnedAt)));
    if (end != junction)
        QVERIFY(returnedAt < end.x());
    QTRY_VERIFY(standsStill(figure));
    QCOMPARE(figure->square, end);
}

void tst_ControllerThreaded::neverWaitsForever_data()
{
    QTest::addColumn<QString>("action");
    QTest::addColumn<GameItem::Direction>("heading");
    // Whether a step is running when the request arrives.
    QTest::addColumn<bool>("stepping");
    QTest::newRow("forward without a heading") << "forward" << GameItem::None << false;
    QTest::newRow("back without a heading") << "back" << GameItem::None << false;
    QTest::newRow("left without a heading") << "relativeLeft" << GameItem::None << false;
    QTest::newRow("right without a heading") << "relativeRight" << GameItem::None << false;
    QTest::newRow("stop while standing still") << "stopMove" << GameItem::Up << false;
    // A new game sets the heading to None while an old step may still run:
    // that step ends without moving, at no junction.
    QTest::newRow("stop during a step without a heading") << "stopMove" << GameItem::None << true;
    QTest::newRow("forward during a step without a heading") << "forward" << GameItem::None << true;
}

void tst_ControllerThreaded::neverWaitsForever()
{
    QFETCH(QString, action);
    QFETCH(GameItem::Direction, heading);
    QFETCH(bool, stepping);
    MazeScene maze;
    Guard *figure = maze.addGuard(QPoint(2, 12));
    if (stepping)
        QVERIFY(figure->goRight());
    figure->setDirection(heading);
    Enemy controller(figure, nullptr);
    const Action act = actionNamed(action);
    TreeRun run([&] { return (controller.*act)(); }, [&] { controller.wakeWaiters(); });
    QVERIFY(run.finish(5000));
    QVERIFY(!run.result());
    QTRY_VERIFY(standsStill(figure));
    QCOMPARE(figure->square, QPoint(2, 12));
}

void tst_ControllerThreaded::stopMoveIsAnsweredByTheNextJunction()
{
    MazeScene maze;
    Guard *figure = maze.addGuard(QPoint(2, 12));
    Enemy controller(figure, nullptr);
    QVERIFY(figure->goRight());
    TreeRun run([&] { return controller.stopMove(); });
    const bool returned = run.finish();
    if (!returned)
        controller.wakeWaiters();
    QVERIFY(returned);
    QVERIFY(run.result());
    // The figure goes on: the stop only cut the drawing of one step.
    QTRY_VERIFY(standsStill(figure));
    QCOMPARE(figure->square, QPoint(12, 12));
}

void tst_ControllerThreaded::onlyAWakeMeantForTheActionEndsIt()
{
    // The step takes ten minutes: the figure takes the move up and never
    // answers it.
    MazeScene maze;
    Guard *figure = maze.addGuard(QPoint(2, 12));
    figure->timer->setDuration(600000);
    figure->returnValue = false;
    Enemy controller(figure, nullptr);
    TreeRun run([&] { return controller.goRight(); }, [&] { controller.wakeWaiters(); });
    QTRY_COMPARE_WITH_TIMEOUT(figure->timer->state(), QTimeLine::Running, 5000);
    for (int i = 0; i < 10; ++i) {
        controller.wakeWithoutCause();
        TreeRun::deliverEvents(10);
    }
    QVERIFY(!run.done());
    controller.wakeWaiters();
    QVERIFY(run.finish(5000));
    // The answer is whatever the figure last said.
    QVERIFY(!run.result());
}

void tst_ControllerThreaded::runnerRunsTheTreeUntilStopped()
{
    MazeScene maze;
    Guard *first = maze.addGuard(QPoint(2, 12));
    Guard *second = maze.addGuard(QPoint(4, 12));
    auto *firstPacer = new pacingNode;
    auto *secondPacer = new pacingNode;
    btNode firstTree(firstPacer);
    btNode secondTree(secondPacer);
    Enemy firstController(first, &firstTree);
    Enemy secondController(second, &secondTree);
    ChaseLines lines;
    Runner firstRunner(&firstController);
    Runner secondRunner(&secondController);
    QCOMPARE(firstRunner.getTarget(), &firstController);
    firstRunner.start();
    secondRunner.start();
    QTRY_COMPARE(lines.count("runner"), 2);
    QTest::qWait(50);
    QVERIFY(firstRunner.isRunning());
    QCOMPARE(lines.count("exit enemy"), 0);

    firstController.stopThinking();
    secondController.stopThinking();
    QVERIFY(firstRunner.wait(10000));
    QVERIFY(secondRunner.wait(10000));
    tsanAcquire(&firstRunner);
    tsanAcquire(&secondRunner);
    QVERIFY(firstRunner.isFinished());
    QCOMPARE(lines.count("exit enemy"), 2);
    // Made one after the other, the two draw different sequences.
    QCOMPARE(firstPacer->draws.size(), 4);
    QVERIFY(firstPacer->draws != secondPacer->draws);
}

// A guard walled in, whose loop asks again and again to go up: every move
// is refused at once. Such a loop kept two cores busy (the tree's and the
// GUI thread answering it); each pass now waits a step.
void tst_ControllerThreaded::loopOfRefusedMovesPausesEachPass()
{
    WalledScene maze;
    Guard *figure = maze.addGuard(QPoint(8, 12));
    QScopedPointer<btNode> loop(btFactory::instance()->newObject(QStringLiteral("btLoopNode")));
    QVERIFY(loop);
    btNode *up = btFactory::instance()->newObject(QStringLiteral("goUpNode"));
    QVERIFY(up);
    loop->appendChild(up);
    Enemy controller(figure, loop.data());
    controller.thename = "mr. test";
    ChaseLines lines;
    TreeRun run([&] { return loop->runBehavior(&controller); }, [&] { controller.stopThinking(); controller.wakeWaiters(); });
    TreeRun::deliverEvents(500);
    QVERIFY(!run.done());
    loop->type()->setStopFlag(true);
    controller.wakeWaiters();
    QVERIFY(run.finish(5000));

    const int refused = lines.count(QStringLiteral("action up failed"));
    QVERIFY2(refused >= 1, qPrintable(lines.lines().join('\n')));
    // A step is 40 ms: about 13 passes in half a second.
    QVERIFY2(refused <= 60, qPrintable(QStringLiteral("%1 refused moves in half a second").arg(refused)));
    QCOMPARE(figure->square, QPoint(8, 12));
}

QTEST_MAIN(tst_ControllerThreaded)
#include "tst_controller_threaded.moc"
