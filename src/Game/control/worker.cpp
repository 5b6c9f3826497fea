/*
 * Runs one node for a character on a tree thread and keeps its result.
 */
#include "worker.h"

#include "btnode.h"
#include "workergroup.h"

Worker::Worker(btNode *node, WorkerOwner *parent)
    : parent(parent)
    , node(node)
{
}

void Worker::setSelf(btCharacter *self)
{
    this->self = self;
}

Worker *Worker::copy()
{
    return new Worker(node, parent);
}

void Worker::setGroup(WorkerGroup *group)
{
    this->group = group;
}

void Worker::runTree()
{
    // Stored before childEnded(), so the result stands when the group acts.
    value = node->runBehavior(self);
    if (group)
        group->childEnded(this);
}
