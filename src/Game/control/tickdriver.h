// The step time of a lockstep run's clock (FiberClock): one per step time
// of the game, or as soon as the trees let it at the maximum pace. In a
// step time the figures' steps end one after another, in a fixed order
// (the player's first, then the guards' by number), each at a tick of the
// clock, as at real pace each figure's step ends at its own moment and the
// trees decide between one figure's step end and the next. At each tick the
// trees' fibers are first resumed until every one waits
// (FiberClock::awaitQuietTrees()); then, in rounds until the trees are
// quiet again, the figures are handed their controllers' pending requests
// (a refused move is answered at once) and the stops that the trees asked
// of one another are carried out (FiberClock::settle()); then the figure
// whose tick it is is handed what is left and ends the step under way, the
// figures' outlines are tested where they are drawn, as the repaint after
// a step end tests them (FigureOutline: figures on one cell or on
// neighbouring cells meet), and only then do the trees go on
// (FiberClock::endTick()). So a game depends on the seed alone. No tick
// passes between games or once a game has ended.
#ifndef TICKDRIVER_H
#define TICKDRIVER_H

#include <QList>
#include <QObject>
#include <QTimer>
#include <functional>
#include <memory>

class Agent;
class Enemy;
class FiberClock;

class TickDriver : public QObject
{
    Q_OBJECT
public:
    struct Figure
    {
        Agent *figure = nullptr;
        // Null for a figure that no tree drives.
        Enemy *controller = nullptr;
    };

    // How often a tick hands the figures their requests and carries out the
    // stops that tree threads ask of one another (a parallel node's ending
    // worker stopping its siblings), waiting for the trees again each time,
    // before it goes ahead.
    static constexpr int settleRounds = 16;
    // A step time in moments (a millisecond each at the normal pace), and
    // how long a tree takes to decide, from its figure's answer to its next
    // request reaching the figure: 3 ms at real pace (measured: the median
    // is 2.3 ms for the guard's tree and 2.7 ms for the player's, whose
    // parallel node starts threads; a step that follows a rest lasts 42 to
    // 44 ms instead of 40).
    static constexpr int momentsPerStep = 40;
    static constexpr int decisionMoments = 3;

    // figures in the order in which a tick serves them, which from now on
    // follow the ticks; player is the one whose collided flag stays set
    // until the next game. A tick passes only while gameUnderWay() holds (a
    // game has begun and not yet ended).
    TickDriver(QObject *owner, std::function<bool()> gameUnderWay, std::shared_ptr<FiberClock> clock,
               Agent *player, const QList<Figure> &figures);

    void start();
    void stop();

    // For watching a game: the time between step times (0: as soon as the
    // trees let it), none until resumed, and one while paused (it passes
    // as soon as the trees let it, from the event loop). The games do not
    // depend on any of it.
    void setInterval(int ms);
    void pause();
    void resume();
    bool isPaused() const;
    void tickOnce();

signals:
    // A step time is over: the figures have moved, and no tree thread goes
    // on before the receivers return.
    void ticked();

private:
    // When a figure's step under way ends: at moment of step time due.
    struct Timing
    {
        int moment = 0;
        quint64 due = 0;
        bool stepping = false;
    };

    void tick();
    // The tick of figures[index]: the trees settled, its step ended if it
    // is due, the outlines tested.
    void endStepOf(int index);
    // Steps that figures at rest have begun since the trees last went on.
    void noteStepsBegun();
    // Before the tick: requests, stops and wakes in rounds until the trees
    // are quiet (at most settleRounds).
    void settleTrees();
    // Figures whose outlines overlap where they are drawn now have met.
    void markOverlaps();
    void stopIfPaused();

    std::function<bool()> gameUnderWay;
    std::shared_ptr<FiberClock> clock;
    Agent *player = nullptr;
    QList<Figure> figures;
    QList<Timing> timing;
    // Step times so far, and the moment at which the trees last went on,
    // counted in moments from the first step time's start.
    quint64 stepTime = 0;
    quint64 treesWentOn = 0;
    QTimer timer;
    bool paused = false;
};

#endif
