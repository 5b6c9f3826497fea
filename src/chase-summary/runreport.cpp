/*
 * Turns the files a batch run leaves in its directory into one Run, and lists of Runs into a
 * Markdown or CSV table. RunReport::read drives the loading: it parses summary.json, turns
 * results.csv into a list of Game values, tallies those into the Run, and then fills in the label,
 * the way of play and the figures. The same Game list is used again when summary.json has no
 * published object and the published figure has to be worked out from log.txt. Failures travel
 * back as false with a message in *error, except in that fallback, which merely leaves the figure
 * empty.
 */
#include "runreport.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLocale>
#include <QTextStream>
#include <cmath>

#include "gamelogreader.h"
#include "gameresult.h"
#include "publishedinterest.h"

namespace {

// At most one of caught, won and limit is set, since each compares the same outcome field with a
// different word. Another outcome leaves all three false.
struct Game
{
    int steps = 0;
    bool caught = false;
    bool won = false;
    bool limit = false;
    // Cut short by the Reset button or a signal: no hunt that was played out.
    bool reset = false;
};

// An absent key, a null or a string gives nullopt as well, so callers can look up optional figures
// without testing for them first.
std::optional<double> numberAt(const QJsonValue &value)
{
    if (!value.isDouble() || !std::isfinite(value.toDouble()))
        return std::nullopt;
    return value.toDouble();
}

// Columns are found by their header name, so their order does not matter and further columns are
// ignored. Games are appended in file order, which publishedFromLog relies on to pair captures
// with log rows. On false, *games may already hold the rows before the bad one.
bool readResults(const QString &fileName, QList<Game> *games, QString *error)
{
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text)) {
        *error = QStringLiteral("cannot read %1: %2").arg(fileName, file.errorString());
        return false;
    }
    QTextStream stream(&file);
    // An empty file yields one empty field here, so it fails the column check below.
    const QStringList header = RunReport::splitCsvLine(stream.readLine());
    const qsizetype outcomeColumn = header.indexOf(QStringLiteral("outcome"));
    const qsizetype stepsColumn = header.indexOf(QStringLiteral("guard_steps"));
    if (outcomeColumn < 0 || stepsColumn < 0) {
        *error = QStringLiteral("%1: no outcome and guard_steps columns in the header").arg(fileName);
        return false;
    }
    for (int line = 2; !stream.atEnd(); ++line) {
        const QString text = stream.readLine();
        if (text.trimmed().isEmpty())
            continue;
        const QStringList fields = RunReport::splitCsvLine(text);
        // The field count is checked first because fields.at() must not be called with an index
        // past the end, as a short row would do.
        bool ok = fields.size() == header.size();
        Game game;
        if (ok)
            game.steps = fields.at(stepsColumn).toInt(&ok);
        if (!ok) {
            *error = QStringLiteral("%1:%2: not a row of %3 fields with a whole number of guard steps")
                         .arg(fileName)
                         .arg(line)
                         .arg(header.size());
            return false;
        }
        game.caught = fields.at(outcomeColumn) == QLatin1String("caught");
        game.won = fields.at(outcomeColumn) == QLatin1String("won");
        game.limit = fields.at(outcomeColumn) == QLatin1String("limit");
        // Cut short, as the game's published interest counts it.
        game.reset = !GameResult::isHuntNamed(fields.at(outcomeColumn));
        *games << game;
    }
    return true;
}

// The argument after option, or in "--option=value" form.
QStringList optionValues(const QStringList &arguments, const QString &option)
{
    // Values are kept in the order given, so a caller that takes last() lets a repeated option
    // override the earlier ones. For "--param", the arguments "--param", "A.b=1", "--param=C.d=2"
    // give "A.b=1" and "C.d=2".
    QStringList values;
    const QString joined = option + QLatin1Char('=');
    for (qsizetype i = 0; i < arguments.size(); ++i) {
        // The increment steps over the value, so it is not examined as an option itself. An option
        // at the very end with nothing after it matches neither branch and is ignored.
        if (arguments.at(i) == option && i + 1 < arguments.size())
            values << arguments.at(++i);
        else if (arguments.at(i).startsWith(joined))
            values << arguments.at(i).mid(joined.size());
    }
    return values;
}

// The rows of the last run in log.txt: the lines after its last header.
QList<GameLogReader::Row> lastRunOfLog(const QString &fileName, QString *error)
{
    QList<GameLogReader::Row> rows;
    QStringList problems;
    if (!GameLogReader::readLastRun(fileName, &rows, &problems, error))
        return {};
    // One problem discards all the rows: they are matched to captures by position, so a gap would
    // shift every later pair.
    if (!problems.isEmpty()) {
        *error = problems.first();
        return {};
    }
    return rows;
}

// The published I from the run's own files, or nothing when the log does
// not hold one row per capture.
std::optional<double> publishedFromLog(const QString &directory, const QList<Game> &games,
                                       const QStringList &arguments)
{
    // The message is dropped on purpose of the result type: a log that cannot be used leaves rows
    // empty, and the count checks below then give nullopt if there was a capture. With no
    // captures, zero rows match and the figure is still computed.
    QString error;
    const QList<GameLogReader::Row> rows = lastRunOfLog(QDir(directory).filePath(QStringLiteral("log.txt")), &error);
    QList<PublishedInterest::Hunt> all, captures;
    for (const Game &game : games) {
        if (game.reset)
            continue;
        all << PublishedInterest::Hunt{game.steps, game.caught, {}};
        if (game.caught) {
            // captures.size() is the index of the row that belongs to this capture, so it has to
            // be checked before rows.at() uses it. With 3 captures and 2 rows, the third capture
            // ends here.
            if (captures.size() >= rows.size())
                return std::nullopt;
            captures << PublishedInterest::Hunt{game.steps, true, rows.at(captures.size()).counts};
        }
    }
    // Catches the opposite case, rows left over: 2 captures and 3 rows cannot be paired with
    // confidence.
    if (captures.size() != rows.size())
        return std::nullopt;

    PublishedInterest::Parameters parameters;
    const QStringList limits = optionValues(arguments, QStringLiteral("--max-steps"));
    bool ok = false;
    // Without the option ok stays false, and a value that is no number or not above 0 is passed
    // over too, so the default step limit remains in each of these cases.
    if (const int limit = limits.isEmpty() ? 0 : limits.last().toInt(&ok); ok && limit > 0)
        parameters.stepLimit = limit;
    // T and S take every game; H only the games whose entries are known.
    const PublishedInterest::Figures spread = PublishedInterest::compute(all, parameters);
    const PublishedInterest::Figures spatial = PublishedInterest::compute(captures, parameters);
    // A weighted mean: dividing by the sum of the weights keeps the result on the scale of its
    // parts. With equal weights, parts of 0.6, 0.3 and 0.9 give 0.6.
    return (parameters.gamma * spread.challenge + parameters.delta * spread.behavioral
            + parameters.epsilon * spatial.spatial)
        / (parameters.gamma + parameters.delta + parameters.epsilon);
}

// Writes the fewest digits that read back as the same double, so 0.1 stays "0.1" and 2.0 becomes
// "2".
QString shortest(double value)
{
    return QString::number(value, 'g', QLocale::FloatingPointShortest);
}

// A missing value becomes an empty cell, which keeps it apart from a measured 0.
QString fixed(const std::optional<double> &value, int decimals)
{
    return value ? QString::number(*value, 'f', decimals) : QString();
}

QString csvField(const QString &text)
{
    if (!text.contains(QLatin1Char(',')) && !text.contains(QLatin1Char('"')) && !text.contains(QLatin1Char('\n'))
        && !text.contains(QLatin1Char('\r')))
        return text;
    QString quoted = text;
    // Inner quotes are doubled before the outer pair is added, or that pair would be doubled too.
    // The text say "hi" comes out as "say ""hi""", which splitCsvLine turns back.
    quoted.replace(QLatin1Char('"'), QStringLiteral("\"\""));
    return QLatin1Char('"') + quoted + QLatin1Char('"');
}

// A Markdown row is one line: a line break in a value (a --param's, a
// document's name) is written as \n or \r, other control characters as
// spaces.
QString markdownCell(QString text)
{
    // An unescaped bar would end the cell and shift the columns after it.
    text.replace(QLatin1Char('|'), QStringLiteral("\\|"));
    text.replace(QLatin1Char('\n'), QStringLiteral("\\n"));
    text.replace(QLatin1Char('\r'), QStringLiteral("\\r"));
    // Has to follow the two line-break replacements, since it would otherwise turn those
    // characters into spaces before they could be written out. A tab becomes a space here.
    for (QChar &character : text) {
        if (character.unicode() < 0x20)
            character = QLatin1Char(' ');
    }
    return text;
}

// The seed as chase writes it: a whole number from 0 to 4294967295. Any
// other number (1e308, -1, 2.5) is no seed of a run, and a cast of it to
// an integer would be undefined.
std::optional<QString> seedText(const QJsonValue &value)
{
    // There are three results: digits for a valid seed, an empty string when the value is absent
    // or not a number, and nullopt for a number that breaks the rule. Only the last makes
    // readLabel fail.
    const std::optional<double> seed = numberAt(value);
    if (!seed)
        return QString();
    if (!(*seed >= 0.0 && *seed <= 4294967295.0) || std::floor(*seed) != *seed)
        return std::nullopt;
    return QString::number(quint32(*seed));
}

// The share is taken over every row of results.csv, games cut short included: 3 caught of 8 games
// give 37.5. Without games there is no percentage, which also avoids a division by zero.
std::optional<double> caughtPercent(const RunReport::Run &run)
{
    if (run.games <= 0)
        return std::nullopt;
    return 100.0 * run.caught / run.games;
}

QStringList argumentsOf(const QJsonObject &summary)
{
    QStringList arguments;
    // A missing "arguments" key yields an empty list. An entry that is not a string becomes an
    // empty string and so keeps its place between an option and its value.
    for (const QJsonValue &argument : summary.value(QStringLiteral("arguments")).toArray())
        arguments << argument.toString();
    return arguments;
}

// The parts of the run's label: its --param values, document and seed.
bool readLabel(const QJsonObject &summary, const QString &summaryName, RunReport::Run *run, QString *error)
{
    const QStringList arguments = argumentsOf(summary);
    run->parameters = optionValues(arguments, QStringLiteral("--param"));
    // Missing keys fall through as empty objects and strings, so a summary without a document
    // gives an empty name, which setting() leaves out.
    const QString documentPath = summary.value(QStringLiteral("document")).toObject().value(QStringLiteral("path")).toString();
    run->document = QFileInfo(documentPath).fileName();
    const std::optional<QString> seed = seedText(summary.value(QStringLiteral("seed")));
    if (!seed) {
        *error = QStringLiteral("%1: seed %2 is no whole number from 0 to 4294967295")
                     .arg(summaryName, QString::number(summary.value(QStringLiteral("seed")).toDouble(), 'g', 10));
        return false;
    }
    run->seed = *seed;
    return true;
}

} // namespace

// The engine, speed and step limit that summary.json names; a run of an
// older chase, which names none, played free unless given --lockstep.
static void readPlay(const QJsonObject &summary, const QStringList &arguments, RunReport::Run *run)
{
    const QStringList speeds = optionValues(arguments, QStringLiteral("--speed"));
    const QStringList limits = optionValues(arguments, QStringLiteral("--max-steps"));
    // The fallback from the arguments also applies when "engine" is present but not a string.
    run->engine = summary.value(QStringLiteral("engine")).toString(
        arguments.contains(QStringLiteral("--lockstep")) ? QStringLiteral("lockstep") : QStringLiteral("free"));
    const QJsonValue speed = summary.value(QStringLiteral("speed"));
    // A string such as "max" is taken as it is and a number in its shortest form, so 2.0 reads
    // "2". Otherwise the last --speed argument counts, and "1" if there was none.
    run->speed = speed.isString() ? speed.toString()
        : speed.isDouble()        ? shortest(speed.toDouble())
                                  : (speeds.isEmpty() ? QStringLiteral("1") : speeds.last());
    const QJsonValue limit = summary.value(QStringLiteral("max_steps"));
    // A key that is present but not a number, such as null, means that there was no limit, so the
    // arguments are consulted only when the key is absent.
    run->maxSteps = limit.isDouble()                      ? QString::number(limit.toInt())
        : summary.contains(QStringLiteral("max_steps")) ? QString()
                                                          : (limits.isEmpty() ? QString() : limits.last());
}

// Engine and speed are part of the text even at their defaults, while an empty document or limit
// is left out. One result could be "A.b=2 tree.xml free speed 1 limit 500".
QString RunReport::Run::setting() const
{
    QStringList parts = parameters;
    if (!document.isEmpty())
        parts << document;
    parts << engine << QStringLiteral("speed %1").arg(speed);
    if (!maxSteps.isEmpty())
        parts << QStringLiteral("limit %1").arg(maxSteps);
    return parts.join(QLatin1Char(' '));
}

QString RunReport::Run::label() const
{
    if (seed.isEmpty())
        return setting();
    return setting() + QStringLiteral(" seed %1").arg(seed);
}

namespace {

// The games' counts per outcome and the steps of the captures.
void tally(const QList<Game> &games, RunReport::Run *run)
{
    // The total is assigned but the outcome counts below are added to, so the Run must arrive with
    // zero counts. Games with another outcome are in the total alone, hence caught, won and limit
    // may sum to less than games.
    run->games = int(games.size());
    for (const Game &game : games) {
        run->caught += game.caught ? 1 : 0;
        run->won += game.won ? 1 : 0;
        run->limit += game.limit ? 1 : 0;
        if (game.caught)
            run->caughtSteps << game.steps;
    }
}

bool readSummary(const QString &summaryName, QJsonObject *summary, QString *error)
{
    QFile summaryFile(summaryName);
    if (!summaryFile.open(QIODevice::ReadOnly)) {
        *error = QStringLiteral("cannot read %1: %2").arg(summaryName, summaryFile.errorString());
        return false;
    }
    QJsonParseError parseError;
    const QJsonDocument document = QJsonDocument::fromJson(summaryFile.readAll(), &parseError);
    // Covers both failures at once: text that does not parse gives a null document, and valid JSON
    // with an array at the top is no object either.
    if (!document.isObject()) {
        *error = QStringLiteral("%1: not a JSON object (%2)").arg(summaryName, parseError.errorString());
        return false;
    }
    *summary = document.object();
    return true;
}

} // namespace

// Whatever *run held is discarded at the start. On false it is left partly filled and is not a
// usable row.
bool RunReport::read(const QString &directory, Run *run, QString *error)
{
    *run = Run();
    run->directory = directory;
    const QDir dir(directory);

    const QString summaryName = dir.filePath(QStringLiteral("summary.json"));
    QJsonObject summary;
    if (!readSummary(summaryName, &summary, error))
        return false;

    QList<Game> games;
    if (!readResults(dir.filePath(QStringLiteral("results.csv")), &games, error))
        return false;
    tally(games, run);

    if (!readLabel(summary, summaryName, run, error))
        return false;
    run->documentHash = summary.value(QStringLiteral("document")).toObject().value(QStringLiteral("sha256")).toString();
    readPlay(summary, argumentsOf(summary), run);

    // Each missing level reads as an empty object, so absent statistics end as nullopt and not as
    // an error.
    const QJsonObject steps = summary.value(QStringLiteral("guard_steps_caught")).toObject();
    run->meanSteps = numberAt(steps.value(QStringLiteral("mean")));
    const QJsonObject interval = steps.value(QStringLiteral("ci95")).toObject();
    run->intervalLow = numberAt(interval.value(QStringLiteral("low")));
    run->intervalHigh = numberAt(interval.value(QStringLiteral("high")));
    run->interest = numberAt(summary.value(QStringLiteral("interest")).toObject().value(QStringLiteral("interest")));

    const QJsonValue published = summary.value(QStringLiteral("published"));
    // The object's presence decides, not its content: if it holds no usable "I", the figure stays
    // empty and log.txt is not tried.
    if (published.isObject()) {
        run->published = numberAt(published.toObject().value(QStringLiteral("I")));
        run->publishedSource = run->published ? QStringLiteral("summary") : QString();
    } else {
        run->published = publishedFromLog(directory, games, argumentsOf(summary));
        run->publishedSource = run->published ? QStringLiteral("log") : QString();
    }
    return true;
}

QString RunReport::markdown(const QList<Run> &runs)
{
    QStringList lines{
        QStringLiteral("| run | directory | games | caught % | guard steps to a capture, mean [95% interval] | interest | published I |"),
        QStringLiteral("|---|---|---:|---:|---|---:|---:|"),
    };
    bool fromLog = false;
    for (const Run &run : runs) {
        QString steps = fixed(run.meanSteps, 1);
        // The interval is printed only when both ends are known, so a half-open one never appears.
        if (run.intervalLow && run.intervalHigh)
            steps += QStringLiteral(" [%1, %2]").arg(fixed(run.intervalLow, 1), fixed(run.intervalHigh, 1));
        QString published = fixed(run.published, 3);
        if (run.publishedSource == QLatin1String("log")) {
            published += QLatin1Char('*');
            fromLog = true;
        }
        lines << QStringLiteral("| %1 | %2 | %3 | %4 | %5 | %6 | %7 |")
                     .arg(markdownCell(run.label()), markdownCell(run.directory))
                     .arg(run.games)
                     .arg(fixed(caughtPercent(run), 1), steps, fixed(run.interest, 3), published);
    }
    if (fromLog)
        lines << QString() << QStringLiteral("\\* computed from results.csv and log.txt with the default parameters");
    return lines.join(QLatin1Char('\n')) + QLatin1Char('\n');
}

// Numbers are written at full precision here, unlike the rounded cells of markdown(), so that they
// can be used in further calculations.
QString RunReport::csv(const QList<Run> &runs)
{
    QStringList lines{QStringLiteral("label,directory,params,document,seed,games,caught,caught_percent,"
                                     "guard_steps_mean,guard_steps_ci95_low,guard_steps_ci95_high,interest,"
                                     "published_i,published_source")};
    const auto number = [](const std::optional<double> &value) { return value ? shortest(*value) : QString(); };
    for (const Run &run : runs) {
        // The order must match the header line above; a new column has to be added in both places
        // at the same position.
        const QStringList fields{
            run.label(),
            run.directory,
            run.parameters.join(QLatin1Char(' ')),
            run.document,
            run.seed,
            QString::number(run.games),
            QString::number(run.caught),
            number(caughtPercent(run)),
            number(run.meanSteps),
            number(run.intervalLow),
            number(run.intervalHigh),
            number(run.interest),
            number(run.published),
            run.publishedSource,
        };
        QStringList cells;
        for (const QString &field : fields)
            cells << csvField(field);
        lines << cells.join(QLatin1Char(','));
    }
    return lines.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n");
}

// Walks the line once, with quoted telling whether a comma is data or a separator. The line a,"b
// ""c"", d", gives three fields: a, then b "c", d, then an empty one.
QStringList RunReport::splitCsvLine(const QString &line)
{
    QStringList fields;
    QString field;
    bool quoted = false;
    for (qsizetype i = 0; i < line.size(); ++i) {
        const QChar c = line.at(i);
        if (quoted) {
            // The doubled quote has to be tested before the closing one, as both begin with the
            // same character. The extra increment skips the second quote of the pair.
            if (c == QLatin1Char('"') && i + 1 < line.size() && line.at(i + 1) == QLatin1Char('"')) {
                field += c;
                ++i;
            } else if (c == QLatin1Char('"')) {
                quoted = false;
            } else {
                field += c;
            }
        } else if (c == QLatin1Char('"')) {
            quoted = true;
        } else if (c == QLatin1Char(',')) {
            fields << field;
            // A carriage return outside quotes is dropped, so a CRLF line end does not stick to
            // the last field.
            field.clear();
        } else if (c != QLatin1Char('\r')) {
            field += c;
        }
    }
    // The last field has no comma after it, so it is added here. The result therefore has at least
    // one field, even for an empty line.
    fields << field;
    return fields;
}
