// Where a run's debug lines go. A run with options writes a progress line
// to standard error, and debug lines there would be glued into it: they go
// to "debug.log" in the output directory instead (written afresh by each
// run), nowhere with --quiet, and to standard error, each line whole, with
// --verbose. A run without options (the window as it always was) keeps the
// toolkit's own output. Lines from any thread are written whole and in the
// order they were written; critical messages still reach standard error.
#ifndef DEBUGOUTPUT_H
#define DEBUGOUTPUT_H

#include <QString>

#include "runoptions.h"

namespace DebugOutput {

enum class Destination { Toolkit, File, Terminal, Nowhere };

Destination destinationFor(const RunOptions &options);

// The file's name in the output directory: "debug.log".
QString fileName();

// Sends the lines where options say. False, with the reason in *error, when
// debug.log cannot be made; the lines then go nowhere.
bool install(const RunOptions &options, QString *error);

// Writes out what is held back and closes debug.log; later lines go to the
// handler there was before install(). Call once the run's threads have
// ended.
void finish();

} // namespace DebugOutput

#endif
