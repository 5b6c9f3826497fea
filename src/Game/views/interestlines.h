// What the window's interest chart (InterestChart) and the run's interest
// plot (InterestPlot) draw alike: the five lines in the chart's order, each
// with its name, colour and dash, the figure each takes from a game, and
// the game axis's ticks, and the titles.
#ifndef INTERESTLINES_H
#define INTERESTLINES_H

#include <QColor>
#include <QList>
#include <QString>
#include <array>

#include "gameinterest.h"

namespace InterestLines {

struct Style
{
    QString name;
    QColor colour;
    bool dashed = false;
};

// "Interest over games", with ": LABEL" when the run has a label.
QString title(const QString &runLabel);
QString gameAxisTitle();
QString valueAxisTitle();

// Interest, challenge, behaviour, spatial, published I.
QList<Style> styles();
constexpr int count = 5;

// A game's figures in the lines' order.
std::array<double, count> valuesOf(const GameInterest &figures);

// The games the game axis spans: 1 to this, at least two games wide, so
// that the first point is not on an edge of a range of zero width.
qsizetype lastGameShown(qsizetype games);
// Ticks on whole games, 1, 2 or 5 times a power of ten apart, ten at most.
double gameTickInterval(qsizetype lastGame);

} // namespace InterestLines

#endif
