// A figure on the maze, steered by a behaviour-tree controller (Enemy).
// It answers the controller's actions through the controller's mutex and
// conditions: true when a step ends where it could turn, false when a move
// is refused. It also moves relative to its heading, reports every cell it
// is placed on and keeps the objectives and goals that node types read.
//
// The answer slots run in the GUI thread and set returnValue and wake the
// controller while holding the controller's mutex, so an answer can never
// fall between a request and the start of its wait.
#ifndef AGENT_H
#define AGENT_H

#include <QList>
#include <QMutex>
#include <QWaitCondition>
#include <atomic>

#include "gameitem.h"

class Enemy;

class Agent : public GameItem
{
    Q_OBJECT
public:
    Agent();
    explicit Agent(Game *game);
    Agent(Game *game, QPoint pos);

    void setMutex(QMutex *mutex);
    void setWaitCondition(QWaitCondition *waitCond);
    void setEventMutex(QMutex *eventMutex);
    void setEventCondition(QWaitCondition *eventCond);
    // The controller whose answer counter the figure advances.
    void setController(Enemy *controller);

    // Copies, safe to take from a tree thread: the lists are filled when
    // the scene is built and not changed while trees run.
    QList<Agent *> getObjectives();
    void addObjective(Agent *o);
    QList<GameItem *> getGoals();
    void addGoal(GameItem *o);

    // Whether the outline overlaps another figure now (GUI thread).
    bool collision();

    void setSquare(int x, int y) override;
    void paint(QPainter *painter, const QStyleOptionGraphicsItem *option, QWidget *widget) override;

    QMutex *mutex = nullptr;
    QMutex *eventMutex = nullptr;
    QWaitCondition *waitCond = nullptr;
    QWaitCondition *eventCond = nullptr;
    // Written and read under *mutex.
    bool returnValue = true;
    std::atomic<bool> collided{false};

public slots:
    virtual void sayHello();
    virtual void unlock();
    bool relativeLeft();
    bool relativeRight();
    bool forward();
    bool back();
    bool stopMove();

signals:
    void enteredNewCell(int x, int y);

protected:
    void takeRequest() override;
    // Sets returnValue and wakes the controller's pending action.
    void answer(bool value);
    void wakeEvents();

private:
    QList<Agent *> objectives;
    QList<GameItem *> goals;
    Enemy *controller = nullptr;
};

#endif
