// One pseudo-random generator per thread. Each thread that draws seeds its
// own (controllers, runners, parallel workers, the probabilistic selector);
// draws are integers in 0..32767.
#ifndef THREADRANDOM_H
#define THREADRANDOM_H

#include <QtGlobal>

namespace ThreadRandom {

constexpr int maximum = 32767;

void seed(quint32 seed);
// Seconds since the epoch, the base of every seed in the game.
quint32 secondsSinceEpoch();
int draw();

} // namespace ThreadRandom

#endif
