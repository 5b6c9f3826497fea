// The interest figures over a run's games, drawn with a painter straight
// into an image: the lines, axes, grid, title and legend that the window's
// chart shows (InterestLines), with no widget and no chart, so that a run
// without a window writes --plots' interest.png as it plays.
#ifndef INTERESTPLOT_H
#define INTERESTPLOT_H

#include <QImage>
#include <QList>
#include <QSize>
#include <QString>

#include "gameinterest.h"

namespace InterestPlot {

// One point per game, game 1 first; the vertical axis spans 0 to 1,
// widened to every finite figure. A figure that is not finite leaves a gap
// in its line. label: the run's, for the title.
QImage draw(const QList<GameInterest> &games, const QString &label, QSize size);

} // namespace InterestPlot

#endif
