// The run's progress on standard error, fed one GameResult per ended game:
//
//   games 37/200 · 31 caught 5 won 1 limit · 412 games/min · 24 s left
//
// On a terminal the line is rewritten in place after every game; elsewhere
// (a file, a pipe) a plain line is written after every tenth game. finish()
// writes the final line ("... · 412 games/min · in 29 s"). Quiet, only the
// final line is written. Without a bound on the games the count stands
// alone and no time is left; "reset" appears once a game was reset, and
// "ended" once a game's trees all ended; the
// rate and the time left appear once any time has passed.
#ifndef PROGRESSLINE_H
#define PROGRESSLINE_H

#include <QString>
#include <functional>

#include "gameresult.h"

class QIODevice;

class ProgressLine
{
public:
    enum class Style {
        // Rewritten in place: carriage return, the line, erase to its end.
        Terminal,
        // One line with its line end every tenth game.
        Plain,
    };
    // Milliseconds from any fixed start.
    using Clock = std::function<qint64()>;

    // device is not owned and must stay open. gamesWanted: the --games
    // bound, 0 for none. Without a clock a monotonic one is used. The run's
    // time starts here.
    ProgressLine(QIODevice *device, Style style, int gamesWanted, bool quiet, Clock clock = {});

    // Terminal when the file descriptor is a terminal (standard error: 2).
    static Style styleOf(int fileDescriptor);

    void add(const GameResult &result);
    // Writes the final line; later calls do nothing.
    void finish();

    // The line as it stands, without control characters.
    QString text() const;

private:
    QString counts() const;
    QString rate(qint64 elapsed) const;
    void write(const QString &text);

    QIODevice *device;
    Style style;
    int gamesWanted;
    bool quiet;
    Clock clock;
    qint64 start;
    int games = 0;
    int caught = 0;
    int won = 0;
    int limit = 0;
    int reset = 0;
    int ended = 0;
    bool finished = false;
};

#endif
