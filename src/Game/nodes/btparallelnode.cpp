#include "btparallelnode.h"

#include <QDeadlineTimer>

#include "btfactory.h"
#include "btnode.h"
#include "chaselog.h"
#include "enemy.h"
#include "pace.h"
#include "threadrandom.h"
#include "worker.h"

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

    // A child that ended before a later sibling raises its flag keeps that
    // flag from the last run; left raised, it would make the child give up
    // at once this time, and stop its siblings in turn, run after run.
    for (Worker *prototype : workers) {
        if (btNodeType *type = prototype->node->type())
            type->setStopFlag(false);
    }

    const int threads = workers.size();
    if (!Enemy::reserveTreeThreads(enemy, threads)) {
        CHASE_DEBUG() << "parallel node " << parentNode()->name() << " of " << name
                      << " fails: its " << threads << " threads would pass the bound of "
                      << Enemy::maxTreeThreadsPerFigure << " tree threads per figure or "
                      << Enemy::maxTreeThreads << " in all";
        return false;
    }

    const quint64 group = Pace::isLockstep() && enemy ? enemy->beginWorkers(threads) : 0;
    QList<Worker *> copies;
    for (Worker *prototype : workers) {
        Worker *worker = prototype->copy();
        worker->setSeed(ThreadRandom::childSeed(int(copies.size())));
        copies.append(worker);
        worker->setSelf(self);
        worker->group = group;
        if (group)
            worker->setClock(Enemy::threadStarting(enemy, worker->seed(), group));
        worker->start();
    }

    if (group) {
        waitForGroup(copies, enemy, group);
    } else {
        for (Worker *worker : copies) {
            waitFor(worker, self, enemy);
            CHASE_DEBUG() << "thread stopped " << name;
        }
    }
    CHASE_DEBUG() << "parallel done " << name;
    // In lockstep every worker has ended by now, and a wake asked for here
    // would reach the next pass's workers, whose moves it would end
    // unanswered.
    if (enemy && !group)
        enemy->wakeWaiters();

    // decide() reads what the threads wrote, so every one has to be over.
    for (Worker *worker : copies) {
        if (group)
            worker->join();
        else
            waitUntilEnded(worker, enemy);
    }
    if (group)
        enemy->endWorkers(group);
    const bool result = decide(copies);
    qDeleteAll(copies);
    Enemy::releaseTreeThreads(enemy, threads);
    return result;
}

bool btParallelNode::decide(QList<Worker *> workers)
{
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

// Waits at most childWaitLimit for the worker's thread. Once the character
// has stopped thinking (a game ends), every slice wakes the controller, so a
// child blocked in an action or a watcher gives up now rather than at its
// own time limit.
void btParallelNode::waitFor(Worker *worker, btCharacter *self, Enemy *enemy)
{
    // Game time: shorter when the game runs faster.
    const QDeadlineTimer deadline(Pace::gameTimeMs(childWaitLimit));
    while (!worker->join(QDeadlineTimer(qMin<qint64>(waitSlice, deadline.remainingTime())))) {
        if (deadline.hasExpired())
            return;
        if (enemy && !self->continueThinking())
            enemy->wakeWaiters();
    }
}

// Lockstep: the children's limit counts ticks, and a child still running
// past it is asked to stop once every tree thread waits.
void btParallelNode::waitForGroup(const QList<Worker *> &copies, Enemy *enemy, quint64 group)
{
    const int limit = Pace::ticksFor(Pace::gameTimeMs(childWaitLimit)) * int(copies.size());
    if (!enemy->waitForWorkers(group, limit)) {
        QList<btNodeType *> types;
        for (Worker *worker : copies) {
            CHASE_DEBUG() << "waiting for " << worker->node->name();
            if (btNodeType *type = worker->node->type())
                types.append(type);
        }
        enemy->stopOnceAllWait(types, group);
        enemy->waitForWorkers(group, 0);
    }
    for (int i = 0; i < copies.size(); ++i)
        CHASE_DEBUG() << "thread stopped " << enemy->name();
}

// A thread still running here is never destroyed: its child is asked again
// to stop and the controller woken, slice after slice, until it ends.
void btParallelNode::waitUntilEnded(Worker *worker, Enemy *enemy)
{
    if (worker->join(QDeadlineTimer(0)))
        return;
    CHASE_DEBUG() << "waiting for " << worker->node->name();
    do {
        if (btNodeType *type = worker->node->type())
            type->setStopFlag(true);
        if (enemy)
            enemy->wakeWaiters();
    } while (!worker->join(QDeadlineTimer(waitSlice)));
}
