/*
 * Checks InterestChart through the series, axes, title and history it exposes, without showing it
 * on screen. Each appendGame() call must add one point to all five lines, with games numbered from
 * 1. The axis tests then look at how the ranges and the tick spacing follow the number of games
 * and the largest value. Clearing must reset the points, the numbering and a widened axis
 * together.
 */
#include <QtTest>
#include <QLineSeries>
#include <QValueAxis>

#include "interestchart.h"

// The chart as the user reads it: one point per game on each line, the
// figures where they were given, and axes that keep every point in view.
class tst_InterestChart : public QObject
{
    Q_OBJECT
private slots:
    void pointsFollowTheGames();
    void axesKeepEveryPointInView_data();
    void axesKeepEveryPointInView();
    void clearStartsAgainAtGameOne();
};

namespace {

QList<QPointF> pointsOf(const InterestChart &chart, InterestChart::Line line)
{
    return chart.series(line)->points();
}

// Returns null when there is no axis of that direction or the first one is not a value axis, so
// callers can check before using it.
QValueAxis *axisOf(const InterestChart &chart, Qt::Orientation orientation)
{
    const QList<QAbstractAxis *> axes = chart.chart()->axes(orientation);
    return axes.isEmpty() ? nullptr : qobject_cast<QValueAxis *>(axes.first());
}

} // namespace

void tst_InterestChart::pointsFollowTheGames()
{
    InterestChart chart;
    // The figures are given in the order interest, challenge, behavioural, spatial, published. All
    // five differ within a game, so a mix-up of two lines would show.
    chart.appendGame({0.25, 0.5, 0.0, 0.75, 0.4});
    chart.appendGame({0.528, 0.333, 0.667, 0.583, 0.61});

    QCOMPARE(pointsOf(chart, InterestChart::Interest), (QList<QPointF>{{1, 0.25}, {2, 0.528}}));
    QCOMPARE(pointsOf(chart, InterestChart::Challenge), (QList<QPointF>{{1, 0.5}, {2, 0.333}}));
    QCOMPARE(pointsOf(chart, InterestChart::Behavioral), (QList<QPointF>{{1, 0.0}, {2, 0.667}}));
    QCOMPARE(pointsOf(chart, InterestChart::Spatial), (QList<QPointF>{{1, 0.75}, {2, 0.583}}));
    QCOMPARE(pointsOf(chart, InterestChart::Published), (QList<QPointF>{{1, 0.4}, {2, 0.61}}));

    QStringList names;
    for (QAbstractSeries *series : chart.chart()->series())
        names << series->name();
    // Spelt as the panel's labels are.
    QCOMPARE(names, (QStringList{"Interest", "Challenge", "Behavior", "Spatial", "Published I"}));
    // Both axes say what they count; the title names the run once it has a label.
    QList<QString> axes;
    // Called without an orientation, axes() returns the horizontal and the vertical ones; the game
    // axis is expected first.
    for (QAbstractAxis *axis : chart.chart()->axes())
        axes << axis->titleText();
    QCOMPARE(axes, (QList<QString>{"Game", "Score (0 to 1)"}));
    QCOMPARE(chart.chart()->title(), QStringLiteral("Interest over games"));
    chart.setRunLabel("guard near.distance=5 test.osbt.xml seed 1");
    QCOMPARE(chart.chart()->title(), QStringLiteral("Interest over games: guard near.distance=5 test.osbt.xml seed 1"));
    QCOMPARE(chart.history().size(), 2);
    QCOMPARE(chart.history().last().published, 0.61);
}

void tst_InterestChart::axesKeepEveryPointInView_data()
{
    QTest::addColumn<QList<double>>("published");
    QTest::addColumn<double>("gamesTo");
    QTest::addColumn<double>("valuesFrom");
    QTest::addColumn<double>("valuesTo");
    // Games are whole: the labels must fall on whole games.
    QTest::addColumn<double>("gameTicks");
    // The game axis runs from 1 to at least 2, since with no game or just one it would otherwise
    // have no width.
    QTest::newRow("no games") << QList<double>{} << 2.0 << 0.0 << 1.0 << 1.0;
    QTest::newRow("one game") << QList<double>{0.5} << 2.0 << 0.0 << 1.0 << 1.0;
    QTest::newRow("figures within 0 to 1") << QList<double>{0.1, 0.9, 1.0} << 3.0 << 0.0 << 1.0 << 1.0;
    // The upper end is the larger of 1 and the highest value, here exactly 1.35 with no margin
    // added.
    QTest::newRow("published S above 1 widens the axis") << QList<double>{0.2, 1.35} << 2.0 << 0.0 << 1.35 << 1.0;
    // Ten games still get a label each; from eleven on the interval grows, so that no more than
    // ten steps are needed. Thirty games in steps of 2 would take 15, in steps of 5 only 6.
    QTest::newRow("ten games, every game") << QList<double>(10, 0.5) << 10.0 << 0.0 << 1.0 << 1.0;
    QTest::newRow("eleven games, every second") << QList<double>(11, 0.5) << 11.0 << 0.0 << 1.0 << 2.0;
    QTest::newRow("thirty games, every fifth") << QList<double>(30, 0.5) << 30.0 << 0.0 << 1.0 << 5.0;
    QTest::newRow("a thousand games, every hundredth") << QList<double>(1000, 0.5) << 1000.0 << 0.0 << 1.0 << 100.0;
}

void tst_InterestChart::axesKeepEveryPointInView()
{
    QFETCH(QList<double>, published);
    QFETCH(double, gamesTo);
    QFETCH(double, valuesFrom);
    QFETCH(double, valuesTo);
    QFETCH(double, gameTicks);

    InterestChart chart;
    // The other four figures stay at 0.5, so only the published value can widen the vertical axis.
    for (double value : published)
        chart.appendGame({0.5, 0.5, 0.5, 0.5, value});
    QValueAxis *games = axisOf(chart, Qt::Horizontal);
    QValueAxis *values = axisOf(chart, Qt::Vertical);
    QVERIFY(games && values);
    QCOMPARE(games->min(), 1.0);
    QCOMPARE(games->max(), gamesTo);
    QCOMPARE(values->min(), valuesFrom);
    QCOMPARE(values->max(), valuesTo);
    // Dynamic ticks fall on the anchor plus multiples of the interval. Anchored at 0 with interval
    // 5 they mark games 5, 10, 15; anchored at the axis start of 1 they would mark 1, 6, 11.
    QCOMPARE(games->tickType(), QValueAxis::TicksDynamic);
    QCOMPARE(games->tickAnchor(), 0.0);
    QCOMPARE(games->tickInterval(), gameTicks);
}

void tst_InterestChart::clearStartsAgainAtGameOne()
{
    InterestChart chart;
    // The 2.0 stretches the vertical axis beyond 1, so the check after clear() shows that the
    // range shrinks back.
    chart.appendGame({0.1, 0.2, 0.3, 0.4, 2.0});
    chart.appendGame({0.1, 0.2, 0.3, 0.4, 0.5});
    chart.clear();
    QVERIFY(chart.history().isEmpty());
    QCOMPARE(axisOf(chart, Qt::Vertical)->max(), 1.0);
    // The next game must be plotted at 1, not at 3.
    chart.appendGame({0.9, 0.8, 0.7, 0.6, 0.5});
    QCOMPARE(pointsOf(chart, InterestChart::Interest), (QList<QPointF>{{1, 0.9}}));
    QCOMPARE(pointsOf(chart, InterestChart::Published), (QList<QPointF>{{1, 0.5}}));
}

// The chart is a widget and needs a full application object, unlike tests that can use the
// GUI-less main.
QTEST_MAIN(tst_InterestChart)
#include "tst_interestchart.moc"
