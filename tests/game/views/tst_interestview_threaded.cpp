// The window's View menu entries "Interest over games" and "Visits" while
// the shipped document plays: the chart gets a point per ended game with
// the panel's figures and the published I so far, and the heat map over
// the maze follows the guard's entries into the current record.
#include <QtTest>

#include <QDockWidget>
#include <QGraphicsView>
#include <QLineSeries>
#include <QMenu>
#include <QMenuBar>

#include "agent.h"
#include "game.h"
#include "gameevents.h"
#include "interestchart.h"
#include "mainwindow.h"
#include "mazescene.h"
#include "chaseprocess.h"
#include "pace.h"
#include "publishedinterest.h"
#include "scenario.h"
#include "visitsheatmap.h"

Q_DECLARE_METATYPE(GameResult)

namespace {

// Long enough for a handful of games at the maximum pace in a sanitizer
// build.
constexpr int waitMs = 120000;

RunOptions quickGames()
{
    RunOptions options;
    options.screenshots = false;
    // A game the guard cannot win still ends soon.
    options.maxSteps = 120;
    return options;
}

QAction *viewAction(MainWindow &window, const QString &text)
{
    for (QAction *action : window.menuBar()->findChild<QMenu *>("menuView")->actions())
        if (action->text() == text)
            return action;
    return nullptr;
}

} // namespace

class tst_InterestView : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void chartGetsAPointPerGame();
    void heatMapFollowsTheGuard();
};

void tst_InterestView::initTestCase()
{
    qRegisterMetaType<GameResult>();
    QLoggingCategory::setFilterRules("chase.debug=false");
    Pace::setMaximum();
}

void tst_InterestView::chartGetsAPointPerGame()
{
    MazeDirectory directory(shippedDocument());
    const RunOptions options = quickGames();
    MainWindow window(options);
    QSignalSpy ended(window.scene()->events(), &GameEvents::gameEnded);
    window.show();

    QAction *show = viewAction(window, "Interest over games");
    QVERIFY(show);
    QVERIFY(!window.interestDock()->isVisible());
    show->trigger();
    QVERIFY(window.interestDock()->isVisible());
    QVERIFY(window.interestDock()->isFloating());

    QTRY_VERIFY_WITH_TIMEOUT(ended.count() >= 3, waitMs);
    InterestChart *chart = window.interestChart();
    const QList<InterestChart::Figures> points = chart->history();
    QCOMPARE(points.size(), ended.count());
    QCOMPARE(chart->series(InterestChart::Published)->count(), ended.count());

    QList<PublishedInterest::Hunt> hunts;
    PublishedInterest::Parameters parameters;
    parameters.stepLimit = options.maxSteps;
    for (int game = 0; game < ended.count(); ++game) {
        const GameResult result = ended.at(game).first().value<GameResult>();
        hunts << PublishedInterest::huntOf(result);
        const InterestChart::Figures &point = points.at(game);
        QCOMPARE(point.interest, double(result.interest));
        QCOMPARE(point.challenge, double(result.challenge));
        QCOMPARE(point.behavioral, double(result.behaviorDiversity));
        QCOMPARE(point.spatial, double(result.spatialDiversity));
        QCOMPARE(point.published, PublishedInterest::compute(hunts, parameters).interest);
        QCOMPARE(chart->series(InterestChart::Interest)->at(game), QPointF(game + 1, point.interest));
        QCOMPARE(chart->series(InterestChart::Published)->at(game), QPointF(game + 1, point.published));
        // Each game's entries are counted as its steps are.
        int entries = 0;
        for (int count : result.guardVisits)
            entries += count;
        QCOMPARE(entries, result.guardSteps);
    }
    window.close();
}

void tst_InterestView::heatMapFollowsTheGuard()
{
    MazeDirectory directory(shippedDocument());
    MainWindow window(quickGames());
    Game *game = window.scene();
    QCOMPARE(game->guardFigures().size(), 1);
    QSignalSpy ended(game->events(), &GameEvents::gameEnded);

    QAction *visits = viewAction(window, "Visits");
    QVERIFY(visits);
    QVERIFY(visits->isCheckable());
    VisitsHeatMap *map = window.visitsHeatMap();
    QVERIFY(!map->isVisible());
    visits->trigger();
    QVERIFY(map->isVisible());
    Scenario *first = game->visitsRecord();
    QCOMPARE(map->record(), first);

    // Checked at each entry as it happens (at the maximum pace a capture
    // can come between two looks of the test): while the first record
    // lasts, the map shows it and it holds exactly the entries seen.
    QGraphicsView *view = window.findChild<QGraphicsView *>("graphicsView");
    int tally[Board::size][Board::size] = {};
    int checked = 0;
    QStringList problems;
    QPoint previous(-1, -1);
    QColor shown, hidden;
    connect(game->guardFigures().first(), &Agent::enteredNewCell, this, [&](int x, int y) {
        if (game->visitsRecord() != first)
            return;
        ++tally[x][y];
        ++checked;
        if (map->record() != first)
            problems << QStringLiteral("entry %1: the map shows another record").arg(checked);
        for (int column = 0; column < Board::size; ++column)
            for (int row = 0; row < Board::size; ++row)
                if (first->board[column][row] != tally[column][row])
                    problems << QStringLiteral("entry %1: cell (%2, %3) has %4, not %5")
                                    .arg(checked).arg(column).arg(row).arg(first->board[column][row]).arg(tally[column][row]);
        // The cell left a step ago is tinted in the view, in the corner
        // the figures' diamonds leave free; without the map it is not.
        if (checked == 2 && previous != QPoint(x, y)) {
            const QPoint corner = view->mapFromScene(
                QPointF(previous.x() * Board::cellSize + 2, previous.y() * Board::cellSize + 2));
            shown = view->viewport()->grab().toImage().pixelColor(corner);
            map->setVisible(false);
            hidden = view->viewport()->grab().toImage().pixelColor(corner);
            map->setVisible(true);
        }
        previous = QPoint(x, y);
    });
    window.show();

    // A capture starts a new record; the map moves on to it with the panel.
    QTRY_VERIFY_WITH_TIMEOUT(std::any_of(ended.cbegin(), ended.cend(),
                                         [](const QList<QVariant> &end) {
                                             return end.first().value<GameResult>().outcome == GameResult::Outcome::Caught;
                                         }),
                             waitMs);
    QVERIFY2(problems.isEmpty(), qPrintable(problems.mid(0, 5).join("; ")));
    QVERIFY(checked >= 2);
    QVERIFY(shown.isValid() && hidden.isValid());
    QVERIFY2(shown != hidden, qPrintable(shown.name() + " " + hidden.name()));
    QVERIFY(game->visitsRecord() != first);
    QCOMPARE(map->record(), game->visitsRecord());
    // The new record is shown while it fills.
    visits->trigger();
    QVERIFY(!map->isVisible());
    window.close();
}

QTEST_MAIN(tst_InterestView)
#include "tst_interestview_threaded.moc"
