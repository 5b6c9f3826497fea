// The parallel node with the game's own node types: the watcher isCollided
// beside a move of a real figure on a board of walls, the move answered in
// this (the GUI) thread.
#include <QDir>
#include <QMutex>
#include <QTemporaryDir>
#include <QtTest>
#include <memory>
#include <atomic>

#include "btfactory.h"
#include "btnode.h"
#include "btnodetype.h"
#include "enemy.h"
#include "game.h"
#include "mazescene.h"
#include "nodetestkit.h"
#include "player.h"

namespace {

btNode *made(const QString &key, btNode *parent = nullptr)
{
    btNode *node = btFactory::instance()->newObject(key);
    if (node && parent)
        parent->appendChild(node);
    return node;
}

} // namespace

class tst_ParallelWatcher : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void watcherBesideAMove_data();
    void watcherBesideAMove();

private:
    std::unique_ptr<WalledScene> maze;
    Game *walls = nullptr;
};

void tst_ParallelWatcher::initTestCase()
{
    maze = std::make_unique<WalledScene>();
    walls = maze->game;
}

void tst_ParallelWatcher::cleanupTestCase()
{
    maze.reset();
}

void tst_ParallelWatcher::watcherBesideAMove_data()
{
    QTest::addColumn<bool>("wayOpen");
    // Up from (4, 3) to (4, 2), where a side opening to (3, 2) ends the move.
    QTest::newRow("the move is accepted") << true;
    QTest::newRow("the move is refused") << false;
}

void tst_ParallelWatcher::watcherBesideAMove()
{
    QFETCH(bool, wayOpen);
    walls->board[4][3]->setBlocks(false);
    walls->board[4][2]->setBlocks(!wayOpen);
    walls->board[3][2]->setBlocks(!wayOpen);

    Player *figure = new Player(walls, QPoint(4, 3));
    Enemy controller(figure, nullptr);
    controller.thename = QStringLiteral("mr. tellman");
    QScopedPointer<btNode> parallel(made("btParallelNode"));
    QVERIFY(parallel);
    btNode *watcher = made("isCollided", parallel.data());
    QVERIFY(made("goUpNode", parallel.data()));

    ChaseLines lines(DebugLines::PassOn::No);
    std::atomic<bool> result{!wayOpen};
    // This thread serves the figure from its event loop, as the GUI thread
    // does, until the tree thread is over.
    QEventLoop loop;
    QScopedPointer<QThread> runner(QThread::create([&] { result = parallel->runBehavior(&controller); }));
    connect(runner.data(), &QThread::finished, &loop, &QEventLoop::quit, Qt::QueuedConnection);
    runner->start();
    loop.exec();
    QVERIFY(runner->wait());

    QCOMPARE(result.load(), wayOpen);
    QCOMPARE(figure->currentSquare(), wayOpen ? QPoint(4, 2) : QPoint(4, 3));
    // The watcher was stopped by the move's worker and cleared its flag.
    QVERIFY(!watcher->type()->stopFlag());
    QCOMPARE(lines.starting("w: "), (QStringList{"w: false", wayOpen ? "w: true" : "w: false"}));
    QCOMPARE(lines.starting("parallel done "), QStringList{"parallel done mr. tellman"});
    delete figure;
}

QTEST_MAIN(tst_ParallelWatcher)
#include "tst_parallelwatcher_threaded.moc"
