/*
 * Runs one child of a parallel node in its own thread, keeps the child's result in value, then
 * raises the stop flag of the sibling nodes' types and wakes the character's waiters.
 */
#include "worker.h"

#include "btnode.h"
#include "btnodetype.h"
#include "btparallelnode.h"
#include "chaselog.h"
#include "enemy.h"
#include "threadrandom.h"

Worker::Worker(btNode *node, btParallelNode *parent)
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

void Worker::runTree()
{
    ThreadRandom::seed(ThreadRandom::secondsSinceEpoch() - quint32(quintptr(this)));
    value = node->runBehavior(self);

    Enemy *enemy = qobject_cast<Enemy *>(self);
    for (Worker *sibling : parent->prototypes()) {
        CHASE_DEBUG() << "terminating " << sibling->node->name();
        if (sibling->node == node)
            continue;
        if (btNodeType *type = sibling->node->type())
            type->setStopFlag(true);
        // Woken after the flag is up, so a wait ended here can see it.
        if (enemy)
            enemy->wakeWaiters();
    }
}
