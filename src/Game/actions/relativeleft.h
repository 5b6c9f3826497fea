// Sets the figure travelling to the left of its heading. Returns the
// controller's answer: false at once when the move is refused or the figure
// has no heading, true when the figure reaches a cell where it could turn.
#ifndef RELATIVELEFT_H
#define RELATIVELEFT_H

#include "btnodetype.h"

class relativeLeft : public btNodeType
{
    Q_OBJECT
public:
    Q_INVOKABLE relativeLeft();
    bool run(btCharacter *self) override;
};

#endif
