// Runs all its children in order, pass after pass, ignoring their results:
// "repeat" passes, or without end when the node has no "repeat" (or a
// negative one), until its stop flag is raised or the character stops
// thinking; both are read between passes. Always fails. Endless passes
// over no children pause a millisecond each, so an empty loop does not
// keep a core busy while it waits to be stopped.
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
