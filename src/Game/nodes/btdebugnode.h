// Writes the controller's name, " says " and the node's "message" as one
// debug line, and succeeds.
#ifndef BTDEBUGNODE_H
#define BTDEBUGNODE_H

#include "btnodetype.h"

class btDebugNode : public btNodeType
{
    Q_OBJECT
public:
    Q_INVOKABLE btDebugNode();
    bool run(btCharacter *self) override;
};

#endif
