// What the tick of a deterministic run (TickDriver) asks of the game's
// clock: the trees' side of a tick. The clock that runs the trees as fibers
// (FiberClock) and the one whose trees are threads (LockstepClock) both
// count game time in ticks that pass only while every tree waits.
#ifndef TICKCLOCK_H
#define TICKCLOCK_H

class TickClock
{
public:
    virtual ~TickClock() = default;

    // Until no tree runs (a thread engine waits at most boundMs).
    virtual void awaitQuietTrees(int boundMs) = 0;
    // While no tree runs: the stops and wakes trees asked for are carried
    // out and the waits that are over then let go; false when there was
    // nothing to do.
    virtual bool settle() = 0;
    // Advances the tick; no wait ends before endTick().
    virtual void beginTick() = 0;
    // Ends every wait that is over: the trees go on.
    virtual void endTick() = 0;
    // False once a tick has gone ahead without waiting for a tree.
    virtual bool kept() = 0;
};

#endif
