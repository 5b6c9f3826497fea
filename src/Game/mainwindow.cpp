#include "mainwindow.h"

#include <QCloseEvent>

#include "game.h"
#include "player.h"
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
    delete game;
    delete ui;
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
    Q_UNUSED(game);
}

void MainWindow::updateInterest(int games)
{
    on_pushButton_7_clicked();
    ui->lcdNumber->display(games);
}

void MainWindow::on_pushButton_7_clicked()
{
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
