// Sets the figure travelling down (increasing row). Returns the controller's answer:
// false at once when the move is refused, true when the figure reaches a
// cell where it could turn.
#ifndef GO_DOWN_H
#define GO_DOWN_H

#include "btnodetype.h"

class goDownNode : public btNodeType
{
    Q_OBJECT
public:
    Q_INVOKABLE goDownNode();
    bool run(btCharacter *self) override;
};

#endif
