/*
 * Inverts the result of a single subtree, run in the calling thread.
 */
#include "btnotnode.h"

#include "btfactory.h"
#include "btnode.h"
#include "chaselog.h"

Registration<btNotNode> btNotNode_registration_(new btNotNode);

btNotNode::btNotNode()
    : btNodeType()
{
}

bool btNotNode::run(btCharacter *self)
{
    btNode *node = parentNode();
    btNode *child = node ? node->child(0) : nullptr;
    if (!child) {
        CHASE_DEBUG() << "btNotNode without a child: " << (node ? node->name() : QString());
        // A missing child is reported as failure, not inverted into success.
        return false;
    }
    return !child->runBehavior(self);
}
