/*
 * Joins the files of one run directory into a Run. The visits are read first because readGames()
 * looks them up by game number while it builds the hunts. Failing to read the visits, the results
 * or the log ends the reading with false, whereas summary.json may be absent and then just leaves
 * the step limit unset.
 */
#include "rundirectory.h"

#include <QDir>
#include <QFile>
#include <QHash>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTextStream>

#include "gameresult.h"

namespace RunDirectory {

namespace {

QStringList fieldsOf(const QString &line)
{
    // Neither file quotes a field: their cells are numbers and outcome names.
    return line.trimmed().split(QLatin1Char(','));
}

// Per game, the counts of the cells its guard entered.
bool readVisits(const QString &fileName, QHash<int, QList<int>> *visits, QString *error)
{
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text)) {
        *error = QStringLiteral("cannot read %1: %2").arg(fileName, file.errorString());
        return false;
    }
    QTextStream stream(&file);
    // The header must match exactly, because the rows below are read by position.
    if (fieldsOf(stream.readLine()) != QStringList{"game", "x", "y", "visits"}) {
        *error = QStringLiteral("%1: not a visits table (game,x,y,visits)").arg(fileName);
        return false;
    }
    for (int line = 2; !stream.atEnd(); ++line) {
        const QStringList fields = fieldsOf(stream.readLine());
        // Both flags start false, so a row with the wrong number of fields fails the same test as
        // one with a bad number. The row 3,5,7,2 adds 2 to the list of game 3; its x and y are not
        // kept.
        bool game = false, count = false;
        if (fields.size() == 4)
            (*visits)[fields.at(0).toInt(&game)] << fields.at(3).toInt(&count);
        if (!game || !count) {
            *error = QStringLiteral("%1:%2: not a row of game,x,y,visits").arg(fileName).arg(line);
            return false;
        }
    }
    return true;
}

bool readGames(const QString &fileName, const QHash<int, QList<int>> &visits, QList<PublishedInterest::Hunt> *hunts,
               QString *error)
{
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text)) {
        *error = QStringLiteral("cannot read %1: %2").arg(fileName, file.errorString());
        return false;
    }
    QTextStream stream(&file);
    const QStringList header = fieldsOf(stream.readLine());
    // Columns are found by name, so their order is free and others may stand between them. A
    // missing one gives -1, which the test in the loop turns into an error.
    const qsizetype game = header.indexOf(QStringLiteral("game"));
    const qsizetype outcome = header.indexOf(QStringLiteral("outcome"));
    const qsizetype steps = header.indexOf(QStringLiteral("guard_steps"));
    for (int line = 2; !stream.atEnd(); ++line) {
        const QStringList fields = fieldsOf(stream.readLine());
        bool numbered = false, counted = false;
        PublishedInterest::Hunt hunt;
        // value() returns an empty string for an index out of range, where at() would not allow
        // it. These two lines run before the row is checked and need that.
        const int number = fields.value(game).toInt(&numbered);
        hunt.steps = fields.value(steps).toInt(&counted);
        if (game < 0 || outcome < 0 || steps < 0 || fields.size() != header.size() || !numbered || !counted) {
            *error = QStringLiteral("%1:%2: not a row of chase's results").arg(fileName).arg(line);
            return false;
        }
        // The row has as many fields as the header by now, so at() is within range.
        if (!GameResult::isHuntNamed(fields.at(outcome)))
            continue;
        hunt.caught = fields.at(outcome) == QLatin1String("caught");
        // A game without rows in the visits table gets an empty list, not an error.
        hunt.visitCounts = visits.value(number);
        *hunts << hunt;
    }
    return true;
}

// A file that does not open, broken JSON, a missing key and a limit of 0 or less all come out as
// no limit. So does 12.5, since toInt() returns 0 for a number that is not whole.
std::optional<int> stepLimitOf(const QString &fileName)
{
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    const QJsonValue limit = QJsonDocument::fromJson(file.readAll()).object().value(QStringLiteral("max_steps"));
    return limit.isDouble() && limit.toInt() > 0 ? std::optional<int>(limit.toInt()) : std::nullopt;
}

} // namespace

// The hunts are appended to *run, so pass a fresh Run. After a false return it may be partly
// filled and should be dropped.
bool read(const QString &directory, Run *run, QStringList *problems, QString *error)
{
    const QDir dir(directory);
    QHash<int, QList<int>> visits;
    if (!readVisits(dir.filePath(QStringLiteral("visits.csv")), &visits, error)
        || !readGames(dir.filePath(QStringLiteral("results.csv")), visits, &run->hunts, error))
        return false;
    error->clear();
    if (!GameLogReader::readLastRun(dir.filePath(QStringLiteral("log.txt")), &run->records, problems, error))
        return false;
    run->stepLimit = stepLimitOf(dir.filePath(QStringLiteral("summary.json")));
    return true;
}

} // namespace RunDirectory
