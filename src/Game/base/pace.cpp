/*
 * Keeps the pace in atomics, so threads read it without a lock. factor() reduces speed or maximum
 * to one divisor; gameTimeMs() divides by it, and ticksFor() multiplies it back out.
 */
#include "pace.h"

#include <algorithm>
#include <atomic>
#include <cmath>

namespace Pace {

namespace {

std::atomic<double> speedNow{1.0};
std::atomic<bool> maximumNow{false};
std::atomic<bool> lockstepNow{false};

} // namespace

void setSpeed(double speed)
{
    // Written as a negated comparison so that NaN is refused too; the earlier pace then stays.
    if (!(speed > 0) || !std::isfinite(speed))
        return;
    speedNow.store(speed);
    maximumNow.store(false);
}

void setMaximum()
{
    speedNow.store(1.0);
    maximumNow.store(true);
}

bool isMaximum()
{
    return maximumNow.load();
}

double factor()
{
    return maximumNow.load() ? maximumPaceFactor : speedNow.load();
}

int stepDurationMs()
{
    return gameTimeMs(normalStepDurationMs);
}

int stepIntervalMs()
{
    return gameTimeMs(normalStepMs);
}

int stepTimeMs()
{
    return gameTimeMs(normalStepMs);
}

int gameTimeMs(int normalMs)
{
    if (normalMs <= 0)
        return normalMs;
    const double ms = std::min(double(normalMs) / factor(), 2147483647.0);
    return ms < 1 ? 1 : int(std::lround(ms));
}

void setLockstep(bool on)
{
    lockstepNow.store(on);
}

bool isLockstep()
{
    return lockstepNow.load();
}

int ticksFor(int ms)
{
    // At speed 2, 30000 ms of normal time arrives as 15000, and 15000 * 2 / 40 gives 750 ticks.
    const double ticks = std::min(double(ms) * factor() / normalStepMs, 2147483647.0);
    return ticks < 1 ? 1 : int(std::lround(ticks));
}

} // namespace Pace
