// The worker threads of one run of a parallel node, as a group of their
// own: started together, the first child to end stops its siblings, and the
// node goes on once every thread has ended. The controller's protocol
// (Handshake) makes the group: FreeWorkerGroup's threads are waited for by
// the clock; FiberWorkerGroup's are fibers counted by the lockstep clock.
#ifndef WORKERGROUP_H
#define WORKERGROUP_H

#include <QList>

class Enemy;
class Worker;
class btCharacter;
class btNodeType;

class WorkerGroup
{
public:
    // How long the node waits for each child (ms of game time at the normal
    // pace), and how often a wait looks at the character (ms).
    struct Limits
    {
        int childWaitMs = 60000;
        int sliceMs = 100;
    };

    virtual ~WorkerGroup();

    // Starts the threads of workers, the group's members, in order.
    void startAll(const QList<Worker *> &workers);
    // From a worker's thread, once its child has ended: a "terminating"
    // line for every member's child, and the others are stopped.
    void childEnded(const Worker *worker);
    // Waits for the members within the limits, with a "thread stopped"
    // line for each.
    virtual void waitForAll(const Limits &limits) = 0;
    // Once this returns every member's thread has ended: a child still
    // running is asked again to stop until it ends.
    virtual void finish() = 0;

protected:
    virtual void start(Worker *worker) = 0;
    // Raises the stop flags of siblings (the other children's types) and
    // wakes the waits of their threads (workers, and the threads those
    // started).
    virtual void stopSiblings(const QList<const Worker *> &workers, const QList<btNodeType *> &siblings) = 0;

    // Set before any thread starts, read by all of them.
    QList<Worker *> members;
};

// The group of a free run (or of a character that is no controller): each
// child is waited for in turn by the clock. Its wakes reach the threads of
// the children concerned alone, never the rest of the controller's.
class FreeWorkerGroup : public WorkerGroup
{
public:
    // controller may be null.
    FreeWorkerGroup(btCharacter *self, Enemy *controller);

    void waitForAll(const Limits &limits) override;
    void finish() override;

protected:
    void start(Worker *worker) override;
    void stopSiblings(const QList<const Worker *> &workers, const QList<btNodeType *> &siblings) override;

private:
    void waitFor(Worker *worker, const Limits &limits);
    void waitUntilEnded(Worker *worker, int sliceMs);

    btCharacter *self = nullptr;
    Enemy *controller = nullptr;
    int sliceMs = 100;
};

#endif
