// A run without a window writes --plots' pictures without making a single
// widget: the interest chart is painted into its image, not drawn by a
// chart view.
#include <QtTest>
#include <QApplication>
#include <QImage>

#include "batchrun.h"
#include "chaseprocess.h"
#include "game.h"
#include "headlessrun.h"
#include "interestchart.h"
#include "mazescene.h"
#include "pace.h"
#include "plots.h"
#include "threadrandom.h"

namespace {

// The class names of the widgets that got an event while it lived: a
// widget, once made, is told of its parent, its font, its style.
class WidgetWatch : public QObject
{
public:
    WidgetWatch() { qApp->installEventFilter(this); }
    ~WidgetWatch() override { qApp->removeEventFilter(this); }
    QStringList seen;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (watched->isWidgetType() && !seen.contains(QString::fromLatin1(watched->metaObject()->className())))
            seen << QString::fromLatin1(watched->metaObject()->className());
        return QObject::eventFilter(watched, event);
    }
};

} // namespace

class tst_HeadlessPlots : public QObject
{
    Q_OBJECT

private slots:
    void theWatchSeesAChartView();
    void writesPlotsWithoutAnyWidget();
};

// The watch does see a widget being made: a chart view, never shown.
void tst_HeadlessPlots::theWatchSeesAChartView()
{
    WidgetWatch watch;
    {
        InterestChart chart;
        chart.resize(Plots::interestSize);
    }
    QVERIFY2(!watch.seen.isEmpty(), "no widget seen");
}

void tst_HeadlessPlots::writesPlotsWithoutAnyWidget()
{
    MazeDirectory directory(shippedDocument());
    ThreadRandom::setRunSeed(1);
    Pace::setLockstep(true);
    Pace::setMaximum();
    RunOptions options;
    options.anyOption = true;
    options.headless = true;
    options.lockstep = true;
    options.games = 3;
    options.maxSteps = 300;
    options.screenshots = false;
    options.plots = true;
    options.quiet = true;
    options.outputDirectory = directory.filePath(QStringLiteral("run"));

    WidgetWatch watch;
    BatchRun::Document document;
    QCOMPARE(BatchRun::check(options, &document), 0);
    options.documentRead = true;
    BatchRun batch(options, {QStringLiteral("chase")}, document);
    QVERIFY(batch.open());
    batch.setPlotWriter(qOverload<const QString &, const QList<GameInterest> &, Scenario *, const QString &, const MazeLayout &, QString *>(&Plots::write));
    HeadlessRun run(options, std::move(document.checked));
    bool ended = false;
    batch.attach(run.scene(), [&] {
        run.end();
        ended = true;
    });
    QTRY_VERIFY_WITH_TIMEOUT(ended, 60000);
    batch.finish();
    QCOMPARE(batch.exitCode(), 0);

    const QImage interest(directory.filePath(QStringLiteral("run/interest.png")));
    QVERIFY(!interest.isNull());
    QCOMPARE(interest.size(), Plots::interestSize);
    const QImage visits(directory.filePath(QStringLiteral("run/visits.png")));
    QVERIFY(!visits.isNull());
    QCOMPARE(visits.size(), Plots::visitsSize);
    QVERIFY2(watch.seen.isEmpty(), qPrintable(watch.seen.join(QStringLiteral(", "))));
    QVERIFY(QApplication::allWidgets().isEmpty());
}

QTEST_MAIN(tst_HeadlessPlots)
#include "tst_headlessplots_threaded.moc"
