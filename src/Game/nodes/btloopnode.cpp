/*
 * Runs the node's children pass after pass and fails at the end, however the loop is left. Without
 * a repeat count only the stop flag or the character ends it.
 */
#include "btloopnode.h"

#include "btfactory.h"
#include "btnode.h"
#include "chaselog.h"
#include "enemy.h"

Registration<btLoopNode> btLoopNode_registration_(new btLoopNode);

btLoopNode::btLoopNode()
    : btNodeType()
{
}

bool btLoopNode::run(btCharacter *self)
{
    Enemy *controller = controllerOf(self);
    btNode *node = parentNode();
    setStopFlag(false);
    // A repeat declared but left unset holds its type's name and reads 0.
    const QVariant repeatProperty = property("repeat");
    int repeat = repeatProperty.isValid() ? repeatProperty.toInt() : -1;
    CHASE_DEBUG() << "repeat: " << repeat;
    // With repeat 2 the test sees 2, 1 and then 0, which ends the loop; -1 is never counted down.
    // A stop flag raised during a pass is looked at only after the last child.
    while (!stopFlag() && self->continueThinking() && repeat != 0) {
        const quint64 activityBefore = controller->activitySoFar();
        for (int i = 0; i < node->childCount(); ++i) {
            CHASE_DEBUG() << "loop: " << controller->name();
            node->child(i)->runBehavior(self);
        }
        if (repeat > 0)
            --repeat;
        if (repeat < 0 && controller->activitySoFar() == activityBefore)
            controller->idlePause();
        else
            controller->loopPassEnded();
    }
    setStopFlag(false);
    return false;
}
