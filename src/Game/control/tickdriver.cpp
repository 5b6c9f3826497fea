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
    this->clock->setTicksPerStep(int(figures.size()));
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

// One step time: the figures' steps end one after another, in their order,
// each at a tick of its own, as at real pace each figure's step ends at its
// own moment; before each, the trees' requests are handed over, after each,
// the outlines are tested and the trees go on, seeing the world as it is at
// that moment. A game that ends at one figure's step end ends the step time
// there.
void TickDriver::tick()
{
    for (int i = 0; i < figures.size() && gameUnderWay(); ++i) {
        endStepOf(figures[i]);
        if (i + 1 == figures.size() || !gameUnderWay())
            emit ticked();
        clock->endTick();
    }
    stopIfPaused();
}

void TickDriver::endStepOf(const Figure &figure)
{
    clock->awaitQuietTrees();
    settleTrees();
    clock->beginTick();
    if (figure.controller)
        figure.controller->deliverRequests();
    figure.figure->endStepAtTick();
    markOverlaps();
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

// As the repaint after a step end would: the player stays caught until the
// next game, the others are as their outlines are now.
void TickDriver::markOverlaps()
{
    for (const Figure &one : std::as_const(figures)) {
        bool met = false;
        for (const Figure &other : std::as_const(figures)) {
            if (other.figure != one.figure && one.figure->outlineOverlaps(other.figure)) {
                met = true;
                break;
            }
        }
        if (met)
            one.figure->collided = true;
        else if (one.figure != player)
            one.figure->collided = false;
    }
}
