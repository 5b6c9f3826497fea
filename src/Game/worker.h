// The thread in which a parallel node runs one of its children for one run.
// When the child ends, the worker has its group raise the stop flag of every
// other child of its parallel node and wake their waits, so that the
// siblings give up: the first child to finish stops the others.
#ifndef WORKER_H
#define WORKER_H

#include "treethread.h"

class WorkerGroup;
class btCharacter;
class btNode;
class btParallelNode;

class Worker : public TreeThread
{
public:
    Worker(btNode *node, btParallelNode *parent);

    void setSelf(btCharacter *self);
    // A fresh worker for the same child and parallel node; a worker's thread
    // is started once, so every run starts copies of the prototypes.
    Worker *copy();

    // The child's result: written by this worker's thread, read only after
    // the thread has ended.
    bool value = false;
    btParallelNode *parent = nullptr;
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
