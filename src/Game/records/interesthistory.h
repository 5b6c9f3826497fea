// The interest figures of a run, game by game: the four the panel shows, as
// the game computed them when each game ended, and the published interest
// over every game so far, caught or not. Fed one GameResult per ended game;
// it also sums the guard's entries per cell over the run.
#ifndef INTERESTHISTORY_H
#define INTERESTHISTORY_H

#include <QList>

#include "board.h"
#include "gameresult.h"
#include "gameinterest.h"
#include "publishedinterest.h"
#include "runoptions.h"

class Scenario;

class InterestHistory
{
public:
    explicit InterestHistory(const PublishedInterest::Parameters &parameters = PublishedInterest::Parameters());

    // The published defaults, with the run's --max-steps as the step limit
    // (t_max) when it has one.
    static PublishedInterest::Parameters parametersFor(const RunOptions &options);

    // The game's point for the chart.
    GameInterest add(const GameResult &result);

    QList<GameInterest> games() const;
    // Over every game added; all 0 before the first.
    PublishedInterest::Figures published() const;
    PublishedInterest::Parameters parameters() const;
    // Adds the run's entries per cell to record's counts.
    void addVisitsTo(Scenario *record) const;

private:
    PublishedInterest::Parameters settings;
    PublishedInterest::Running hunts;
    QList<GameInterest> points;
    PublishedInterest::Figures latest;
    QList<int> visits;
};

#endif
