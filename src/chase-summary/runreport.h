// One row of chase-summary per run directory, read from the files a batch
// run of chase leaves there, and the table of such rows as Markdown or CSV.
//
// From summary.json: the label (the run's --param arguments, its document's
// file name and its seed), the guard's mean steps to a capture with the 95%
// interval of that mean, the game's interest when the run ended, and the
// published interest I ("published" → "I"). From results.csv: the number
// of games and how many ended in a capture. When summary.json holds no
// published figure, I is computed here with the default parameters: T and S
// over every game in results.csv (a game not caught counts as the run's
// --max-steps, or the longest game), H over the captures' visit counts in
// log.txt (the last run in it), whose rows must then match the captures
// one to one.
#ifndef RUNREPORT_H
#define RUNREPORT_H

#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

namespace RunReport {

struct Run
{
    QString directory;
    // In the run's command-line order, each "NODE.PROPERTY=VALUE".
    QStringList parameters;
    QString document;
    QString seed;
    // How the games were played: "lockstep" or "free", the --speed ("1"
    // without one, "max") and the step limit ("" without one), from
    // summary.json, or for a run of an older chase from its arguments.
    QString engine;
    QString speed;
    QString maxSteps;
    // The document's SHA-256, so that runs are pooled only over one text.
    QString documentHash;
    int games = 0;
    int caught = 0;
    int won = 0;
    int limit = 0;
    // The guard's steps in each caught game, in game order.
    QList<int> caughtSteps;
    std::optional<double> meanSteps;
    std::optional<double> intervalLow;
    std::optional<double> intervalHigh;
    std::optional<double> interest;
    std::optional<double> published;
    // Where I came from: "summary", "log" (computed here) or "" (none).
    QString publishedSource;

    // The parameters, the document, the engine, speed and step limit and
    // the seed.
    QString label() const;
    // The label without the seed: runs with equal settings differ only in
    // their seed (the document's hash counts too).
    QString setting() const;
};

// False, with the reason in *error, when the directory's results.csv or
// summary.json is missing or cannot be read. A published I that cannot be
// computed is no error: the row leaves it empty.
bool read(const QString &directory, Run *run, QString *error);

QString markdown(const QList<Run> &runs);
QString csv(const QList<Run> &runs);

// Fields of one CSV line (RFC 4180: quoted fields, doubled quotes).
QStringList splitCsvLine(const QString &line);

} // namespace RunReport

#endif
