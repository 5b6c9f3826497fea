// The Trees dock in a running game: opened from the View menu, one tab per
// figure, counts that grow while the trees run, the toggle between this
// game's counts and those since the start, and the refresh timer that runs
// only while the dock is shown.
#include <QCheckBox>
#include <QMenu>
#include <QMenuBar>
#include <QTabWidget>
#include <QTreeView>
#include <QtTest>

#include "btnode.h"
#include "game.h"
#include "mainwindow.h"
#include "mazescene.h"
#include "treesdock.h"
#include "treestatisticsmodel.h"

class tst_TreesDockThreaded : public QObject
{
    Q_OBJECT
private slots:
    void countsGrowWhileTheGameRuns();
};

namespace {

quint64 runsShown(TreeStatisticsModel *model)
{
    return model->index(0, TreeStatisticsModel::RunsColumn).data().toULongLong();
}

QAction *treesAction(MainWindow &window)
{
    for (QAction *menu : window.menuBar()->actions()) {
        if (menu->menu() && menu->text() == QLatin1String("View")) {
            for (QAction *entry : menu->menu()->actions()) {
                if (entry->text() == QLatin1String("Trees"))
                    return entry;
            }
        }
    }
    return nullptr;
}

} // namespace

void tst_TreesDockThreaded::countsGrowWhileTheGameRuns()
{
    QLoggingCategory::setFilterRules(QStringLiteral("bough.debug=false\nchase.debug=false"));
    MazeDirectory directory(wanderingDocument());
    MainWindow window;
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    TreesDock *dock = window.treesDock();
    QVERIFY(dock);
    QVERIFY(!dock->isVisible());
    QVERIFY(!dock->isRefreshing());
    const QSize before = window.size();

    QAction *open = treesAction(window);
    QVERIFY(open);
    open->trigger();
    QTRY_VERIFY_WITH_TIMEOUT(dock->isVisible(), 10000);
    QVERIFY(dock->isRefreshing());
    QCOMPARE(window.dockWidgetArea(dock), Qt::RightDockWidgetArea);
    QTRY_VERIFY2_WITH_TIMEOUT(window.centralWidget()->width() >= window.centralWidget()->minimumSizeHint().width(),
                              qPrintable(QString::number(window.centralWidget()->width())), 10000);

    const QList<Game::DrivenFigure> figures = window.scene()->drivenFigures();
    QCOMPARE(dock->tabs()->count(), figures.size());
    QVERIFY(figures.size() >= 2);
    for (int tab = 0; tab < figures.size(); ++tab) {
        QCOMPARE(dock->tabs()->tabText(tab), tab == 0 ? QStringLiteral("player") : QStringLiteral("guard"));
        QVERIFY(dock->tabs()->tabToolTip(tab).contains(figures.at(tab).name));
        QCOMPARE(dock->view(tab)->model(), dock->model(tab));
        QCOMPARE(dock->model(tab)->index(0, 0).data().toString(), figures.at(tab).tree->name());
    }

    // The wanderer's loop runs for the whole game: the selector of moves
    // below it runs again and again, and the timer shows it.
    TreeStatisticsModel *player = dock->model(0);
    const QModelIndex loop = player->index(0, 0, player->index(0, 0));
    QCOMPARE(loop.data().toString(), QStringLiteral("whole game"));
    const QModelIndex moves = player->index(0, 0, loop);
    QCOMPARE(moves.data().toString(), QStringLiteral("next move"));
    const QModelIndex movesRuns = moves.siblingAtColumn(TreeStatisticsModel::RunsColumn);
    QTRY_VERIFY_WITH_TIMEOUT(movesRuns.data().toULongLong() > 2, 20000);
    const quint64 first = movesRuns.data().toULongLong();
    QTRY_VERIFY_WITH_TIMEOUT(movesRuns.data().toULongLong() > first, 20000);
    // The loop is on the path for the whole game.
    QCOMPARE(loop.siblingAtColumn(TreeStatisticsModel::RunsColumn).data().toULongLong(), quint64(1));
    QCOMPARE(loop.data(Qt::BackgroundRole).value<QColor>(), TreeStatisticsModel::pathColor());

    // This game's counts against those since the start: the same in the
    // first game; after a new game has been marked, this game's start again.
    dock->markNewGame();
    const quint64 thisGame = runsShown(player);
    dock->sinceStartToggle()->setChecked(true);
    QCOMPARE(player->counts(), TreeStatisticsModel::SinceStart);
    QVERIFY(runsShown(player) >= 1);
    QCOMPARE(thisGame, quint64(0));
    dock->sinceStartToggle()->setChecked(false);
    QCOMPARE(player->counts(), TreeStatisticsModel::ThisGame);

    open->trigger();
    QTRY_VERIFY_WITH_TIMEOUT(!dock->isVisible(), 10000);
    QVERIFY(!dock->isRefreshing());
    QTRY_COMPARE_WITH_TIMEOUT(window.size(), before, 10000);
    window.close();
}

QTEST_MAIN(tst_TreesDockThreaded)
#include "tst_treesdock_threaded.moc"
