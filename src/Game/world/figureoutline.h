// The outline by which a repaint tells that two figures meet: the figure's
// diamond (half-diagonal 10) with its pen's stroke around it, as the
// toolkit builds a polygon item's shape (the default pen: bevel joins).
// Stroked, the diamond becomes an octagon: its sides lie penWidth / 2
// outside the diamond's, and the bevel cuts each tip penWidth / (2 sqrt 2)
// beyond the corner. Two figures on neighbouring cells therefore overlap
// (their tips, 20 apart, reach 10.35 each); on diagonal neighbours they
// do not.
//
// Real-time play paints a figure where its step's time line puts it; at
// every pace the time line's first update (after 40 ms of game time) is
// already past its duration (20 ms), so a step is drawn at its start cell
// and then at its end cell, and every repaint finds the figures on cell
// centres. The deterministic engine tests these outlines at each figure's
// step end, as the repaint after it would.
#ifndef FIGUREOUTLINE_H
#define FIGUREOUTLINE_H

#include <QPointF>

namespace FigureOutline {

constexpr double halfDiagonal = 10.0;

// Whether the outlines of figures drawn at a and b (scene positions of
// their centres), stroked with pens of these widths, overlap. Touching
// counts, as the toolkit's shape test counts it.
bool overlap(QPointF a, double penWidthA, QPointF b, double penWidthB);

} // namespace FigureOutline

#endif
