#include "threadrandom.h"

#include <QDateTime>
#include <QRandomGenerator>

#include <atomic>

namespace {

struct ThreadState
{
    QRandomGenerator generator{1};
    quint32 seed = 1;
    quint64 childrenStarted = 0;
};

ThreadState &state()
{
    thread_local ThreadState threadState;
    return threadState;
}

// Straight from the clock in UTC: going through local time would touch the
// C library's time-zone state, which threads starting at once race on.
std::atomic<quint32> &runSeedValue()
{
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

void ThreadRandom::seed(quint32 seed)
{
    ThreadState &here = state();
    here.generator.seed(seed);
    here.seed = seed;
    here.childrenStarted = 0;
}

int ThreadRandom::draw()
{
    return int(state().generator.bounded(maximum + 1));
}
