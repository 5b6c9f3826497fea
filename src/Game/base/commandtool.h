// What the record tools (chase-interest, chase-summary) share around their
// own work: the application's name and version, the game's debug lines
// held back, and the lines they print.
#ifndef COMMANDTOOL_H
#define COMMANDTOOL_H

#include <QString>
#include <cstdio>

namespace CommandTool {

// Names the application and its version and turns the game's debug lines
// off: stderr is for the tool's own lines (QT_LOGGING_RULES still turns
// them back on). Call once the application object exists.
void setUp(const QString &name);

// text, as UTF-8, flushed at once.
void print(FILE *stream, const QString &text);

// "NAME VERSION" on standard output; 0, the exit code.
int printVersion();

// "NAME: error" and "Try 'NAME --help'." on standard error; 2, the exit
// code of bad options.
int usageError(const QString &error);

} // namespace CommandTool

#endif
