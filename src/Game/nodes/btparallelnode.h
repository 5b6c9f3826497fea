// Runs all of its children at the same time, each in a worker thread of its
// own, and succeeds if at least one child succeeded. The first child to end
// raises the stop flag of the others and wakes the controller, so a watcher
// can run beside children that move the figure.
//
// Keeps one prototype worker per child, in child order, through the child
// hooks; every run starts fresh copies of them, as a worker group of their
// own that the controller's protocol makes (WorkerGroup). A copy is
// destroyed only once its thread has ended: a child still running after its
// wait is asked to stop again, and the controller woken, until it ends.
//
// A run whose threads would pass the controller's bounds on tree threads
// (Enemy::maxTreeThreadsPerFigure, Enemy::maxTreeThreads) starts none and
// fails at once, with a debug line naming the node.
#ifndef BTPARALLELNODE_H
#define BTPARALLELNODE_H

#include <QList>

#include "btnodetype.h"
#include "worker.h"

class Enemy;

class btParallelNode : public btNodeType, public WorkerOwner
{
    Q_OBJECT
public:
    Q_INVOKABLE btParallelNode();
    ~btParallelNode() override;

    void appendingChild(int index) override;
    void removingChild(int index) override;
    void childrenAdded() override;
    bool run(btCharacter *self) override;

    // The node's result from its finished workers: true at the first worker
    // whose child succeeded, false when none did.
    virtual bool decide(QList<Worker *> workers);

    // The prototype workers, one per child in child order.
    const QList<Worker *> &prototypes() const override;

public slots:
    void workerDone();

protected:
    // How long run() waits for each child before it waits for the next (ms
    // at the normal pace; see Pace).
    int childWaitLimit = 60000;
    // How often a wait looks at the character and, once a copy should have
    // ended, asks its child again to stop (ms).
    int waitSlice = 100;

private:
    void clearChildrenStops();
    // Fresh workers for one run, each with its seed.
    QList<Worker *> copiesFor(btCharacter *self) const;

    QList<Worker *> workers;
};

#endif
