// A batch run's directory as chase-interest reads it: every game of
// results.csv that was played out (a game cut short by Reset or a signal
// is left out, as summary.json leaves it out) as a hunt, with the guard's
// entries of that game from visits.csv; the captures' records from the
// last run in log.txt, whose rows run from one capture to the next; and
// the run's step limit from summary.json. So the published figures are
// summary.json's "published" and chase-summary's I, and the game's own
// figures are the ones of log.txt's last row.
#ifndef RUNDIRECTORY_H
#define RUNDIRECTORY_H

#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

#include "gamelogreader.h"
#include "publishedinterest.h"

namespace RunDirectory {

struct Run
{
    QList<PublishedInterest::Hunt> hunts;
    QList<GameLogReader::Row> records;
    std::optional<int> stepLimit;
};

// False, with the reason in *error, when a file is missing or not in its
// form; a bad row of log.txt goes to *problems as FILE:LINE: reason.
bool read(const QString &directory, Run *run, QStringList *problems, QString *error);

} // namespace RunDirectory

#endif
