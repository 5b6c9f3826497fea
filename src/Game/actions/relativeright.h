// Sets the figure travelling to the right of its heading. Returns the
// controller's answer: false at once when the move is refused or the figure
// has no heading, true when the figure reaches a cell where it could turn.
#ifndef RELATIVERIGHT_H
#define RELATIVERIGHT_H

#include "btnodetype.h"

class relativeRight : public btNodeType
{
    Q_OBJECT
public:
    Q_INVOKABLE relativeRight();
    bool run(btCharacter *self) override;
};

#endif
