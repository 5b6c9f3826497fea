#include "tickdriver.h"

#include "agent.h"
#include "enemy.h"
#include "fiberclock.h"
#include "pace.h"

TickDriver::TickDriver(QObject *owner, std::function<bool()> gameUnderWay, std::shared_ptr<FiberClock> clock,
                       Agent *player, const QList<Figure> &figures)
    : QObject(owner), gameUnderWay(std::move(gameUnderWay)), clock(std::move(clock)), player(player), figures(figures)
{
    for (const Figure &figure : figures)
        figure.figure->followTicks();
    timer.setInterval(Pace::isMaximum() ? 0 : Pace::stepTimeMs());
    timer.callOnTimeout(this, &TickDriver::tick);
}

void TickDriver::start()
{
    timer.start();
}

void TickDriver::stop()
{
    timer.stop();
}

void TickDriver::setInterval(int ms)
{
    timer.setInterval(ms);
}

void TickDriver::pause()
{
    paused = true;
    timer.stop();
}

void TickDriver::resume()
{
    paused = false;
    timer.start();
}

bool TickDriver::isPaused() const
{
    return paused;
}

// The tick may have to wait for the trees over several timer events: the
// timer runs until it has passed, and stops again while paused.
void TickDriver::tickOnce()
{
    if (paused)
        timer.start();
}

void TickDriver::tick()
{
    if (!gameUnderWay()) {
        stopIfPaused();
        return;
    }
    clock->awaitQuietTrees();
    settleTrees();
    clock->beginTick();
    QList<QPoint> before;
    for (const Figure &figure : std::as_const(figures))
        before << figure.figure->currentSquare();
    for (const Figure &figure : std::as_const(figures)) {
        if (figure.controller)
            figure.controller->deliverRequests();
        figure.figure->endStepAtTick();
    }
    markCollisions(before);
    emit ticked();
    clock->endTick();
    stopIfPaused();
}

void TickDriver::stopIfPaused()
{
    if (paused)
        timer.stop();
}

// Requests first: a refused one is answered at once and its tree may try
// another before the step ends, as in a free run. A bounded number of
// rounds, so that trees that keep asking in vain or stopping each other
// cannot hold the clock; what is left waits for the tick.
void TickDriver::settleTrees()
{
    for (int round = 0; round < settleRounds; ++round) {
        bool delivered = false;
        for (const Figure &figure : std::as_const(figures)) {
            if (figure.controller)
                delivered = figure.controller->deliverRequests() || delivered;
        }
        if (!clock->settle() && !delivered)
            return;
        clock->awaitQuietTrees();
    }
}

void TickDriver::markCollisions(const QList<QPoint> &before)
{
    for (int i = 0; i < figures.size(); ++i) {
        const QPoint here = figures[i].figure->currentSquare();
        bool met = false;
        for (int j = 0; j < figures.size() && !met; ++j) {
            if (j == i)
                continue;
            const QPoint there = figures[j].figure->currentSquare();
            met = there == here || (there == before[i] && here == before[j]);
        }
        Agent *figure = figures[i].figure;
        if (met)
            figure->collided = true;
        else if (figure != player)
            figure->collided = false;
    }
}
