// One cell of the maze or one figure on it: a polygon on the scene that
// knows its board coordinates and, for figures, steps cell by cell in its
// heading until the way ahead is blocked.
//
// Everything here runs in the GUI thread. Tree threads only read: the
// square through currentSquare() (under squareLock, so both coordinates
// come from one step), the heading, goal and blocking flags (atomics), and
// ask for pen and brush changes with the ...Later() calls, which are
// carried out in the GUI thread. Those two locks are the GUI side's only
// ones, each held just for the copy of a few fields: no signal, slot or
// scene call runs under them.
#ifndef GAMEITEM_H
#define GAMEITEM_H

#include <QBasicTimer>
#include <QBrush>
#include <QElapsedTimer>
#include <QGraphicsPolygonItem>
#include <QMutex>
#include <QObject>
#include <QPen>
#include <QPoint>
#include <QPolygonF>
#include <atomic>
#include <functional>

class Maze;
class QTimeLine;
class QGraphicsItemAnimation;

class GameItem : public QObject, public QGraphicsPolygonItem
{
    Q_OBJECT
public:
    enum Direction { Up = 0, Down = 1, Left = 2, Right = 3, None = 4 };
    Q_ENUM(Direction)

    GameItem();
    explicit GameItem(Maze *game);
    GameItem(int x, int y, Maze *game);
    ~GameItem() override;

    virtual void setSquare(int x, int y);
    QVariant itemChange(GraphicsItemChange change, const QVariant &value) override;

    // The step test: the neighbour in dir is on the board and not a wall.
    bool move(Direction dir);

    bool blocks();
    void setBlocks(bool blocks);
    bool goal();
    void setGoal(bool goal);
    // Clears the goal flag; true when it was set. One atomic step, so a
    // goal cell is collected once whichever thread takes it.
    bool takeGoal();
    Direction direction() const;
    void setDirection(Direction dir);

    // The square as one consistent pair, safe from any thread.
    QPoint currentSquare() const;

    // Pen and brush changes asked for from a tree thread.
    void setPenLater(const QPen &pen);
    void setBrushLater(const QBrush &brush);

    void setupAnimation();
    void setAnimationStep(QPoint from, QPoint to, Direction dir);
    // Starts the step timer; at the maximum pace (Pace) the step then ends
    // as soon as the event loop is free.
    void startStep();
    // Whether a step is under way: the step timer runs, or in a lockstep
    // run a step waits for the next tick.
    bool isStepping() const;
    // Whether the step that ended last moved the item on by a cell.
    bool advancedLastStep() const;
    // From now on the item's steps wait for the game's tick (TickDriver),
    // which also tells figures that meet: a lockstep run.
    void followTicks();
    bool followsTicks() const;
    // Lockstep: the tick has come; the step under way ends now, as its
    // timer would have ended it.
    void endStepAtTick();

    QTimeLine *timer = nullptr;
    GameItem *occupant = nullptr;
    QPoint square;
    Maze *game = nullptr;
    std::atomic<bool> isGoal{false};

public slots:
    bool goUp();
    bool goDown();
    bool goLeft();
    bool goRight();
    void animationDone();

signals:
    void actionFailed();

protected:
    // Called first by every move request; figures meet the asking tree
    // thread here (see Agent).
    virtual void takeRequest();
    // The step test, then the step: refused with the direction's debug
    // line and actionFailed(), or started (and moveAccepted() called).
    bool startMove(Direction dir);
    virtual void moveAccepted();
    // Sets square under squareLock.
    void storeSquare(QPoint cell);
    // Ends the step in progress at the maximum pace, once mayEndStep().
    void timerEvent(QTimerEvent *event) override;
    // At the maximum pace: whether the step may end now. A figure holds it
    // while its tree decides over an answer (Agent), at most
    // Pace::maximumThinkMs.
    virtual bool mayEndStep() const;
    // What the end of the step timer sets going (figures answer after it).
    virtual void stepEnded();

    QPolygonF myPolygon;
    std::atomic<bool> blocking{false};
    QGraphicsItemAnimation *animation = nullptr;
    // The zero timer that ends a step at the maximum pace.
    QBasicTimer stepEnd;
    QElapsedTimer stepClock;
    std::atomic<Direction> dir{Up};
    // Guards square for readers in other threads; held only while it is
    // copied in or out.
    mutable QMutex squareLock;
    // Whether the step that ended last moved the item on by a cell.
    bool lastStepAdvanced = false;
    // Lockstep: a step has begun and waits for the next tick.
    bool stepAwaitsTick = false;
    bool ticked = false;

private:
    // Carries out the pen and brush changes that tree threads asked for.
    Q_INVOKABLE void applyLater();
    // Runs store (which notes a change) under laterLock, and has
    // applyLater() called unless a call is on its way.
    void storeLater(const std::function<void()> &store);

    // The latest pen and brush asked for and not yet applied, and whether a
    // call of applyLater() is on its way; all guarded by laterLock.
    QMutex laterLock;
    QPen laterPen;
    QBrush laterBrush;
    bool penPending = false;
    bool brushPending = false;
    bool applyPosted = false;
};

#endif
