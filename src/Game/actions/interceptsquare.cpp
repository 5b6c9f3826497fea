/*
 * Projects a square forward along a heading; the intercept nodes measure from the result.
 */
#include "interceptsquare.h"

#include <QtGlobal>

#include "board.h"

namespace {
constexpr int lookAhead = 7;
}

// Works on its own copy of the square. Rows grow downward: from row 4 heading Up, 4 - 7 = -3
// becomes row 0.
QPoint interceptSquare(QPoint square, GameItem::Direction direction)
{
    switch (direction) {
    case GameItem::Up:
        square.setY(qMax(square.y() - lookAhead, 0));
        break;
    case GameItem::Down:
        square.setY(qMin(square.y() + lookAhead, Board::lastIndex));
        break;
    case GameItem::Left:
        square.setX(qMax(square.x() - lookAhead, 0));
        break;
    case GameItem::Right:
        square.setX(qMin(square.x() + lookAhead, Board::lastIndex));
        break;
    case GameItem::None:
        break;
    }
    return square;
}
