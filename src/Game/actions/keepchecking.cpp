/*
 * Turns a one-time test into a waiting one by rerunning a child subtree on move events.
 */
#include "keepchecking.h"

#include "btfactory.h"
#include "btnode.h"
#include "chaselog.h"
#include "enemy.h"
#include "eventwatch.h"

Registration<keepChecking> keepChecking_registration_(new keepChecking);

keepChecking::keepChecking()
    : btNodeType()
{
}

bool keepChecking::run(btCharacter *self)
{
    btNode *node = parentNode();
    if (!node || !node->child(0)) {
        CHASE_DEBUG() << "keepChecking without a child: " << (node ? node->name() : QString());
        // This early exit clears the flag too, so that both ways out leave it lowered.
        setStopFlag(false);
        return false;
    }
    Enemy *controller = controllerOf(self);
    const bool holds = watchMoveEvents(this, controller, [node, self] {
        CHASE_DEBUG() << "is close enough";
        // Looked up again for each test; a child gone by then counts as a test not passed.
        btNode *child = node->child(0);
        if (!child || !child->runBehavior(self))
            return false;
        CHASE_DEBUG() << "yes it is";
        return true;
    }, EventsWhileTesting::PassedOver);
    setStopFlag(false);
    return holds;
}
