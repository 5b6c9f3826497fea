// Like moveCloserLeftRight, but measured from the square seven cells ahead
// of the figure along its heading (interceptSquare). Returns the
// controller's answer.
#ifndef MOVECLOSERLEFTRIGHTINTERCEPT_H
#define MOVECLOSERLEFTRIGHTINTERCEPT_H

#include "btnodetype.h"

class moveCloserLeftRightIntercept : public btNodeType
{
    Q_OBJECT
public:
    Q_INVOKABLE moveCloserLeftRightIntercept();
    bool run(btCharacter *self) override;
};

#endif
