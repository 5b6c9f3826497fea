/*
 * Supplies the fallbacks for protocols that override only part of the interface: optional hooks do
 * nothing, activity is kept by the calling TreeThread, and a selective wake reaches every waiter.
 */
#include "handshake.h"

#include "btnodetype.h"
#include "agent.h"
#include "enemy.h"
#include "treethread.h"

#include <QThread>

Handshake::Handshake(Enemy *controller)
    : controller(controller)
{
}

Handshake::~Handshake() = default;

void Handshake::passEnded()
{
}

void Handshake::requestArrived()
{
}

void Handshake::wakeThreadsOf(const QList<const TreeThread *> &)
{
    wakeWaiters();
}

void Handshake::requestTakenUp()
{
}

bool Handshake::threadActivity(quint64 &count) const
{
    const TreeThread *thread = TreeThread::current();
    if (thread)
        count = thread->activitySoFar();
    // On false, count is left untouched, so callers must not read it as a fresh value.
    return thread;
}

void Handshake::countThreadActivity()
{
    if (TreeThread *thread = TreeThread::current())
        thread->countActivity();
}

bool Handshake::deliverRequests()
{
    return false;
}

bool Handshake::isThinkingOverAnswer() const
{
    return false;
}

void Handshake::doneThinking()
{
}

void Handshake::startTreeThread(TreeThread *thread, quint64)
{
    thread->start();
}

bool Handshake::isFigureSide() const
{
    // Without a target no thread counts as the figure's side.
    return controller->target && QThread::currentThread() == controller->target->thread();
}

void Handshake::nodeRunning()
{
}

bool Handshake::watchIsStopped(const btNodeType *watcher) const
{
    // With a null watcher, only the end of thinking or a detached controller stops the wait.
    return (watcher && watcher->stopFlag()) || !controller->continueThinking() || controller->isDetached();
}

Enemy *Handshake::owner() const
{
    return controller;
}
