// Watches the figure's move events and runs its first child after each one,
// until the child succeeds; then succeeds. Fails once its stop flag is
// raised or the character stops thinking, and at once, with a debug line,
// when it has no child. Clears the stop flag on leaving.
#ifndef KEEPCHECKING_H
#define KEEPCHECKING_H

#include "btnodetype.h"

class keepChecking : public btNodeType
{
    Q_OBJECT
public:
    Q_INVOKABLE keepChecking();
    bool run(btCharacter *self) override;
};

#endif
