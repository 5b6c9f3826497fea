// Moves the figure toward the row of its nearest goal cell not yet
// collected: down when that row is below, otherwise up. With no such cell
// it moves down. Returns the controller's answer.
#ifndef MOVECLOSERUPDOWNTOGOAL_H
#define MOVECLOSERUPDOWNTOGOAL_H

#include "btnodetype.h"

class moveCloserUpDownToGoal : public btNodeType
{
    Q_OBJECT
public:
    Q_INVOKABLE moveCloserUpDownToGoal();
    bool run(btCharacter *self) override;
};

#endif
