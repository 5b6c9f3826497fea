/*
 * Moves an item over the board one cell at a time. A request passes through startMove(), which
 * tests the way; setAnimationStep() stores the heading and begins the step, and animationDone()
 * advances the square and begins the next step while the way stays open. A step ends by its time
 * line, by a zero timer at the maximum pace, or by endStepAtTick() in a lockstep run. Pen and
 * brush changes from other threads wait under laterLock until a queued call applies them.
 */
#include "gameitem.h"

#include <QGraphicsItemAnimation>
#include <QMutexLocker>
#include <QThread>
#include <QTimerEvent>
#include <QTimeLine>

#include "board.h"
#include "chaselog.h"
#include "maze.h"
#include "pace.h"
#include "tsanannotations.h"

namespace {

// The first corner is repeated at the end to close the outline.
QPolygonF diamond(qreal halfDiagonal)
{
    return QPolygonF({QPointF(-halfDiagonal, 0), QPointF(0, halfDiagonal), QPointF(halfDiagonal, 0),
                      QPointF(0, -halfDiagonal), QPointF(-halfDiagonal, 0)});
}

// Rows grow downwards, so Up from (3, 4) gives (3, 3). The result may lie off the board: callers
// test the way with move() first.
QPoint neighbour(QPoint cell, GameItem::Direction dir)
{
    switch (dir) {
    case GameItem::Up:
        return cell + QPoint(0, -1);
    case GameItem::Down:
        return cell + QPoint(0, 1);
    case GameItem::Left:
        return cell + QPoint(-1, 0);
    case GameItem::Right:
        return cell + QPoint(1, 0);
    case GameItem::None:
        break;
    }
    return cell;
}

} // namespace

GameItem::GameItem()
{
}

GameItem::GameItem(Maze *game)
{
    myPolygon = diamond(10);
    setPolygon(myPolygon);
    setFlag(QGraphicsItem::ItemIsMovable, true);
    setFlag(QGraphicsItem::ItemIsSelectable, true);
    GameItem::setSquare(0, 0);
    this->game = game;
    setupAnimation();
}

GameItem::GameItem(int x, int y, Maze *game)
{
    myPolygon = diamond(10);
    setPolygon(myPolygon);
    GameItem::setSquare(x, y);
    this->game = game;
    setupAnimation();
}

GameItem::~GameItem()
{
    // Both pointers are still null in an item built without setupAnimation().
    if (timer)
        timer->stop();
    delete animation;
    delete timer;
}

void GameItem::setSquare(int x, int y)
{
    storeSquare(QPoint(x, y));
    setPos(Board::centreOf(QPoint(x, y)));
}

void GameItem::storeSquare(QPoint cell)
{
    QMutexLocker locker(&squareLock);
    tsanAcquire(&squareLock);
    square = cell;
    tsanRelease(&squareLock);
}

QVariant GameItem::itemChange(GraphicsItemChange change, const QVariant &value)
{
    Q_UNUSED(change);
    return value;
}

bool GameItem::move(Direction dir)
{
    if (!game)
        return false;
    const QPoint at = currentSquare();
    switch (dir) {
    case Up:
        // The edge test comes first and guards the array index: at y = 0 the cell at y - 1 is
        // never looked up.
        return at.y() > 0 && !game->board[at.x()][at.y() - 1]->blocks();
    case Down:
        return at.y() < Board::lastIndex && !game->board[at.x()][at.y() + 1]->blocks();
    case Left:
        return at.x() > 0 && !game->board[at.x() - 1][at.y()]->blocks();
    case Right:
        return at.x() < Board::lastIndex && !game->board[at.x() + 1][at.y()]->blocks();
    case None:
        break;
    }
    return false;
}

bool GameItem::blocks()
{
    return blocking.load();
}

void GameItem::setBlocks(bool blocks)
{
    blocking.store(blocks);
}

bool GameItem::goal()
{
    return isGoal.load();
}

void GameItem::setGoal(bool goal)
{
    isGoal.store(goal);
}

bool GameItem::takeGoal()
{
    // Reading and clearing are a single exchange, so of two callers racing for one goal just one
    // gets true.
    return isGoal.exchange(false);
}

GameItem::Direction GameItem::direction() const
{
    return dir.load();
}

void GameItem::setDirection(Direction dir)
{
    this->dir.store(dir);
}

QPoint GameItem::currentSquare() const
{
    QMutexLocker locker(&squareLock);
    tsanAcquire(&squareLock);
    const QPoint at = square;
    tsanRelease(&squareLock);
    return at;
}

void GameItem::setPenLater(const QPen &pen)
{
    if (QThread::currentThread() == thread()) {
        setPen(pen);
        return;
    }
    storeLater([&] {
        laterPen = pen;
        penPending = true;
    });
}

void GameItem::setBrushLater(const QBrush &brush)
{
    if (QThread::currentThread() == thread()) {
        setBrush(brush);
        return;
    }
    storeLater([&] {
        laterBrush = brush;
        brushPending = true;
    });
}

void GameItem::storeLater(const std::function<void()> &store)
{
    bool post;
    {
        AnnotatedLocker locker(&laterLock);
        store();
        // Several changes made before the GUI thread gets round to them share one call: three pens
        // stored in a row post once, and the last pen wins.
        post = !applyPosted;
        applyPosted = true;
    }
    // Posted by name, so that everything the GUI thread reads was written
    // under laterLock.
    if (post) {
        const TsanQueuedPost posting;
        QMetaObject::invokeMethod(this, "applyLater", Qt::QueuedConnection);
    }
}

void GameItem::applyLater()
{
    QPen pen;
    QBrush brush;
    bool applyPen;
    bool applyBrush;
    {
        AnnotatedLocker locker(&laterLock);
        pen = laterPen;
        brush = laterBrush;
        applyPen = penPending;
        applyBrush = brushPending;
        penPending = false;
        brushPending = false;
        // Cleared under the same lock as the copy, so a change stored after this point posts a new
        // call instead of being left behind.
        applyPosted = false;
    }
    if (applyPen)
        setPen(pen);
    if (applyBrush)
        setBrush(brush);
}

void GameItem::takeRequest()
{
}

void GameItem::setupAnimation()
{
    timer = new QTimeLine(Pace::stepDurationMs());
    timer->setUpdateInterval(Pace::stepIntervalMs());
    timer->setFrameRange(0, 2);
    timer->setEasingCurve(QEasingCurve::Linear);
    animation = new QGraphicsItemAnimation();
    animation->setItem(this);
    animation->setTimeLine(timer);
    connect(timer, &QTimeLine::finished, this, &GameItem::animationDone);
}

void GameItem::setAnimationStep(QPoint from, QPoint to, Direction dir)
{
    Q_UNUSED(to);
    setDirection(dir);
    animation->clear();
    animation->setPosAt(0.0, Board::centreOf(from));
    if (dir != None)
        animation->setPosAt(1.0, Board::centreOf(neighbour(from, dir)));
    // A step under way is not restarted, but its heading has already changed. A figure at (2, 2)
    // stepping right that is then sent up ends that same step on (2, 1), since animationDone()
    // reads the heading only at the end.
    if (!isStepping())
        startStep();
}

void GameItem::followTicks()
{
    ticked = true;
}

bool GameItem::followsTicks() const
{
    return ticked;
}

void GameItem::startStep()
{
    if (ticked) {
        stepAwaitsTick = true;
        return;
    }
    timer->start();
    if (Pace::isMaximum()) {
        // The clock measures how long mayEndStep() has held this step back, which timerEvent()
        // limits.
        stepClock.start();
        stepEnd.start(0, this);
    }
}

bool GameItem::mayEndStep() const
{
    return true;
}

bool GameItem::isStepping() const
{
    return stepAwaitsTick || timer->state() == QTimeLine::Running;
}

bool GameItem::advancedLastStep() const
{
    return lastStepAdvanced;
}

void GameItem::endStepAtTick()
{
    if (!stepAwaitsTick)
        return;
    // Cleared before the step ends, because animationDone() may begin the next step and set it
    // again; clearing it afterwards would lose that step.
    stepAwaitsTick = false;
    stepEnded();
}

void GameItem::stepEnded()
{
    animationDone();
}

void GameItem::timerEvent(QTimerEvent *event)
{
    if (event->timerId() != stepEnd.timerId()) {
        QObject::timerEvent(event);
        return;
    }
    // Returning leaves the zero timer running, so the question is asked again on its next firing
    // until the step may end or the time limit is reached.
    if (!mayEndStep() && stepClock.elapsed() < Pace::maximumThinkMs)
        return;
    // Stopped before finished() goes out: its receivers may begin the next step, which starts this
    // timer anew, and a later stop would cancel that one.
    stepEnd.stop();
    // Reaching the end of the time line emits finished(), as its own tick
    // would have.
    if (timer->state() == QTimeLine::Running)
        timer->setCurrentTime(timer->duration());
}

bool GameItem::startMove(Direction dir)
{
    if (!move(dir)) {
        switch (dir) {
        case Up:
            CHASE_DEBUG() << "action up failed";
            break;
        case Down:
            CHASE_DEBUG() << "action down failed";
            break;
        case Left:
            CHASE_DEBUG() << "action left failed";
            break;
        case Right:
            CHASE_DEBUG() << "action right failed";
            break;
        case None:
            break;
        }
        // A refused move leaves the heading and any step under way untouched, so a moving figure
        // carries on as before.
        emit actionFailed();
        return false;
    }
    setAnimationStep(square, square, dir);
    moveAccepted();
    return true;
}

void GameItem::moveAccepted()
{
}

bool GameItem::goUp()
{
    takeRequest();
    return startMove(Up);
}

bool GameItem::goDown()
{
    takeRequest();
    return startMove(Down);
}

bool GameItem::goLeft()
{
    takeRequest();
    return startMove(Left);
}

bool GameItem::goRight()
{
    takeRequest();
    return startMove(Right);
}

void GameItem::animationDone()
{
    animation->clear();
    // The way ahead was open when the step began, but a figure put back on
    // its start cell, or one whose timer was started by hand, may now face
    // a wall: it then stays where it is rather than end the step on it.
    const Direction heading = direction();
    // With no heading move() is false, so the item stays put and no further step begins.
    lastStepAdvanced = move(heading);
    if (lastStepAdvanced) {
        const QPoint next = neighbour(square, heading);
        setSquare(next.x(), next.y());
    }
    // The heading is read afresh, so a change made during setSquare() counts. Heading right from
    // (1, 1) with a wall at (4, 1), the steps end on (2, 1) and (3, 1); there the test fails and
    // the item rests, with lastStepAdvanced still true.
    if (move(direction()))
        setAnimationStep(square, square, direction());
}
