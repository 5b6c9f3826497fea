/*
 * Runs its controller's tree by calling start() on it, or does nothing without one.
 */
#include "runner.h"

#include "chaselog.h"
#include "enemy.h"
#include "threadrandom.h"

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

void Runner::runTree()
{
    CHASE_DEBUG() << "runner";
    if (target)
        target->start();
}
