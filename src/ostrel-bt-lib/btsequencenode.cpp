/*
 * Runs the owning node's children in order and gives up at the first failure; no children means
 * success, and each exit clears the stop flag.
 */
#include "btsequencenode.h"

#include "btnode.h"

btSequenceNode::btSequenceNode()
    : btNodeType()
{
}

bool btSequenceNode::run(btCharacter *self)
{
    btNode *node = parentNode();
    for (int i = 0; i < node->childCount(); ++i) {
        if (stopFlag()) {
            setStopFlag(false);
            return false;
        }
        if (!node->child(i)->runBehavior(self)) {
            setStopFlag(false);
            return false;
        }
    }
    setStopFlag(false);
    return true;
}
