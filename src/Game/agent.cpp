#include "agent.h"

#include <QGraphicsItemAnimation>
#include <QGraphicsScene>
#include <QMutexLocker>
#include <QTimeLine>

#include "board.h"
#include "enemy.h"
#include "game.h"
#include "tsanannotations.h"

Agent::Agent()
{
}

Agent::Agent(Game *game)
    : GameItem(game)
{
    game->addItem(this);
    connect(timer, &QTimeLine::finished, this, &Agent::sayHello);
    connect(this, &GameItem::actionFailed, this, &Agent::unlock);
    setBrush(QBrush(Qt::green, Qt::SolidPattern));
}

Agent::Agent(Game *game, QPoint pos)
    : GameItem(game)
{
    setDirection(Up);
    game->addItem(this);
    // animationDone(), connected by GameItem, runs first: the figure has
    // already advanced when it answers.
    connect(timer, &QTimeLine::finished, this, &Agent::sayHello);
    connect(this, &GameItem::actionFailed, this, &Agent::unlock);
    setBrush(QBrush(Qt::green, Qt::SolidPattern));
    Agent::setSquare(pos.x(), pos.y());
    returnValue = true;
    collided = false;
}

void Agent::setMutex(QMutex *mutex)
{
    this->mutex = mutex;
}

void Agent::setWaitCondition(QWaitCondition *waitCond)
{
    this->waitCond = waitCond;
}

void Agent::setEventMutex(QMutex *eventMutex)
{
    this->eventMutex = eventMutex;
}

void Agent::setEventCondition(QWaitCondition *eventCond)
{
    this->eventCond = eventCond;
}

void Agent::setController(Enemy *controller)
{
    this->controller = controller;
}

QList<Agent *> Agent::getObjectives()
{
    return objectives;
}

void Agent::addObjective(Agent *o)
{
    objectives.append(o);
}

QList<GameItem *> Agent::getGoals()
{
    return goals;
}

void Agent::addGoal(GameItem *o)
{
    goals.append(o);
}

bool Agent::collision()
{
    if (!scene())
        return false;
    const QList<QGraphicsItem *> touching = scene()->collidingItems(this, Qt::IntersectsItemShape);
    for (QGraphicsItem *item : touching) {
        if (item != this && item->zValue() >= 10.0)
            return true;
    }
    return false;
}

void Agent::setSquare(int x, int y)
{
    QMutexLocker locker(&squareLock);
    tsanAcquire(&squareLock);
    x = Board::clamped(x);
    y = Board::clamped(y);
    emit enteredNewCell(x, y);
    if (game && game->board[square.x()][square.y()])
        game->board[square.x()][square.y()]->occupant = nullptr;
    square = QPoint(x, y);
    setPos(Board::centreOf(square));
    if (game && game->board[x][y])
        game->board[x][y]->occupant = this;
    tsanRelease(&squareLock);
}

void Agent::paint(QPainter *painter, const QStyleOptionGraphicsItem *option, QWidget *widget)
{
    GameItem::paint(painter, option, widget);
    collided = collision();
}

void Agent::takeRequest()
{
    // A request from a tree thread arrives as a queued call, which Qt hands
    // over under locks of its own. The asking thread holds the controller's
    // mutex from before it asks until its wait begins; taking the mutex
    // here orders the request, and everything the asking thread did before
    // it, before the move (for the thread sanitizer too). It is free by the
    // time the request is delivered, or at once when the keyboard asks.
    if (mutex) {
        AnnotatedLocker locker(mutex);
    }
}

void Agent::answer(bool value)
{
    if (!mutex) {
        returnValue = value;
        return;
    }
    // The controller's mutex guards returnValue and the controller's answer
    // counter; an action holds it from its request until its wait begins.
    AnnotatedLocker locker(mutex);
    returnValue = value;
    if (controller)
        controller->answered();
    else if (waitCond)
        waitCond->wakeAll();
}

void Agent::wakeEvents()
{
    // Without eventMutex: a watcher may hold it while its subtree waits for
    // this thread; watchers wait with a time limit and look again.
    if (eventCond)
        eventCond->wakeAll();
}

void Agent::sayHello()
{
    int openings = 0;
    switch (direction()) {
    case Up:
    case Down:
        openings = int(move(Right)) + int(move(Left));
        break;
    case Left:
    case Right:
        openings = int(move(Up)) + int(move(Down));
        break;
    case None:
        break;
    }
    if (openings >= 1)
        answer(true);
    wakeEvents();
}

void Agent::unlock()
{
    answer(false);
    wakeEvents();
}

bool Agent::relativeLeft()
{
    switch (direction()) {
    case Up:
        return goLeft();
    case Down:
        return goRight();
    case Left:
        return goDown();
    case Right:
        return goUp();
    case None:
        break;
    }
    // No heading, no move: answered at once so that the controller returns.
    answer(false);
    return false;
}

bool Agent::relativeRight()
{
    switch (direction()) {
    case Up:
        return goRight();
    case Down:
        return goLeft();
    case Left:
        return goUp();
    case Right:
        return goDown();
    case None:
        break;
    }
    answer(false);
    return false;
}

bool Agent::forward()
{
    switch (direction()) {
    case Up:
        return goUp();
    case Down:
        return goDown();
    case Left:
        return goLeft();
    case Right:
        return goRight();
    case None:
        break;
    }
    answer(false);
    return false;
}

bool Agent::back()
{
    switch (direction()) {
    case Up:
        return goDown();
    case Down:
        return goUp();
    case Left:
        return goRight();
    case Right:
        return goLeft();
    case None:
        break;
    }
    answer(false);
    return false;
}

bool Agent::stopMove()
{
    takeRequest();
    if (timer->state() == QTimeLine::Running) {
        // The step still ends and the figure goes on; only its drawing stops.
        animation->clear();
        return true;
    }
    // A figure standing still reaches no junction that could answer.
    answer(false);
    return false;
}
