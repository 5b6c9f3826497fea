#include "workergroup.h"

#include <QDeadlineTimer>

#include "btnode.h"
#include "btnodetype.h"
#include "chaselog.h"
#include "enemy.h"
#include "pace.h"
#include "worker.h"

WorkerGroup::~WorkerGroup() = default;

void WorkerGroup::startAll(const QList<Worker *> &workers)
{
    members = workers;
    for (Worker *worker : workers) {
        worker->setGroup(this);
        start(worker);
    }
}

void WorkerGroup::childEnded(const Worker *worker)
{
    QList<btNodeType *> siblings;
    QList<const Worker *> stopped;
    for (const Worker *member : std::as_const(members)) {
        CHASE_DEBUG() << "terminating " << member->node->name();
        if (member->node != worker->node && member->node->type()) {
            siblings.append(member->node->type());
            stopped.append(member);
        }
    }
    stopSiblings(stopped, siblings);
}

FreeWorkerGroup::FreeWorkerGroup(btCharacter *self, Enemy *controller)
    : self(self)
    , controller(controller)
{
}

void FreeWorkerGroup::start(Worker *worker)
{
    worker->setStartedBy(TreeThread::current());
    worker->startPooled();
}

// Every flag first, then one wake of the siblings' threads: a sibling woken
// before its flag is up would only ask again.
void FreeWorkerGroup::stopSiblings(const QList<const Worker *> &workers, const QList<btNodeType *> &siblings)
{
    for (btNodeType *type : siblings)
        type->setStopFlag(true);
    if (controller && !workers.isEmpty())
        controller->wakeThreadsOf({workers.cbegin(), workers.cend()});
}

void FreeWorkerGroup::waitForAll(const Limits &limits)
{
    sliceMs = limits.sliceMs;
    const QString name = controller ? controller->name() : QString();
    for (Worker *worker : std::as_const(members)) {
        waitFor(worker, limits);
        CHASE_DEBUG() << "thread stopped " << name;
    }
}

// No wake here: a member still running is stopped on its own below.
void FreeWorkerGroup::finish()
{
    for (Worker *worker : std::as_const(members))
        waitUntilEnded(worker, sliceMs);
}

// Waits at most the child's limit for the worker's thread. Once the
// character has stopped thinking (a game ends), every slice wakes the
// controller, so a child blocked in an action or a watcher gives up now
// rather than at its own time limit.
void FreeWorkerGroup::waitFor(Worker *worker, const Limits &limits)
{
    // Game time: shorter when the game runs faster.
    const QDeadlineTimer deadline(Pace::gameTimeMs(limits.childWaitMs));
    while (!worker->join(QDeadlineTimer(qMin<qint64>(limits.sliceMs, deadline.remainingTime())))) {
        if (deadline.hasExpired())
            return;
        if (controller && !self->continueThinking())
            controller->wakeWaiters();
    }
}

// A thread still running here is never destroyed: its child is asked again
// to stop and its threads woken, slice after slice, until it ends.
void FreeWorkerGroup::waitUntilEnded(Worker *worker, int sliceMs)
{
    if (worker->join(QDeadlineTimer(0)))
        return;
    CHASE_DEBUG() << "waiting for " << worker->node->name();
    do {
        if (btNodeType *type = worker->node->type())
            type->setStopFlag(true);
        if (controller)
            controller->wakeThreadsOf({worker});
    } while (!worker->join(QDeadlineTimer(sliceMs)));
}
