// Yannakakis and Hallam's interest metric in its published form, beside the
// game's own variant (ScenarioSet), so that figures can be compared with the
// literature. Over N games, t_k being the guard's steps in game k when it
// caught the player and t_max when it did not:
//
//   T   = [1 - E{t_k} / max t_k]^p1
//   S   = (sigma / sigma_max)^p2,
//         sigma_max = 1/2 * sqrt(N / (N - 1)) * (t_max - t_min)
//   H_k = [-(1 / ln V_k) * sum_i (v_ik / V_k) ln(v_ik / V_k)]^p3,
//         over the cells the guard entered in game k, V_k entries in all
//   H   = mean of H_k
//   I   = (gamma T + delta S + epsilon H) / (gamma + delta + epsilon)
//
// Everything is computed in double precision from the hunts given, and no
// figure is ever NaN or infinite. Where the formulas divide by zero the
// figure is 0, as the game's variant does:
//   - no games: every figure is 0;
//   - max t_k = 0: T = 0;
//   - N = 1 (sigma_max has no value) or t_max <= t_min (no spread is
//     possible): S = 0; the sample deviation of one game is 0;
//   - V_k < 2: H_k = 0 (the entropy of one entry is not normalisable);
//   - invalid parameters (see Parameters::problem()): every figure is 0.
// S is not capped: a game shorter than t_min (the player ran into the
// guard) can spread the steps wider than sigma_max allows, and then S, and
// with it I, exceeds 1. gamesBelowShortest reports how many did.
#ifndef PUBLISHEDINTEREST_H
#define PUBLISHEDINTEREST_H

#include <QJsonObject>
#include <QList>
#include <QPoint>
#include <QString>
#include <optional>

class Scenario;
struct GameResult;

namespace PublishedInterest {

enum class Deviation { Sample, Population };

struct Parameters
{
    double p1 = 0.5;
    double p2 = 1.0;
    double p3 = 4.0;
    // The weights of T, S and H.
    double gamma = 1.0;
    double delta = 2.0;
    double epsilon = 1.0;
    // The run's step limit: t_max, and the t_k of every game the guard did
    // not win. Without one, t_max is the longest game observed.
    std::optional<int> stepLimit;
    // t_min; without one, shortestWay() from the guard's to the player's
    // start cell.
    std::optional<int> shortestSteps;
    Deviation deviation = Deviation::Sample;

    // Empty when the parameters can be used, otherwise why not: every
    // exponent must be finite and positive, every weight finite and not
    // negative with a positive sum, and the step counts not negative.
    QString problem() const;
};

// One game as the metric sees it.
struct Hunt
{
    // The guard's steps (cell entries) in the game; negative counts as 0.
    int steps = 0;
    bool caught = true;
    // One count per cell the guard entered, in any order: the 225 counts of
    // a record's board or only the cells entered. Counts of 0 or less are
    // cells not entered.
    QList<int> visitCounts;
};

struct Figures
{
    double interest = 0.0;
    double challenge = 0.0;  // T
    double behavioral = 0.0; // S
    double spatial = 0.0;    // H
    int games = 0;
    int tMax = 0;
    // True when t_max is the longest game rather than a step limit.
    bool tMaxObserved = true;
    int tMin = 0;
    double meanSteps = 0.0;    // E{t_k}
    double deviation = 0.0;    // sigma
    double maxDeviation = 0.0; // sigma_max
    int gamesBelowShortest = 0;
};

Figures compute(const QList<Hunt> &hunts, const Parameters &parameters = Parameters());

// compute()'s figures kept up to date hunt by hunt, to the bit: adding a
// hunt costs the same whatever came before, and only its kill time is kept.
// Only the deviation, whose mean moves with every hunt, walks the kill
// times again when the figures are asked for.
class Running
{
public:
    explicit Running(const Parameters &parameters = Parameters());
    void add(const Hunt &hunt);
    Figures figures() const;

private:
    double deviationAbout(double mean, int tMax) const;

    Parameters parameters;
    int shortest = 0;
    // Per hunt in order: its t_k when caught, -1 when it was not (t_k is
    // then t_max, which can still grow).
    QList<int> killTimes;
    int longestHunt = 0;
    std::optional<int> longestCaught;
    double caughtTotal = 0.0;
    int notCaught = 0;
    int caughtBelowShortest = 0;
    double entropySum = 0.0;
};

// A record of the game's scenario set as a hunt: its kill time and board.
Hunt huntOf(Scenario *scenario, bool caught = true);

// An ended game as a hunt: its guard steps and entries per cell; caught
// when its outcome is a capture.
Hunt huntOf(const GameResult &result);

// The figures and the parameters they were computed with, as chase-interest
// and summary.json write them: I, T, S, H, p1, p2, p3, weights, t_max
// (steps and whether observed), t_min, sd, and the intermediate mean_t,
// sigma, sigma_max and games_below_t_min.
QJsonObject toJson(const Figures &figures, const Parameters &parameters);

// Cell entries on the shortest way through the maze from one cell to
// another (walls are closed, goals open), 0 from a cell to itself; -1 when
// either cell is off the board or a wall, or there is no way.
int stepsBetween(QPoint from, QPoint to);
// stepsBetween(Board::guardStart, Board::playerStart).
int shortestWay();

} // namespace PublishedInterest

#endif
