// Sets the figure travelling along its heading. Returns the controller's
// answer: false at once when the move is refused or the figure has no
// heading, true when the figure reaches a cell where it could turn.
#ifndef RELATIVEFORWARD_H
#define RELATIVEFORWARD_H

#include "btnodetype.h"

class relativeForward : public btNodeType
{
    Q_OBJECT
public:
    Q_INVOKABLE relativeForward();
    bool run(btCharacter *self) override;
};

#endif
