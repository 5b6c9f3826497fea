// An enemy figure: hunts the player and darkens each cell its steps end on.
#ifndef GUARD_H
#define GUARD_H

#include "agent.h"

class Guard : public Agent
{
public:
    Guard(Maze *game, QPoint pos);

    void sayHello() override;
};

#endif
