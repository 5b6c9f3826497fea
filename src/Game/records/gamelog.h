// The game log "log.txt": a header line at every start of the program and
// one row per capture, fields separated by ";". The header begins and ends
// with ";" (files written earlier rely on it), so its names stand one field
// to the right of a row's values. A row holds the record's 225 visit counts
// column by column joined by ":", its kill time, then the set's average
// kill time, interest, challenge level, behavioural diversity, spatial
// diversity, maximum and standard deviation, in this order, computed when
// the row is written and printed in QTextStream's default notation.
//
// GameLog::Writer appends the lines. A line reaches the file whole or not at
// all: one that meets a full disk or a write error is cut back to where it
// began, leaves one debug line with the system's reason, and is held back
// with every line after it, to go out in order at the next write once the
// file takes them again. Every line starts a line of its own, even after a
// cut-off line an earlier run left behind. The game goes on either way.
#ifndef GAMELOG_H
#define GAMELOG_H

#include <QByteArrayList>
#include <QString>

class QFile;
class Scenario;
class ScenarioSet;

namespace GameLog {

QString header();
// Without its line end. Computes the set's measures, which write their
// debug lines.
QString row(Scenario *scenario, ScenarioSet *set);

class Writer
{
public:
    // file must be open for appending, without Qt's buffer
    // (QIODevice::Unbuffered), or it is refused at every write; the writer
    // does not own it.
    explicit Writer(QFile *file);

    // Each appends one line, after the lines held back; true when all of
    // them are in the file.
    bool writeHeader();
    bool appendRow(Scenario *scenario, ScenarioSet *set);
    // Tries the lines held back once more; true when none is left.
    bool writePending();
    // The lines that are not in the file yet.
    int pendingLines() const { return int(pending.size()); }

private:
    bool append(const QString &line);
    // One line, whole or not at all; *reason says why not.
    bool writeWhole(const QByteArray &bytes, QString *reason);

    QFile *file = nullptr;
    QByteArrayList pending;
    // The file ends in a line without its line end.
    bool openLine = false;
};

} // namespace GameLog

#endif
