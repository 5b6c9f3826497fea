#include "enemy.h"

#include <QDeadlineTimer>
#include <QThread>

#include "agent.h"
#include "btnode.h"
#include "chaselog.h"
#include "threadrandom.h"
#include "tsanannotations.h"

namespace {

constexpr int absoluteMoveLimit = 30000;
constexpr int noLimit = -1;

} // namespace

Enemy::Enemy()
{
}

Enemy::Enemy(Agent *target, btNode *tree)
{
    ThreadRandom::seed(ThreadRandom::secondsSinceEpoch());
    this->target = target;
    target->setMutex(&mutex);
    target->setWaitCondition(&finished);
    target->setEventMutex(&eventMutex);
    target->setEventCondition(&eventCond);
    target->setController(this);
    this->tree = tree;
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

bool Enemy::act(void (Enemy::*request)(), int timeLimit, bool traced)
{
    if (!target)
        return false;
    if (QThread::currentThread() == target->thread()) {
        // The answer comes from this very thread: waiting would never end.
        CHASE_DEBUG() << "action asked for from the figure's own thread " << thename;
        return false;
    }
    const QDeadlineTimer deadline = timeLimit < 0 ? QDeadlineTimer(QDeadlineTimer::Forever)
                                                  : QDeadlineTimer(timeLimit);
    bool result;
    {
        // mutex guards wakeCount and the figure's returnValue. It is held
        // from before the request until the wait begins, so the answer,
        // given under it in the GUI thread, cannot be missed.
        AnnotatedLocker locker(&mutex);
        const quint64 ticket = wakeCount;
        {
            const TsanQueuedPost posting;
            emit (this->*request)();
        }
        while (wakeCount == ticket) {
            if (!locker.wait(&finished, deadline))
                break;
        }
        if (traced)
            CHASE_DEBUG() << "finished waiting";
        result = target->returnValue;
    }
    if (traced)
        CHASE_DEBUG() << "unlocked now";
    return result;
}

bool Enemy::goUp()
{
    CHASE_DEBUG() << "enemyUp " << thename;
    CHASE_DEBUG() << "locking";
    return act(&Enemy::goUpSignal, absoluteMoveLimit, true);
}

bool Enemy::goDown()
{
    CHASE_DEBUG() << "enemyDown " << thename;
    return act(&Enemy::goDownSignal, absoluteMoveLimit, false);
}

bool Enemy::goLeft()
{
    CHASE_DEBUG() << "enemyLeft " << thename;
    CHASE_DEBUG() << "locking";
    return act(&Enemy::goLeftSignal, absoluteMoveLimit, true);
}

bool Enemy::goRight()
{
    CHASE_DEBUG() << "enemyRight " << thename;
    CHASE_DEBUG() << "locking";
    return act(&Enemy::goRightSignal, absoluteMoveLimit, true);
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
    return target && target->collided.load();
}

bool Enemy::start()
{
    if (tree)
        tree->runBehavior(this);
    CHASE_DEBUG() << "exit enemy";
    return true;
}

QString Enemy::name()
{
    return thename;
}

void Enemy::wakeWaiters()
{
    {
        AnnotatedLocker locker(&mutex);
        ++wakeCount;
        finished.wakeAll();
    }
    // A watcher tests its flags under eventMutex before it waits, so a wake
    // given under it is not lost. The lock is only tried: a watcher may hold
    // it while its subtree runs, and then an unlocked wake has to do.
    if (eventMutex.tryLock(100)) {
        tsanAcquire(&eventMutex);
        eventCond.wakeAll();
        tsanRelease(&eventMutex);
        eventMutex.unlock();
    } else {
        eventCond.wakeAll();
    }
}

void Enemy::answered()
{
    ++wakeCount;
    finished.wakeAll();
}
