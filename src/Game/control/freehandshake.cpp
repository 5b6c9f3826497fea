#include "freehandshake.h"

#include <QDeadlineTimer>
#include <QThread>

#include "agent.h"
#include "enemy.h"
#include "treethread.h"
#include "tsanannotations.h"
#include "workergroup.h"

namespace {

// A watcher looks at its stop flags this often even when nobody wakes it
// (a flag raised by code that does not call wakeWaiters()).
constexpr qint64 stopPollMs = 50;

std::atomic<int> allTreeThreads{0};
std::atomic<int> controllersAlive{0};

// Adds count to budget unless that passes limit.
bool take(std::atomic<int> &budget, int count, int limit)
{
    int used = budget.load();
    do {
        if (used + count > limit)
            return false;
    } while (!budget.compare_exchange_weak(used, used + count));
    return true;
}

QDeadlineTimer deadlineFor(int timeLimitMs)
{
    return timeLimitMs < 0 ? QDeadlineTimer(QDeadlineTimer::Forever) : QDeadlineTimer(timeLimitMs);
}

} // namespace

// One asking thread's side: its request, the answer to it and its waits.
struct FreeHandshake::Asker
{
    // Where its request is: nowhere (answered, dropped), in the GUI thread's
    // queue, being handed to the figure, or taken up by it.
    enum class Ask { None, Queued, Delivering, TakenUp };

    const QThread *key = nullptr;
    // The tree thread asking, while it waits; null once it gave up.
    TreeThread *thread = nullptr;
    QWaitCondition condition;
    Ask ask = Ask::None;
    Request request;
    // A delivery of it is in the queue.
    bool posted = false;
    // Its thread waits in an action or an idle pause.
    bool waiting = false;
    bool answered = false;
    bool value = false;
    quint64 wakes = 0;
};

FreeHandshake::FreeHandshake(Enemy *controller)
    : Handshake(controller)
{
    controllersAlive.fetch_add(1);
}

FreeHandshake::~FreeHandshake()
{
    controllersAlive.fetch_sub(1);
}

int FreeHandshake::threadBoundForAll() const
{
    return Enemy::maxTreeThreadsFor(controllersAlive.load());
}

void FreeHandshake::handOver(Agent *figure)
{
    figure->setMutex(&mutex);
    figure->setWaitCondition(&finished);
    figure->setEventMutex(&eventMutex);
    figure->setEventCondition(&eventCond);
}

FreeHandshake::AskerPtr FreeHandshake::askerOfThisThread()
{
    const QThread *key = QThread::currentThread();
    AskerPtr &asker = askers[key];
    if (!asker) {
        asker = std::make_shared<Asker>();
        asker->key = key;
    }
    asker->thread = TreeThread::current();
    asker->waiting = true;
    return asker;
}

void FreeHandshake::forget(const AskerPtr &asker)
{
    if (asker->posted || asker->waiting || asker->ask == Asker::Ask::Delivering)
        return;
    const auto found = askers.constFind(asker->key);
    if (found != askers.constEnd() && found.value() == asker)
        askers.erase(found);
}

bool FreeHandshake::enqueue(const AskerPtr &asker, Request request)
{
    asker->request = std::move(request);
    asker->answered = false;
    asker->ask = Asker::Ask::Queued;
    if (asker->posted)
        return false;
    asker->posted = true;
    ++queued;
    return true;
}

void FreeHandshake::post(const AskerPtr &asker)
{
    const TsanQueuedPost posting;
    QMetaObject::invokeMethod(controller, [this, asker] { deliver(asker); }, Qt::QueuedConnection);
}

bool FreeHandshake::act(Request request, int timeLimitMs)
{
    const QDeadlineTimer deadline = deadlineFor(timeLimitMs);
    AskerPtr asker;
    bool mustPost;
    quint64 wakes;
    {
        AnnotatedLocker locker(&mutex);
        asker = askerOfThisThread();
        mustPost = enqueue(asker, std::move(request));
        wakes = asker->wakes;
    }
    doneThinking();
    if (mustPost)
        post(asker);
    AnnotatedLocker locker(&mutex);
    while (!asker->answered && asker->wakes == wakes && !controller->isDetached()) {
        if (!locker.wait(&asker->condition, deadline))
            break;
    }
    // Woken without an answer: the figure's last answer, as it stands.
    const bool result = asker->answered ? asker->value : controller->target->returnValue;
    endWait(asker);
    return !controller->isDetached() && result;
}

// A request whose asker no longer waits for it is dropped unread, or its
// answer is let go.
void FreeHandshake::endWait(const AskerPtr &asker)
{
    asker->waiting = false;
    if (!asker->answered) {
        asker->thread = nullptr;
        if (asker->ask != Asker::Ask::Delivering)
            asker->ask = Asker::Ask::None;
    }
    asker->answered = false;
    forget(asker);
}

// The figure's answers while it has the request (a refusal, a move it
// cannot make) end this request alone.
void FreeHandshake::deliver(const AskerPtr &asker)
{
    Request request;
    {
        AnnotatedLocker locker(&mutex);
        asker->posted = false;
        --queued;
        if (asker->ask != Asker::Ask::Queued) {
            forget(asker);
            return;
        }
        asker->ask = Asker::Ask::Delivering;
        request = asker->request;
        delivering = asker.get();
    }
    request();
    AnnotatedLocker locker(&mutex);
    delivering = nullptr;
    if (asker->ask == Asker::Ask::Delivering) {
        // Neither refused nor taken up: a figure under way answers it with
        // the moves it took up, one at rest by its state.
        if (controller->target && controller->target->isStepping())
            asker->ask = Asker::Ask::TakenUp;
        else
            endAsk(*asker, controller->target && controller->target->returnValue);
    }
    forget(asker);
}

void FreeHandshake::endAsk(Asker &asker, bool value)
{
    asker.ask = Asker::Ask::None;
    if (!asker.waiting)
        return;
    asker.answered = true;
    asker.value = value;
    asker.condition.wakeOne();
}

void FreeHandshake::endTakenUpAsks(bool value)
{
    for (const AskerPtr &asker : std::as_const(askers)) {
        if (asker->ask == Asker::Ask::TakenUp)
            endAsk(*asker, value);
    }
}

quint64 FreeHandshake::moveEventsSoFar()
{
    AnnotatedLocker locker(&eventMutex);
    return moveEventCount;
}

Handshake::MoveWait FreeHandshake::waitForMoveEvent(const btNodeType *watcher, quint64 &seen, int limitMs)
{
    const QDeadlineTimer limit(limitMs);
    AnnotatedLocker locker(&eventMutex);
    for (;;) {
        if (watchIsStopped(watcher))
            return MoveWait::Stopped;
        if (moveEventCount != seen) {
            seen = moveEventCount;
            return MoveWait::Event;
        }
        if (limit.hasExpired())
            return MoveWait::TimedOut;
        locker.wait(&eventCond, QDeadlineTimer(qMin(stopPollMs, limit.remainingTime())));
    }
}

// Answers to requests do not end the pause: only a wake meant for this
// thread (a stop of its part of the tree, the end of a game) does.
void FreeHandshake::idlePause(int ms)
{
    const QDeadlineTimer deadline(ms);
    AnnotatedLocker locker(&mutex);
    const AskerPtr asker = askerOfThisThread();
    const quint64 wakes = asker->wakes;
    while (asker->wakes == wakes) {
        if (!locker.wait(&asker->condition, deadline))
            break;
    }
    asker->waiting = false;
    asker->thread = nullptr;
    forget(asker);
}

void FreeHandshake::wakeAsker(Asker &asker)
{
    ++asker.wakes;
    asker.condition.wakeOne();
}

void FreeHandshake::wakeWatchers()
{
    AnnotatedLocker locker(&eventMutex);
    eventCond.wakeAll();
}

void FreeHandshake::wakeWaiters()
{
    {
        AnnotatedLocker locker(&mutex);
        for (const AskerPtr &asker : std::as_const(askers))
            wakeAsker(*asker);
    }
    wakeWatchers();
}

void FreeHandshake::wakeThreadsOf(const QList<const TreeThread *> &roots)
{
    {
        AnnotatedLocker locker(&mutex);
        for (const AskerPtr &asker : std::as_const(askers)) {
            // A thread that waits has not ended, nor have those that
            // started it: they wait for it.
            if (!asker->waiting || !asker->thread)
                continue;
            for (const TreeThread *root : roots) {
                if (asker->thread->descendsFrom(root)) {
                    wakeAsker(*asker);
                    break;
                }
            }
        }
    }
    wakeWatchers();
}

// During a delivery the answer is the delivered request's; otherwise the
// figure answers the moves it took up (at a cell where it could turn, at
// rest, or by its state after a keyboard or button move).
void FreeHandshake::answer(bool value)
{
    if (!thinkingOverAnswer.exchange(true))
        Enemy::countThinking(1);
    AnnotatedLocker locker(&mutex);
    if (controller->target)
        controller->target->returnValue = value;
    if (delivering) {
        if (delivering->ask == Asker::Ask::Delivering)
            endAsk(*delivering, value);
        return;
    }
    endTakenUpAsks(value);
}

// A figure at rest that still owes moves it took up an answer (a refusal
// of another request came between, and the figure no longer awaits one)
// answers them now by how its last step went.
void FreeHandshake::moveEvent()
{
    {
        AnnotatedLocker locker(&mutex);
        Agent *figure = controller->target;
        if (!delivering && figure && !figure->isStepping())
            endTakenUpAsks(figure->advancedLastStep());
    }
    AnnotatedLocker locker(&eventMutex);
    ++moveEventCount;
    eventCond.wakeAll();
}

void FreeHandshake::requestArrived()
{
    // Orders what the asking thread did before it asked before what the
    // figure does now.
    AnnotatedLocker locker(&mutex);
}

void FreeHandshake::requestTakenUp()
{
    AnnotatedLocker locker(&mutex);
    if (!delivering || delivering->ask != Asker::Ask::Delivering)
        return;
    delivering->ask = Asker::Ask::TakenUp;
    // The thread waits for this request: it and its starters live.
    if (delivering->thread)
        delivering->thread->countActivity();
}

int FreeHandshake::requestsInQueue() const
{
    AnnotatedLocker locker(&mutex);
    return queued;
}

bool FreeHandshake::isThinkingOverAnswer() const
{
    return thinkingOverAnswer.load();
}

void FreeHandshake::doneThinking()
{
    if (thinkingOverAnswer.exchange(false))
        Enemy::countThinking(-1);
}

std::unique_ptr<WorkerGroup> FreeHandshake::newWorkerGroup(btCharacter *self, int)
{
    return std::make_unique<FreeWorkerGroup>(self, controller);
}

void FreeHandshake::wakeWithoutCause()
{
    {
        AnnotatedLocker locker(&mutex);
        for (const AskerPtr &asker : std::as_const(askers))
            asker->condition.wakeOne();
    }
    wakeWatchers();
}

bool FreeHandshake::reserveThreads(int count)
{
    // The figure's budget first: while a refused reservation is being given
    // back, a figure's count never reads above its bound.
    if (!take(treeThreads, count, Enemy::maxTreeThreadsPerFigure))
        return false;
    if (!reserveForAll(count)) {
        treeThreads.fetch_sub(count);
        return false;
    }
    return true;
}

void FreeHandshake::releaseThreads(int count)
{
    treeThreads.fetch_sub(count);
    releaseForAll(count);
}

bool FreeHandshake::reserveForAll(int count)
{
    return take(allTreeThreads, count, Enemy::maxTreeThreadsFor(controllersAlive.load()));
}

void FreeHandshake::releaseForAll(int count)
{
    allTreeThreads.fetch_sub(count);
}

int FreeHandshake::threadsInUse()
{
    return allTreeThreads.load();
}
