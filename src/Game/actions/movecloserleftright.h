// Moves the figure toward the column of its nearest objective: left when
// that column is to the left, otherwise (the same column or to the right)
// right. Returns the controller's answer: false at once when refused.
#ifndef MOVECLOSERLEFTRIGHT_H
#define MOVECLOSERLEFTRIGHT_H

#include "btnodetype.h"

class moveCloserLeftRight : public btNodeType
{
    Q_OBJECT
public:
    Q_INVOKABLE moveCloserLeftRight();
    bool run(btCharacter *self) override;
};

#endif
