// The run's results.csv: a header row, then one row per ended game, written
// through to the file as each game ends. CSV as RFC 4180 has it: CRLF line
// ends, a field quoted only when it holds a comma, a quote or a line break.
// Counts print as integers and the four figures in their shortest exact
// form (FloatText), so that every cell reads back to the value written.
//
// A row is in the file whole or not at all: when the disk refuses part of
// it, what was written of it is cut off again, and the call reports the
// system's reason. Later rows are still tried.
#ifndef RESULTSTABLE_H
#define RESULTSTABLE_H

#include <QFile>
#include <QString>

#include "gameresult.h"

class ResultsTable
{
public:
    explicit ResultsTable(const QString &fileName);

    // Creates the file, or empties it, and writes the header row.
    bool open();
    // The game's row; false, with errorString() saying why, when it could
    // not be written whole.
    bool append(const GameResult &result);
    // "could not write FILE: REASON" after a failure.
    QString errorString() const;

    // Both without their line end.
    static QString header();
    static QString row(const GameResult &result);
    // text as one CSV field, quoted if it must be.
    static QString field(const QString &text);

private:
    bool writeLine(const QString &line);
    void fail(const QString &reason);

    QFile file;
    QString error;
};

#endif
