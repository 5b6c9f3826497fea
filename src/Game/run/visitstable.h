// The run's visits.csv: the guard's entries per cell in each ended game,
// one row per game and cell it entered ("game,x,y,visits", CRLF line ends
// as in results.csv), written as each game ends. A game's rows add up to
// its guard_steps in results.csv; unlike log.txt, whose rows run from one
// capture to the next, every game has its own rows, whatever ended it.
#ifndef VISITSTABLE_H
#define VISITSTABLE_H

#include <QFile>
#include <QString>

#include "gameresult.h"

class VisitsTable
{
public:
    explicit VisitsTable(const QString &fileName);

    // Creates the file, or empties it, and writes the header row.
    bool open();
    // The game's rows, in one write; false, with errorString() saying why,
    // when they could not be written whole.
    bool append(const GameResult &result);
    QString errorString() const;

    static QString rows(const GameResult &result);

private:
    bool write(const QString &text);

    QFile file;
    QString error;
};

#endif
