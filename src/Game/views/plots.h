// The run's pictures as PNG files: interest.png, the chart of the interest
// figures over the games, and visits.png, the heat map of the guard's cell
// entries in a record over the maze. Both are drawn into images, not
// grabbed from the screen, so they need no display (an offscreen platform
// will do) and come out the same size wherever they are drawn.
#ifndef PLOTS_H
#define PLOTS_H

#include <QList>
#include <QSize>
#include <QString>

#include "interestchart.h"

class Scenario;

namespace Plots {

constexpr QSize interestSize(900, 560);
// Two pixels per scene unit of the maze.
constexpr QSize visitsSize(600, 600);

QString interestFileName();
QString visitsFileName();

// Writes both files into directory, which must exist, replacing files of
// the same names. record may be nullptr (the map then shows the empty
// maze). False, with the reason in *error, when a file could not be
// written; the other is still tried.
bool write(const QString &directory, const QList<InterestChart::Figures> &games, Scenario *record,
           QString *error = nullptr);

} // namespace Plots

#endif
