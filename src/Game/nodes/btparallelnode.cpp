/*
 * Runs the children side by side, one thread each, and turns their results into one. The child
 * hooks keep a list of prototype workers in step with the children. A run reserves its threads,
 * starts copies of the prototypes as a group, waits, finishes the group, and only then lets
 * decide() read the copies. The prototypes themselves are not started, so they carry no result
 * from one run to the next.
 */
#include "btparallelnode.h"

#include "btfactory.h"
#include "btnode.h"
#include "chaselog.h"
#include "enemy.h"
#include "threadrandom.h"
#include "worker.h"
#include "workergroup.h"

static Registration<btParallelNode> btParallelNode_registration_(new btParallelNode());

btParallelNode::btParallelNode()
    : btNodeType()
{
}

btParallelNode::~btParallelNode()
{
    qDeleteAll(workers);
}

void btParallelNode::appendingChild(int index)
{
    workers.insert(index, new Worker(parentNode()->child(index), this));
}

void btParallelNode::removingChild(int index)
{
    if (index >= 0 && index < workers.count())
        delete workers.takeAt(index);
}

void btParallelNode::childrenAdded()
{
}

const QList<Worker *> &btParallelNode::prototypes() const
{
    return workers;
}

bool btParallelNode::run(btCharacter *self)
{
    Enemy *enemy = qobject_cast<Enemy *>(self);
    const QString name = enemy ? enemy->name() : QString();
    clearChildrenStops();
    const int threads = workers.size();
    // A refused run returns before any copy or thread exists and has nothing to give back. A
    // granted one must hand the same number to releaseTreeThreads(), which happens once the copies
    // are gone.
    if (!Enemy::reserveTreeThreads(enemy, threads)) {
        CHASE_DEBUG() << "parallel node " << parentNode()->name() << " of " << name
                      << " fails: its " << threads << " threads would pass the bound of "
                      << Enemy::maxTreeThreadsPerFigure << " tree threads per figure or "
                      << (enemy ? enemy->maxTreeThreads() : Enemy::minimumTreeThreads) << " in all";
        return false;
    }
    std::unique_ptr<WorkerGroup> group = enemy ? enemy->newWorkerGroup(self, threads)
                                               : std::make_unique<FreeWorkerGroup>(self, nullptr);
    const QList<Worker *> copies = copiesFor(self);
    group->startAll(copies);
    group->waitForAll({childWaitLimit, waitSlice});
    CHASE_DEBUG() << "parallel done " << name;
    // decide() reads what the threads wrote, so every one has to be over.
    group->finish();
    const bool result = decide(copies);
    qDeleteAll(copies);
    Enemy::releaseTreeThreads(enemy, threads);
    return result;
}

// A child that ended before a later sibling raises its flag keeps that flag
// from the last run; left raised, it would make the child give up at once
// this time, and stop its siblings in turn, run after run.
void btParallelNode::clearChildrenStops()
{
    for (Worker *prototype : std::as_const(workers)) {
        if (btNodeType *type = prototype->node->type())
            type->setStopFlag(false);
    }
}

QList<Worker *> btParallelNode::copiesFor(btCharacter *self) const
{
    QList<Worker *> copies;
    for (Worker *prototype : workers) {
        Worker *worker = prototype->copy();
        // The worker is appended last, so copies.size() is still its child's index here: the third
        // child is seeded with childSeed(2).
        worker->setSeed(ThreadRandom::childSeed(int(copies.size())));
        worker->setSelf(self);
        copies.append(worker);
    }
    return copies;
}

bool btParallelNode::decide(QList<Worker *> workers)
{
    // The first success settles the result: with false, true, false the third worker is neither
    // read nor logged. An empty list gives false.
    for (Worker *worker : workers) {
        CHASE_DEBUG() << "w: " << worker->value;
        if (worker->value)
            return true;
    }
    return false;
}

void btParallelNode::workerDone()
{
    CHASE_DEBUG() << "worker done";
}
