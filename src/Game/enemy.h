// A figure's controller: the character its tree runs for. The action calls
// run in the tree's thread; each sends a request to the figure (queued into
// the GUI thread) and blocks until the figure answers, a wake meant for the
// action arrives (a finishing parallel worker, a game reset) or its time
// limit passes.
//
// mutex guards returnValue on the figure and wakeCount here. An action
// holds it from before it emits its request until its wait begins, and
// waits in a loop until wakeCount moves, so neither a lost nor a spurious
// wake-up can end or prolong a wait wrongly.
#ifndef ENEMY_H
#define ENEMY_H

#include <QMutex>
#include <QString>
#include <QWaitCondition>

#include "btcharacter.h"

class Agent;
class btNode;

class Enemy : public btCharacter
{
    Q_OBJECT
public:
    Enemy();
    Enemy(Agent *target, btNode *tree);

    bool goUp();
    bool goDown();
    bool goLeft();
    bool goRight();
    bool forward();
    bool back();
    bool relativeLeft();
    bool relativeRight();
    bool stopMove();

    bool collision();
    bool start();
    QString name();

    // Ends every pending action wait (its result is the figure's current
    // returnValue) and wakes every watcher waiting on eventCond.
    void wakeWaiters();
    // Called by the figure with mutex held, when it answers an action.
    void answered();

    QWaitCondition finished;
    QMutex mutex;
    QWaitCondition eventCond;
    QMutex eventMutex;
    Agent *target = nullptr;
    QString thename;

signals:
    void goUpSignal();
    void goDownSignal();
    void goLeftSignal();
    void goRightSignal();
    void stopMoveSignal();
    void forwardSignal();
    void backSignal();
    void relativeLeftSignal();
    void relativeRightSignal();
    void collisionSignal();

private:
    // The protocol shared by the nine actions. traced: write the lines
    // around the wait; timeLimit in ms, negative for none.
    bool act(void (Enemy::*request)(), int timeLimit, bool traced);

    btNode *tree = nullptr;
    quint64 wakeCount = 0;
};

#endif
