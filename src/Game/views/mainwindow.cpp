#include "mainwindow.h"

#include <QCloseEvent>
#include <QDir>
#include <QDockWidget>
#include <QLayout>
#include <QMenu>
#include <QMenuBar>
#include <QStyle>

#include "agent.h"
#include "game.h"
#include "gameevents.h"
#include "interestchart.h"
#include "player.h"
#include "scenarioset.h"
#include "screenshot.h"
#include "treesdock.h"
#include "ui_mainwindow.h"
#include "visitsheatmap.h"

MainWindow::MainWindow(QWidget *parent)
    : MainWindow(RunOptions(), parent)
{
}

MainWindow::MainWindow(const RunOptions &options, QWidget *parent)
    : QMainWindow(parent), ui(new Ui_MainWindow), options(options)
{
    ui->setupUi(this);
    game = new Game(this, options);
    ui->graphicsView->setScene(game);

    QMenu *view = ui->menuBar->addMenu(tr("View"));
    view->setObjectName(QStringLiteral("menuView"));
    createTreesDock(view);
    createInterestDock(view);
    createVisitsMap(view);
}

void MainWindow::createTreesDock(QMenu *view)
{
    trees = new TreesDock(game->drivenFigures(), this);
    addDockWidget(Qt::RightDockWidgetArea, trees);
    trees->hide();
    // Tall enough for a whole tree of the shipped document.
    const int dockHeight = 640;
    // The central widget's layout is fixed: the window grows by the docked
    // dock's width, and goes back to its size when the dock closes. The
    // size is taken before the dock shows, which already widens the window
    // to the dock's minimum.
    connect(trees->toggleViewAction(), &QAction::toggled, this, [this](bool on) {
        if (on && !sizeWithoutDock.isValid() && !trees->isFloating()) {
            sizeWithoutDock = size();
        } else if (!on && sizeWithoutDock.isValid()) {
            // Out of the layout first, so that it lets go of the dock's
            // minimum width.
            trees->hide();
            layout()->activate();
            resize(sizeWithoutDock);
            sizeWithoutDock = QSize();
        }
    });
    connect(trees, &QDockWidget::visibilityChanged, this, [this, dockHeight](bool visible) {
        if (visible && sizeWithoutDock.isValid()) {
            const int separator = style()->pixelMetric(QStyle::PM_DockWidgetSeparatorExtent, nullptr, this);
            resize(sizeWithoutDock.width() + separator + trees->sizeHint().width(),
                   qMax(sizeWithoutDock.height(), dockHeight));
        }
    });
    QAction *showTrees = trees->toggleViewAction();
    showTrees->setText(tr("Trees"));
    showTrees->setObjectName(QStringLiteral("actionTrees"));
    view->addAction(showTrees);
}

void MainWindow::createInterestDock(QMenu *view)
{
    // Floating, so that the window's fixed layout keeps its size.
    interestWindow = new QDockWidget(tr("Interest over games"), this);
    interestWindow->setObjectName(QStringLiteral("interestDock"));
    chart = new InterestChart(interestWindow);
    interestWindow->setWidget(chart);
    addDockWidget(Qt::BottomDockWidgetArea, interestWindow);
    interestWindow->setFloating(true);
    interestWindow->resize(640, 400);
    interestWindow->hide();
    QAction *showInterest = interestWindow->toggleViewAction();
    showInterest->setText(tr("Interest over games"));
    showInterest->setObjectName(QStringLiteral("actionInterest"));
    view->addAction(showInterest);
    connect(game->events(), &GameEvents::gameEnded, this, &MainWindow::addInterestPoint);
}

void MainWindow::createVisitsMap(QMenu *view)
{
    showVisits = view->addAction(tr("Visits"));
    showVisits->setObjectName(QStringLiteral("actionVisits"));
    showVisits->setCheckable(true);
    // Without a document there is no record to show.
    if (!game->visitsRecord()) {
        showVisits->setEnabled(false);
        return;
    }
    visits = new VisitsHeatMap;
    visits->setVisible(false);
    visits->setRecord(game->visitsRecord());
    game->addItem(visits);
    // The guard emits outside every lock, and refresh() only schedules a
    // repaint: nothing here reaches back into the controller.
    for (Agent *guard : game->guardFigures())
        connect(guard, &Agent::enteredNewCell, visits, &VisitsHeatMap::refresh);
    connect(showVisits, &QAction::toggled, visits, [this](bool on) { visits->setVisible(on); });
}

void MainWindow::addInterestPoint(const GameResult &)
{
    // The scene has added the game to its history by now.
    chart->appendGame(game->interestHistory().games().constLast());
}

MainWindow::~MainWindow()
{
    // The dock reads the trees: it goes first.
    delete trees;
    trees = nullptr;
    // The scene's runner threads are joined before anything they use goes.
    game->shutdown();
    if (game->hasTreesLeftRunning()) {
        // A tree that outlived the shutdown limit may still reach for its
        // figure and the board: the scene is kept, cut off from the view,
        // to the end of the process.
        ui->graphicsView->setScene(nullptr);
        abandonedScenes().append(game);
    } else {
        delete game;
    }
    delete ui;
}

QList<Game *> &MainWindow::abandonedScenes()
{
    static QList<Game *> scenes;
    return scenes;
}

Game *MainWindow::scene() const
{
    return game;
}

TreesDock *MainWindow::treesDock() const
{
    return trees;
}

QDockWidget *MainWindow::interestDock() const
{
    return interestWindow;
}

InterestChart *MainWindow::interestChart() const
{
    return chart;
}

VisitsHeatMap *MainWindow::visitsHeatMap() const
{
    return visits;
}

QAction *MainWindow::visitsAction() const
{
    return showVisits;
}

void MainWindow::closeEvent(QCloseEvent *event)
{
    game->shutdown();
    QMainWindow::closeEvent(event);
}

void MainWindow::takeScreenshot(int game)
{
    // A picture that cannot be written leaves a debug line; the game goes on.
    Screenshot::save(ui->graphicsView, options.outputPath(Screenshot::fileName(game)));
}

void MainWindow::updateInterest(int games)
{
    on_pushButton_7_clicked();
    ui->lcdNumber->display(games);
    // A capture starts a new record; the map follows it as the panel does.
    if (visits)
        visits->setRecord(game->visitsRecord());
    // Called as a new game begins, before its trees run.
    if (trees)
        trees->markNewGame();
}

void MainWindow::on_pushButton_7_clicked()
{
    ScenarioSet *set = game->ss;
    if (!set)
        return;
    ui->interest->setText(InterestPanel::fieldText(set->calculateInterest()));
    ui->interest_2->setText(InterestPanel::fieldText(set->calculateChallengeLevel()));
    ui->interest_3->setText(InterestPanel::fieldText(set->calculateBehavioralDiversity()));
    ui->interest_4->setText(InterestPanel::fieldText(set->calculateSpatialDiversity()));
}

void MainWindow::on_pushButton_5_clicked()
{
    game->reset();
}

void MainWindow::on_pushButton_3_clicked()
{
    if (game->marker)
        game->marker->goUp();
}

void MainWindow::on_pushButton_4_clicked()
{
    if (game->marker)
        game->marker->goLeft();
}

void MainWindow::on_pushButton_2_clicked()
{
    if (game->marker)
        game->marker->goDown();
}

void MainWindow::on_pushButton_clicked()
{
    if (game->marker)
        game->marker->goRight();
}
