// A thread that runs part of a tree for a controller: a game's runner or a
// parallel node's worker. Whoever joins it sees everything its tree wrote.
#ifndef TREETHREAD_H
#define TREETHREAD_H

#include <QDeadlineTimer>
#include <QThread>

class TreeThread : public QThread
{
public:
    // Waits for the thread to end until deadline; whether it has ended.
    bool join(QDeadlineTimer deadline = QDeadlineTimer(QDeadlineTimer::Forever));

protected:
    // The thread's body.
    virtual void runTree() = 0;

private:
    void run() final;
};

#endif
