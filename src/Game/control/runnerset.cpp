#include "runnerset.h"

#include <QDeadlineTimer>

#include "chaselog.h"
#include "enemy.h"
#include "runner.h"
#include "threadrandom.h"
#include "tsanannotations.h"

namespace {

// How long one round of shutdown() waits for each runner before it wakes
// every controller again (a tree may reach a new wait after a wake).
constexpr qint64 wakeRoundMs = 20;

} // namespace

RunnerSet::RunnerSet(QObject *parent)
    : QObject(parent)
{
}

RunnerSet::~RunnerSet()
{
    for (Runner *runner : std::as_const(current)) {
        if (runner->join(QDeadlineTimer(0)))
            delete runner;
    }
}

int RunnerSet::leftRunning() const
{
    int running = 0;
    for (Runner *runner : std::as_const(abandoned))
        running += runner->isRunning() ? 1 : 0;
    return running;
}

void RunnerSet::add(Enemy *controller, quint32 role)
{
    controllers.append(controller);
    roles.append(role);
    current.append(newRunner(int(controllers.size()) - 1));
}

int RunnerSet::gameNumber() const
{
    return game;
}

QList<Runner *> RunnerSet::runners() const
{
    return current;
}

bool RunnerSet::isEmpty() const
{
    return current.isEmpty();
}

Runner *RunnerSet::newRunner(int index)
{
    auto *runner = new Runner(controllers[index]);
    runner->setSeed(ThreadRandom::controllerSeed(game, roles[index]));
    // The ending thread emits finished() and so posts the queued call to
    // runnerEnded() itself: the sanitizer ignores it while it posts, as for
    // a tree's own queued calls (two runners ending at once would otherwise
    // seem to race on the GUI thread's event queue). The connections are
    // called in the order made.
    connect(runner, &QThread::finished, runner, [] { tsanIgnoreBegin(); }, Qt::DirectConnection);
    connect(runner, &QThread::finished, this, [this, runner] { runnerEnded(runner); });
    // The last thing the ending thread does with the runner that the
    // sanitizer can be told of: deleting the runner after join() acquires it.
    connect(runner, &QThread::finished, runner, [runner] {
        tsanIgnoreEnd();
        tsanRelease(runner);
    }, Qt::DirectConnection);
    return runner;
}

void RunnerSet::start()
{
    ended.clear();
    for (Runner *runner : std::as_const(current)) {
        runner->setClock(runner->getTarget()->threadStarting(runner->seed()));
        runner->start();
    }
}

void RunnerSet::stop()
{
    for (Enemy *controller : std::as_const(controllers))
        controller->stopThinking();
    // A tree blocked in an action or a watcher would otherwise sit out its
    // time limit before it sees that the game is over.
    for (Enemy *controller : std::as_const(controllers))
        controller->wakeWaiters();
}

void RunnerSet::runnerEnded(Runner *runner)
{
    if (!current.contains(runner) || ended.contains(runner))
        return;
    ended.append(runner);
    if (allEnded())
        emit allRunnersEnded();
}

bool RunnerSet::allEnded() const
{
    return !current.isEmpty() && ended.size() == current.size();
}

void RunnerSet::renew()
{
    ++game;
    for (int i = 0; i < current.size(); ++i) {
        // Its body has returned; join() only lets the thread leave Qt's
        // bookkeeping before the object goes.
        current[i]->join();
        delete current[i];
        current[i] = newRunner(i);
        controllers[i]->startThinking();
    }
    ended.clear();
}

int RunnerSet::shutdown(int limitMs)
{
    stop();
    const QDeadlineTimer deadline(limitMs);
    QList<Runner *> running = current;
    while (!running.isEmpty() && !deadline.hasExpired()) {
        for (Enemy *controller : std::as_const(controllers))
            controller->wakeWaiters();
        for (int i = running.size() - 1; i >= 0; --i) {
            if (running[i]->join(QDeadlineTimer(qMin(wakeRoundMs, deadline.remainingTime()))))
                running.removeAt(i);
        }
    }
    for (Runner *runner : std::as_const(current)) {
        if (!running.contains(runner)) {
            delete runner;
            continue;
        }
        // Destroying a running thread aborts the program: this one is kept,
        // cut off from its figure, to the end of the process.
        runner->getTarget()->detach();
        CHASE_DEBUG() << "runner of " << runner->getTarget()->name() << " did not end within " << limitMs
                      << " ms; left running";
        abandoned.append(runner);
    }
    // Only those left running remain the set's.
    current = abandoned;
    ended.clear();
    return abandoned.size();
}
