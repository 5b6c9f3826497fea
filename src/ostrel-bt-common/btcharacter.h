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
    // Asked before every node of the character's tree runs: by default,
    // whether it still thinks. A character may also count the nodes here.
    virtual bool mayRunNode();

private:
    // Written by the thread that ends a game, read by every tree thread.
    std::atomic<bool> think;
};

#endif
