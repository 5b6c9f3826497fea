// What a node's runs came to, as read at one moment: how often it ran, how
// often it succeeded and failed, how its last run ended and whether a run is
// open now (the node is on the path the tree is running).
#ifndef BTNODESTATISTICS_H
#define BTNODESTATISTICS_H

#include <QtGlobal>

#include "btglobal.h"

struct BOUGH_EXPORT btNodeStatistics
{
    enum Result { NoResult = 0, Succeeded, Failed };

    quint64 runs = 0;
    quint64 successes = 0;
    quint64 failures = 0;
    Result lastResult = NoResult;
    bool onPath = false;

    // Successes over finished runs; 0 before the first run has ended.
    double successRate() const;
    // The counts since earlier was read from the same node (this minus
    // earlier, none below 0); the last result and the path as in this.
    btNodeStatistics since(const btNodeStatistics &earlier) const;
};

#endif
