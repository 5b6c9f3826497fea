// The thread in which one controller's tree runs for one game.
#ifndef RUNNER_H
#define RUNNER_H

#include <QThread>

class Enemy;

class Runner : public QThread
{
public:
    Runner();
    explicit Runner(Enemy *target);

    Enemy *getTarget();

protected:
    void run() override;

private:
    Enemy *target = nullptr;
};

#endif
