// Plays one game of a recorded deterministic run again (--replay RUN_DIR
// --game N). The games before it are played first, unseen and as fast as
// the trees let them: a game's start depends on everything learned and
// recorded before it, and playing those games again is how it is reached.
// Then, in the window, game N is shown as a live game (Trees dock, heat
// map) with a transport: pause, one tick forward, back to the game's start
// (the program starts itself again, which plays the earlier games again)
// and the speed. When game N ends the run stops there; headless, the
// window is never shown and the run ends with game N.
#ifndef REPLAYCONTROL_H
#define REPLAYCONTROL_H

#include <QObject>

#include "gameresult.h"
#include "runoptions.h"

class Game;
class MainWindow;
class QAction;
class QComboBox;
class QLabel;
class QToolBar;
class TickDriver;

class ReplayControl : public QObject
{
    Q_OBJECT
public:
    ReplayControl(const RunOptions &options, MainWindow *window);

    // The speeds the transport offers, as multiples of the normal pace; 0
    // is as fast as the trees let it.
    static QList<double> speeds();

private:
    void buildTransport();
    void gameEnded(const GameResult &result);
    void showGame();
    void setSpeed(double speed);
    void togglePause();
    void stepOnce();
    void restart();

    RunOptions options;
    MainWindow *window = nullptr;
    Game *game = nullptr;
    TickDriver *ticks = nullptr;
    QToolBar *transport = nullptr;
    QAction *pauseAction = nullptr;
    QAction *stepAction = nullptr;
    QComboBox *speedChoice = nullptr;
    QLabel *status = nullptr;
    double speed = 1.0;
};

#endif
