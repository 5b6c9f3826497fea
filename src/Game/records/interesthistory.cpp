#include "interesthistory.h"

#include "scenario.h"

InterestHistory::InterestHistory(const PublishedInterest::Parameters &parameters)
    : settings(parameters), hunts(parameters), latest(hunts.figures()), visits(Board::cellCount, 0)
{
}

PublishedInterest::Parameters InterestHistory::parametersFor(const RunOptions &options)
{
    PublishedInterest::Parameters parameters;
    if (options.maxSteps > 0)
        parameters.stepLimit = options.maxSteps;
    if (!options.mazeFile.isEmpty())
        parameters.shortestSteps = options.maze.shortestWay();
    return parameters;
}

GameInterest InterestHistory::add(const GameResult &result)
{
    // A game ended by the Reset button or a signal, or by trees that all
    // ended, was cut short, not won or lost: counted as a hunt that ran to
    // t_max, it would lower T.
    if (GameResult::isHunt(result.outcome))
        hunts.add(PublishedInterest::huntOf(result));
    for (qsizetype cell = 0; cell < result.guardVisits.size() && cell < visits.size(); ++cell)
        visits[cell] += result.guardVisits.at(cell);
    // t_max, and with it every t_k of a game not caught, can change with
    // the game just added.
    latest = hunts.figures();
    const GameInterest point{result.interest, result.challenge, result.behaviorDiversity,
                                       result.spatialDiversity, latest.interest};
    points << point;
    return point;
}

QList<GameInterest> InterestHistory::games() const
{
    return points;
}

PublishedInterest::Figures InterestHistory::published() const
{
    return latest;
}

PublishedInterest::Parameters InterestHistory::parameters() const
{
    return settings;
}

void InterestHistory::addVisitsTo(Scenario *record) const
{
    for (int x = 0; x < Board::size; ++x)
        for (int y = 0; y < Board::size; ++y)
            record->addVisits(x, y, visits.at(x * Board::size + y));
}
