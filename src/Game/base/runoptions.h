// What one run of the program was asked to do, as read from its command
// line (CommandLine::parse). Every field holds a checked value: numbers are
// in range, the document is a readable regular file and the output
// directory can be made, unless the run was started without any option, in
// which case nothing is checked and the program behaves as it always has.
#ifndef RUNOPTIONS_H
#define RUNOPTIONS_H

#include <QDir>
#include <QList>
#include <QString>
#include <QStringList>

#include "mazelayout.h"

// One "--param [UID:]NODE.PROPERTY=VALUE". The value stays text: the node
// it lands on reads it as its parameter's type. A list written in brackets
// ("[0.5,0.3,0.2]") is held without them, its entries separated by commas.
struct NodeParameter
{
    QString node;
    QString property;
    QString value;
    // The tree the node is looked for in; -1: every tree.
    int tree = -1;
    // The value was written as a bracketed list.
    bool list = false;

    bool operator==(const NodeParameter &other) const
    {
        return node == other.node && property == other.property && value == other.value && tree == other.tree
            && list == other.list;
    }

    // "[UID:]NODE.PROPERTY=VALUE", as the command line gives it.
    QString text() const
    {
        const QString scope = tree >= 0 ? QString::number(tree) + QLatin1Char(':') : QString();
        const QString shown = list ? QLatin1Char('[') + value + QLatin1Char(']') : value;
        return scope + node + QLatin1Char('.') + property + QLatin1Char('=') + shown;
    }
};

struct RunOptions
{
    // Relative paths are taken from the working directory.
    QString document = QStringLiteral("test.osbt.xml");
    // Whether the run read the document at start, once, to check and hash
    // it: the scene then plays the brain the check read (CheckedDocument;
    // none for an empty document) rather than reading the file again.
    bool documentRead = false;
    // Where log.txt, the screenshots, results.csv and summary.json go.
    QString outputDirectory = QStringLiteral(".");
    // An output directory that holds an earlier run's files is refused
    // unless force is set; then those files are removed first.
    bool force = false;
    bool headless = false;
    bool screenshots = true;
    // After this many ended games the run ends; 0: no bound.
    int games = 0;
    // Step times, and time limits that stand for game time, are divided by
    // speed. With maxSpeed a step ends as soon as the event loop is free and
    // speed is left at 1.
    double speed = 1.0;
    bool maxSpeed = false;
    // Every random draw derives from seed. When the command line gives none
    // (seedGiven false) it holds one drawn from the clock, to be written
    // with the results so that the run can be repeated.
    quint32 seed = 0;
    bool seedGiven = false;
    // A game in which the guard has entered this many cells without a
    // capture ends with outcome "limit"; 0: no limit.
    int maxSteps = 0;
    // In command-line order; each applies to every node of that name (in
    // its tree, when it names one).
    QList<NodeParameter> parameters;
    bool quiet = false;
    // Debug lines to standard error instead of debug.log (DebugOutput).
    bool verbose = false;
    // At the end of the run, interest.png and visits.png in the output
    // directory.
    bool plots = false;
    // Game time counts ticks that wait for the trees: with the seed, the
    // same games whatever the machine does (Pace::isLockstep()). Set for a
    // batch run (--games, --headless) unless --free is given, and by
    // --lockstep.
    bool lockstep = false;
    // The learned state: read at the start (empty: none), written at the
    // end (empty: not written); frozen, the run learns nothing.
    QString loadLearning;
    QString saveLearning;
    bool freezeLearning = false;
    // trace.jsonl in the output directory, of the games in traceGames by
    // number (empty: every game).
    bool trace = false;
    QList<int> traceGames;
    // The trees the figures run, by uid; -1: the player's 10, the guard's 7.
    int playerTree = -1;
    int guardTree = -1;
    // Replaying game replayGame (from 1) of a recorded deterministic run:
    // the games before it are played unseen at once, game replayGame is
    // shown (in the window, its ticks replaySpeed times the normal pace, 0
    // for as fast as it can) or recorded alone. 0: no replay.
    int replayGame = 0;
    double replaySpeed = 1.0;
    // The command line as the replay was given it, to start it again.
    QStringList replayArguments;
    // The maze the board is built from: the standard one unless mazeFile
    // names a maze file, read and checked.
    QString mazeFile;
    MazeLayout maze;
    // False when the command line held no option at all.
    bool anyOption = false;

    // name in the output directory; just name for the working directory.
    QString outputPath(const QString &name) const
    {
        if (outputDirectory.isEmpty() || outputDirectory == QLatin1String("."))
            return name;
        return QDir(outputDirectory).filePath(name);
    }
};

#endif
