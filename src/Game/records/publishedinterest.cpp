/*
 * Turns finished hunts into interest figures, with one accumulator, Running, behind both the batch
 * and the game-by-game use: compute() merely feeds it a list. Each add() folds a hunt into totals,
 * and figures() derives everything from them without changing them, so it may be called between
 * any two adds. While t_max is observed it can still grow, so hunts that ended without a capture
 * are only counted and marked, and get their time in figures(). The huntOf() overloads bring board
 * records and game results into the same form.
 */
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
    // The comparison alone would let infinity through.
    return std::isfinite(value) && value > 0.0;
}

bool isWeight(double value)
{
    return std::isfinite(value) && value >= 0.0;
}

// Counts 2, 1, 1 give V = 4 and shares 0.5, 0.25, 0.25: the sum is -1.04, and divided by -ln 4 =
// -1.386 that is 0.75.
double normalisedEntropy(const QList<int> &counts)
{
    double entries = 0.0;
    for (int count : counts)
        if (count > 0)
            entries += count;
    // ln 1 is 0, so a single entry would divide by zero below.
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

} // namespace

QString Parameters::problem() const
{
    if (!isPositive(p1) || !isPositive(p2) || !isPositive(p3))
        return QStringLiteral("the exponents must be positive numbers");
    // Judged weight by weight: the sum of large weights overflows.
    if (!isWeight(gamma) || !isWeight(delta) || !isWeight(epsilon) || !(gamma > 0.0 || delta > 0.0 || epsilon > 0.0))
        return QStringLiteral("the weights must not be negative and must not all be 0");
    // A step count left unset passes; 0 is allowed.
    if ((stepLimit && *stepLimit < 0) || (shortestSteps && *shortestSteps < 0))
        return QStringLiteral("the step counts must not be negative");
    return QString();
}

Figures compute(const QList<Hunt> &hunts, const Parameters &parameters)
{
    Running running(parameters);
    for (const Hunt &hunt : hunts)
        running.add(hunt);
    return running.figures();
}

// shortestWay() gives -1 when there is no way; t_min is then 0, below which no hunt can fall.
Running::Running(const Parameters &parameters)
    : parameters(parameters),
      shortest(parameters.shortestSteps ? *parameters.shortestSteps : std::max(shortestWay(), 0))
{
}

void Running::add(const Hunt &hunt)
{
    longestHunt = std::max(longestHunt, hunt.steps);
    if (hunt.caught) {
        // Clamped so that a negative step count cannot be mistaken for the -1 that marks a hunt
        // without a capture.
        const int time = std::max(hunt.steps, 0);
        killTimes << time;
        longestCaught = std::max(longestCaught.value_or(time), time);
        // Whole numbers: the double sum is exact, in any order.
        caughtTotal += time;
        if (time < shortest)
            ++caughtBelowShortest;
    } else {
        killTimes << -1;
        ++notCaught;
    }
    // Unusable exponents may leave NaN or infinity here; figures() returns before reading the sum
    // in that case.
    entropySum += std::pow(normalisedEntropy(hunt.visitCounts), parameters.p3);
}

// Times 10, 20 and -1 with tMax 30 have mean 20 and squares 200: the sample deviation is sqrt(200
// / 2) = 10.
double Running::deviationAbout(double mean, int tMax) const
{
    const qsizetype n = killTimes.size();
    const qsizetype divisor = parameters.deviation == Deviation::Sample ? n - 1 : n;
    if (divisor <= 0)
        return 0.0;
    double squares = 0.0;
    for (int caughtTime : killTimes) {
        const double time = caughtTime < 0 ? double(tMax) : double(caughtTime);
        squares += (time - mean) * (time - mean);
    }
    return std::sqrt(squares / double(divisor));
}

Figures Running::figures() const
{
    Figures figures;
    // The game count, t_min and t_max are set before the early return, so they are reported even
    // when the parameters are unusable.
    figures.games = int(killTimes.size());
    figures.tMin = shortest;
    figures.tMaxObserved = !parameters.stepLimit.has_value();
    figures.tMax = parameters.stepLimit ? *parameters.stepLimit : longestHunt;
    if (killTimes.isEmpty() || !parameters.problem().isEmpty())
        return figures;

    const double n = double(killTimes.size());
    // Captures at 10 and 20 and one miss with t_max 30 give (30 + 1 * 30) / 3 = 20.
    figures.meanSteps = (caughtTotal + double(notCaught) * figures.tMax) / n;
    // Misses all share t_max as their time, so either all of them are below t_min or none is.
    figures.gamesBelowShortest = caughtBelowShortest + (figures.tMax < shortest ? notCaught : 0);

    // A capture can take longer than a given step limit, hence the larger of the two; without a
    // miss, t_max plays no part. With mean 20 and longest 30, T is (1/3)^0.5 = 0.577 by default.
    double longest = longestCaught ? double(*longestCaught) : 0.0;
    if (notCaught > 0)
        longest = longestCaught ? std::max(longest, double(figures.tMax)) : double(figures.tMax);
    // The mean never exceeds the longest; the bound keeps rounding from
    // taking the base below 0.
    if (longest > 0.0)
        figures.challenge = std::pow(std::max(0.0, 1.0 - figures.meanSteps / longest), parameters.p1);

    figures.deviation = deviationAbout(figures.meanSteps, figures.tMax);
    if (killTimes.size() >= 2)
        figures.maxDeviation = 0.5 * std::sqrt(n / (n - 1.0)) * (double(figures.tMax) - figures.tMin);
    // With t_max at or below t_min the bound is zero or negative, which would divide by zero or
    // give pow() a negative base; it is then reported as 0.
    if (figures.maxDeviation > 0.0)
        figures.behavioral = std::pow(figures.deviation / figures.maxDeviation, parameters.p2);
    else
        figures.maxDeviation = 0.0;

    figures.spatial = entropySum / n;

    // The weights scaled by the power of two nearest the largest, so that
    // their sum cannot overflow; a power of two scales without rounding,
    // so the weighted mean comes out to the bit as without it.
    int exponent = 0;
    // Weights 1, 2, 1 give exponent 2 (2 = 0.5 * 2^2) and become 0.25, 0.5, 0.25.
    std::frexp(std::max({parameters.gamma, parameters.delta, parameters.epsilon}), &exponent);
    const double gamma = std::ldexp(parameters.gamma, -exponent), delta = std::ldexp(parameters.delta, -exponent),
                 epsilon = std::ldexp(parameters.epsilon, -exponent);
    figures.interest = (gamma * figures.challenge + delta * figures.behavioral + epsilon * figures.spatial)
        / (gamma + delta + epsilon);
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

// Every outcome but a capture becomes a miss, cut-short games included, so a caller that wants
// those left out must filter first, as InterestHistory::add() does.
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

// The parameters must be those the figures came from, as nothing here checks that they match.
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

// Measures the standard maze only; for another one the caller sets Parameters::shortestSteps.
int stepsBetween(QPoint from, QPoint to)
{
    return MazeLayout::standard().stepsBetween(from, to);
}

int shortestWay()
{
    return stepsBetween(Board::guardStart, Board::playerStart);
}

} // namespace PublishedInterest
