#include "runner.h"

#include "chaselog.h"
#include "enemy.h"
#include "threadrandom.h"
#include "tsanannotations.h"

Runner::Runner()
{
}

Runner::Runner(Enemy *target)
    : target(target)
{
}

Enemy *Runner::getTarget()
{
    return target;
}

void Runner::run()
{
    CHASE_DEBUG() << "runner";
    // Runners started in the same second draw different sequences.
    ThreadRandom::seed(ThreadRandom::secondsSinceEpoch() - quint32(quintptr(this)));
    if (target)
        target->start();
    // Whoever waits for this thread and then touches what the tree touched
    // acquires the runner: QThread::wait() itself goes through a mutex the
    // sanitizer cannot see.
    tsanRelease(this);
}
