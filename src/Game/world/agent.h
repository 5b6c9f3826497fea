// A figure on the maze, steered by a behaviour-tree controller (Enemy).
// It answers the controller's actions through the controller's mutex and
// conditions: true when a step ends where it could turn, false when a move
// is refused. It also moves relative to its heading, reports every cell it
// is placed on and keeps the objectives and goals that node types read.
//
// Everything here runs in the GUI thread. The figure decides its answers
// and hands them to its controller (Enemy), which alone locks and wakes:
// every request gets an answer, whatever state the figure is in (refused
// at once; accepted, then answered at the first cell where it could turn,
// or when it comes to rest without reaching one).
#ifndef AGENT_H
#define AGENT_H

#include <QList>
#include <QMutex>
#include <QWaitCondition>
#include <atomic>

#include "gameitem.h"

class FigureController;

class Agent : public GameItem
{
    Q_OBJECT
public:
    Agent();
    explicit Agent(Maze *game);
    Agent(Maze *game, QPoint pos);
    ~Agent() override;

    void setMutex(QMutex *mutex);
    void setWaitCondition(QWaitCondition *waitCond);
    void setEventMutex(QMutex *eventMutex);
    void setEventCondition(QWaitCondition *eventCond);
    // The controller whose answer counter the figure advances.
    void setController(FigureController *controller);

    // Copies, safe to take from a tree thread: the lists are filled when
    // the scene is built and not changed while trees run.
    QList<Agent *> getObjectives();
    void addObjective(Agent *o);
    QList<GameItem *> getGoals();
    void addGoal(GameItem *o);

    // Whether the outline overlaps another figure of the maze (one stacked
    // at 10 or above) where the two are drawn now (GUI thread).
    bool collision();
    // Whether this figure's outline, where it is drawn now, overlaps
    // other's, as the toolkit's shape test of the two would find
    // (FigureOutline): the same test without asking the scene.
    bool outlineOverlaps(const Agent *other) const;

    void setSquare(int x, int y) override;
    // Puts the figure on cell for a new game, no longer collided. A step
    // still under way goes on from there: none of its frames draws the
    // figure where the last game left it, where it could touch a figure
    // that is no longer there and be caught again at once.
    void placeAt(QPoint cell);
    void paint(QPainter *painter, const QStyleOptionGraphicsItem *option, QWidget *widget) override;

    // The controller's handshake objects, which only the controller uses.
    QMutex *mutex = nullptr;
    QMutex *eventMutex = nullptr;
    QWaitCondition *waitCond = nullptr;
    QWaitCondition *eventCond = nullptr;
    // The answer to the pending action; once there is a controller, written
    // and read by it under its mutex.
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
    // A request of the controller has reached the figure (before the
    // figure decides on it), and the figure's answer to every request
    // pending; for whoever records the game.
    void requestTaken();
    void answered(bool value);

protected:
    void takeRequest() override;
    void moveAccepted() override;
    bool mayEndStep() const override;
    void stepEnded() override;
    // The answer to the pending action.
    void answer(bool value);
    // The figure has ended a step or had a move refused.
    void announceMoveEvent();

private:
    enum class Turn { Forward, Back, Left, Right };
    // The absolute move turn stands for with the present heading, carried
    // out; with no heading, answered false at once.
    bool moveRelative(Turn turn);

    QList<Agent *> objectives;
    QList<GameItem *> goals;
    FigureController *controller = nullptr;
    // A request was accepted and has not been answered yet.
    bool awaitingAnswer = false;
};

#endif
