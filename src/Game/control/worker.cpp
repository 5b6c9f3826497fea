#include "worker.h"

#include "btnode.h"
#include "btnodetype.h"
#include "chaselog.h"
#include "enemy.h"
#include "threadrandom.h"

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

void Worker::runTree()
{
    value = node->runBehavior(self);

    Enemy *enemy = qobject_cast<Enemy *>(self);
    if (group && enemy) {
        QList<btNodeType *> others;
        for (Worker *sibling : parent->prototypes()) {
            CHASE_DEBUG() << "terminating " << sibling->node->name();
            if (sibling->node != node && sibling->node->type())
                others.append(sibling->node->type());
        }
        enemy->stopOnceAllWait(others, group);
        return;
    }
    for (Worker *sibling : parent->prototypes()) {
        CHASE_DEBUG() << "terminating " << sibling->node->name();
        if (sibling->node == node)
            continue;
        if (btNodeType *type = sibling->node->type())
            type->setStopFlag(true);
        if (enemy)
            enemy->wakeWaiters();
    }
}
