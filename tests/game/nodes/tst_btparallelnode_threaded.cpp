// The parallel node: every child in a thread of its own, the first to end
// stopping the others, and the node's result from the children's results.
#include <QMutex>
#include <QSemaphore>
#include <QtTest>
#include <atomic>
#include <algorithm>
#include <set>
#include <thread>
#include <sys/syscall.h>
#include <unistd.h>

#include "btnode.h"
#include "btparallelnode.h"
#include "btsequencenode.h"
#include "enemy.h"
#include "nodetestkit.h"
#include "holduntil.h"
#include "tsanannotations.h"
#include "worker.h"

namespace {

// Behaves like the game's watchers: waits for the controller's move events
// until its stop flag is raised or the character stops thinking, then
// clears the flag and fails. Its waits are long (the event limit is 20 s),
// so a wait that has to run out shows that nobody stopped it.
class watcherNode : public btNodeType
{
public:
    bool run(btCharacter *self) override
    {
        Enemy *enemy = static_cast<Enemy *>(self);
        enemy->setTimeLimits(20000, 20000);
        quint64 seen = enemy->moveEventsSoFar();
        waiting.release();
        Enemy::MoveWait result;
        while ((result = enemy->waitForMoveEvent(this, seen)) != Enemy::MoveWait::Stopped) {
            if (result == Enemy::MoveWait::TimedOut)
                timedOut = true;
        }
        sawStop = stopFlag();
        setStopFlag(false);
        return false;
    }
    QSemaphore waiting;
    std::atomic<bool> timedOut{false};
    std::atomic<bool> sawStop{false};
};

// Ignores the first request to stop; ends with success after the second.
class stubbornNode : public btNodeType
{
public:
    void setStopFlag(bool stop) override
    {
        if (stop)
            ++stopRequests;
        btNodeType::setStopFlag(stop);
    }
    bool run(btCharacter *) override
    {
        holdUntil([this] { return stopRequests >= 2; });
        ended = true;
        return true;
    }
    std::atomic<int> stopRequests{0};
    std::atomic<bool> ended{false};
};

// Holds its worker thread until the character stops thinking (at most 20 s),
// noting the most tree threads it has seen taken at once.
class holdingNode : public btNodeType
{
public:
    explicit holdingNode(std::atomic<int> *peak)
        : peak(peak)
    {
    }
    bool run(btCharacter *self) override
    {
        holdUntil([this, self] {
            int seen = peak->load();
            const int now = Enemy::treeThreadsInUse();
            while (now > seen && !peak->compare_exchange_weak(seen, now)) {
            }
            return !self->continueThinking();
        });
        return false;
    }
    std::atomic<int> *peak;
};

// The threads this process runs now.
int processThreads()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &line : status.readAll().split('\n')) {
        if (line.startsWith("Threads:"))
            return line.mid(8).trimmed().toInt();
    }
    return -1;
}

// Waits only briefly for each child, so the path past the wait is reached.
class impatientParallelNode : public btParallelNode
{
public:
    impatientParallelNode()
    {
        childWaitLimit = 50;
        waitSlice = 10;
    }
};

btNode *addChild(btNode *parent, btNodeType *type, const QString &name)
{
    btNode *child = new btNode(type);
    child->setName(name);
    parent->appendChild(child);
    return child;
}

// The children the prototype workers run, in their order; a prototype
// that belongs to another parallel node shows as null.
QList<btNode *> prototypeNodes(btNode *parallel)
{
    QList<btNode *> nodes;
    auto *owner = static_cast<btParallelNode *>(parallel->type());
    for (Worker *worker : owner->prototypes())
        nodes << (worker->parent == owner ? worker->node : nullptr);
    return nodes;
}

} // namespace

class tst_btParallelNode : public QObject
{
    Q_OBJECT

private slots:
    void init()
    {
        enemy.thename = QStringLiteral("mr. test");
        enemy.startThinking();
    }

    void resultAndLines_data();
    void resultAndLines();
    void watcherStopsWhenMoverEnds_data();
    void watcherStopsWhenMoverEnds();
    void staleStopFlagDoesNotStopTheNextRun();
    void stubbornChildIsWaitedFor();
    void stoppingTheCharacterReleasesWaitingChildren();
    void prototypesFollowChildren();
    void nestedParallelNodesStayWithinTheThreadBound();
    void everyFigureMayTakeItsWholeBound();
    void runAfterRunStartsNoNewThreads();

private:
    Enemy enemy;
};

void tst_btParallelNode::resultAndLines_data()
{
    QTest::addColumn<QList<bool>>("children");
    QTest::addColumn<bool>("result");
    QTest::addColumn<QStringList>("decisions");
    QTest::newRow("success first") << QList<bool>{true, false} << true << QStringList{"w: true"};
    QTest::newRow("failure first") << QList<bool>{false, true} << true << QStringList{"w: false", "w: true"};
    QTest::newRow("both fail") << QList<bool>{false, false} << false << QStringList{"w: false", "w: false"};
    QTest::newRow("no children") << QList<bool>{} << false << QStringList{};
}

void tst_btParallelNode::resultAndLines()
{
    QFETCH(QList<bool>, children);
    QFETCH(bool, result);
    QFETCH(QStringList, decisions);

    btNode parallel(new btParallelNode);
    QList<recordingNode *> types;
    for (int i = 0; i < children.count(); ++i) {
        types << new recordingNode(children.at(i));
        addChild(&parallel, types.last(), QString("child %1").arg(i));
    }

    ChaseLines lines(DebugLines::PassOn::No);
    QCOMPARE(parallel.runBehavior(&enemy), result);

    for (recordingNode *type : types)
        QCOMPARE(type->runs.load(), 1);
    QCOMPARE(lines.starting("w: "), decisions);
    QCOMPARE(lines.starting("thread stopped "), QStringList(children.count(), "thread stopped mr. test"));
    QCOMPARE(lines.starting("parallel done "), QStringList{"parallel done mr. test"});
    // Each finishing worker names every child, its own included.
    const QStringList terminating = lines.starting("terminating ");
    QCOMPARE(terminating.count(), children.count() * children.count());
    for (int i = 0; i < children.count(); ++i)
        QCOMPARE(terminating.count(QString("terminating child %1").arg(i)), children.count());
    // The lines come in the node's order: all waits, then done, then decide.
    const QStringList all = lines.lines();
    const qsizetype done = all.indexOf("parallel done mr. test");
    QCOMPARE(all.lastIndexOf(QRegularExpression("thread stopped .*")), done - 1);
    if (!decisions.isEmpty())
        QVERIFY(all.indexOf(QRegularExpression("w: .*")) > done);
}

void tst_btParallelNode::watcherStopsWhenMoverEnds_data()
{
    QTest::addColumn<bool>("moverResult");
    QTest::newRow("mover succeeds") << true;
    QTest::newRow("mover fails") << false;
}

void tst_btParallelNode::watcherStopsWhenMoverEnds()
{
    QFETCH(bool, moverResult);

    btNode parallel(new btParallelNode);
    watcherNode *watcher = new watcherNode;
    addChild(&parallel, watcher, "watcher");
    recordingNode *mover = new recordingNode(moverResult);
    addChild(&parallel, mover, "mover");

    ChaseLines lines(DebugLines::PassOn::No);
    QCOMPARE(parallel.runBehavior(&enemy), moverResult);
    QVERIFY(watcher->sawStop);
    QVERIFY2(!watcher->timedOut, "the finishing worker did not wake the watcher");
    QVERIFY(!watcher->stopFlag());
    QCOMPARE(lines.starting("w: "), (QStringList{"w: false", moverResult ? "w: true" : "w: false"}));
}

// A child that ended first gets its flag raised by the sibling that ends
// after it; the next run must still run it.
void tst_btParallelNode::staleStopFlagDoesNotStopTheNextRun()
{
    btNode parallel(new btParallelNode);
    btNode *sequence = addChild(&parallel, new btSequenceNode, "moves");
    recordingNode *step = new recordingNode(true);
    addChild(sequence, step, "step");
    addChild(&parallel, new watcherNode, "watcher");

    ChaseLines lines(DebugLines::PassOn::No);
    QVERIFY(parallel.runBehavior(&enemy));
    QVERIFY(parallel.runBehavior(&enemy));
    QCOMPARE(step->runs.load(), 2);
}

void tst_btParallelNode::stubbornChildIsWaitedFor()
{
    btNode parallel(new impatientParallelNode);
    stubbornNode *stubborn = new stubbornNode;
    addChild(&parallel, stubborn, "stubborn");
    addChild(&parallel, new recordingNode(false), "quitter");

    ChaseLines lines(DebugLines::PassOn::No);
    // The stubborn child's success can only be seen once its thread is over.
    QVERIFY(parallel.runBehavior(&enemy));
    QVERIFY(stubborn->ended);
    QVERIFY(stubborn->stopRequests >= 2);
    QCOMPARE(lines.starting("waiting for "), QStringList{"waiting for stubborn"});
    QCOMPARE(lines.starting("w: "), QStringList{"w: true"});
}

// A game that ends while a child waits: the node wakes the controller, so
// the watcher gives up now rather than at its own time limit.
void tst_btParallelNode::stoppingTheCharacterReleasesWaitingChildren()
{
    btNode parallel(new btParallelNode);
    watcherNode *watcher = new watcherNode;
    addChild(&parallel, watcher, "watcher");

    std::atomic<bool> result{true};
    ChaseLines lines(DebugLines::PassOn::No);
    QScopedPointer<QThread> runner(QThread::create([&] { result = parallel.runBehavior(&enemy); }));
    runner->start();
    watcher->waiting.acquire();
    enemy.stopThinking();
    QVERIFY(runner->wait());
    QVERIFY(!result);
    QVERIFY(!watcher->sawStop);
    QVERIFY2(!watcher->timedOut, "nobody woke the watcher after the character stopped");
}

void tst_btParallelNode::prototypesFollowChildren()
{
    btNode parallel(new btParallelNode);
    btNode *a = addChild(&parallel, new recordingNode(false), "a");
    btNode *b = addChild(&parallel, new recordingNode(false), "b");
    QCOMPARE(prototypeNodes(&parallel), (QList<btNode *>{a, b}));

    recordingNode *cType = new recordingNode(false);
    btNode *c = new btNode(cType);
    parallel.insertChild(0, c);
    QCOMPARE(prototypeNodes(&parallel), (QList<btNode *>{c, a, b}));

    parallel.removeChild(1);
    QCOMPARE(prototypeNodes(&parallel), (QList<btNode *>{c, b}));
    parallel.removeChild(5);
    QCOMPARE(prototypeNodes(&parallel), (QList<btNode *>{c, b}));

    // A run starts the children that are there now, and only those.
    ChaseLines lines(DebugLines::PassOn::No);
    parallel.runBehavior(&enemy);
    QCOMPARE(cType->runs.load(), 1);
    QCOMPARE(static_cast<recordingNode *>(b->type())->runs.load(), 1);
    QCOMPARE(static_cast<recordingNode *>(a->type())->runs.load(), 0);
}

// Parallel nodes nested ten deep, two children each, would start 2046
// threads at once (a document that shares each level's tree twice doubled
// its threads to the thousands). The runs that would pass the bound fail
// at once, naming their node, and the tree still ends when stopped.
void tst_btParallelNode::nestedParallelNodesStayWithinTheThreadBound()
{
    std::atomic<int> peak{0};
    std::function<void(btNode *, int)> grow = [&](btNode *parent, int depth) {
        for (int i = 0; i < 2; ++i) {
            if (depth == 0) {
                addChild(parent, new holdingNode(&peak), QStringLiteral("hold"));
            } else {
                btNode *child = addChild(parent, new btParallelNode, QStringLiteral("level %1").arg(depth));
                grow(child, depth - 1);
            }
        }
    };
    btNode root(new btParallelNode);
    root.setName(QStringLiteral("level 10"));
    grow(&root, 9);

    ChaseLines lines(DebugLines::PassOn::No);
    const int threadsBefore = processThreads();
    int mostThreads = 0;
    std::atomic<bool> done{false};
    QScopedPointer<QThread> runner(QThread::create([&] {
        root.runBehavior(&enemy);
        done = true;
    }));
    runner->start();
    const QDeadlineTimer watching(1000);
    while (!watching.hasExpired() && !done) {
        mostThreads = qMax(mostThreads, processThreads());
        QThread::msleep(2);
    }
    enemy.stopThinking();
    enemy.wakeWaiters();
    QVERIFY2(runner->wait(QDeadlineTimer(30000)), "the tree did not end within 30 s of being stopped");

    QVERIFY2(peak.load() <= Enemy::maxTreeThreadsPerFigure, qPrintable(QString::number(peak.load())));
    // Slack for threads that have ended but are not yet gone from the
    // process's list; without the bound there were 2047 more.
    QVERIFY2(mostThreads - threadsBefore <= Enemy::maxTreeThreadsPerFigure + 32,
             qPrintable(QStringLiteral("%1 threads more than before").arg(mostThreads - threadsBefore)));
    QCOMPARE(Enemy::treeThreadsInUse(), 0);
    const QStringList refused = lines.starting(QStringLiteral("parallel node level "));
    QVERIFY(!refused.isEmpty());
    QVERIFY2(refused.first().endsWith(QStringLiteral(" of mr. test fails: its 2 threads would pass the bound of 128 tree threads per figure or 256 in all")),
             qPrintable(refused.first()));
}

// With three figures the bound for all is at least three figures' bounds:
// one figure's threads never leave another without any.
void tst_btParallelNode::everyFigureMayTakeItsWholeBound()
{
    Enemy second;
    Enemy third;
    const QList<Enemy *> figures{&enemy, &second, &third};
    for (Enemy *figure : figures)
        QVERIFY2(Enemy::reserveTreeThreads(figure, Enemy::maxTreeThreadsPerFigure),
                 qPrintable(QStringLiteral("figure %1 was refused").arg(figures.indexOf(figure) + 1)));
    QVERIFY(!Enemy::reserveTreeThreads(&second, 1));
    for (Enemy *figure : figures)
        Enemy::releaseTreeThreads(figure, Enemy::maxTreeThreadsPerFigure);
    QCOMPARE(Enemy::treeThreadsInUse(), 0);
}

namespace {

// Notes the kernel's id of every thread it runs in.
class threadNotingNode : public btNodeType
{
public:
    bool run(btCharacter *) override
    {
        const long id = syscall(SYS_gettid);
        QMutexLocker locker(&mutex);
        threads.insert(id);
        return true;
    }
    QMutex mutex;
    std::set<long> threads;
};

} // namespace

// A parallel node runs its children in threads that outlive the run: a
// tree that runs the node again and again (a loop over it, every game) does
// not make and end two OS threads each time, which cost more than the tree.
void tst_btParallelNode::runAfterRunStartsNoNewThreads()
{
    btNode parallel(new btParallelNode);
    auto *left = new threadNotingNode;
    auto *right = new threadNotingNode;
    addChild(&parallel, left, "left");
    addChild(&parallel, right, "right");

    ChaseLines lines(DebugLines::PassOn::No);
    QVERIFY(parallel.runBehavior(&enemy));
    // The kernel numbers threads in the order they are made: every thread
    // made from here on has a greater id than this one.
    long firstNew = 0;
    std::thread([&firstNew] { firstNew = syscall(SYS_gettid); }).join();
    left->threads.clear();
    right->threads.clear();
    constexpr int runs = 200;
    for (int i = 0; i < runs; ++i)
        QVERIFY(parallel.runBehavior(&enemy));
    std::set<long> used = left->threads;
    used.insert(right->threads.begin(), right->threads.end());
    QVERIFY(!used.count(syscall(SYS_gettid)));
    const auto made = std::count_if(used.begin(), used.end(), [firstNew](long id) { return id > firstNew; });
    // Each run needs two threads at once; a few more when a thread that has
    // ended its child is not yet parked when the next run starts.
    QVERIFY2(made <= 8, qPrintable(QStringLiteral("%1 new OS threads for %2 runs").arg(made).arg(runs)));
}

QTEST_GUILESS_MAIN(tst_btParallelNode)
#include "tst_btparallelnode_threaded.moc"
