// Sets the figure travelling against its heading. Returns the controller's
// answer: false at once when the move is refused or the figure has no
// heading, true when the figure reaches a cell where it could turn.
#ifndef RELATIVEBACK_H
#define RELATIVEBACK_H

#include "btnodetype.h"

class relativeBack : public btNodeType
{
    Q_OBJECT
public:
    Q_INVOKABLE relativeBack();
    bool run(btCharacter *self) override;
};

#endif
