// Runs its first child, a probabilistic selector, and then recomputes the
// selector's weights from its children's success and failure counts, so
// that children that succeed are chosen more often. Returns the child's
// result.
//
// Parameters: "alpha", the weight of the failure term against the success
// term (default 0.5), and "gamma", the share of the previous score carried
// over (default 0). Each lies in [0, 1]: one outside it is taken as the
// nearer end, one that is not finite is replaced by its default, either with
// one line naming the node the first time.
// The learning rule never stores a score or weight that is not finite.
// Without a child, or when the first child is not a probabilistic selector,
// it writes a line naming the node and learns nothing. A frozen node
// (learningFrozen) learns nothing either.
#ifndef BTLEARNINGNODE_H
#define BTLEARNINGNODE_H

#include <atomic>

#include "btnodetype.h"

class btLearningNode : public btNodeType
{
    Q_OBJECT
public:
    Q_INVOKABLE btLearningNode();

    bool run(btCharacter *self) override;
    void calculateProbability();

    static constexpr float defaultAlpha = 0.5f;
    static constexpr float defaultGamma = 0.0f;

    float combined_p = 0;
    float alpha = defaultAlpha;
    float gamma = defaultGamma;
    // The node's runs.
    qint32 tries = 0;

    // Frozen, the node runs its selector but neither counts its runs nor
    // recomputes the weights. Set before the tree's threads start.
    std::atomic<bool> learningFrozen{false};

private:
    // alpha and gamma from the node's parameters, brought into [0, 1].
    void readParameters();

    // The line about replaced parameters is written; two threads may run
    // the node at once.
    std::atomic<bool> reportedParameters{false};
};

#endif
