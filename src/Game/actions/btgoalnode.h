// Watches the figure's move events and succeeds at the first one after
// which the figure stands on a goal cell not yet collected; it collects that
// cell (clears its goal flag) in the same atomic step as the test, so a cell
// is collected once against the player figure's own goal handling. Fails
// once its stop flag is raised or the character stops thinking, and leaves
// the flag raised.
#ifndef BTGOALNODE_H
#define BTGOALNODE_H

#include "btnodetype.h"

class btGoalNode : public btNodeType
{
    Q_OBJECT
public:
    Q_INVOKABLE btGoalNode();
    bool run(btCharacter *self) override;
};

#endif
