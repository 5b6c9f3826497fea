// chase-summary: one row per run directory of chase's batch runs, as a
// Markdown table or CSV, so that runs with different parameters, documents
// or seeds can be set side by side.
#include <QCommandLineParser>
#include <QCoreApplication>

#include "commandtool.h"
#include "runpool.h"
#include "runreport.h"

using CommandTool::print;

namespace {

// Must run before parse(), which refuses options it has not been told about. The two options
// belong to main(), which asks the parser for them again later through the same objects; help and
// version are asked for by name instead.
void describe(QCommandLineParser &parser, const QCommandLineOption &csvOption, const QCommandLineOption &poolOption)
{
    parser.setApplicationDescription(QStringLiteral(
        "Prints one row per run directory of chase (--out of a batch run): the run's label (its\n"
        "--param arguments, document and seed), games, caught %, the guard's mean steps to a\n"
        "capture with the mean's 95% interval, the game's interest and the published interest I.\n"
        "Reads results.csv and summary.json (and log.txt when summary.json holds no published I)."));
    parser.addHelpOption();
    parser.addVersionOption();
    parser.addOption(csvOption);
    parser.addOption(poolOption);
    parser.addPositionalArgument(QStringLiteral("DIR"), QStringLiteral("Run directories, in the order of the rows."),
                                 QStringLiteral("DIR..."));
}

// The help's last lines: an example and the exit codes.
QString helpEnding()
{
    // QCommandLineParser prints its description above the options and has no slot below them, so
    // main() appends this text itself. The codes listed must be kept in step with what main()
    // returns.
    return QStringLiteral("\nExample:\n"
                          "  chase-summary sweep/*/\n"
                          "      one Markdown row per run of a sweep (--csv: every figure in full)\n"
                          "\nExit codes:\n"
                          "  0  every directory was read\n"
                          "  1  some could not be (each is named on stderr; the others are printed)\n"
                          "  2  bad options\n");
}

// The runs of the directories that could be read; each that could not is
// named on standard error and sets *failed.
QList<RunReport::Run> readRuns(const QStringList &directories, bool *failed)
{
    QList<RunReport::Run> runs;
    for (const QString &directory : directories) {
        // A new Run for each directory, so that a read that fails halfway leaves nothing behind
        // for the next one.
        RunReport::Run run;
        QString error;
        if (RunReport::read(directory, &run, &error)) {
            runs << run;
        } else {
            // Errors go to standard error so that the table on standard output can be piped or
            // saved. The flag is only ever set, never cleared, so the caller has to start it at
            // false.
            print(stderr, QStringLiteral("chase-summary: %1\n").arg(error));
            *failed = true;
        }
    }
    return runs;
}

} // namespace

int main(int argc, char *argv[])
{
    // Has to exist before QCoreApplication::arguments() is called further down.
    QCoreApplication application(argc, argv);
    CommandTool::setUp(QStringLiteral("chase-summary"));

    QCommandLineParser parser;
    const QCommandLineOption csvOption(QStringLiteral("csv"), QStringLiteral("CSV instead of a Markdown table."));
    const QCommandLineOption poolOption(
        QStringLiteral("pool"),
        QStringLiteral("One row per setting: runs that differ only in their seed pooled, with intervals between runs."));
    describe(parser, csvOption, poolOption);
    // A parse error is dealt with first, so an unknown option next to --help gives the usage error
    // and not the help.
    if (!parser.parse(QCoreApplication::arguments()))
        return CommandTool::usageError(parser.errorText());
    if (parser.isSet(QStringLiteral("help"))) {
        print(stdout, parser.helpText() + helpEnding());
        return 0;
    }
    if (parser.isSet(QStringLiteral("version")))
        return CommandTool::printVersion();
    // Tested after help and version, which need no directory.
    if (parser.positionalArguments().isEmpty())
        return CommandTool::usageError(QStringLiteral("no run directory given"));

    bool failed = false;
    // One unreadable directory does not stop the others. If none could be read, runs is empty and
    // a table without runs is still printed, with exit code 1.
    const QList<RunReport::Run> runs = readRuns(parser.positionalArguments(), &failed);
    // The two options are independent: --pool chooses what a row stands for and --csv how it is
    // written, which gives four forms.
    if (parser.isSet(poolOption)) {
        const QList<RunPool::Setting> settings = RunPool::pool(runs);
        print(stdout, parser.isSet(csvOption) ? RunPool::csv(settings) : RunPool::markdown(settings));
    } else {
        print(stdout, parser.isSet(csvOption) ? RunReport::csv(runs) : RunReport::markdown(runs));
    }
    return failed ? 1 : 0;
}
