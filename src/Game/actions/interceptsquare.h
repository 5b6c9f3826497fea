// The square seven cells ahead of a figure along its heading, clamped to the
// board; the square itself for the heading None.
#ifndef INTERCEPTSQUARE_H
#define INTERCEPTSQUARE_H

#include <QPoint>

#include "gameitem.h"

QPoint interceptSquare(QPoint square, GameItem::Direction direction);

#endif
