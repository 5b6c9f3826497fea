/*
 * Groups runs that share a setting and a document, and estimates three statistics for each group
 * with bootstrap intervals between runs. pool() first sorts the runs into settings and sums their
 * counts, then passes each group to estimate() once per statistic. A statistic without data is an
 * empty optional, never a 0, and stays so until markdown() or csv() writes it as blank text.
 */
#include "runpool.h"

#include <QLocale>
#include <QStringList>
#include <algorithm>
#include <functional>
#include <random>

namespace {

constexpr int resamples = 2000;
// A fixed seed gives the same intervals each time the program runs on the same input. Both
// constants are printed below the Markdown table.
constexpr unsigned bootstrapSeed = 19;

using Statistic = std::function<std::optional<double>(const QList<const RunReport::Run *> &)>;

// No values means no mean, which also avoids dividing by zero.
std::optional<double> meanOf(const QList<double> &values)
{
    if (values.isEmpty())
        return std::nullopt;
    double sum = 0;
    for (double value : values)
        sum += value;
    return sum / values.size();
}

// Takes a copy because it sorts. For 4, 9, 10 the middle index is 1 and the median 9; for 4, 9,
// 10, 20 it is 2 and the median (9 + 10) / 2 = 9.5.
std::optional<double> medianOf(QList<double> values)
{
    if (values.isEmpty())
        return std::nullopt;
    std::sort(values.begin(), values.end());
    const qsizetype middle = values.size() / 2;
    return values.size() % 2 ? values.at(middle) : (values.at(middle - 1) + values.at(middle)) / 2.0;
}

// Every run with games weighs the same, however many it has: 9 of 10 caught and 10 of 100 caught
// give (90 + 10) / 2 = 50, not 19 of 110.
std::optional<double> meanCaughtPercent(const QList<const RunReport::Run *> &runs)
{
    QList<double> values;
    for (const RunReport::Run *run : runs) {
        if (run->games > 0)
            values << 100.0 * run->caught / run->games;
    }
    return meanOf(values);
}

// Runs without a capture are left out. With steps 10 and 20 in one run and 60 in another, the run
// means are 15 and 60 and the result is 37.5, not the 30 of all three together.
std::optional<double> meanOfMeanSteps(const QList<const RunReport::Run *> &runs)
{
    QList<double> values;
    for (const RunReport::Run *run : runs) {
        if (!run->caughtSteps.isEmpty()) {
            double sum = 0;
            for (int steps : run->caughtSteps)
                sum += steps;
            values << sum / run->caughtSteps.size();
        }
    }
    return meanOf(values);
}

// Unlike the two means, this pools the captures of all runs, so a run with more captures counts
// for more.
std::optional<double> medianSteps(const QList<const RunReport::Run *> &runs)
{
    QList<double> steps;
    for (const RunReport::Run *run : runs) {
        for (int value : run->caughtSteps)
            steps << value;
    }
    return medianOf(steps);
}

// The statistic over the runs, and its 2.5 and 97.5 percentiles over
// resampled runs; no interval from a single run.
RunPool::Estimate estimate(const QList<const RunReport::Run *> &runs, const Statistic &statistic)
{
    RunPool::Estimate result;
    result.value = statistic(runs);
    if (runs.size() < 2 || !result.value)
        return result;
    // A new generator per call makes an interval independent of the settings before it. It also
    // means that the three statistics of one setting are computed on the same resamples.
    std::mt19937 generator(bootstrapSeed);
    std::uniform_int_distribution<qsizetype> pick(0, runs.size() - 1);
    QList<double> values;
    QList<const RunReport::Run *> resample(runs.size());
    for (int i = 0; i < resamples; ++i) {
        // Draws with replacement, so from runs A, B and C a resample may hold A, A and C. Whole
        // runs are drawn, which keeps the games of one run together.
        for (auto &run : resample)
            run = runs.at(pick(generator));
        // A resample may consist only of runs the statistic cannot use. It is skipped, so there
        // can be fewer values than resamples.
        if (const std::optional<double> value = statistic(resample))
            values << *value;
    }
    if (values.isEmpty())
        return result;
    std::sort(values.begin(), values.end());
    // The cast cuts off the fraction: with all 2000 values the indexes are 49 (from 49.975) and
    // 1949 (from 1949.025).
    result.low = values.at(qsizetype(0.025 * (values.size() - 1)));
    result.high = values.at(qsizetype(0.975 * (values.size() - 1)));
    return result;
}

QString fixed(const std::optional<double> &value, int decimals)
{
    return value ? QString::number(*value, 'f', decimals) : QString();
}

// Gives text such as "43.2 [40.1, 46.0]", or the value alone when there is no interval.
QString withInterval(const RunPool::Estimate &estimate, int decimals)
{
    QString text = fixed(estimate.value, decimals);
    if (estimate.low && estimate.high)
        text += QStringLiteral(" [%1, %2]").arg(fixed(estimate.low, decimals), fixed(estimate.high, decimals));
    return text;
}

// Writes as many digits as are needed to read the same double back, so the CSV loses no precision.
QString shortest(const std::optional<double> &value)
{
    return value ? QString::number(*value, 'g', QLocale::FloatingPointShortest) : QString();
}

// A field with a comma, quote or line feed is put in quotes and its own quotes are doubled. Others
// are returned as they are.
QString csvField(QString text)
{
    if (!text.contains(QLatin1Char(',')) && !text.contains(QLatin1Char('"')) && !text.contains(QLatin1Char('\n')))
        return text;
    return QLatin1Char('"') + text.replace(QLatin1Char('"'), QStringLiteral("\"\"")) + QLatin1Char('"');
}

QStringList directories(const RunPool::Setting &setting)
{
    QStringList names;
    for (const RunReport::Run &run : setting.runs)
        names << run.directory;
    return names;
}

} // namespace

QList<RunPool::Setting> RunPool::pool(const QList<RunReport::Run> &runs)
{
    QList<Setting> settings;
    QStringList keys;
    for (const RunReport::Run &run : runs) {
        // The document's hash is part of the key, so runs with equal labels but different
        // documents stay in separate rows. The newline keeps the two parts from running together.
        const QString key = run.setting() + QLatin1Char('\n') + run.documentHash;
        // keys and settings grow in step and share their indexes, which also keeps the settings in
        // the order of their first run.
        qsizetype at = keys.indexOf(key);
        if (at < 0) {
            keys << key;
            settings << Setting{run.setting(), {}, 0, 0, 0, 0, {}, {}, {}};
            at = settings.size() - 1;
        }
        // This reference is good only until the next append to settings, which may move the
        // elements; it is therefore taken anew for each run.
        Setting &setting = settings[at];
        setting.runs << run;
        setting.games += run.games;
        setting.caught += run.caught;
        setting.won += run.won;
        setting.limit += run.limit;
    }
    for (Setting &setting : settings) {
        QList<const RunReport::Run *> members;
        // The pointers lead into setting.runs, which must not change until the estimates are done.
        // as_const keeps the loop from detaching the list.
        for (const RunReport::Run &run : std::as_const(setting.runs))
            members << &run;
        setting.caughtPercent = estimate(members, meanCaughtPercent);
        setting.meanSteps = estimate(members, meanOfMeanSteps);
        setting.medianSteps = estimate(members, medianSteps);
    }
    return settings;
}

QString RunPool::markdown(const QList<Setting> &settings)
{
    QStringList lines{
        QStringLiteral("| setting | runs | games | caught / won / limit | caught %, mean of runs [95% interval] "
                       "| guard steps to a capture, mean of runs [95% interval] | median steps [95% interval] | directories |"),
        QStringLiteral("|---|---:|---:|---|---|---|---|---|"),
    };
    for (const Setting &setting : settings) {
        // A bar would end the table cell, so those in labels and directory names are escaped.
        lines << QStringLiteral("| %1 | %2 | %3 | %4 / %5 / %6 | %7 | %8 | %9 | %10 |")
                     .arg(QString(setting.label).replace(QLatin1Char('|'), QStringLiteral("\\|")))
                     .arg(setting.runs.size())
                     .arg(setting.games)
                     .arg(setting.caught)
                     .arg(setting.won)
                     .arg(setting.limit)
                     .arg(withInterval(setting.caughtPercent, 1), withInterval(setting.meanSteps, 1),
                          withInterval(setting.medianSteps, 1),
                          directories(setting).join(QStringLiteral(", ")).replace(QLatin1Char('|'), QStringLiteral("\\|")));
    }
    // The empty line ends the table; without it the note would be read as another row.
    lines << QString()
          << QStringLiteral("Intervals: %1 resamples of whole runs (seed %2); none from a single run.").arg(resamples).arg(bootstrapSeed);
    return lines.join(QLatin1Char('\n')) + QLatin1Char('\n');
}

QString RunPool::csv(const QList<Setting> &settings)
{
    QStringList lines{QStringLiteral("setting,runs,games,caught,won,limit,caught_percent_mean,caught_percent_ci95_low,"
                                     "caught_percent_ci95_high,guard_steps_mean,guard_steps_ci95_low,guard_steps_ci95_high,"
                                     "guard_steps_median,guard_steps_median_ci95_low,guard_steps_median_ci95_high,directories")};
    for (const Setting &setting : settings) {
        QStringList fields{setting.label, QString::number(setting.runs.size()), QString::number(setting.games),
                           QString::number(setting.caught), QString::number(setting.won), QString::number(setting.limit)};
        // Each estimate fills exactly three fields, blank where there is no value, so the columns
        // stay under their headings.
        for (const Estimate *e : {&setting.caughtPercent, &setting.meanSteps, &setting.medianSteps})
            fields << shortest(e->value) << shortest(e->low) << shortest(e->high);
        fields << directories(setting).join(QLatin1Char(' '));
        QStringList cells;
        for (const QString &field : std::as_const(fields))
            cells << csvField(field);
        lines << cells.join(QLatin1Char(','));
    }
    // CSV rows conventionally end in CRLF, the last one included.
    return lines.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n");
}
