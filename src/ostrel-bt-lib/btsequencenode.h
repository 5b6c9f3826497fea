// Runs its children in order until one fails; succeeds when none does.
// The stop flag, tested before each child, makes it fail at once.
#ifndef BTSEQUENCENODE_H
#define BTSEQUENCENODE_H

#include "btnodetype.h"

class BOUGH_EXPORT btSequenceNode : public btNodeType
{
    Q_OBJECT
public:
    Q_INVOKABLE btSequenceNode();
    bool run(btCharacter *self) override;
};

#endif
