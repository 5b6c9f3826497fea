// What a batch run's summary.json says about how it was started, for
// playing one of its games again: the command line, how many games it
// recorded, its seed, whether it kept to the lockstep clock throughout, and the
// document's SHA-256.
#ifndef RECORDEDRUN_H
#define RECORDEDRUN_H

#include <QString>
#include <QStringList>

struct RecordedRun
{
    // The command line, the program's name first.
    QStringList arguments;
    int games = 0;
    // The seed the run played with, given or drawn.
    quint32 seed = 0;
    bool hasSeed = false;
    bool deterministic = false;
    QString documentSha256;

    // Reads runDirectory/summary.json into run; an empty string, or why it
    // cannot be read.
    static QString read(const QString &runDirectory, RecordedRun *run);
    // The SHA-256 of the file at path in hexadecimal; empty when it cannot
    // be read.
    static QString sha256Of(const QString &path);
};

#endif
