#include "tickdriver.h"

#include "agent.h"
#include "enemy.h"
#include "fiberclock.h"
#include "pace.h"

#include <algorithm>

TickDriver::TickDriver(QObject *owner, std::function<bool()> gameUnderWay, std::shared_ptr<FiberClock> clock,
                       Agent *player, const QList<Figure> &figures)
    : QObject(owner), gameUnderWay(std::move(gameUnderWay)), clock(std::move(clock)), player(player), figures(figures)
{
    for (const Figure &figure : figures)
        figure.figure->followTicks();
    this->clock->setTicksPerStep(int(figures.size()));
    timing.resize(figures.size());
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

// One step time: the figures' steps end one after another, each at a tick of
// its own and in the order of their moments in the step (Timing), as at
// real pace each figure's step ends at its own moment; before each, the
// trees' requests are handed over, after each, the outlines are tested and
// the trees go on, seeing the world as it is at that moment. A game that
// ends at one figure's step end ends the step time there.
void TickDriver::tick()
{
    ++stepTime;
    QList<int> order;
    for (int i = 0; i < figures.size(); ++i)
        order.append(i);
    std::stable_sort(order.begin(), order.end(),
                     [this](int a, int b) { return timing[a].moment < timing[b].moment; });
    for (int n = 0; n < order.size() && gameUnderWay(); ++n) {
        endStepOf(order[n]);
        if (n + 1 == order.size() || !gameUnderWay())
            emit ticked();
        clock->endTick();
    }
    stopIfPaused();
}

void TickDriver::endStepOf(int index)
{
    const Figure &figure = figures[index];
    Timing &step = timing[index];
    clock->awaitQuietTrees();
    settleTrees();
    clock->beginTick();
    if (figure.controller)
        figure.controller->deliverRequests();
    noteStepsBegun();
    // Overdue after a game ended before this figure's moment came: the step
    // ends in the next game, at this figure's moment.
    if (step.stepping && step.due <= stepTime) {
        figure.figure->endStepAtTick();
        // A step that goes on begins at this one's end.
        step.stepping = figure.figure->isStepping();
        step.due = stepTime + 1;
    }
    markOverlaps();
    treesWentOn = stepTime * momentsPerStep + quint64(step.moment);
}

// A figure that was at rest takes up its tree's request once the tree has
// decided: its step begins decisionMoments after the moment at which the
// trees last went on, and lasts a step time from then. So its moment in
// the step moves on, as at real pace, where a figure that stops at a corner
// waits for its tree and goes on a little later each time, and two figures
// do not keep one order for ever.
void TickDriver::noteStepsBegun()
{
    for (int i = 0; i < figures.size(); ++i) {
        Timing &step = timing[i];
        const bool stepping = figures[i].figure->isStepping();
        if (stepping && !step.stepping) {
            const quint64 begins = treesWentOn + decisionMoments;
            step.moment = int(begins % momentsPerStep);
            step.due = begins / momentsPerStep + 1;
        }
        step.stepping = stepping;
    }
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
        noteStepsBegun();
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
