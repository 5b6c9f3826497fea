// Moves the figure away from the column of its nearest objective: right
// when that column is to the left, otherwise left. Outlines the objectives
// solid and the nearest one dotted. Returns the controller's answer.
#ifndef MOVEAWAYLEFTRIGHT_H
#define MOVEAWAYLEFTRIGHT_H

#include "btnodetype.h"

class moveAwayLeftRight : public btNodeType
{
    Q_OBJECT
public:
    Q_INVOKABLE moveAwayLeftRight();
    bool run(btCharacter *self) override;
};

#endif
