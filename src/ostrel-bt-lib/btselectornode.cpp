/*
 * Tries the children of the node that owns this type, in order, and succeeds with the first that
 * does; each exit clears the stop flag for the next run.
 */
#include "btselectornode.h"

#include "btnode.h"

btSelectorNode::btSelectorNode()
    : btNodeType()
{
}

bool btSelectorNode::run(btCharacter *self)
{
    btNode *node = parentNode();
    for (int i = 0; i < node->childCount(); ++i) {
        if (stopFlag()) {
            setStopFlag(false);
            return false;
        }
        if (node->child(i)->runBehavior(self)) {
            BOUGH_DEBUG() << "ran child: " << i;
            setStopFlag(false);
            return true;
        }
        BOUGH_DEBUG() << "could not run child: " << i;
    }
    setStopFlag(false);
    return false;
}
