// Moves the figure toward the row of its nearest objective: down when that
// row is below, otherwise (the same row or above) up. Returns the
// controller's answer: false at once when the move is refused.
#ifndef MOVECLOSERUPDOWN_H
#define MOVECLOSERUPDOWN_H

#include "btnodetype.h"

class moveCloserUpDown : public btNodeType
{
    Q_OBJECT
public:
    Q_INVOKABLE moveCloserUpDown();
    bool run(btCharacter *self) override;
};

#endif
