// chase-summary: one row per run directory of chase's batch runs, as a
// Markdown table or CSV, so that runs with different parameters, documents
// or seeds can be set side by side.
#include <QCommandLineParser>
#include <QCoreApplication>
#include <QLoggingCategory>
#include <cstdio>

#include "runreport.h"

namespace {

void print(FILE *stream, const QString &text)
{
    std::fputs(qUtf8Printable(text), stream);
    std::fflush(stream);
}

// The help's last lines: an example and the exit codes.
QString helpEnding()
{
    return QStringLiteral("\nExample:\n"
                          "  chase-summary sweep/*/\n"
                          "      one Markdown row per run of a sweep (--csv: every figure in full)\n"
                          "\nExit codes:\n"
                          "  0  every directory was read\n"
                          "  1  some could not be (each is named on stderr; the others are printed)\n"
                          "  2  bad options\n");
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication application(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("chase-summary"));
    QCoreApplication::setApplicationVersion(QStringLiteral(CHASE_VERSION));
    QLoggingCategory::setFilterRules(QStringLiteral("chase.debug=false"));

    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral(
        "Prints one row per run directory of chase (--out of a batch run): the run's label (its\n"
        "--param arguments, document and seed), games, caught %, the guard's mean steps to a\n"
        "capture with the mean's 95% interval, the game's interest and the published interest I.\n"
        "Reads results.csv and summary.json (and log.txt when summary.json holds no published I)."));
    parser.addHelpOption();
    parser.addVersionOption();
    const QCommandLineOption csvOption(QStringLiteral("csv"), QStringLiteral("CSV instead of a Markdown table."));
    parser.addOption(csvOption);
    parser.addPositionalArgument(QStringLiteral("DIR"), QStringLiteral("Run directories, in the order of the rows."),
                                 QStringLiteral("DIR..."));
    if (!parser.parse(QCoreApplication::arguments())) {
        print(stderr, QStringLiteral("chase-summary: %1\nTry 'chase-summary --help'.\n").arg(parser.errorText()));
        return 2;
    }
    if (parser.isSet(QStringLiteral("help"))) {
        print(stdout, parser.helpText() + helpEnding());
        return 0;
    }
    if (parser.isSet(QStringLiteral("version"))) {
        print(stdout, QStringLiteral("chase-summary %1\n").arg(QCoreApplication::applicationVersion()));
        return 0;
    }
    if (parser.positionalArguments().isEmpty()) {
        print(stderr, QStringLiteral("chase-summary: no run directory given\nTry 'chase-summary --help'.\n"));
        return 2;
    }

    QList<RunReport::Run> runs;
    bool failed = false;
    for (const QString &directory : parser.positionalArguments()) {
        RunReport::Run run;
        QString error;
        if (RunReport::read(directory, &run, &error)) {
            runs << run;
        } else {
            print(stderr, QStringLiteral("chase-summary: %1\n").arg(error));
            failed = true;
        }
    }
    print(stdout, parser.isSet(csvOption) ? RunReport::csv(runs) : RunReport::markdown(runs));
    return failed ? 1 : 0;
}
