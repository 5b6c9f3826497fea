// The thread in which one controller's tree runs for one game.
#ifndef RUNNER_H
#define RUNNER_H

#include "treethread.h"

class Enemy;

class Runner : public TreeThread
{
public:
    Runner();
    explicit Runner(Enemy *target);

    Enemy *getTarget();

protected:
    void runTree() override;

private:
    Enemy *target = nullptr;
};

#endif
