// The runner threads of the game in progress, one for each controller
// whose figure is driven by a tree. They start together; once every one
// has ended, allRunnersEnded() is emitted and renew() replaces them by
// fresh threads on the same controllers for the next game. shutdown() ends
// them for good within one deadline for all of them together.
#ifndef RUNNERSET_H
#define RUNNERSET_H

#include <QList>
#include <QObject>

class Enemy;
class Runner;

class RunnerSet : public QObject
{
    Q_OBJECT
public:
    explicit RunnerSet(QObject *parent = nullptr);
    // Deletes the runners that have ended; one left running by shutdown()
    // is never destroyed while it runs.
    ~RunnerSet() override;

    // From now on controller's tree runs in every game, in order added.
    // role: the controller's ThreadRandom role, which with the game's number
    // seeds each of its runners.
    void add(Enemy *controller, quint32 role = 0);
    // The number of the game the runners play, from 1; renew() moves it on.
    int gameNumber() const;
    QList<Runner *> runners() const;
    bool isEmpty() const;

    void start();
    // Every controller stops thinking and every pending wait is woken, so
    // that the trees unwind at their next node.
    void stop();
    // Once every runner has ended: fresh runners on the same controllers,
    // which think again. They start with start().
    void renew();
    bool allEnded() const;

    // Ends the game for good: stop(), waking again and again, and joins
    // every runner, within limitMs for all of them together. A runner
    // still running then is detached from its figure (its tree can no
    // longer reach it through its controller), reported with one debug
    // line and left running; runners() then holds just those. Returns how
    // many were left running.
    int shutdown(int limitMs);
    // How many of those left running by shutdown() still run.
    int leftRunning() const;

signals:
    void allRunnersEnded();

private:
    Runner *newRunner(int index);
    void runnerEnded(Runner *runner);

    QList<Enemy *> controllers;
    QList<quint32> roles;
    int game = 1;
    QList<Runner *> current;
    QList<Runner *> ended;
    // Left running by shutdown(): deleted only once they have ended.
    QList<Runner *> abandoned;
};

#endif
