// What one ended game leaves for the run's results: one row of
// results.csv, one record for the summary and the progress line.
#ifndef GAMERESULT_H
#define GAMERESULT_H

#include <QList>
#include <QString>
#include <QtGlobal>

struct GameResult
{
    enum class Outcome {
        // The guard caught the player figure.
        Caught,
        // The player figure collected every goal.
        Won,
        // The guard entered the cell limit's number of cells first.
        Limit,
        // Stopped from outside: the Reset button, or the end of the run.
        Reset,
        // Every figure's tree ended of its own accord (a loop that does not
        // repeat, a tree cut by the run-depth bound): nothing was left to
        // play the game.
        Ended,
    };

    // The game's number in the run, from 1.
    int game = 0;
    Outcome outcome = Outcome::Reset;
    // Cells entered during the game.
    int guardSteps = 0;
    int playerSteps = 0;
    // Goal cells collected.
    int goals = 0;
    qint64 durationMs = 0;
    // The scenario set's figures when the game ended.
    float interest = 0.0f;
    float challenge = 0.0f;
    float behaviorDiversity = 0.0f;
    float spatialDiversity = 0.0f;
    // The seed the game's draws derive from.
    quint32 seed = 0;
    // The guard's entries per cell during the game, counted as guardSteps
    // is (they add up to it), indexed x * Board::size + y; empty when the
    // guard entered no cell.
    QList<int> guardVisits;

    // "caught", "won", "limit", "reset" or "ended".
    static QString outcomeName(Outcome outcome)
    {
        switch (outcome) {
        case Outcome::Caught:
            return QStringLiteral("caught");
        case Outcome::Won:
            return QStringLiteral("won");
        case Outcome::Limit:
            return QStringLiteral("limit");
        case Outcome::Ended:
            return QStringLiteral("ended");
        case Outcome::Reset:
            break;
        }
        return QStringLiteral("reset");
    }

    // Whether a game that ended so was a hunt played out, one that the
    // published interest counts: a game cut short (reset) or one whose
    // trees all ended is none.
    static bool isHunt(Outcome outcome) { return outcome != Outcome::Reset && outcome != Outcome::Ended; }
    // The same for an outcome as results.csv names it (outcomeName()); a
    // name of none of the outcomes counts as a hunt.
    static bool isHuntNamed(const QString &name)
    {
        for (Outcome outcome : {Outcome::Caught, Outcome::Won, Outcome::Limit, Outcome::Reset, Outcome::Ended}) {
            if (name == outcomeName(outcome))
                return isHunt(outcome);
        }
        return true;
    }
};

#endif
