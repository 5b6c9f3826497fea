// The thread in which a parallel node runs one of its children for one run.
// When the child ends, the worker has its group raise the stop flag of every
// other child of its parallel node and wake their waits, so that the
// siblings give up: the first child to finish stops the others.
#ifndef WORKER_H
#define WORKER_H

#include <QList>

#include "treethread.h"

class WorkerGroup;
class btCharacter;
class btNode;
class Worker;

// The composite whose children workers run (btParallelNode): what a worker
// reads of it when its child ends.
class WorkerOwner
{
public:
    // The prototype workers, one per child in child order.
    virtual const QList<Worker *> &prototypes() const = 0;

protected:
    ~WorkerOwner() = default;
};

class Worker : public TreeThread
{
public:
    Worker(btNode *node, WorkerOwner *parent);

    void setSelf(btCharacter *self);
    // A fresh worker for the same child and parallel node; a worker's thread
    // is started once, so every run starts copies of the prototypes.
    Worker *copy();

    // The child's result: written by this worker's thread, read only after
    // the thread has ended.
    bool value = false;
    WorkerOwner *parent = nullptr;
    btCharacter *self = nullptr;
    btNode *node = nullptr;
    // The group of its parallel node's run, which stops the siblings.
    void setGroup(WorkerGroup *group);

protected:
    void runTree() override;

private:
    WorkerGroup *group = nullptr;
};

#endif
