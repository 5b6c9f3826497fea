// Like moveCloserUpDown, but measured from the square seven cells ahead of
// the figure along its heading (interceptSquare), so the figure heads for
// where its objective can be cut off. Returns the controller's answer.
#ifndef MOVECLOSERUPDOWNINTERCEPT_H
#define MOVECLOSERUPDOWNINTERCEPT_H

#include "btnodetype.h"

class moveCloserUpDownIntercept : public btNodeType
{
    Q_OBJECT
public:
    Q_INVOKABLE moveCloserUpDownIntercept();
    bool run(btCharacter *self) override;
};

#endif
