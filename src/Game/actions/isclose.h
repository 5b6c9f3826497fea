// Succeeds when the nearest objective is closer than the node's "distance"
// (Manhattan). Outlines the objectives solid and the nearest one dotted; on
// the player figure, also fills it blue when close and magenta when not.
// The pen and brush changes are carried out in the GUI thread.
#ifndef ISCLOSE_H
#define ISCLOSE_H

#include "btnodetype.h"

class isClose : public btNodeType
{
    Q_OBJECT
public:
    Q_INVOKABLE isClose();
    bool run(btCharacter *self) override;
};

#endif
