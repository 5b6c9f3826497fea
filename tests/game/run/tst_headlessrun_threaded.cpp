// A run without a window: the scene plays game after game with no widget
// at all, saves its screenshots drawn from the scene, and ends when asked,
// with the game in progress recorded.
#include <QtTest>
#include <QApplication>
#include <QImage>
#include <QSignalSpy>

#include "chaseprocess.h"
#include "game.h"
#include "gameevents.h"
#include "headlessrun.h"
#include "mazescene.h"
#include "pace.h"
#include "threadrandom.h"

class tst_HeadlessRun : public QObject
{
    Q_OBJECT

private slots:
    void playsWithoutAnyWidget();
};

void tst_HeadlessRun::playsWithoutAnyWidget()
{
    MazeDirectory directory(shippedDocument());
    ThreadRandom::setRunSeed(1);
    Pace::setLockstep(true);
    Pace::setMaximum();
    RunOptions options;
    options.maxSteps = 200;

    HeadlessRun run(options);
    QSignalSpy ended(run.scene()->events(), &GameEvents::gameEnded);
    QTRY_VERIFY_WITH_TIMEOUT(ended.count() >= 2, 60000);
    QVERIFY(QApplication::allWidgets().isEmpty());
    QVERIFY(QGuiApplication::topLevelWindows().isEmpty());

    // The screenshot of the first game, at the size of the window's view.
    const QImage first(directory.filePath("game00000.png"));
    QCOMPARE(first.size(), QSize(350, 350));
    QVERIFY(!run.scene()->interestHistory().games().isEmpty());

    const int before = ended.count();
    run.end();
    QCOMPARE(ended.count(), before + 1);
    QCOMPARE(ended.constLast().constFirst().value<GameResult>().game, before + 1);
    QVERIFY(!run.scene()->hasTreesLeftRunning());
}

QTEST_MAIN(tst_HeadlessRun)
#include "tst_headlessrun_threaded.moc"
