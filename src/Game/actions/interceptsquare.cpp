#include "interceptsquare.h"

#include <QtGlobal>

namespace {
constexpr int lookAhead = 7;
}

QPoint interceptSquare(QPoint square, GameItem::Direction direction)
{
    switch (direction) {
    case GameItem::Up:
        square.setY(qMax(square.y() - lookAhead, 0));
        break;
    case GameItem::Down:
        square.setY(qMin(square.y() + lookAhead, 14));
        break;
    case GameItem::Left:
        square.setX(qMax(square.x() - lookAhead, 0));
        break;
    case GameItem::Right:
        square.setX(qMin(square.x() + lookAhead, 14));
        break;
    case GameItem::None:
        break;
    }
    return square;
}
