// Moves the figure toward the column of its nearest goal cell not yet
// collected: left when that column is to the left, otherwise right. With no
// such cell it moves right. Returns the controller's answer.
#ifndef MOVECLOSERLEFTRIGHTTOGOAL_H
#define MOVECLOSERLEFTRIGHTTOGOAL_H

#include "btnodetype.h"

class moveCloserLeftRightToGoal : public btNodeType
{
    Q_OBJECT
public:
    Q_INVOKABLE moveCloserLeftRightToGoal();
    bool run(btCharacter *self) override;
};

#endif
