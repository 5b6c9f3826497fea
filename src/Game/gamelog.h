// The game log "log.txt": a header line at every start of the program and
// one row per capture, fields separated by ";". The header begins and ends
// with ";" (files written earlier rely on it), so its names stand one field
// to the right of a row's values. A row holds the record's 225 visit counts
// column by column joined by ":", its kill time, then the set's average
// kill time, interest, challenge level, behavioural diversity, spatial
// diversity, maximum and standard deviation, in this order, computed when
// the row is written and printed in QTextStream's default notation.
//
// Writing goes straight through to the file (the file's buffer is flushed),
// so a failure shows at once: the write functions then leave one debug line
// with the reason and return false, and the game goes on.
#ifndef GAMELOG_H
#define GAMELOG_H

#include <QString>

class QFile;
class Scenario;
class ScenarioSet;

namespace GameLog {

QString header();
// Without its line end. Computes the set's measures, which write their
// debug lines.
QString row(Scenario *scenario, ScenarioSet *set);

// file must be open for writing; each function appends one line.
bool writeHeader(QFile *file);
bool appendRow(QFile *file, Scenario *scenario, ScenarioSet *set);

} // namespace GameLog

#endif
