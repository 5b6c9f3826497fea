// Runs its first child and returns the opposite of its result. Without a
// child it fails at once, with a debug line naming the node.
#ifndef BTNOTNODE_H
#define BTNOTNODE_H

#include "btnodetype.h"

class btNotNode : public btNodeType
{
    Q_OBJECT
public:
    Q_INVOKABLE btNotNode();
    bool run(btCharacter *self) override;
};

#endif
