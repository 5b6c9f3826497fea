// One pseudo-random generator per thread; draws are integers in 0..32767.
//
// Every generator's seed derives from the run's seed, never from the clock
// or an address, so a run can be repeated from its seed: a controller's
// runner thread is seeded from the run seed, the game's number and the
// controller's role (the player's, or guard k's); a parallel node's worker
// k from the seed of the thread that starts it, how many workers that
// thread has started before and k. (Thread timing can still make two runs
// of one seed differ.)
#ifndef THREADRANDOM_H
#define THREADRANDOM_H

#include <QRandomGenerator>
#include <QtGlobal>

#include <optional>

namespace ThreadRandom {

constexpr int maximum = 32767;

// The run's seed; until it is set, one drawn from the clock when first
// asked for.
void setRunSeed(quint32 seed);
quint32 runSeed();

// Controller roles.
constexpr quint32 playerRole = 0;
// Guard k (from 0) has role guardRole + k.
constexpr quint32 guardRole = 1;
// The GUI thread's own generator.
constexpr quint32 windowRole = 0xffffffffu;

// A seed from the run seed, the game's number and a role.
quint32 controllerSeed(int game, quint32 role);
// The seed for the k-th child thread started by the calling thread in one
// go (a parallel node's worker k); every call counts as one child started.
quint32 childSeed(int k);

// A generator with what it has drawn and the children it has seeded. The
// generator is seeded at its first draw: seeding costs more than a tree
// fiber's whole run, and many never draw.
struct State
{
    std::optional<QRandomGenerator> generator;
    quint32 seed = 1;
    quint64 childrenStarted = 0;
};

// From now on the calling thread draws from state (null: the thread's own)
// until the next call; returns the state in use before. For trees that run
// as fibers, which share a thread but each have their own sequence.
State *use(State *state);

// Seeds the calling thread's generator.
void seed(quint32 seed);
int draw();

// The values mixed into one 32-bit seed (a 64-bit finalizer over each in
// turn): a change in any of them changes the whole seed.
quint32 mix(quint64 a, quint64 b, quint64 c);

} // namespace ThreadRandom

#endif
