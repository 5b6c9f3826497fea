// Runs all its children in order, pass after pass, ignoring their results:
// "repeat" passes, or without end when the node has no "repeat" (or a
// negative one), until its stop flag is raised or the character stops
// thinking; both are read between passes. Always fails. An endless pass
// that set nothing going (no children, conditions only, a loop that makes
// no move, moves that are all refused) is followed by the controller's
// idle pause of one step, so such a tree does not keep a core busy nor
// flood the debug output.
#ifndef BTLOOPNODE_H
#define BTLOOPNODE_H

#include "btnodetype.h"

class btLoopNode : public btNodeType
{
    Q_OBJECT
public:
    Q_INVOKABLE btLoopNode();
    bool run(btCharacter *self) override;
};

#endif
