/*
 * Every call works on the calling thread's current State: the one given to use(), or the thread's
 * own. The run seed alone is shared by all threads, as one atomic. Seeds for controllers and
 * children are made by mix(), so they depend on numbers and not on timing; a thread that is never
 * seeded starts from seed 1.
 */
#include "threadrandom.h"

#include <QDateTime>
#include <QRandomGenerator>

#include <atomic>

namespace {

using ThreadState = ThreadRandom::State;

thread_local ThreadState ownState;
thread_local ThreadState *stateInUse = nullptr;

ThreadState &state()
{
    return stateInUse ? *stateInUse : ownState;
}

// Straight from the clock in UTC: going through local time would touch the
// C library's time-zone state, which threads starting at once race on.
std::atomic<quint32> &runSeedValue()
{
    // Made at the first call, so setting the seed first still reads the clock and then overwrites
    // it.
    static std::atomic<quint32> value{quint32(QDateTime::currentSecsSinceEpoch())};
    return value;
}

quint64 finalize(quint64 x)
{
    x ^= x >> 30;
    x *= 0xbf58476d1ce4e5b9ull;
    x ^= x >> 27;
    x *= 0x94d049bb133111ebull;
    x ^= x >> 31;
    return x;
}

} // namespace

void ThreadRandom::setRunSeed(quint32 seed)
{
    runSeedValue().store(seed);
}

quint32 ThreadRandom::runSeed()
{
    return runSeedValue().load();
}

quint32 ThreadRandom::mix(quint64 a, quint64 b, quint64 c)
{
    // finalize() turns 0 into 0, so without the added constant mix(0, 0, 0) would be 0.
    quint64 x = finalize(a + 0x9e3779b97f4a7c15ull);
    x = finalize(x ^ (b + 0x9e3779b97f4a7c15ull));
    x = finalize(x ^ (c + 0x9e3779b97f4a7c15ull));
    return quint32(x ^ (x >> 32));
}

quint32 ThreadRandom::controllerSeed(int game, quint32 role)
{
    return mix(runSeed(), quint64(quint32(game)), role);
}

quint32 ThreadRandom::childSeed(int k)
{
    ThreadState &here = state();
    const quint64 started = here.childrenStarted++;
    return mix(here.seed, started, quint64(quint32(k)));
}

ThreadRandom::State *ThreadRandom::use(State *state)
{
    State *before = stateInUse;
    stateInUse = state;
    return before;
}

void ThreadRandom::seed(quint32 seed)
{
    ThreadState &here = state();
    // Dropping the generator makes the next draw() build one from the new seed.
    here.generator.reset();
    here.seed = seed;
    here.childrenStarted = 0;
}

int ThreadRandom::draw()
{
    ThreadState &here = state();
    if (!here.generator)
        here.generator.emplace(here.seed);
    // The bound is exclusive, hence the 1 added to let 32767 come up.
    return int(here.generator->bounded(maximum + 1));
}
