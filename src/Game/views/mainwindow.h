// The game's one window: the view of the maze, the direction buttons that
// steer the player figure by hand, Reset, the interest panel and the game
// counter. It creates the maze scene and saves its screenshots. Its View
// menu opens the dock that shows every figure's tree at work, the chart of
// the interest figures over the games and the heat map of the guard's cell
// entries in the current record over the maze.
#ifndef MAINWINDOW_H
#define MAINWINDOW_H

#include <QList>
#include <QMainWindow>
#include <QSize>

#include "gamewindow.h"
#include "runoptions.h"

QT_BEGIN_NAMESPACE
class Ui_MainWindow;
QT_END_NAMESPACE

class Game;
struct GameResult;
class InterestChart;
class QAction;
class QDockWidget;
class QMenu;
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
    ~MainWindow() override;

    // Saves the maze view as "game%1.png", the number padded to five digits,
    // in the output directory.
    void takeScreenshot(int game) override;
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

protected:
    // Ends the game for good: every runner thread is joined first.
    void closeEvent(QCloseEvent *event) override;

private slots:
    void on_pushButton_7_clicked();
    void on_pushButton_5_clicked();
    void on_pushButton_3_clicked();
    void on_pushButton_4_clicked();
    void on_pushButton_2_clicked();
    void on_pushButton_clicked();

private:
    // The Trees dock, hidden, and the View menu entry that opens it.
    void createTreesDock(QMenu *view);
    void createInterestDock(QMenu *view);
    void createVisitsMap(QMenu *view);
    void addInterestPoint(const GameResult &result);
    // Scenes kept alive for trees left running at close.
    static QList<Game *> &abandonedScenes();

    Ui_MainWindow *ui;
    Game *game = nullptr;
    RunOptions options;
    TreesDock *trees = nullptr;
    QDockWidget *interestWindow = nullptr;
    InterestChart *chart = nullptr;
    VisitsHeatMap *visits = nullptr;
    QAction *showVisits = nullptr;
    // The window's size before the docked dock widened it; invalid while
    // the dock is closed.
    QSize sizeWithoutDock;
};

#endif
