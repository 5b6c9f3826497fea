/*
 * Supplies the interest chart's texts, line styles, values and axis arithmetic, keeping no state.
 * styles() and valuesOf() list the figures in the same order, so a change to one needs the same
 * change in the other.
 */
#include "interestlines.h"

#include <QCoreApplication>
#include <algorithm>

namespace {

QString tr(const char *text)
{
    // Translations are looked up under this context; another name would lose them.
    return QCoreApplication::translate("InterestChart", text);
}

} // namespace

QString InterestLines::title(const QString &runLabel)
{
    return runLabel.isEmpty() ? tr("Interest over games") : tr("Interest over games: %1").arg(runLabel);
}

QString InterestLines::gameAxisTitle()
{
    return tr("Game");
}

QString InterestLines::valueAxisTitle()
{
    return tr("Score (0 to 1)");
}

QList<InterestLines::Style> InterestLines::styles()
{
    return {
        {tr("Interest"), QColor(0x1f, 0x4e, 0x9c), false},
        {tr("Challenge"), QColor(0xd9, 0x6c, 0x06), false},
        {tr("Behavior"), QColor(0x2e, 0x8b, 0x3a), false},
        {tr("Spatial"), QColor(0x8e, 0x3b, 0xa8), false},
        {tr("Published I"), QColor(0xc0, 0x1c, 0x28), true},
    };
}

std::array<double, InterestLines::count> InterestLines::valuesOf(const GameInterest &figures)
{
    return {figures.interest, figures.challenge, figures.behavioral, figures.spatial, figures.published};
}

qsizetype InterestLines::lastGameShown(qsizetype games)
{
    // With no game or one, the axis still runs from 1 to 2 and has a width.
    return std::max<qsizetype>(2, games);
}

double InterestLines::gameTickInterval(qsizetype lastGame)
{
    double interval = 1;
    // Tries 1, 2, 5, 10, 20, 50 and so on until at most ten intervals fit: 35 games give 5, 120
    // give 20.
    for (double decade = 1; lastGame / interval > 10; decade *= 10) {
        for (double step : {1.0, 2.0, 5.0}) {
            interval = step * decade;
            if (lastGame / interval <= 10)
                break;
        }
    }
    return interval;
}
