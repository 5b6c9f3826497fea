// Watches the figure's move events and succeeds at the first one after
// which the figure stands on column "x", row "y". Fails once its stop flag
// is raised or the character stops thinking, and leaves the flag raised.
#ifndef BTWONNODE_H
#define BTWONNODE_H

#include "btnodetype.h"

class btWonNode : public btNodeType
{
    Q_OBJECT
public:
    Q_INVOKABLE btWonNode();
    bool run(btCharacter *self) override;
};

#endif
