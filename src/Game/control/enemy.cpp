/*
 * Lets a behavior tree steer a figure. The tree's calls to move go through act(), which wraps a
 * signal to the figure and gives it to the handshake, the object that knows how to wait: freely
 * between threads or as a fiber on a shared clock. The figure's side reports back through
 * answer(), moveEvent() and their like, which are passed to the same handshake. Flags, limits and
 * counts that both sides touch are atomics. detach() cuts the tree off, after which every move is
 * refused.
 */
#include "enemy.h"

#include <QThread>
#include <algorithm>

#include "agent.h"
#include "btnode.h"
#include "btnodetype.h"
#include "chaselog.h"
#include "fiberhandshake.h"
#include "freehandshake.h"
#include "workergroup.h"

namespace {

// Given as the time limit by the moves that do not follow moveLimit.
constexpr int noLimit = -1;

} // namespace

// There is a handshake even without a figure, so the methods below use it without a null test.
Enemy::Enemy()
    : handshake(std::make_unique<FreeHandshake>(this))
{
}

Enemy::~Enemy()
{
    // start() and detach() may have said this already, so doneThinking() has to bear being called
    // more than once.
    handshake->doneThinking();
}

Enemy::Enemy(Agent *target, btNode *tree)
    : target(target)
    , tree(tree)
{
    auto freely = std::make_unique<FreeHandshake>(this);
    // Called while the pointer still has its own type; from the next line on, handshake may be of
    // either kind.
    freely->handOver(target);
    handshake = std::move(freely);
    connectFigure();
}

Enemy::Enemy(Agent *target, btNode *tree, std::shared_ptr<FiberClock> clock)
    : target(target)
    , handshake(std::make_unique<FiberHandshake>(this, std::move(clock)))
    , tree(tree)
{
    connectFigure();
}

// Needs a target, which it uses untested. The connections are of Qt's automatic kind: a signal
// emitted outside the target's thread is queued to that thread, while one emitted inside it runs
// the slot at once.
void Enemy::connectFigure()
{
    target->setController(this);
    connect(this, &Enemy::goDownSignal, target, &GameItem::goDown);
    connect(this, &Enemy::goUpSignal, target, &GameItem::goUp);
    connect(this, &Enemy::goLeftSignal, target, &GameItem::goLeft);
    connect(this, &Enemy::goRightSignal, target, &GameItem::goRight);
    connect(this, &Enemy::stopMoveSignal, target, &Agent::stopMove);
    connect(this, &Enemy::forwardSignal, target, &Agent::forward);
    connect(this, &Enemy::backSignal, target, &Agent::back);
    connect(this, &Enemy::relativeLeftSignal, target, &Agent::relativeLeft);
    connect(this, &Enemy::relativeRightSignal, target, &Agent::relativeRight);
}

// Common path of all moves. False can mean a refusal before anything was sent, as well as the
// handshake's own result; traced only adds log lines.
bool Enemy::act(void (Enemy::*request)(), int timeLimit, bool traced)
{
    if (!target || detached.load())
        return false;
    if (handshake->isFigureSide()) {
        // The answer would have to come from this very thread.
        CHASE_DEBUG() << "action asked for from the figure's own thread " << thename;
        return false;
    }
    // The emit is passed as a function, so that the handshake can place it within its own waiting
    // steps.
    const bool result = handshake->act([this, request] { emit (this->*request)(); }, timeLimit);
    if (traced) {
        CHASE_DEBUG() << "finished waiting";
        CHASE_DEBUG() << "unlocked now";
    }
    return result;
}

bool Enemy::goUp()
{
    CHASE_DEBUG() << "enemyUp " << thename;
    CHASE_DEBUG() << "locking";
    // The limit is read anew for each move, so setTimeLimits() reaches a running tree at its next
    // one.
    return act(&Enemy::goUpSignal, moveLimit.load(), true);
}

bool Enemy::goDown()
{
    CHASE_DEBUG() << "enemyDown " << thename;
    return act(&Enemy::goDownSignal, moveLimit.load(), false);
}

bool Enemy::goLeft()
{
    CHASE_DEBUG() << "enemyLeft " << thename;
    CHASE_DEBUG() << "locking";
    return act(&Enemy::goLeftSignal, moveLimit.load(), true);
}

bool Enemy::goRight()
{
    CHASE_DEBUG() << "enemyRight " << thename;
    CHASE_DEBUG() << "locking";
    return act(&Enemy::goRightSignal, moveLimit.load(), true);
}

bool Enemy::forward()
{
    CHASE_DEBUG() << "forward " << thename;
    CHASE_DEBUG() << "about to lock";
    return act(&Enemy::forwardSignal, noLimit, true);
}

bool Enemy::back()
{
    CHASE_DEBUG() << "about to lock";
    return act(&Enemy::backSignal, noLimit, true);
}

bool Enemy::relativeLeft()
{
    CHASE_DEBUG() << "about to lock";
    return act(&Enemy::relativeLeftSignal, noLimit, false);
}

bool Enemy::relativeRight()
{
    return act(&Enemy::relativeRightSignal, noLimit, false);
}

bool Enemy::stopMove()
{
    CHASE_DEBUG() << "stopMove " << thename;
    CHASE_DEBUG() << "locking";
    return act(&Enemy::stopMoveSignal, noLimit, true);
}

bool Enemy::collision()
{
    // Read directly from the figure's atomic, without a request or a wait; false without a figure.
    return target && target->collided.load();
}

// Runs the tree to its end in the calling thread. The result is true whatever the tree returned,
// and also without a tree.
bool Enemy::start()
{
    if (tree)
        tree->runBehavior(this);
    // A tree that has ended decides nothing more.
    handshake->doneThinking();
    CHASE_DEBUG() << "exit enemy";
    return true;
}

QString Enemy::name()
{
    return thename;
}

QString Enemy::treeName() const
{
    return tree ? tree->name() : QString();
}

quint64 Enemy::moveEventsSoFar()
{
    return handshake->moveEventsSoFar();
}

// seen is passed by reference to the handshake, and moveEventsSoFar() gives a value to start from.
// Every outcome but Stopped counts as activity, a time-out included. The count orders no other
// data, so relaxed access is enough.
Enemy::MoveWait Enemy::waitForMoveEvent(const btNodeType *watcher, quint64 &seen)
{
    const MoveWait result = handshake->waitForMoveEvent(watcher, seen, eventLimit.load());
    if (result != MoveWait::Stopped) {
        activity.fetch_add(1, std::memory_order_relaxed);
        handshake->countThreadActivity();
    }
    return result;
}

void Enemy::answer(bool value)
{
    handshake->answer(value);
}

void Enemy::moveEvent()
{
    handshake->moveEvent();
}

void Enemy::requestArrived()
{
    handshake->requestArrived();
}

void Enemy::wakeWaiters()
{
    handshake->wakeWaiters();
}

void Enemy::wakeThreadsOf(const QList<const TreeThread *> &roots)
{
    handshake->wakeThreadsOf(roots);
}

void Enemy::detach()
{
    // Set before the waiters are woken, so that a thread that wakes and asks for another move is
    // already refused.
    detached.store(true);
    // Cut off, the tree decides nothing the figures wait for.
    handshake->doneThinking();
    wakeWaiters();
}

bool Enemy::isThinkingOverAnswer() const
{
    return handshake->isThinkingOverAnswer();
}

void Enemy::countThinking(int change)
{
    controllersThinking.fetch_add(change);
}

bool Enemy::isDetached() const
{
    return detached.load();
}

// A wait under way keeps the limit it began with; the new ones hold from the next call.
void Enemy::setTimeLimits(int moveLimitMs, int eventLimitMs)
{
    moveLimit.store(moveLimitMs);
    eventLimit.store(eventLimitMs);
}

// A tree thread counts what it and the threads it started set going; in a
// thread that is no tree thread the whole controller's count stands.
quint64 Enemy::activitySoFar() const
{
    // threadActivity() fills count and returns true only in a tree thread.
    quint64 count = 0;
    if (handshake->threadActivity(count))
        return count;
    return activity.load(std::memory_order_relaxed);
}

void Enemy::moveTakenUp()
{
    activity.fetch_add(1, std::memory_order_relaxed);
    handshake->requestTakenUp();
}

void Enemy::idlePause()
{
    // Said before the pause, so that nobody waits for a decision from a tree that is only idling.
    handshake->doneThinking();
    handshake->idlePause(idlePauseMs.load());
}

void Enemy::loopPassEnded()
{
    handshake->passEnded();
}

void Enemy::setIdlePause(int ms)
{
    idlePauseMs.store(ms);
}

// Without a controller the threads come from FreeHandshake's common count. A release has to name
// the same controller as its reservation, or it may go to another count.
bool Enemy::reserveTreeThreads(Enemy *controller, int count)
{
    return controller ? controller->handshake->reserveThreads(count) : FreeHandshake::reserveForAll(count);
}

void Enemy::releaseTreeThreads(Enemy *controller, int count)
{
    if (controller)
        controller->handshake->releaseThreads(count);
    else
        FreeHandshake::releaseForAll(count);
}

int Enemy::maxTreeThreadsFor(int figures)
{
    // The minimum also holds for no figures at all; beyond it the bound grows with their number.
    return std::max(minimumTreeThreads, figures * maxTreeThreadsPerFigure);
}

int Enemy::maxTreeThreads() const
{
    return handshake->threadBoundForAll();
}

int Enemy::treeThreadsInUse()
{
    return FreeHandshake::threadsInUse();
}

void Enemy::startTreeThread(TreeThread *thread, quint64 order)
{
    handshake->startTreeThread(thread, order);
}

// Asked twice because the stop may come while nodeRunning() is at work; a node must not start
// after that.
bool Enemy::mayRunNode()
{
    if (!continueThinking())
        return false;
    handshake->nodeRunning();
    return continueThinking();
}

// The group belongs to the caller and comes from the handshake, so that its workers wait in the
// same manner as the controller.
std::unique_ptr<WorkerGroup> Enemy::newWorkerGroup(btCharacter *self, int count)
{
    return handshake->newWorkerGroup(self, count);
}

bool Enemy::deliverRequests()
{
    return handshake->deliverRequests();
}

void Enemy::wakeWithoutCause()
{
    handshake->wakeWithoutCause();
}
