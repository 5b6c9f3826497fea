// Reads the rows of a game log ("log.txt", written by GameLog) back, so that
// its records can be scored again. Header lines (those that start with
// ";Board;") and blank lines are skipped; every other line must be a row as
// the game writes it: nine ";"-separated fields, the first 225 visit counts
// joined by ":", the second the kill time, the other seven numbers. Every
// row is a capture. A file holding several runs yields the rows of all of
// them, in file order.
//
// A line that is not such a row is not returned; instead it is named in
// the problems as "FILE:LINE: reason" (FILE as given, LINE counted from 1),
// and reading goes on with the next line. A line longer than any row can be
// (maximumLineBytes) is such a line: it is skipped unread, so that reading
// takes memory by the row, not by the line. Texts quoted in a reason show
// control characters as \xNN.
//
// A file is read from its start to its end whether it is a regular file or
// a pipe (a FIFO, standard input, a process substitution). What is not a
// game log is refused as a whole: a device or anything else that is neither
// a file nor a pipe, an input without a line, and one whose first line is
// neither a header nor begins as a row does (a count and a ":").
#ifndef GAMELOGREADER_H
#define GAMELOGREADER_H

#include <QList>
#include <QString>
#include <QStringList>

class QObject;
class Scenario;

namespace GameLogReader {

// 225 counts of ten digits, the kill time and seven figures fit well within.
constexpr qint64 maximumLineBytes = 16384;

struct Row
{
    int line = 0;
    // The visit counts column by column (x outer, y inner), as in the log.
    QList<int> counts;
    // Equal to the sum of the counts: a row where they differ is a problem.
    int killTime = 0;
    // The headers above it: each run appends its rows under a header of
    // its own.
    int headersAbove = 0;
};

// False, with the reason in *error ("FILE: why"), when the file cannot be
// opened or read to its end, or is not a game log; rows and problems then
// hold what was read before.
bool read(const QString &fileName, QList<Row> *rows, QStringList *problems, QString *error);
// The same, keeping only the rows under the file's last header: those of
// the run that wrote it last (a run directory's log.txt, beside its
// results.csv).
bool readLastRun(const QString &fileName, QList<Row> *rows, QStringList *problems, QString *error);

// The record the game held when it wrote the row: the same board and kill
// time. It belongs to parent.
Scenario *recordOf(const Row &row, QObject *parent);

} // namespace GameLogReader

#endif
