// A run without a window (--headless): the maze scene on its own, with no
// widget at all. It stands in for the window where the game cycle needs
// one: the screenshots are drawn from the scene, at the size of the
// window's maze view. In a free run the scene is drawn wherever it changed,
// as a view would repaint it (free-running figures mark their collisions as
// they are painted); a deterministic run draws nothing but its screenshots. It ends the run by stopping the game and the event loop.
#ifndef HEADLESSRUN_H
#define HEADLESSRUN_H

#include <QImage>
#include <QList>
#include <QObject>
#include <QRectF>

#include "gamewindow.h"
#include "runoptions.h"

class Game;

class HeadlessRun : public QObject, public GameWindow
{
    Q_OBJECT
public:
    explicit HeadlessRun(const RunOptions &options, QObject *parent = nullptr);
    // Stops the game; the scene is kept to the end of the process when a
    // tree outlived the shutdown limit (it may still reach the board).
    ~HeadlessRun() override;

    Game *scene() const;

    bool takeScreenshot(int game, QString *fileName, QString *reason) override;
    void updateInterest(int games) override;

    // Stops the game for good and ends the event loop.
    void end();

private:
    void repaint(const QList<QRectF> &region);

    RunOptions options;
    Game *game = nullptr;
    // What a free run's scene is drawn into; only the drawing counts.
    QImage canvas;
};

#endif
