#include "mainwindow.h"

#include <QCloseEvent>

#include "game.h"
#include "player.h"
#include "scenarioset.h"
#include "screenshot.h"
#include "ui_mainwindow.h"

MainWindow::MainWindow(QWidget *parent)
    : QMainWindow(parent), ui(new Ui_MainWindow)
{
    ui->setupUi(this);
    game = new Game(this);
    ui->graphicsView->setScene(game);
}

MainWindow::~MainWindow()
{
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

void MainWindow::closeEvent(QCloseEvent *event)
{
    game->shutdown();
    QMainWindow::closeEvent(event);
}

void MainWindow::takeScreenshot(int game)
{
    // A picture that cannot be written leaves a debug line; the game goes on.
    Screenshot::save(ui->graphicsView, Screenshot::fileName(game));
}

void MainWindow::updateInterest(int games)
{
    on_pushButton_7_clicked();
    ui->lcdNumber->display(games);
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
