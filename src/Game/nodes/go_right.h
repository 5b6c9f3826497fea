// Sets the figure travelling right (increasing column). Returns the controller's answer:
// false at once when the move is refused, true when the figure reaches a
// cell where it could turn.
#ifndef GO_RIGHT_H
#define GO_RIGHT_H

#include "btnodetype.h"

class goRightNode : public btNodeType
{
    Q_OBJECT
public:
    Q_INVOKABLE goRightNode();
    bool run(btCharacter *self) override;
};

#endif
