// chase-interest: scores the captures in chase's game logs for interest,
// the game's own way and in the published form, and prints one JSON object.
#include <QCoreApplication>
#include <QFileInfo>
#include <QJsonDocument>

#include "commandtool.h"
#include "gamelogreader.h"
#include "interestoptions.h"
#include "interestreport.h"
#include "rundirectory.h"

using CommandTool::print;

namespace {

// Run directories of chase's batch runs, pooled: every game played out,
// with the run's own step limit unless --tmax gives one.
int scoreRuns(const InterestOptions &options)
{
    QList<GameLogReader::Row> records;
    QList<PublishedInterest::Hunt> games;
    PublishedInterest::Parameters parameters = options.parameters();
    QStringList problems;
    for (const QString &directory : options.logs()) {
        RunDirectory::Run run;
        QString error;
        if (!QFileInfo(directory).isDir())
            error = QStringLiteral("%1: give run directories or logs, not both").arg(directory);
        else if (RunDirectory::read(directory, &run, &problems, &error))
            error.clear();
        if (!error.isEmpty()) {
            print(stderr, error + QLatin1Char('\n'));
            return 2;
        }
        records += run.records;
        games += run.hunts;
        if (!options.parameters().stepLimit && run.stepLimit)
            parameters.stepLimit = run.stepLimit;
    }
    for (const QString &problem : std::as_const(problems))
        print(stderr, problem + QLatin1Char('\n'));
    const QJsonObject report = InterestReport::build(records, games, parameters);
    print(stdout, QString::fromUtf8(QJsonDocument(report).toJson(QJsonDocument::Indented)));
    return problems.isEmpty() ? 0 : 1;
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication application(argc, argv);
    // The game's measures write debug lines; stderr is for the bad rows.
    CommandTool::setUp(QStringLiteral("chase-interest"));

    InterestOptions options;
    switch (options.parse(QCoreApplication::arguments())) {
    case InterestOptions::ShowHelp:
        print(stdout, options.helpText());
        return 0;
    case InterestOptions::ShowVersion:
        return CommandTool::printVersion();
    case InterestOptions::Invalid:
        return CommandTool::usageError(options.error());
    case InterestOptions::Run:
        break;
    }

    if (!options.logs().isEmpty() && QFileInfo(options.logs().constFirst()).isDir())
        return scoreRuns(options);

    QList<GameLogReader::Row> rows;
    QStringList problems;
    bool unreadable = false;
    for (const QString &log : options.logs()) {
        QString error;
        const qsizetype known = problems.size();
        const bool read = GameLogReader::read(log, &rows, &problems, &error);
        for (qsizetype i = known; i < problems.size(); ++i)
            print(stderr, problems.at(i) + QLatin1Char('\n'));
        if (!read) {
            print(stderr, error + QLatin1Char('\n'));
            unreadable = true;
        }
    }
    // Figures over part of what was asked for would pass for the whole.
    if (unreadable)
        return 2;

    const QJsonObject report = InterestReport::build(rows, options.parameters());
    print(stdout, QString::fromUtf8(QJsonDocument(report).toJson(QJsonDocument::Indented)));
    return problems.isEmpty() ? 0 : 1;
}
