/*
 * Collects a run's facts through the setters and add(), then turns them into one JSON object.
 * toJson() tallies the results in one pass, reduces the lists of numbers to means and spreads, and
 * puts null where a figure does not exist. write() stores that object in a file and keeps the
 * reason of a failure for errorString(). The setters need no order among themselves and replace
 * earlier values, while add() appends. Nothing is cached: each toJson() call computes from what
 * has been set so far.
 */
#include "runsummary.h"

#include <QCryptographicHash>
#include <QJsonArray>
#include <QJsonDocument>

#include <algorithm>
#include <cmath>

#include "floattext.h"
#include "studentt.h"
#include "wholefile.h"

namespace {

// JSON has no NaN or infinity.
QJsonValue number(double value)
{
    return std::isfinite(value) ? QJsonValue(value) : QJsonValue(QJsonValue::Null);
}

// Passing through number() turns a figure that is not finite into null.
QJsonValue figure(float value)
{
    return number(FloatText::asDouble(value));
}

double mean(const QList<double> &values)
{
    // The list must not be empty, or this divides 0 by 0; describe() checks the count before
    // calling.
    double sum = 0;
    for (double value : values)
        sum += value;
    return sum / values.size();
}

// The sample standard deviation (divided by n - 1), computed about the
// mean in a second pass so that large equal values give exactly 0.
double standardDeviation(const QList<double> &values)
{
    // Needs at least two values, since one would divide by 0; describe() sees to that. For 2, 4
    // and 9 the mean is 5, the squares add up to 9 + 1 + 16 = 26, and the result is the root of 26
    // / 2, about 3.61.
    const double centre = mean(values);
    double squares = 0;
    for (double value : values)
        squares += (value - centre) * (value - centre);
    return std::sqrt(squares / (values.size() - 1));
}

// Mean and standard deviation; with range also the count, minimum,
// maximum and the mean's 95% confidence interval.
QJsonObject describe(const QList<double> &values, bool range)
{
    // The count decides what exists: with no values every figure but the count is null, and with
    // one value the mean, minimum and maximum exist but the deviation and the interval do not.
    const qsizetype count = values.size();
    const QJsonValue null(QJsonValue::Null);
    QJsonObject object{
        {"mean", count > 0 ? number(mean(values)) : null},
        {"sd", count > 1 ? number(standardDeviation(values)) : null},
    };
    if (!range)
        return object;
    object.insert("count", int(count));
    object.insert("min", count > 0 ? number(*std::min_element(values.begin(), values.end())) : null);
    object.insert("max", count > 0 ? number(*std::max_element(values.begin(), values.end())) : null);
    QJsonValue interval = null;
    if (count > 1) {
        // The 0.975 quantile leaves 2.5% in each tail, which makes the interval 95%. For 2, 4 and
        // 9, with 2 degrees of freedom, it is about 4.303, so the half width is 4.303 * 3.606 /
        // 1.732 = 8.96 and the interval runs from -3.96 to 13.96. It is not cut off at 0, even for
        // counts of steps.
        const double halfWidth = StudentT::quantile(0.975, double(count - 1)) * standardDeviation(values) / std::sqrt(double(count));
        const double centre = mean(values);
        interval = QJsonObject{{"low", number(centre - halfWidth)}, {"high", number(centre + halfWidth)}};
    }
    object.insert("ci95", interval);
    return object;
}

QJsonObject interestObject(const InterestFigures &figures)
{
    return QJsonObject{
        {"interest", figure(figures.interest)},
        {"challenge", figure(figures.challenge)},
        {"behavior_div", figure(figures.behaviorDiversity)},
        {"spatial_div", figure(figures.spatialDiversity)},
    };
}

} // namespace

void RunSummary::setArguments(const QStringList &arguments)
{
    this->arguments = arguments;
}

void RunSummary::setDocument(const QString &path, const QByteArray &contents)
{
    documentPath = path;
    // The hash is of the bytes passed in, not of the file at path, which may have changed since
    // they were read.
    documentHash = QCryptographicHash::hash(contents, QCryptographicHash::Sha256).toHex();
}

void RunSummary::setSeed(quint32 seed, bool given)
{
    this->seed = seed;
    seedGiven = given;
}

void RunSummary::setGamesRequested(int games)
{
    gamesRequested = games;
}

void RunSummary::add(const GameResult &result)
{
    results << result;
    // The summary needs no cell counts; a run of many games would keep
    // them all.
    results.last().guardVisits = QList<int>();
}

void RunSummary::setFinalInterest(const InterestFigures &figures)
{
    finalInterest = figures;
}

void RunSummary::setSelectorWeights(const QList<SelectorWeights> &selectors)
{
    this->selectors = selectors;
}

void RunSummary::setWallTimeMs(qint64 milliseconds)
{
    wallTimeMs = milliseconds;
}

void RunSummary::setTreeCounts(const QList<TreeCounts> &trees)
{
    treeCounts = trees;
}

void RunSummary::setExtra(const QString &key, const QJsonValue &value)
{
    extra.insert(key, value);
}

namespace {

// Counts per outcome, and the guard's steps and the games' lengths.
struct GameTallies
{
    // Each outcome starts at 0 so that one that never occurred is still listed. The names must be
    // those of GameResult::outcomeName(), or tally() would add a further member beside them.
    QJsonObject outcomes{{"caught", 0}, {"won", 0}, {"limit", 0}, {"reset", 0}, {"ended", 0}};
    QList<double> caughtSteps;
    QList<double> steps;
    QList<double> milliseconds;
};

GameTallies tally(const QList<GameResult> &results)
{
    GameTallies tallies;
    for (const GameResult &result : results) {
        const QString name = GameResult::outcomeName(result.outcome);
        tallies.outcomes.insert(name, tallies.outcomes.value(name).toInt() + 1);
        // Only caught games enter this list, while the two below take every game: caught at 40,
        // won at 90 and caught at 60 give 40 and 60 here, but all three in steps.
        if (result.outcome == GameResult::Outcome::Caught)
            tallies.caughtSteps << result.guardSteps;
        tallies.steps << result.guardSteps;
        tallies.milliseconds << double(result.durationMs);
    }
    return tallies;
}

QJsonArray selectorsJson(const QList<SelectorWeights> &selectors)
{
    QJsonArray weights;
    for (const SelectorWeights &selector : selectors) {
        QJsonArray values;
        for (float weight : selector.weights)
            values << figure(weight);
        weights << QJsonObject{{"tree", selector.tree}, {"node", selector.node}, {"weights", values}};
    }
    return weights;
}

QJsonArray treesJson(const QList<TreeCounts> &treeCounts)
{
    QJsonArray trees;
    for (const TreeCounts &tree : treeCounts) {
        QJsonArray nodes;
        for (const NodeCounts &node : tree.nodes) {
            // RunCounts::read() looks these members up by name and pairs nodes by their place in
            // the array, so neither the names nor the order can change here alone. A double holds
            // a whole count exactly up to 2^53.
            nodes << QJsonObject{{"name", node.name},
                                 {"type", node.type},
                                 {"runs", double(node.runs)},
                                 {"successes", double(node.successes)},
                                 {"failures", double(node.failures)}};
        }
        trees << QJsonObject{{"tree", tree.tree}, {"nodes", nodes}};
    }
    return trees;
}

} // namespace

QJsonObject RunSummary::toJson() const
{
    const QJsonValue null(QJsonValue::Null);
    const GameTallies tallies = tally(results);
    std::optional<InterestFigures> interest = finalInterest;
    // Without a final figure set, the last game's figures stand in; with no games either,
    // "interest" is null.
    if (!interest && !results.isEmpty()) {
        const GameResult &last = results.constLast();
        interest = InterestFigures{last.interest, last.challenge, last.behaviorDiversity, last.spatialDiversity};
    }

    // The seed goes in as a double because a quint32 can exceed the int range. A document path
    // never set is a null string and gives null. The rate is left null for a wall time of 0 rather
    // than dividing by it; 200 games in 29000 ms give about 413.8.
    QJsonObject summary{
        {"program", "chase"},
        {"version", CHASE_VERSION},
        {"arguments", QJsonArray::fromStringList(arguments)},
        {"document", documentPath.isNull() ? null : QJsonObject{{"path", documentPath}, {"sha256", QString::fromLatin1(documentHash)}}},
        {"seed", double(seed)},
        {"seed_given", seedGiven},
        {"games", int(results.size())},
        {"games_requested", gamesRequested > 0 ? QJsonValue(gamesRequested) : null},
        {"outcomes", tallies.outcomes},
        {"guard_steps_caught", describe(tallies.caughtSteps, true)},
        // A game's length in steps is the guard's cell entries: the clock
        // that the step limit counts too.
        {"game_length", QJsonObject{{"steps", describe(tallies.steps, false)}, {"ms", describe(tallies.milliseconds, false)}}},
        {"interest", interest ? QJsonValue(interestObject(*interest)) : null},
        {"selector_weights", selectorsJson(selectors)},
        {"trees", treesJson(treeCounts)},
        {"wall_time_ms", double(wallTimeMs)},
        {"games_per_minute", wallTimeMs > 0 ? number(results.size() * 60000.0 / double(wallTimeMs)) : null},
    };
    // Inserted last, so an extra whose key equals one above, such as "seed", replaces that value.
    for (auto member = extra.constBegin(); member != extra.constEnd(); ++member)
        summary.insert(member.key(), member.value());
    return summary;
}

bool RunSummary::write(const QString &fileName)
{
    // An empty reason means success; error then keeps whatever text an earlier failure left.
    const QString reason = WholeFile::write(fileName, QJsonDocument(toJson()).toJson(QJsonDocument::Indented));
    if (reason.isEmpty())
        return true;
    error = QStringLiteral("could not write %1: %2").arg(fileName, reason);
    return false;
}

QString RunSummary::errorString() const
{
    return error;
}
