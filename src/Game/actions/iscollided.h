// Watches the figure's move events and succeeds at the first one after
// which the figure is marked as collided. Fails once its stop flag is raised
// or the character stops thinking; clears the stop flag on leaving.
#ifndef ISCOLLIDED_H
#define ISCOLLIDED_H

#include "btnodetype.h"

class isCollided : public btNodeType
{
    Q_OBJECT
public:
    Q_INVOKABLE isCollided();
    bool run(btCharacter *self) override;
};

#endif
