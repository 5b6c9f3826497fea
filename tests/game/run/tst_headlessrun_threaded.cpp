// A run without a window: the scene plays game after game with no widget
// at all, saves its screenshots drawn from the scene, and ends when asked,
// with the game in progress recorded. A deterministic one draws nothing
// but its screenshots.
#include <QtTest>
#include <QApplication>
#include <QGraphicsRectItem>
#include <QImage>
#include <QSignalSpy>

#include "chaseprocess.h"
#include "game.h"
#include "gameevents.h"
#include "headlessrun.h"
#include "mazescene.h"
#include "pace.h"
#include "threadrandom.h"

namespace {

// An item over the whole board that counts how often it is drawn; the
// count outlives the item, which the scene deletes.
class PaintCounter : public QGraphicsRectItem
{
public:
    PaintCounter(const QRectF &area, int *paints) : QGraphicsRectItem(area), paints(paints) {}

    void paint(QPainter *, const QStyleOptionGraphicsItem *, QWidget *) override { ++*paints; }

private:
    int *paints;
};

} // namespace

class tst_HeadlessRun : public QObject
{
    Q_OBJECT

private slots:
    void playsWithoutAnyWidget();
    void drawsOnlyWhatFreeFiguresNeed_data();
    void drawsOnlyWhatFreeFiguresNeed();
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

void tst_HeadlessRun::drawsOnlyWhatFreeFiguresNeed_data()
{
    QTest::addColumn<bool>("lockstep");
    QTest::newRow("deterministic: nothing drawn") << true;
    QTest::newRow("free: drawn as a view would") << false;
}

// Free-running figures test their collisions when they are drawn; the
// deterministic ones on the tick, so their run paints nothing at all.
void tst_HeadlessRun::drawsOnlyWhatFreeFiguresNeed()
{
    QFETCH(bool, lockstep);
    MazeDirectory directory(shippedDocument());
    ThreadRandom::setRunSeed(1);
    Pace::setLockstep(lockstep);
    Pace::setMaximum();
    RunOptions options;
    options.maxSteps = 100;
    options.screenshots = false;

    int paints = 0;
    HeadlessRun run(options);
    run.scene()->addItem(new PaintCounter(run.scene()->sceneRect(), &paints));
    QSignalSpy ended(run.scene()->events(), &GameEvents::gameEnded);
    if (lockstep) {
        QTRY_VERIFY_WITH_TIMEOUT(ended.count() >= 2, 60000);
        QCOMPARE(paints, 0);
    } else {
        QTRY_VERIFY_WITH_TIMEOUT(paints > 0, 60000);
    }
    run.end();
}

QTEST_MAIN(tst_HeadlessRun)
#include "tst_headlessrun_threaded.moc"
