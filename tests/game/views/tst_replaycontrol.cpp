// The replay's transport in the window: it opens on the recorded game,
// stops the clock, moves it one tick at a time, and plays the game to the
// recorded end.
//
// Not run under ThreadSanitizer: the run is recorded by a chase process
// started from here, and ThreadSanitizer refuses a process that starts
// threads after such a start. The replay's threads run under it in
// tst_workflow_threaded, whose window replay is a process of its own.
#include <QtTest>

#include <QAction>
#include <QLabel>
#include <QToolBar>

#include "agent.h"
#include "chaseprocess.h"
#include "commandline.h"
#include "enemy.h"
#include "game.h"
#include "mainwindow.h"
#include "pace.h"
#include "replaycontrol.h"
#include "threadrandom.h"
#include "tickdriver.h"
#include "postedevents.h"

class tst_ReplayControl : public QObject
{
    Q_OBJECT
private slots:
    void transportStepsThroughTheRecordedGame();
};

void tst_ReplayControl::transportStepsThroughTheRecordedGame()
{
    QVERIFY2(!ChaseProcess::program().isEmpty(), "CHASE_BIN names no program");
    ChaseProcess chase(shippedDocument());
    QVERIFY2(chase.run({"--headless", "--quiet", "--lockstep", "--seed", "3", "--speed", "max", "--max-steps", "200",
                        "--no-screenshots", "--games", "2", "--out", "run"},
                       120000),
             chase.errorTail().constData());
    const QList<QByteArray> recorded = chase.read("run/results.csv").split('\n').value(2).trimmed().split(',');
    QCOMPARE(recorded.value(0), QByteArray("2"));

    // The recorded command line names its files from where it ran.
    QVERIFY(QDir::setCurrent(chase.directory()));
    const CommandLine::Result command = CommandLine::parse({"chase", "--replay", "run", "--game", "2", "--out", "shown"});
    QCOMPARE(command.action, CommandLine::Result::Run);
    const RunOptions &options = command.options;
    QVERIFY(QDir().mkpath(options.outputDirectory));
    ThreadRandom::setRunSeed(options.seed);
    Pace::setLockstep(true);
    Pace::setMaximum();

    MainWindow window(options);
    ReplayControl control(options, &window);
    QVERIFY(!window.isVisible());
    // Shown once the first game, played unseen, has ended.
    QTRY_VERIFY_WITH_TIMEOUT(window.isVisible(), 60000);
    auto *transport = window.findChild<QToolBar *>("replayTransport");
    QVERIFY(transport);
    auto *pause = transport->findChild<QAction *>("replayPause");
    auto *step = transport->findChild<QAction *>("replayStep");
    QVERIFY(pause && step);

    pause->trigger();
    QVERIFY(window.scene()->tickDriver()->isPaused());
    QSignalSpy ticks(window.scene()->tickDriver(), &TickDriver::ticked);
    // At the maximum pace a running tick timer fires in every pass.
    QVERIFY(deliverPostedEvents());
    passEventLoop();
    QCOMPARE(ticks.count(), 0);
    Agent *guard = window.scene()->guardFigures().constFirst();
    const QPoint before = guard->currentSquare();
    step->trigger();
    QTRY_COMPARE_WITH_TIMEOUT(ticks.count(), 1, 10000);
    QVERIFY(deliverPostedEvents());
    passEventLoop();
    QCOMPARE(ticks.count(), 1);
    QVERIFY((guard->currentSquare() - before).manhattanLength() <= 1);

    pause->trigger();
    auto *status = transport->findChild<QLabel *>();
    QVERIFY(status);
    QTRY_VERIFY_WITH_TIMEOUT(status->text().contains("over"), 60000);
    QCOMPARE(status->text(), QStringLiteral("  game 2 over: %1 after %2 guard steps")
                                 .arg(QString::fromUtf8(recorded.value(1)), QString::fromUtf8(recorded.value(2))));
    QVERIFY(!step->isEnabled());
}

QTEST_MAIN(tst_ReplayControl)
#include "tst_replaycontrol.moc"
