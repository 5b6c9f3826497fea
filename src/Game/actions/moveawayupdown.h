// Moves the figure away from the row of its nearest objective: up when that
// row is below, otherwise (the same row or above) down. Outlines the
// objectives solid and the nearest one dotted. Returns the controller's
// answer.
#ifndef MOVEAWAYUPDOWN_H
#define MOVEAWAYUPDOWN_H

#include "btnodetype.h"

class moveAwayUpDown : public btNodeType
{
    Q_OBJECT
public:
    Q_INVOKABLE moveAwayUpDown();
    bool run(btCharacter *self) override;
};

#endif
