// Asks the figure to stop drawing its step in progress; the figure still
// ends the step and goes on. Returns the controller's answer: the next
// junction or refusal, false at once when the figure stands still.
#ifndef STOPMOVE_H
#define STOPMOVE_H

#include "btnodetype.h"

class stopMove : public btNodeType
{
    Q_OBJECT
public:
    Q_INVOKABLE stopMove();
    bool run(btCharacter *self) override;
};

#endif
