// The game's one window: the view of the maze, which scales with the window,
// the direction buttons that steer the player figure by hand, Reset, the
// interest panel and the game counter. It creates the maze scene and saves
// its screenshots. The title names the document; the status bar gives the
// game in progress, the seed, the engine and the document's problems. File
// opens another document and quits; View opens the dock that shows every
// figure's tree at work, the chart of the interest figures over the games,
// the heat map of the guard's cell entries in the current record and the
// legend of the board's colours; Help lists the keys. No dock can cover the
// panel: the central widget's layout keeps its minimum size.
#ifndef MAINWINDOW_H
#define MAINWINDOW_H

#include <QList>
#include <QMainWindow>
#include <QPointer>
#include <QSize>
#include <QStringList>

#include "checkeddocument.h"
#include "gamewindow.h"
#include "runoptions.h"

QT_BEGIN_NAMESPACE
class Ui_MainWindow;
QT_END_NAMESPACE

class BoardLegend;
class Game;
struct GameResult;
class InterestChart;
class QAction;
class QDockWidget;
class QLabel;
class QMenu;
class QMessageBox;
class TreesDock;
class VisitsHeatMap;

class MainWindow : public QMainWindow, public GameWindow
{
    Q_OBJECT
public:
    explicit MainWindow(QWidget *parent = nullptr);
    // The scene reads and writes where options say (Game); the screenshots
    // go to its output directory.
    explicit MainWindow(const RunOptions &options, QWidget *parent = nullptr);
    // checked: the document as the run read and checked it, for the scene
    // to play (Game).
    MainWindow(const RunOptions &options, CheckedDocument checked, QWidget *parent = nullptr);
    ~MainWindow() override;

    // Saves the maze view as "game%1.png", the number padded to five digits,
    // in the output directory; false when it could not be written, with
    // the file's name and the reason.
    bool takeScreenshot(int game, QString *fileName, QString *reason) override;
    // Fills the interest panel and shows the number of games ended.
    void updateInterest(int games) override;

    Game *scene() const;
    // The "Trees" dock, opened from the View menu.
    TreesDock *treesDock() const;
    // The "Interest over games" dock, floating and hidden until opened from
    // the View menu; its chart gets a point as each game ends.
    QDockWidget *interestDock() const;
    InterestChart *interestChart() const;
    // The heat map over the maze, hidden until "Visits" is checked; null,
    // and the entry disabled, when no document was read.
    VisitsHeatMap *visitsHeatMap() const;
    QAction *visitsAction() const;
    // The "Legend" dock, shown at the start.
    QDockWidget *legendDock() const;
    BoardLegend *legend() const;

    // What stands in the document's way, one line each (the status bar
    // shows them); empty when it plays as written.
    QStringList documentProblems() const;
    // The dialog that lists documentProblems() when the document cannot be
    // played at all; null otherwise. Shown, without blocking, only in an
    // interactive window (a display and no batch run).
    QMessageBox *problemsDialog() const;

    // Plays another document from its first game: the scene, the trees,
    // the chart and the map start again. Only in a run without options
    // (whose results would otherwise mix two documents).
    void openDocument(const QString &path);

protected:
    // Ends the game for good: every runner thread is joined first.
    void closeEvent(QCloseEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private slots:
    void on_pushButton_7_clicked();
    void on_pushButton_5_clicked();
    void on_pushButton_3_clicked();
    void on_pushButton_4_clicked();
    void on_pushButton_2_clicked();
    void on_pushButton_clicked();

private:
    void createFileMenu();
    void createViewMenu();
    void createHelpMenu();
    // The Trees dock, hidden, and the View menu entry that opens it.
    void createTreesDock(QMenu *view);
    void createInterestDock(QMenu *view);
    void createVisitsEntry(QMenu *view);
    void createLegendDock(QMenu *view);
    // The scene for options' document, and what shows it.
    void setUpScene();
    // Stops the scene's game for good and lets it go.
    void tearDownScene();
    void showScene();
    void addVisitsMap();
    void addInterestPoint(const GameResult &result);
    void fitMazeToView();
    void showStatus(int gamesEnded);
    void reportDocumentProblems();
    bool isInteractive() const;
    void chooseDocument();
    void showKeys();
    void showAbout();
    // Scenes kept alive for trees left running at close.
    static QList<Game *> &abandonedScenes();

    Ui_MainWindow *ui;
    Game *game = nullptr;
    RunOptions options;
    // Until the first scene takes it.
    CheckedDocument checked;
    TreesDock *trees = nullptr;
    QDockWidget *interestWindow = nullptr;
    InterestChart *chart = nullptr;
    VisitsHeatMap *visits = nullptr;
    QAction *showVisits = nullptr;
    QDockWidget *legendWindow = nullptr;
    BoardLegend *boardLegend = nullptr;
    QLabel *gameStatus = nullptr;
    QLabel *problemStatus = nullptr;
    QPointer<QMessageBox> problems;
    // The window's size before the docked dock widened it; invalid while
    // the dock is closed.
    QSize sizeWithoutDock;
};

#endif
