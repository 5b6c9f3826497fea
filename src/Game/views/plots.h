// The run's pictures as PNG files: interest.png, the chart of the interest
// figures over the games, and visits.png, the heat map of the guard's cell
// entries in a record over the maze, each titled with the run's label. Both
// are painted into images, with no widget and no chart view, so they need
// no display (an offscreen platform will do), build no widget in a run
// without a window, and come out the same size wherever they are drawn.
#ifndef PLOTS_H
#define PLOTS_H

#include <QList>
#include <QSize>
#include <QString>

#include "gameinterest.h"
#include "mazelayout.h"

class Scenario;

namespace Plots {

constexpr QSize interestSize(900, 560);
// A title above the maze, two pixels per scene unit of the maze (600 x
// 600), and the colour scale and the marks' legend below.
constexpr int visitsTitleHeight = 48;
constexpr int visitsMapSize = 600;
constexpr int visitsKeyHeight = 72;
constexpr QSize visitsSize(visitsMapSize, visitsTitleHeight + visitsMapSize + visitsKeyHeight);

QString interestFileName();
QString visitsFileName();

// Writes both files into directory, which must exist, replacing files of
// the same names. record may be nullptr (the map then shows the empty
// maze). False, with the reason in *error, when a file could not be
// written; the other is still tried.
bool write(const QString &directory, const QList<GameInterest> &games, Scenario *record,
           QString *error = nullptr);
// The same, with the run's label (its parameters, document and seed) in
// both pictures' titles. The map marks the goals and the figures' start
// cells and has a scale of the guard's entries per cell.
bool write(const QString &directory, const QList<GameInterest> &games, Scenario *record,
           const QString &label, QString *error = nullptr);
// The same over a maze of the run's own (--maze): its walls, goals and
// start cells are drawn under the map.
bool write(const QString &directory, const QList<GameInterest> &games, Scenario *record,
           const QString &label, const MazeLayout &maze, QString *error = nullptr);

} // namespace Plots

#endif
