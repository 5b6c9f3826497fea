// How fast the world runs: the one place that knows the step time. At the
// normal pace a figure takes one step per 40 ms (its step timer lasts
// 20 ms and ticks every 40 ms, and a step ends at the first tick past its
// duration). A speed X divides both; the maximum pace ends a step as soon
// as the event loop is free (GameItem ends it from a zero timer).
//
// Time limits that stand for game time (how long a move or a watcher may
// wait for the figure, how long a parallel node waits for a worker) go
// through gameTimeMs(), so they shrink with the step. Limits that guard the
// program's own shutdown do not. At the maximum pace game time runs as at
// speed maximumPaceFactor: steps then take no fixed time, and a wait may
// not shrink to nothing on a loaded machine.
//
// In a lockstep run game time is a count of ticks instead, one tick per
// step time, which the GUI thread advances only while no tree thread runs
// (Enemy, TickDriver); the limits are then counted in ticks (ticksFor()).
//
// Set once, in the GUI thread, before the scene is built; read from any
// thread.
#ifndef PACE_H
#define PACE_H

namespace Pace {

constexpr int normalStepMs = 40;
constexpr int normalStepDurationMs = 20;
constexpr double maximumPaceFactor = 40.0;
// At the maximum pace a step waits at most this long for a tree deciding
// over its figure's last answer (ms).
constexpr int maximumThinkMs = 5;

// speed > 0; 1 is the normal pace.
void setSpeed(double speed);
void setMaximum();

bool isMaximum();
// The divisor of game time: the speed, or maximumPaceFactor at the maximum
// pace.
double factor();

// The step timer's duration and update interval at this pace (ms, at least
// 1: the toolkit's timers count whole milliseconds).
int stepDurationMs();
int stepIntervalMs();
// One step of game time (ms, at least 1): the idle pause of a tree that
// asks its figure for nothing.
int stepTimeMs();
// normalMs of game time at this pace, at least 1 ms; 0 and negative
// values (no limit) stay as they are.
int gameTimeMs(int normalMs);

void setLockstep(bool on);
bool isLockstep();
// A limit of ms of game time at this pace (as gameTimeMs() gives it), in
// ticks: 30000 ms at the normal pace are 750 ticks at any pace; at least 1.
int ticksFor(int ms);

} // namespace Pace

#endif
