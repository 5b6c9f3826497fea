/*
 * Assembles the report from rows that were already read. Both build() functions put two
 * calculations side by side: seed() feeds the rows to the game's ScenarioSet, and published() or
 * the caller supplies hunts for PublishedInterest. The game's float figures pass through
 * jsonNumber() on their way into the JSON.
 */
#include "interestreport.h"

#include <QObject>
#include <charconv>

#include "scenarioset.h"

namespace InterestReport {

namespace {

QJsonObject seed(const QList<GameLogReader::Row> &rows)
{
    // Declared before set and so destroyed after it: whatever recordOf() ties to this owner lasts
    // as long as the set.
    QObject owner;
    ScenarioSet set;
    for (const GameLogReader::Row &row : rows)
        set.addScenario(GameLogReader::recordOf(row, &owner));
    // In the order of the log's columns, as the game computes them.
    QJsonObject figures;
    // QJsonObject sorts its keys, so the order here is that of the calculations and not of the
    // printed object.
    figures[QStringLiteral("average_kill_time")] = jsonNumber(set.calcAverageKillTime());
    figures[QStringLiteral("interest")] = jsonNumber(set.calculateInterest());
    figures[QStringLiteral("challenge")] = jsonNumber(set.calculateChallengeLevel());
    figures[QStringLiteral("behavioral")] = jsonNumber(set.calculateBehavioralDiversity());
    figures[QStringLiteral("spatial")] = jsonNumber(set.calculateSpatialDiversity());
    figures[QStringLiteral("max_deviation")] = jsonNumber(set.calcMaximumDeviation());
    figures[QStringLiteral("standard_deviation")] = jsonNumber(set.calcStandardDeviation());
    figures[QStringLiteral("max_kill_time")] = set.findMaxKillTime();
    figures[QStringLiteral("min_kill_time")] = set.findMinKillTime();
    return figures;
}

// Converts each row to a hunt. The kill time serves as its steps, and caught is left as the struct
// sets it, since a log row is a capture.
QJsonObject published(const QList<GameLogReader::Row> &rows, const PublishedInterest::Parameters &parameters)
{
    QList<PublishedInterest::Hunt> hunts;
    hunts.reserve(rows.size());
    for (const GameLogReader::Row &row : rows) {
        PublishedInterest::Hunt hunt;
        hunt.steps = row.killTime;
        hunt.visitCounts = row.counts;
        hunts << hunt;
    }
    return PublishedInterest::toJson(PublishedInterest::compute(hunts, parameters), parameters);
}

} // namespace

QJsonObject build(const QList<GameLogReader::Row> &rows, const PublishedInterest::Parameters &parameters)
{
    QJsonObject report;
    report[QStringLiteral("records")] = int(rows.size());
    report[QStringLiteral("seed")] = seed(rows);
    report[QStringLiteral("published")] = published(rows, parameters);
    return report;
}

QJsonObject build(const QList<GameLogReader::Row> &records, const QList<PublishedInterest::Hunt> &games,
                  const PublishedInterest::Parameters &parameters)
{
    QJsonObject report;
    // The two counts can differ: ten games with seven captures give 7 records and 10 games.
    report[QStringLiteral("records")] = int(records.size());
    report[QStringLiteral("games")] = int(games.size());
    report[QStringLiteral("seed")] = seed(records);
    report[QStringLiteral("published")] = PublishedInterest::toJson(PublishedInterest::compute(games, parameters), parameters);
    return report;
}

double jsonNumber(float value)
{
    char digits[64];
    // The float overload matters: it writes the fewest digits that identify the float. 0.1f gives
    // "0.1", which is then read as the double 0.1, while a plain conversion would give
    // 0.10000000149.
    const std::to_chars_result written = std::to_chars(digits, digits + sizeof digits, value);
    double shortest = 0.0;
    if (written.ec != std::errc()
        || std::from_chars(digits, written.ptr, shortest).ec != std::errc())
        return double(value);
    // Rounding the decimal to double and then to float could, in principle,
    // land on the neighbouring float; the exact value is always right.
    return float(shortest) == value ? shortest : double(value);
}

} // namespace InterestReport
