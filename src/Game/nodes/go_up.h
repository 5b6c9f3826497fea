// Sets the figure travelling up (decreasing row). Returns the controller's answer:
// false at once when the move is refused, true when the figure reaches a
// cell where it could turn.
#ifndef GO_UP_H
#define GO_UP_H

#include "btnodetype.h"

class goUpNode : public btNodeType
{
    Q_OBJECT
public:
    Q_INVOKABLE goUpNode();
    bool run(btCharacter *self) override;
};

#endif
