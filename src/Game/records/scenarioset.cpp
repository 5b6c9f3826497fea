#include "scenarioset.h"

#include <QFile>
#include <QSaveFile>
#include <QStringList>
#include <QTextStream>
#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>

#include "board.h"
#include "chaselog.h"

namespace {

// A float running sum plus a double term, rounded back to single precision
// at once: the log's figures depend on this rounding after every addition.
float addRounded(float sum, double term)
{
    return float(double(sum) + term);
}

// The shortest text that reads back as the same float, sign of zero
// included ("0.333", "-0", "3.4028235e+38").
QString weightText(float weight)
{
    char text[32];
    const std::to_chars_result end = std::to_chars(text, text + sizeof text, weight);
    return QString::fromLatin1(text, end.ptr - text);
}

// The float that text names, correctly rounded; false for anything else,
// a weight that is not finite or does not fit a float included.
bool readWeight(const QString &text, float *weight)
{
    const QByteArray bytes = text.toLatin1();
    const char *end = bytes.constData() + bytes.size();
    float value = 0.0f;
    const std::from_chars_result read = std::from_chars(bytes.constData(), end, value);
    if (read.ec != std::errc() || read.ptr != end || !std::isfinite(value))
        return false;
    *weight = value;
    return true;
}

} // namespace

ScenarioSet::ScenarioSet()
    : wt(0.333f)
    , ws(0.333f)
    , we(0.333f)
{
}

void ScenarioSet::addScenario(Scenario *scenario)
{
    scenarios.append(scenario);
}

void ScenarioSet::recordChanged()
{
    *foldStale = true;
}

void ScenarioSet::foldClosedRecords()
{
    if (*foldStale || folded.count > scenarios.size()) {
        folded = Folded();
        deviation = Deviation();
        *foldStale = false;
    }
    for (const qsizetype closed = scenarios.size() - 1; folded.count < closed; ++folded.count) {
        Scenario *record = scenarios.at(folded.count);
        const int killTime = record->getKillTime();
        folded.steps += killTime;
        folded.longest = std::max(folded.longest, killTime);
        folded.shortest = folded.count == 0 ? killTime : std::min(folded.shortest, killTime);
        folded.diversity = addRounded(folded.diversity, record->calculateSpatialDiversity());
        folded.killTimes.append(killTime);
        record->foldedInto = foldStale;
    }
}

int ScenarioSet::newestKillTime() const
{
    return scenarios.constLast()->getKillTime();
}

QList<Scenario *> ScenarioSet::scenarioList() const
{
    return scenarios;
}

float ScenarioSet::wchallenge() const
{
    return wt;
}

void ScenarioSet::setWChallenge(float weight)
{
    wt = weight;
}

float ScenarioSet::wbehavior() const
{
    return ws;
}

void ScenarioSet::setWBehavior(float weight)
{
    ws = weight;
}

float ScenarioSet::wspatial() const
{
    return we;
}

void ScenarioSet::setWSpatial(float weight)
{
    we = weight;
}

bool ScenarioSet::save(QString fileName)
{
    // load() refuses such weights: a file is written only when it reads back.
    if (!std::isfinite(wt) || !std::isfinite(ws) || !std::isfinite(we))
        return false;
    QSaveFile file(fileName);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Text))
        return false;
    QTextStream out(&file);
    out << weightText(wt) << ';' << weightText(ws) << ';' << weightText(we) << '\n';
    for (Scenario *scenario : std::as_const(scenarios))
        out << scenario->visitCountsText() << '\n';
    out.flush();
    if (out.status() != QTextStream::Ok)
        return false;
    return file.commit();
}

namespace {

// One record's line: a count per cell, ":"-separated, none negative, their
// total within the record's counters.
bool readCounts(const QString &line, QList<int> *counts)
{
    const QStringList countTexts = line.split(':');
    if (countTexts.size() != Board::cellCount)
        return false;
    qint64 total = 0;
    for (const QString &text : countTexts) {
        bool ok = false;
        const int count = text.toInt(&ok);
        if (!ok || count < 0)
            return false;
        total += count;
        *counts << count;
    }
    return total <= std::numeric_limits<int>::max();
}

} // namespace

bool ScenarioSet::load(QString fileName)
{
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return false;
    const QStringList lines = QString::fromUtf8(file.readAll()).split('\n', Qt::SkipEmptyParts);
    if (file.error() != QFileDevice::NoError || lines.isEmpty())
        return false;

    const QStringList weightTexts = lines.first().split(';');
    if (weightTexts.size() != 3)
        return false;
    float weights[3];
    for (int i = 0; i < 3; ++i) {
        if (!readWeight(weightTexts.at(i), &weights[i]))
            return false;
    }

    // Read every record before anything changes, so a bad line leaves the
    // set as it was.
    QList<QList<int>> records;
    for (int line = 1; line < lines.size(); ++line) {
        QList<int> counts;
        if (!readCounts(lines.at(line), &counts))
            return false;
        records << counts;
    }

    wt = weights[0];
    ws = weights[1];
    we = weights[2];
    scenarios.clear();
    recordChanged();
    for (const QList<int> &counts : std::as_const(records)) {
        auto *scenario = new Scenario;
        scenario->setParent(this);
        for (int x = 0; x < Board::size; ++x)
            for (int y = 0; y < Board::size; ++y)
                scenario->addVisits(x, y, counts.at(x * Board::size + y));
        scenarios.append(scenario);
    }
    return true;
}

float ScenarioSet::calculateInterest()
{
    const float challengeLevel = calculateChallengeLevel();
    const float behavioralDiversity = calculateBehavioralDiversity();
    const float spatialDiversity = calculateSpatialDiversity();
    CHASE_DEBUG() << "Challenge Level: " << challengeLevel;
    CHASE_DEBUG() << "Behavioral Diversity: " << behavioralDiversity;
    CHASE_DEBUG() << "Spatial Diversity: " << spatialDiversity;
    const double weighted = (double(wt) * challengeLevel + double(ws) * behavioralDiversity)
        + double(we) * spatialDiversity;
    return float(weighted / ((double(wt) + ws) + we));
}

float ScenarioSet::calculateChallengeLevel()
{
    const int maxkilltime = findMaxKillTime();
    if (maxkilltime == 0)
        return 0.0f;
    // Above 2^24 the average, rounded to a float, can pass the longest kill
    // time (16777219 becomes 16777220): the level is never below 0.
    return float(std::max(0.0, 1.0 - double(calcAverageKillTime()) / maxkilltime));
}

float ScenarioSet::calculateBehavioralDiversity()
{
    const float maximumDeviation = calcMaximumDeviation();
    const float standardDeviation = calcStandardDeviation();
    CHASE_DEBUG() << "Behavior Standard Deviation: " << standardDeviation;
    CHASE_DEBUG() << "Behavior Max Deviation: " << maximumDeviation;
    if (maximumDeviation > 0.0f)
        return float(double(standardDeviation) / maximumDeviation);
    return 0.0f;
}

float ScenarioSet::calculateSpatialDiversity()
{
    const int n = scenarios.size();
    if (n <= 0)
        return 0.0f;
    foldClosedRecords();
    const float diversity = addRounded(folded.diversity, scenarios.constLast()->calculateSpatialDiversity());
    return float(double(diversity) / n);
}

float ScenarioSet::calcAverageKillTime()
{
    const int n = scenarios.size();
    if (n <= 0)
        return 0.0f;
    foldClosedRecords();
    // Kill times up to INT_MAX each: the sum needs 64 bits. Converting it
    // gives the same float as a 32-bit sum wherever that one fits.
    const qint64 steps = folded.steps + newestKillTime();
    return float(steps) / float(n);
}

float ScenarioSet::calcMaximumDeviation()
{
    const int n = scenarios.size();
    if (n < 2)
        return 0.0f;
    const int range = findMaxKillTime() - findMinKillTime();
    return float(range * 0.5 * std::sqrt(double(n) / (n - 1)));
}

float ScenarioSet::calcStandardDeviation()
{
    const int n = scenarios.size();
    if (n <= 0)
        return 0.0f;
    const float u = calcAverageKillTime();
    if (deviation.records == n && deviation.newestKillTime == newestKillTime())
        return deviation.value;
    // The mean moves with every record, and the sum is rounded after every
    // addition: no running form gives the same float, so the kill times
    // are walked again (once for each state of the records).
    float sum = 0.0f;
    for (const int killTime : std::as_const(folded.killTimes))
        sum = addRounded(sum, std::pow(double(killTime) - u, 2.0));
    sum = addRounded(sum, std::pow(double(newestKillTime()) - u, 2.0));
    deviation = {n, newestKillTime(), float(std::sqrt(double(sum) / n))};
    return deviation.value;
}

int ScenarioSet::findMaxKillTime()
{
    if (scenarios.isEmpty())
        return 0;
    foldClosedRecords();
    return std::max(folded.longest, newestKillTime());
}

int ScenarioSet::findMinKillTime()
{
    if (scenarios.isEmpty())
        return 0;
    foldClosedRecords();
    return folded.count == 0 ? newestKillTime() : std::min(folded.shortest, newestKillTime());
}
