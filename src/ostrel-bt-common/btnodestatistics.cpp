/*
 * Works on counts already copied out of a node, so nothing here needs atomics.
 */
#include "btnodestatistics.h"

double btNodeStatistics::successRate() const
{
    const quint64 ended = successes + failures;
    return ended == 0 ? 0.0 : double(successes) / double(ended);
}

btNodeStatistics btNodeStatistics::since(const btNodeStatistics &earlier) const
{
    // The counts are unsigned: after a reset, 3 - 10 would wrap to a huge number, so this gives 0.
    const auto minus = [](quint64 now, quint64 then) { return now > then ? now - then : quint64(0); };
    btNodeStatistics difference = *this;
    difference.runs = minus(runs, earlier.runs);
    difference.successes = minus(successes, earlier.successes);
    difference.failures = minus(failures, earlier.failures);
    return difference;
}
