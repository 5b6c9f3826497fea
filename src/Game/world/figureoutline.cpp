#include "figureoutline.h"

#include <algorithm>
#include <cmath>

namespace FigureOutline {

namespace {

struct Octagon
{
    // How far the outline reaches from the centre along x (or y), and along
    // the diagonals measured as x + y (or x - y).
    double axial;
    double diagonal;
};

Octagon stroked(double penWidth)
{
    const double halfPen = std::max(penWidth, 0.0) / 2;
    return {halfDiagonal + halfPen / std::sqrt(2.0), halfDiagonal + halfPen * std::sqrt(2.0)};
}

} // namespace

// Two convex octagons with the same four side directions overlap unless
// one of those directions separates them.
bool overlap(QPointF a, double penWidthA, QPointF b, double penWidthB)
{
    const Octagon first = stroked(penWidthA);
    const Octagon second = stroked(penWidthB);
    const double axial = first.axial + second.axial;
    const double diagonal = first.diagonal + second.diagonal;
    const double dx = b.x() - a.x();
    const double dy = b.y() - a.y();
    return std::abs(dx) <= axial && std::abs(dy) <= axial && std::abs(dx + dy) <= diagonal
        && std::abs(dx - dy) <= diagonal;
}

} // namespace FigureOutline
