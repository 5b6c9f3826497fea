#include "mainwindow.h"

#include <QCloseEvent>
#include <QDir>
#include <QDockWidget>
#include <QFileDialog>
#include <QFileInfo>
#include <QGuiApplication>
#include <QLabel>
#include <QLayout>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QScreen>
#include <QStatusBar>
#include <QStyle>
#include <QTimer>

#include "agent.h"
#include "boardlegend.h"
#include "game.h"
#include "gameevents.h"
#include "interestchart.h"
#include "pace.h"
#include "player.h"
#include "scenarioset.h"
#include "screenshot.h"
#include "treesdock.h"
#include "ui_mainwindow.h"
#include "visitsheatmap.h"

namespace {

// The maze's cells, with a small margin that keeps the outer walls off the
// view's edge.
const QRectF mazeArea(-4, -4, 308, 308);

} // namespace

MainWindow::MainWindow(QWidget *parent)
    : MainWindow(RunOptions(), parent)
{
}

MainWindow::MainWindow(const RunOptions &options, QWidget *parent)
    : MainWindow(options, CheckedDocument(), parent)
{
}

MainWindow::MainWindow(const RunOptions &options, CheckedDocument checked, QWidget *parent)
    : QMainWindow(parent), ui(new Ui_MainWindow), options(options), checked(std::move(checked))
{
    ui->setupUi(this);
    // The viewport has its new size by the time it hears of it.
    ui->graphicsView->viewport()->installEventFilter(this);
    gameStatus = new QLabel(this);
    gameStatus->setObjectName(QStringLiteral("gameStatus"));
    statusBar()->addWidget(gameStatus);
    problemStatus = new QLabel(this);
    problemStatus->setObjectName(QStringLiteral("problemStatus"));
    statusBar()->addWidget(problemStatus, 1);

    createFileMenu();
    createViewMenu();
    createHelpMenu();
    setUpScene();
    // Room for the legend below the maze and the panel.
    resize(size().expandedTo(minimumSizeHint()));
}

void MainWindow::createFileMenu()
{
    QMenu *file = ui->menuBar->addMenu(tr("&File"));
    file->setObjectName(QStringLiteral("menuFile"));
    QAction *open = file->addAction(tr("&Open document…"), this, &MainWindow::chooseDocument);
    open->setObjectName(QStringLiteral("actionOpen"));
    open->setShortcut(QKeySequence::Open);
    // A run with options records its results against the one document.
    if (options.anyOption) {
        open->setEnabled(false);
        open->setStatusTip(tr("A run started with options keeps its document"));
    }
    file->addSeparator();
    QAction *quit = file->addAction(tr("&Quit"), this, &QWidget::close);
    quit->setObjectName(QStringLiteral("actionQuit"));
    quit->setShortcut(QKeySequence::Quit);
}

void MainWindow::createViewMenu()
{
    QMenu *view = ui->menuBar->addMenu(tr("View"));
    view->setObjectName(QStringLiteral("menuView"));
    createTreesDock(view);
    createInterestDock(view);
    createVisitsEntry(view);
    createLegendDock(view);
}

void MainWindow::createHelpMenu()
{
    QMenu *help = ui->menuBar->addMenu(tr("&Help"));
    help->setObjectName(QStringLiteral("menuHelp"));
    help->addAction(tr("&Keys"), this, &MainWindow::showKeys)->setObjectName(QStringLiteral("actionKeys"));
    help->addAction(tr("&About chase"), this, &MainWindow::showAbout)->setObjectName(QStringLiteral("actionAbout"));
}

void MainWindow::createTreesDock(QMenu *view)
{
    trees = new TreesDock(this);
    addDockWidget(Qt::RightDockWidgetArea, trees);
    trees->hide();
    // Tall enough for a whole tree of the shipped document.
    const int dockHeight = 640;
    // The window grows by the docked dock's width, and goes back to its
    // size when the dock closes. The size is taken before the dock shows,
    // which already widens the window to the dock's minimum.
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
            const QSize wanted(sizeWithoutDock.width() + separator + trees->sizeHint().width(),
                               qMax(sizeWithoutDock.height(), dockHeight));
            // Never past the screen's edge.
            resize(wanted.boundedTo(screen()->availableGeometry().size()));
        }
    });
    QAction *showTrees = trees->toggleViewAction();
    showTrees->setText(tr("Trees"));
    showTrees->setObjectName(QStringLiteral("actionTrees"));
    view->addAction(showTrees);
}

void MainWindow::createInterestDock(QMenu *view)
{
    // Floating, so that the window keeps its size.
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
}

void MainWindow::createVisitsEntry(QMenu *view)
{
    showVisits = view->addAction(tr("Visits"));
    showVisits->setObjectName(QStringLiteral("actionVisits"));
    showVisits->setCheckable(true);
    connect(showVisits, &QAction::toggled, this, [this](bool on) {
        if (visits)
            visits->setVisible(on);
    });
}

void MainWindow::createLegendDock(QMenu *view)
{
    legendWindow = new QDockWidget(tr("Legend"), this);
    legendWindow->setObjectName(QStringLiteral("legendDock"));
    boardLegend = new BoardLegend(legendWindow);
    legendWindow->setWidget(boardLegend);
    addDockWidget(Qt::BottomDockWidgetArea, legendWindow);
    QAction *showLegend = legendWindow->toggleViewAction();
    showLegend->setText(tr("Legend"));
    showLegend->setObjectName(QStringLiteral("actionLegend"));
    view->addAction(showLegend);
}

void MainWindow::setUpScene()
{
    game = new Game(this, options, std::move(checked));
    ui->graphicsView->setScene(game);
    connect(game->events(), &GameEvents::gameEnded, this, &MainWindow::addInterestPoint);
    trees->setFigures(game->drivenFigures());
    addVisitsMap();
    boardLegend->describe(game);
    const QString name = QFileInfo(options.document).fileName();
    setWindowTitle(tr("%1 — chase").arg(name));
    setWindowFilePath(options.document);
    showStatus(0);
    reportDocumentProblems();
}

void MainWindow::addVisitsMap()
{
    visits = nullptr;
    // Without a document there is no record to show.
    showVisits->setEnabled(game->visitsRecord() != nullptr);
    if (!game->visitsRecord())
        return;
    visits = new VisitsHeatMap;
    visits->setVisible(showVisits->isChecked());
    visits->setRecord(game->visitsRecord());
    game->addItem(visits);
    // The guard emits outside every lock, and refresh() only schedules a
    // repaint: nothing here reaches back into the controller.
    for (Agent *guard : game->guardFigures())
        connect(guard, &Agent::enteredNewCell, visits, &VisitsHeatMap::refresh);
}

void MainWindow::tearDownScene()
{
    // The dock reads the trees: it lets go of them first.
    trees->setFigures({});
    // The scene's runner threads are joined before anything they use goes.
    game->shutdown();
    ui->graphicsView->setScene(nullptr);
    visits = nullptr;
    if (game->hasTreesLeftRunning()) {
        // A tree that outlived the shutdown limit may still reach for its
        // figure and the board: the scene is kept to the end of the process.
        abandonedScenes().append(game);
    } else {
        delete game;
    }
    game = nullptr;
}

void MainWindow::openDocument(const QString &path)
{
    if (options.anyOption)
        return;
    tearDownScene();
    options.document = path;
    chart->clear();
    for (QLineEdit *field : {ui->interest, ui->interest_2, ui->interest_3, ui->interest_4})
        field->clear();
    ui->lcdNumber->display(0);
    setUpScene();
}

void MainWindow::chooseDocument()
{
    const QString path = QFileDialog::getOpenFileName(this, tr("Open a behaviour-tree document"),
                                                      QFileInfo(options.document).absolutePath(),
                                                      tr("Behaviour-tree documents (*.osbt.xml *.xml);;All files (*)"));
    if (!path.isEmpty())
        openDocument(path);
}

void MainWindow::addInterestPoint(const GameResult &)
{
    // The scene has added the game to its history by now.
    chart->appendGame(game->interestHistory().games().constLast());
}

MainWindow::~MainWindow()
{
    // Closing as the window goes hides the docks: no resizing then.
    trees->toggleViewAction()->disconnect(this);
    trees->disconnect(this);
    tearDownScene();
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

QDockWidget *MainWindow::legendDock() const
{
    return legendWindow;
}

BoardLegend *MainWindow::legend() const
{
    return boardLegend;
}

QStringList MainWindow::documentProblems() const
{
    return game ? game->documentProblems() : QStringList();
}

QMessageBox *MainWindow::problemsDialog() const
{
    return problems;
}

void MainWindow::closeEvent(QCloseEvent *event)
{
    game->shutdown();
    QMainWindow::closeEvent(event);
}

bool MainWindow::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == ui->graphicsView->viewport() && event->type() == QEvent::Resize)
        fitMazeToView();
    return QMainWindow::eventFilter(watched, event);
}

void MainWindow::fitMazeToView()
{
    ui->graphicsView->fitInView(mazeArea, Qt::KeepAspectRatio);
}

void MainWindow::showStatus(int gamesEnded)
{
    const QString engine = Pace::isLockstep() ? tr("lockstep") : tr("free-running threads");
    const QString seed = tr("seed %1").arg(options.seed);
    if (!game->canPlay())
        gameStatus->setText(tr("No game · %1 · %2").arg(seed, engine));
    else
        gameStatus->setText(tr("Game %1 · %2 · %3").arg(gamesEnded + 1).arg(seed, engine));
}

void MainWindow::reportDocumentProblems()
{
    const QStringList lines = game->documentProblems();
    const QString name = QFileInfo(options.document).fileName();
    if (lines.isEmpty())
        problemStatus->setText(QString());
    else if (lines.size() == 1)
        problemStatus->setText(lines.constFirst());
    else
        problemStatus->setText(tr("%1: %2 problems (first: %3)").arg(name).arg(lines.size()).arg(lines.constFirst()));
    problemStatus->setToolTip(lines.join(QLatin1Char('\n')));
    delete problems;
    if (game->canPlay())
        return;
    problems = new QMessageBox(QMessageBox::Warning, tr("chase cannot play %1").arg(name),
                               tr("No figure can be driven by %1, so the board stands still.").arg(options.document),
                               QMessageBox::Ok, this);
    problems->setObjectName(QStringLiteral("documentProblems"));
    problems->setInformativeText(lines.join(QLatin1Char('\n')));
    problems->setWindowModality(Qt::WindowModal);
    // open() does not block: the window and its event loop go on.
    if (isInteractive())
        QTimer::singleShot(0, problems, [dialog = problems] { dialog->open(); });
}

bool MainWindow::isInteractive() const
{
    const QString platform = QGuiApplication::platformName();
    if (platform == QLatin1String("offscreen") || platform == QLatin1String("minimal"))
        return false;
    return !options.headless && options.games == 0;
}

void MainWindow::showKeys()
{
    QMessageBox *keys = new QMessageBox(QMessageBox::Information, tr("Keys"), tr("Steering the player by hand"),
                                        QMessageBox::Ok, this);
    keys->setAttribute(Qt::WA_DeleteOnClose);
    keys->setInformativeText(
        tr("Click the maze first, then:\n"
           "W, A, S, D: the player heads up, left, down, right (as the Up, Left, Down and Right buttons do)\n"
           "Return: one step in the player's heading\n"
           "Mouse: drag a figure, or select it\n"
           "Reset: ends this game; the next one starts\n"
           "Calculate Interest: fills the panel now\n"
           "Ctrl+O: open another document; Ctrl+Q: quit"));
    keys->open();
}

void MainWindow::showAbout()
{
    QMessageBox *about = new QMessageBox(QMessageBox::Information, tr("About chase"),
                                         tr("chase %1").arg(QStringLiteral(CHASE_VERSION)), QMessageBox::Ok, this);
    about->setAttribute(Qt::WA_DeleteOnClose);
    about->setInformativeText(
        tr("A maze game for studying behaviour trees: the player collects the seven goals while the guard "
           "hunts it, each figure driven by a tree of the document. The guard's hunts are scored for interest "
           "(the panel), appended to log.txt and saved as screenshots."));
    about->open();
}

bool MainWindow::takeScreenshot(int game, QString *fileName, QString *reason)
{
    // A picture that cannot be written leaves a debug line; the game goes on.
    const QString path = options.outputPath(Screenshot::fileName(game));
    if (fileName)
        *fileName = path;
    return Screenshot::save(ui->graphicsView, path, reason);
}

void MainWindow::updateInterest(int games)
{
    on_pushButton_7_clicked();
    ui->lcdNumber->display(games);
    showStatus(games);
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
