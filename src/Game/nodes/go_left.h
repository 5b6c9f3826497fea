// Sets the figure travelling left (decreasing column). Returns the controller's answer:
// false at once when the move is refused, true when the figure reaches a
// cell where it could turn.
#ifndef GO_LEFT_H
#define GO_LEFT_H

#include "btnodetype.h"

class goLeftNode : public btNodeType
{
    Q_OBJECT
public:
    Q_INVOKABLE goLeftNode();
    bool run(btCharacter *self) override;
};

#endif
