// The run's summary.json: what was run (program, version, arguments, the
// document's path and SHA-256, the seed), how the games ended (counts per
// outcome; the guard's steps to a capture with mean, sample standard
// deviation, range and a 95% confidence interval of the mean by Student's
// t; game lengths in steps and milliseconds), where the run ended (the
// set's interest figures, every probabilistic selector's weights) and how
// fast it went. Fed one GameResult per ended game and the end-of-run facts,
// then written in one go, atomically: a reader sees the old file or the
// whole new one.
//
// A figure that needs more games than there were is null: a mean needs
// one, a deviation and an interval two. Floats are written in their
// shortest exact form (FloatText).
#ifndef RUNSUMMARY_H
#define RUNSUMMARY_H

#include <QByteArray>
#include <QJsonObject>
#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

#include "gameresult.h"
#include "nodeparameters.h"

// The scenario set's four figures.
struct InterestFigures
{
    float interest = 0.0f;
    float challenge = 0.0f;
    float behaviorDiversity = 0.0f;
    float spatialDiversity = 0.0f;
};

class RunSummary
{
public:
    void setArguments(const QStringList &arguments);
    // contents: the document's bytes as the program read them; they are
    // hashed, not kept.
    void setDocument(const QString &path, const QByteArray &contents);
    void setSeed(quint32 seed, bool given);
    // The --games bound, 0 for none.
    void setGamesRequested(int games);

    void add(const GameResult &result);

    // The set's figures when the run ended. Without this call the last
    // game's figures stand for them (null without games).
    void setFinalInterest(const InterestFigures &figures);
    void setSelectorWeights(const QList<SelectorWeights> &selectors);
    void setTreeCounts(const QList<TreeCounts> &trees);
    // From the start of the first game to the end of the run.
    void setWallTimeMs(qint64 milliseconds);

    // A top-level member of the caller's, written as given; it replaces a
    // member of the same name.
    void setExtra(const QString &key, const QJsonValue &value);

    QJsonObject toJson() const;
    // False, with errorString() saying why, when the file could not be
    // written; the file is then as it was.
    bool write(const QString &fileName);
    QString errorString() const;

private:
    QStringList arguments;
    QString documentPath;
    QByteArray documentHash;
    quint32 seed = 0;
    bool seedGiven = false;
    int gamesRequested = 0;
    QList<GameResult> results;
    std::optional<InterestFigures> finalInterest;
    QList<SelectorWeights> selectors;
    QList<TreeCounts> treeCounts;
    qint64 wallTimeMs = 0;
    QJsonObject extra;
    QString error;
};

#endif
