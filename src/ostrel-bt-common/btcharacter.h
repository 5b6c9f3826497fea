// The agent on whose behalf a tree runs. Clearing its think flag makes every
// further node of a running tree fail at once, so the run unwinds.
#ifndef BTCHARACTER_H
#define BTCHARACTER_H

#include <QObject>
#include <atomic>

#include "btglobal.h"

class BOUGH_EXPORT btCharacter : public QObject
{
    Q_OBJECT
public:
    btCharacter();

    void stopThinking();
    void startThinking();
    bool continueThinking();

private:
    // Written by the thread that ends a game, read by every tree thread.
    std::atomic<bool> think;
};

#endif
