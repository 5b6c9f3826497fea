// The program's command line: reading it into RunOptions, the help and
// version texts, and the checks that must pass before any file is written.
//
// parse() runs before the application object exists (the headless platform
// has to be chosen first) and creates nothing: on bad input the caller
// prints one line and ends with exit code 2, leaving the output directory
// as it was. Every error line starts with "chase: " and names the option.
#ifndef COMMANDLINE_H
#define COMMANDLINE_H

#include <QString>
#include <QStringList>

#include "runoptions.h"

namespace CommandLine {

struct Result
{
    enum Action {
        // Go on with options.
        Run,
        // End now with exitCode after printing text: the help or the
        // version on standard output (exit code 0), or one error line on
        // standard error (exit code 2).
        Exit,
        // Check the document (options.document) and end with the check's
        // exit code.
        Check,
        // Write the document's trees as DOT to dumpTarget ("-": standard
        // output) and end.
        DumpTrees,
    };
    Action action = Exit;
    RunOptions options;
    QString text;
    int exitCode = 0;
    QString dumpTarget;
    // With --dump-trees: the run's summary.json whose counts are drawn.
    QString countsFile;
};

// arguments as the program got them, the program's name first.
// With at least one option the document must be a readable regular file
// (it is never opened unless it is one, so a FIFO cannot block) and the
// output directory must exist and be writable, or be creatable; without
// options neither is checked.
Result parse(const QStringList &arguments);

// text in double quotes, as the error lines name what they were given.
QString quoted(const QString &text);

// Prints a Result's text where it belongs (nothing for Run) and returns
// its exit code.
int report(const Result &result);

// Before the application object is created: the offscreen platform for a
// headless run when QT_QPA_PLATFORM is unset, and with --quiet the
// "bough" and "chase" debug lines off, whatever the logging rules say,
// and no warning of the toolkit's on standard error.
void applyBeforeApplication(const RunOptions &options);

// The error line for the first parameter that names none of nodeNames (the
// names of the nodes found in the document's trees), or an empty string.
QString unknownNodeError(const RunOptions &options, const QStringList &nodeNames);

// Creates the output directory where it is missing and checks that a file
// can be made in it, once every other check has passed. On failure returns
// the error line and removes the directories it made; an empty string on
// success.
QString prepareOutputDirectory(const RunOptions &options);

} // namespace CommandLine

#endif
