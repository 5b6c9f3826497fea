// What the game cycle tells those who follow it (the window's chart, the
// batch run, the trees dock): the scene itself declares no signals, so they
// come from this small object it owns (Game::events()).
#ifndef GAMEEVENTS_H
#define GAMEEVENTS_H

#include <QObject>

#include "gameresult.h"

class GameEvents : public QObject
{
    Q_OBJECT
public:
    using QObject::QObject;

signals:
    // A game is over: every runner has ended (or shutdown() stopped the
    // game in progress, with outcome Reset unless it had ended already).
    // Emitted before the next game starts; a receiver that calls
    // shutdown() keeps it from starting.
    void gameEnded(const GameResult &result);
    // In a lockstep run, at the end of every tick: the figures have moved,
    // and every tree thread waits until the receivers return.
    void tickEnded();
    // The screenshot fileName (with its output directory) could not be
    // written, for reason; the game goes on.
    void screenshotNotSaved(const QString &fileName, const QString &reason);
};

#endif
