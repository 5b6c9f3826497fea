// chase-summary --pool: the runs of one setting (runs that differ only in
// their seed) as one row, with intervals between runs. The guard learns
// over a run, so its games are not independent draws: every interval
// resamples whole runs (a bootstrap of 2000 resamples with a fixed seed,
// so that the table is the same each time it is printed).
//
// Per setting: the runs and their directories, caught/won/limit counts
// over every game, the mean over runs of each run's caught % and of its
// mean steps to a capture, each with the percentile interval of that mean
// over resampled runs, and the median of the steps to a capture over all
// its captures with its percentile interval over resampled runs.
#ifndef RUNPOOL_H
#define RUNPOOL_H

#include <QList>
#include <QString>
#include <optional>

#include "runreport.h"

namespace RunPool {

struct Estimate
{
    std::optional<double> value;
    std::optional<double> low;
    std::optional<double> high;
};

struct Setting
{
    QString label;
    QList<RunReport::Run> runs;
    int games = 0;
    int caught = 0;
    int won = 0;
    int limit = 0;
    Estimate caughtPercent;
    Estimate meanSteps;
    Estimate medianSteps;
};

// Settings in the order their first run was given.
QList<Setting> pool(const QList<RunReport::Run> &runs);

QString markdown(const QList<Setting> &settings);
QString csv(const QList<Setting> &settings);

} // namespace RunPool

#endif
