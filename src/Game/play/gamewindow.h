// What the game cycle asks of the window that shows it (Game::ui), at every
// new game: a screenshot of the game that ended and the interest panel's
// refresh. The window implements it; a run without a window has none.
#ifndef GAMEWINDOW_H
#define GAMEWINDOW_H

#include <QString>

class GameWindow
{
public:
    // Saves the picture of the maze as game number game ended; false when
    // it could not be written, with the file's name and the reason.
    virtual bool takeScreenshot(int game, QString *fileName, QString *reason) = 0;
    // Shows the interest figures and the number of games ended.
    virtual void updateInterest(int games) = 0;

protected:
    ~GameWindow() = default;
};

#endif
