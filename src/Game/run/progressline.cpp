/*
 * Tallies ended games by outcome and turns the tallies into one line of text. add() counts a game
 * and may print; text() builds the running line from counts() and rate(), and finish() builds the
 * closing one from the same two. Times are differences between the clock's reading now and the one
 * taken in the constructor. Once finish() has run, the finished flag makes both it and add()
 * return at once, so no game is counted or written after the final line.
 */
#include "progressline.h"

#include <QElapsedTimer>
#include <QIODevice>
#include <QStringList>

#include <cmath>
#include <memory>
#include <unistd.h>

namespace {

const QString separator = QStringLiteral(" \u00b7 ");

// "24 s", "3 min 12 s", "2 h 5 min".
QString duration(qint64 seconds)
{
    // The smaller unit is cut, not rounded: 7500 and 7559 seconds both give "2 h 5 min".
    if (seconds < 60)
        return QStringLiteral("%1 s").arg(seconds);
    if (seconds < 3600)
        return QStringLiteral("%1 min %2 s").arg(seconds / 60).arg(seconds % 60);
    return QStringLiteral("%1 h %2 min").arg(seconds / 3600).arg(seconds % 3600 / 60);
}

} // namespace

ProgressLine::ProgressLine(QIODevice *device, Style style, int gamesWanted, bool quiet, Clock clock)
    : device(device), style(style), gamesWanted(gamesWanted), quiet(quiet), clock(std::move(clock))
{
    // The plain name is the parameter, already moved from, so the member must be tested. The
    // lambda shares ownership of the timer, which therefore lives as long as the clock and its
    // copies.
    if (!this->clock) {
        auto timer = std::make_shared<QElapsedTimer>();
        timer->start();
        this->clock = [timer] { return timer->elapsed(); };
    }
    start = this->clock();
}

ProgressLine::Style ProgressLine::styleOf(int fileDescriptor)
{
    return ::isatty(fileDescriptor) ? Style::Terminal : Style::Plain;
}

void ProgressLine::add(const GameResult &result)
{
    if (finished)
        return;
    ++games;
    switch (result.outcome) {
    case GameResult::Outcome::Caught:
        ++caught;
        break;
    case GameResult::Outcome::Won:
        ++won;
        break;
    case GameResult::Outcome::Limit:
        ++limit;
        break;
    case GameResult::Outcome::Reset:
        ++reset;
        break;
    case GameResult::Outcome::Ended:
        ++ended;
        break;
    }
    // Quiet returns only after the tallies are updated, because finish() still prints them.
    if (quiet)
        return;
    if (style == Style::Terminal)
        write(QStringLiteral("\r") + text() + QStringLiteral("\x1b[K"));
    else if (games % 10 == 0 && games != gamesWanted)
        // The last game of a bounded run gets the final line instead.
        write(text() + QLatin1Char('\n'));
}

void ProgressLine::finish()
{
    if (finished)
        return;
    finished = true;
    const qint64 elapsed = clock() - start;
    QStringList parts{counts()};
    // Skipping a zero elapsed time also keeps rate() from dividing by zero. Here the time is
    // rounded to the nearest second: 29400 ms gives "in 29 s".
    if (elapsed > 0)
        parts << rate(elapsed) << QStringLiteral("in ") + duration(std::llround(elapsed / 1000.0));
    // On a terminal the final line takes the place of the running one.
    const QString lead = style == Style::Terminal && !quiet && games > 0 ? QStringLiteral("\r") : QString();
    const QString erase = lead.isEmpty() ? QString() : QStringLiteral("\x1b[K");
    write(lead + parts.join(separator) + erase + QLatin1Char('\n'));
}

QString ProgressLine::text() const
{
    const qint64 elapsed = clock() - start;
    QStringList parts{counts()};
    // Both conditions guard divisions, by elapsed in rate() and by games below. With 37 of 200
    // games after 5388 ms, the rate is 412 and 163 * 5388 / 37 / 1000 = 23.7, shown as "24 s
    // left".
    if (elapsed > 0 && games > 0) {
        parts << rate(elapsed);
        if (gamesWanted > games) {
            // Rounded up: "0 s left" only once nothing is.
            const double left = double(gamesWanted - games) * double(elapsed) / games / 1000.0;
            parts << duration(qint64(std::ceil(left))) + QStringLiteral(" left");
        }
    }
    return parts.join(separator);
}

QString ProgressLine::counts() const
{
    QString text = QStringLiteral("games %1").arg(games);
    if (gamesWanted > 0)
        text += QStringLiteral("/%1").arg(gamesWanted);
    text += separator + QStringLiteral("%1 caught %2 won %3 limit").arg(caught).arg(won).arg(limit);
    if (reset > 0)
        text += QStringLiteral(" %1 reset").arg(reset);
    if (ended > 0)
        text += QStringLiteral(" %1 ended").arg(ended);
    return text;
}

QString ProgressLine::rate(qint64 elapsed) const
{
    const double perMinute = games * 60000.0 / double(elapsed);
    // Whole games once there are enough; slow runs keep a decimal.
    const QString figure = perMinute >= 10 ? QString::number(std::llround(perMinute)) : QString::number(perMinute, 'f', 1);
    return figure + QStringLiteral(" games/min");
}

void ProgressLine::write(const QString &text)
{
    device->write(text.toUtf8());
}
