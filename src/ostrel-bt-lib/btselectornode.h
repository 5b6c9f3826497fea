// Runs its children in order until one succeeds; fails when none does.
// The stop flag, tested before each child, makes it fail at once.
#ifndef BTSELECTORNODE_H
#define BTSELECTORNODE_H

#include "btnodetype.h"

class BOUGH_EXPORT btSelectorNode : public btNodeType
{
    Q_OBJECT
public:
    Q_INVOKABLE btSelectorNode();
    bool run(btCharacter *self) override;
};

#endif
