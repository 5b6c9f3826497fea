#include "agent.h"

#include <QGraphicsItemAnimation>
#include <QGraphicsScene>
#include <QTimeLine>

#include "board.h"
#include "figureoutline.h"
#include "figurecontroller.h"
#include "maze.h"
#include "pace.h"

Agent::Agent()
{
}

Agent::Agent(Maze *game)
    : GameItem(game)
{
    game->addItem(this);
    game->addFigure(this);
    connect(timer, &QTimeLine::finished, this, &Agent::sayHello);
    connect(this, &GameItem::actionFailed, this, &Agent::unlock);
    setBrush(QBrush(Qt::green, Qt::SolidPattern));
}

Agent::Agent(Maze *game, QPoint pos)
    : GameItem(game)
{
    setDirection(Up);
    game->addItem(this);
    game->addFigure(this);
    // animationDone(), connected by GameItem, runs first: the figure has
    // already advanced when it answers.
    connect(timer, &QTimeLine::finished, this, &Agent::sayHello);
    connect(this, &GameItem::actionFailed, this, &Agent::unlock);
    setBrush(QBrush(Qt::green, Qt::SolidPattern));
    Agent::setSquare(pos.x(), pos.y());
    returnValue = true;
    collided = false;
}

Agent::~Agent()
{
    if (game)
        game->removeFigure(this);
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

void Agent::setController(FigureController *controller)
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
    if (!game || !scene())
        return false;
    const QList<Agent *> figures = game->figures();
    for (Agent *other : figures) {
        if (other != this && other->scene() == scene() && other->zValue() >= 10.0 && outlineOverlaps(other))
            return true;
    }
    return false;
}

namespace {

// The width of the stroke that the figure's shape includes: none without
// a pen.
double strokeWidth(const QPen &pen)
{
    return pen.style() == Qt::NoPen ? 0.0 : pen.widthF();
}

} // namespace

bool Agent::outlineOverlaps(const Agent *other) const
{
    return FigureOutline::overlap(pos(), strokeWidth(pen()), other->pos(), strokeWidth(other->pen()));
}

void Agent::setSquare(int x, int y)
{
    x = Board::clamped(x);
    y = Board::clamped(y);
    const QPoint previous = square;
    storeSquare(QPoint(x, y));
    if (game && game->board[previous.x()][previous.y()])
        game->board[previous.x()][previous.y()]->occupant = nullptr;
    if (game && game->board[x][y])
        game->board[x][y]->occupant = this;
    setPos(Board::centreOf(QPoint(x, y)));
    // Receivers may read the square: it is the new one, and free.
    emit enteredNewCell(x, y);
}

void Agent::placeAt(QPoint cell)
{
    animation->clear();
    collided = false;
    setSquare(cell.x(), cell.y());
}

void Agent::paint(QPainter *painter, const QStyleOptionGraphicsItem *option, QWidget *widget)
{
    GameItem::paint(painter, option, widget);
    // In a lockstep run the tick tests it, so that when the window is
    // painted does not matter.
    if (!followsTicks())
        collided = collision();
}

void Agent::takeRequest()
{
    emit requestTaken();
    if (controller)
        controller->requestArrived();
}

void Agent::moveAccepted()
{
    awaitingAnswer = true;
    if (controller)
        controller->moveTakenUp();
}

bool Agent::mayEndStep() const
{
    return !FigureController::anyThinkingOverAnswer();
}

void Agent::stepEnded()
{
    GameItem::stepEnded();
    sayHello();
}

void Agent::answer(bool value)
{
    awaitingAnswer = false;
    emit answered(value);
    if (controller)
        controller->answer(value);
    else
        returnValue = value;
}

void Agent::announceMoveEvent()
{
    if (controller)
        controller->moveEvent();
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
    else if (awaitingAnswer && !isStepping())
        // At rest where it cannot turn (a dead end, no heading): the move
        // was made if the last step took the figure on.
        answer(lastStepAdvanced);
    announceMoveEvent();
}

void Agent::unlock()
{
    answer(false);
    announceMoveEvent();
}

bool Agent::moveRelative(Turn turn)
{
    // Each heading's forward, back, left and right.
    static const Direction turns[4][4] = {
        /* Up */ {Up, Down, Left, Right},
        /* Down */ {Down, Up, Right, Left},
        /* Left */ {Left, Right, Down, Up},
        /* Right */ {Right, Left, Up, Down},
    };
    takeRequest();
    const Direction heading = direction();
    if (heading == None) {
        // No heading, no move: answered at once, with no signal.
        answer(false);
        return false;
    }
    return startMove(turns[heading][int(turn)]);
}

bool Agent::relativeLeft()
{
    return moveRelative(Turn::Left);
}

bool Agent::relativeRight()
{
    return moveRelative(Turn::Right);
}

bool Agent::forward()
{
    return moveRelative(Turn::Forward);
}

bool Agent::back()
{
    return moveRelative(Turn::Back);
}

bool Agent::stopMove()
{
    takeRequest();
    if (isStepping()) {
        // The step still ends and the figure goes on; only its drawing stops.
        // The next cell where it could turn, or its coming to rest, answers.
        animation->clear();
        moveAccepted();
        return true;
    }
    // A figure standing still reaches no junction that could answer.
    answer(false);
    return false;
}
