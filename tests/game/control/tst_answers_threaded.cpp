// How a free run's figure answers its tree threads: every request by its
// own answer, a finishing parallel worker's wake reaching its siblings
// alone, idle pauses counted per tree thread, and no pile of requests the
// figure has not taken up.
#include <QTimeLine>
#include <QtTest>
#include <memory>

#include "btfactory.h"
#include "btnode.h"
#include "enemy.h"
#include "eventwatch.h"
#include "game.h"
#include "guard.h"
#include "holduntil.h"
#include "mazescene.h"
#include "nodetestkit.h"
#include "runner.h"

namespace {

// Row 12 open from (2, 12) to (12, 12), every other cell a wall: up and down
// are refused everywhere along it.
class CorridorScene : public WalledScene
{
public:
    CorridorScene()
    {
        for (int x = 2; x <= 12; ++x)
            game->board[x][12]->setBlocks(false);
    }
};

// Asks its figure to go on, with no time limit.
class forwardNode : public btNodeType
{
public:
    bool run(btCharacter *self) override { return controllerOf(self)->forward(); }
};

// Succeeds once the test lets it go.
class releasedNode : public btNodeType
{
public:
    bool run(btCharacter *) override
    {
        holdUntil([this] { return released.load(); });
        return true;
    }
    std::atomic<bool> released{false};
};

// Watches the figure's move events until it is stopped.
class watchingNode : public btNodeType
{
public:
    bool run(btCharacter *self) override
    {
        return watchMoveEvents(this, controllerOf(self), [] { return false; });
    }
};

bool waitUntil(const std::function<bool()> &done, int limitMs = 10000)
{
    QDeadlineTimer bound(limitMs);
    while (!done() && !bound.hasExpired())
        QThread::msleep(2);
    return done();
}

} // namespace

class tst_AnswersThreaded : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void aRefusalEndsOnlyTheRequestRefused();
    void aQueuedRequestWaitsUntilTheFigureHasIt();
    void noRefusalEndsAnotherThreadsWait();
    void aFinishingWorkerWakesOnlyItsSiblings();
    void aLoopPausesWhateverOtherThreadsSee();
    void aThreadHasAtMostOneRequestQueued();
};

void tst_AnswersThreaded::init()
{
    QTest::ignoreMessage(QtDebugMsg, "Could not open behavior tree file");
}

// A step of ten minutes: the move taken up is never answered here. A
// refused request of another thread used to end its wait too.
void tst_AnswersThreaded::aRefusalEndsOnlyTheRequestRefused()
{
    CorridorScene maze;
    Guard *figure = maze.addGuard(QPoint(2, 12));
    figure->timer->setDuration(600000);
    Enemy controller(figure, nullptr);
    TreeRun mover([&] { return controller.goRight(); }, [&] { controller.wakeWaiters(); });
    QTRY_COMPARE_WITH_TIMEOUT(figure->timer->state(), QTimeLine::Running, 5000);
    TreeRun refused([&] { return controller.goUp(); }, [&] { controller.wakeWaiters(); });
    QVERIFY(refused.finish(5000));
    QVERIFY(!refused.result());
    TreeRun::deliverEvents(100);
    QVERIFY(!mover.done());
    controller.wakeWaiters();
    QVERIFY(mover.finish(5000));
}

// The figure answers at a cell where it could turn while a request is
// still in the queue: that answer is not the request's.
void tst_AnswersThreaded::aQueuedRequestWaitsUntilTheFigureHasIt()
{
    CorridorScene maze;
    maze.game->board[2][11]->setBlocks(false);
    Guard *figure = maze.addGuard(QPoint(2, 12));
    figure->setDirection(GameItem::Right);
    Enemy controller(figure, nullptr);
    controller.thename = "mr. test";
    ChaseLines lines;
    TreeRun asker([&] { return controller.goLeft(); }, [&] { controller.wakeWaiters(); });
    QVERIFY(waitUntil([&] { return lines.count("locking") == 1; }));
    QThread::msleep(20);
    figure->sayHello();
    QThread::msleep(50);
    QVERIFY(!asker.done());
    // Once the figure has it, the request is refused: the way left is a wall.
    QVERIFY(asker.finish(5000));
    QVERIFY(!asker.result());
    QCOMPARE(lines.count("action left failed"), 1);
}

// Eight threads wait for moves the figure has taken up (its step takes ten
// minutes) while another asks again and again for a move that is refused:
// no refusal ends a mover's wait, where each used to send all eight to ask
// again.
void tst_AnswersThreaded::noRefusalEndsAnotherThreadsWait()
{
    CorridorScene maze;
    Guard *figure = maze.addGuard(QPoint(2, 12));
    figure->timer->setDuration(600000);
    Enemy controller(figure, nullptr);
    ChaseLines lines(ChaseLines::PassOn::No);
    std::atomic<bool> stop{false};
    std::atomic<int> moverReturns{0};
    const auto stopAll = [&] {
        stop = true;
        controller.wakeWaiters();
    };
    std::vector<std::unique_ptr<TreeRun>> runs;
    for (int i = 0; i < 8; ++i) {
        runs.push_back(std::make_unique<TreeRun>([&] {
            while (!stop) {
                controller.goRight();
                if (!stop)
                    ++moverReturns;
            }
            return true;
        }, stopAll));
    }
    QTRY_COMPARE_WITH_TIMEOUT(figure->timer->state(), QTimeLine::Running, 5000);
    runs.push_back(std::make_unique<TreeRun>([&] {
        while (!stop)
            controller.goUp();
        return true;
    }, stopAll));
    TreeRun::deliverEvents(300);
    const int returnsThen = moverReturns;
    stopAll();
    for (auto &run : runs)
        QVERIFY(run->finish(5000));
    QVERIFY(lines.count("action up failed") >= 1);
    QCOMPARE(returnsThen, 0);
}

// A parallel node's first child ends and stops its sibling, which waits
// for a move with no time limit; another thread of the same figure waits
// for a move taken up, and nothing may end that wait.
void tst_AnswersThreaded::aFinishingWorkerWakesOnlyItsSiblings()
{
    CorridorScene maze;
    Guard *figure = maze.addGuard(QPoint(2, 12));
    figure->timer->setDuration(600000);
    Enemy controller(figure, nullptr);
    controller.thename = "mr. test";
    ChaseLines lines;
    TreeRun bystander([&] { return controller.goRight(); }, [&] { controller.wakeWaiters(); });
    QTRY_COMPARE_WITH_TIMEOUT(figure->timer->state(), QTimeLine::Running, 5000);

    QScopedPointer<btNode> parallel(btFactory::instance()->newObject(QStringLiteral("btParallelNode")));
    QVERIFY(parallel);
    auto *first = new releasedNode;
    parallel->appendChild(new btNode(first));
    parallel->appendChild(new btNode(new forwardNode));
    TreeRun node([&] { return parallel->runBehavior(&controller); }, [&] {
        first->released = true;
        controller.stopThinking();
        controller.wakeWaiters();
    });
    QVERIFY(waitUntil([&] { return lines.count("forward mr. test") == 1; }));
    TreeRun::deliverEvents(50);
    first->released = true;
    QVERIFY(node.finish(5000));
    QVERIFY(node.result());
    TreeRun::deliverEvents(100);
    QVERIFY(!bystander.done());
    controller.wakeWaiters();
    QVERIFY(bystander.finish(5000));
}

// A loop of refused moves (up, then down) in one child of a parallel node
// and a watcher in the other, which sees every refusal as a move event and
// counts it while the loop asks its next move: the watcher's events are no
// activity of the loop's, whose every pass waits a step.
void tst_AnswersThreaded::aLoopPausesWhateverOtherThreadsSee()
{
    WalledScene maze;
    Guard *figure = maze.addGuard(QPoint(8, 12));
    QScopedPointer<btNode> parallel(btFactory::instance()->newObject(QStringLiteral("btParallelNode")));
    QVERIFY(parallel);
    btNode *loop = btFactory::instance()->newObject(QStringLiteral("btLoopNode"));
    QVERIFY(loop);
    loop->appendChild(btFactory::instance()->newObject(QStringLiteral("goUpNode")));
    loop->appendChild(btFactory::instance()->newObject(QStringLiteral("goDownNode")));
    parallel->appendChild(loop);
    parallel->appendChild(new btNode(new watchingNode));
    Enemy controller(figure, parallel.data());
    ChaseLines lines(ChaseLines::PassOn::No);
    Runner runner(&controller);
    runner.start();
    TreeRun::deliverEvents(500);
    const int refused = lines.count(QStringLiteral("action up failed"));
    controller.stopThinking();
    controller.wakeWaiters();
    QVERIFY(runner.join(QDeadlineTimer(10000)));
    QVERIFY(refused >= 1);
    // A step is 40 ms: about 13 passes in half a second.
    QVERIFY2(refused <= 60, qPrintable(QStringLiteral("%1 refused moves in half a second").arg(refused)));
}

// Eight threads give up on their requests again and again while the GUI
// thread is busy elsewhere: each has one request in the queue at most, and
// one whose asker gave up is never handed to the figure.
void tst_AnswersThreaded::aThreadHasAtMostOneRequestQueued()
{
    WalledScene maze;
    Guard *figure = maze.addGuard(QPoint(8, 12));
    Enemy controller(figure, nullptr);
    controller.setTimeLimits(5, 30000);
    ChaseLines lines(ChaseLines::PassOn::No);
    constexpr int threads = 8;
    std::vector<std::unique_ptr<TreeRun>> runs;
    for (int i = 0; i < threads; ++i) {
        runs.push_back(std::make_unique<TreeRun>([&] {
            for (int ask = 0; ask < 20; ++ask)
                controller.goUp();
            return true;
        }, [&] { controller.wakeWaiters(); }));
    }
    QVERIFY(waitUntil([&] {
        return std::all_of(runs.begin(), runs.end(), [](const auto &run) { return run->done(); });
    }));
    TreeRun::deliverEvents(200);
    for (auto &run : runs)
        QVERIFY(run->finish(5000));
    const int refusals = lines.count("action up failed");
    QVERIFY2(refusals <= threads, qPrintable(QStringLiteral("%1 requests reached the figure").arg(refusals)));
}

QTEST_MAIN(tst_AnswersThreaded)
#include "tst_answers_threaded.moc"
