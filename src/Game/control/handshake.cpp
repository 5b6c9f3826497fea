#include "handshake.h"

#include "btnodetype.h"
#include "enemy.h"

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

ClockedThread *Handshake::threadStarting(quint64)
{
    return nullptr;
}

bool Handshake::watchIsStopped(const btNodeType *watcher) const
{
    return (watcher && watcher->stopFlag()) || !controller->continueThinking() || controller->isDetached();
}

Enemy *Handshake::owner() const
{
    return controller;
}
