#include "publishedinterest.h"

#include <QJsonArray>
#include <algorithm>
#include <cmath>

#include "board.h"
#include "mazelayout.h"
#include "gameresult.h"
#include "scenario.h"

namespace PublishedInterest {

namespace {

bool isPositive(double value)
{
    return std::isfinite(value) && value > 0.0;
}

bool isWeight(double value)
{
    return std::isfinite(value) && value >= 0.0;
}

// The t_k of each game, with t_max in place of every game not caught.
QList<double> killTimes(const QList<Hunt> &hunts, int tMax)
{
    QList<double> times;
    times.reserve(hunts.size());
    for (const Hunt &hunt : hunts)
        times << (hunt.caught ? double(std::max(hunt.steps, 0)) : double(tMax));
    return times;
}

double challenge(const QList<double> &times, double mean, double p1)
{
    const double longest = *std::max_element(times.cbegin(), times.cend());
    if (longest <= 0.0)
        return 0.0;
    // The mean never exceeds the longest; the bound keeps rounding from
    // taking the base below 0.
    return std::pow(std::max(0.0, 1.0 - mean / longest), p1);
}

double standardDeviation(const QList<double> &times, double mean, Deviation kind)
{
    const qsizetype n = times.size();
    const qsizetype divisor = kind == Deviation::Sample ? n - 1 : n;
    if (divisor <= 0)
        return 0.0;
    double squares = 0.0;
    for (double time : times)
        squares += (time - mean) * (time - mean);
    return std::sqrt(squares / double(divisor));
}

double normalisedEntropy(const QList<int> &counts)
{
    double entries = 0.0;
    for (int count : counts)
        if (count > 0)
            entries += count;
    if (entries < 2.0)
        return 0.0;
    double sum = 0.0;
    for (int count : counts) {
        if (count > 0) {
            const double p = count / entries;
            sum += p * std::log(p);
        }
    }
    // Rounding may leave -0 or a hair outside [0, 1] when every entry went
    // to one cell or each to another; pow() needs a base of at least 0.
    return std::clamp(-sum / std::log(entries), 0.0, 1.0);
}

double spatial(const QList<Hunt> &hunts, double p3)
{
    double sum = 0.0;
    for (const Hunt &hunt : hunts)
        sum += std::pow(normalisedEntropy(hunt.visitCounts), p3);
    return sum / double(hunts.size());
}

} // namespace

QString Parameters::problem() const
{
    if (!isPositive(p1) || !isPositive(p2) || !isPositive(p3))
        return QStringLiteral("the exponents must be positive numbers");
    if (!isWeight(gamma) || !isWeight(delta) || !isWeight(epsilon) || !isPositive(gamma + delta + epsilon))
        return QStringLiteral("the weights must not be negative and must not all be 0");
    if ((stepLimit && *stepLimit < 0) || (shortestSteps && *shortestSteps < 0))
        return QStringLiteral("the step counts must not be negative");
    return QString();
}

Figures compute(const QList<Hunt> &hunts, const Parameters &parameters)
{
    Figures figures;
    figures.games = int(hunts.size());
    figures.tMin = parameters.shortestSteps ? *parameters.shortestSteps : std::max(shortestWay(), 0);
    figures.tMaxObserved = !parameters.stepLimit.has_value();
    if (parameters.stepLimit) {
        figures.tMax = *parameters.stepLimit;
    } else {
        for (const Hunt &hunt : hunts)
            figures.tMax = std::max(figures.tMax, hunt.steps);
    }
    if (hunts.isEmpty() || !parameters.problem().isEmpty())
        return figures;

    const QList<double> times = killTimes(hunts, figures.tMax);
    double total = 0.0;
    for (double time : times) {
        total += time;
        if (time < figures.tMin)
            ++figures.gamesBelowShortest;
    }
    const double n = double(times.size());
    figures.meanSteps = total / n;

    figures.challenge = challenge(times, figures.meanSteps, parameters.p1);

    figures.deviation = standardDeviation(times, figures.meanSteps, parameters.deviation);
    if (times.size() >= 2)
        figures.maxDeviation = 0.5 * std::sqrt(n / (n - 1.0)) * (double(figures.tMax) - figures.tMin);
    if (figures.maxDeviation > 0.0)
        figures.behavioral = std::pow(figures.deviation / figures.maxDeviation, parameters.p2);
    else
        figures.maxDeviation = 0.0;

    figures.spatial = spatial(hunts, parameters.p3);

    const double weights = parameters.gamma + parameters.delta + parameters.epsilon;
    figures.interest = (parameters.gamma * figures.challenge + parameters.delta * figures.behavioral
                        + parameters.epsilon * figures.spatial)
        / weights;
    return figures;
}

Hunt huntOf(Scenario *scenario, bool caught)
{
    Hunt hunt;
    hunt.steps = scenario->getKillTime();
    hunt.caught = caught;
    hunt.visitCounts.reserve(Board::cellCount);
    for (int x = 0; x < Board::size; ++x)
        for (int y = 0; y < Board::size; ++y)
            hunt.visitCounts << scenario->board[x][y];
    return hunt;
}

Hunt huntOf(const GameResult &result)
{
    Hunt hunt;
    hunt.steps = result.guardSteps;
    hunt.caught = result.outcome == GameResult::Outcome::Caught;
    for (int count : result.guardVisits)
        if (count > 0)
            hunt.visitCounts << count;
    return hunt;
}

QJsonObject toJson(const Figures &figures, const Parameters &parameters)
{
    QJsonObject result;
    result[QStringLiteral("I")] = figures.interest;
    result[QStringLiteral("T")] = figures.challenge;
    result[QStringLiteral("S")] = figures.behavioral;
    result[QStringLiteral("H")] = figures.spatial;
    result[QStringLiteral("p1")] = parameters.p1;
    result[QStringLiteral("p2")] = parameters.p2;
    result[QStringLiteral("p3")] = parameters.p3;
    result[QStringLiteral("weights")] = QJsonArray{parameters.gamma, parameters.delta, parameters.epsilon};
    result[QStringLiteral("t_max")] = QJsonObject{{QStringLiteral("steps"), figures.tMax},
                                                  {QStringLiteral("observed"), figures.tMaxObserved}};
    result[QStringLiteral("t_min")] = figures.tMin;
    result[QStringLiteral("sd")] = parameters.deviation == Deviation::Sample ? QStringLiteral("sample")
                                                                             : QStringLiteral("population");
    result[QStringLiteral("mean_t")] = figures.meanSteps;
    result[QStringLiteral("sigma")] = figures.deviation;
    result[QStringLiteral("sigma_max")] = figures.maxDeviation;
    result[QStringLiteral("games_below_t_min")] = figures.gamesBelowShortest;
    return result;
}

int stepsBetween(QPoint from, QPoint to)
{
    return MazeLayout::standard().stepsBetween(from, to);
}

int shortestWay()
{
    return stepsBetween(Board::guardStart, Board::playerStart);
}

} // namespace PublishedInterest
