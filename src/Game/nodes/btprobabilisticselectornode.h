// A selector that tries its children in a random order drawn from
// per-child weights: it picks a child by weighted chance, runs it, and on a
// failure draws again among the children not yet tried, once per child.
// Succeeds with the first child that succeeds. Counts each child's successes
// and failures for a learning node above it.
//
// The weights come from the "weights" parameter (one number per child) and
// default to 1/n. The records are read and written without a lock: one
// selector must not be run by two threads at the same time. A copy of the
// weights, published whenever they change, can be read from any thread.
#ifndef BTPROBABILISTICSELECTORNODE_H
#define BTPROBABILISTICSELECTORNODE_H

#include <QList>
#include <atomic>
#include <memory>

#include "btnodetype.h"
#include "statnode.h"

class btProbSelectorNode : public btNodeType
{
    Q_OBJECT
public:
    Q_INVOKABLE btProbSelectorNode();
    ~btProbSelectorNode() override;

    void appendingChild(int index) override;
    void removingChild(int index) override;
    void childrenAdded() override;
    bool run(btCharacter *self) override;

    // One record per child, in child order; owned by the selector.
    QList<StatNode *> probStats;

    // Copies every child's weight (wp) where publishedWeights() reads it; called by
    // the thread that changed them.
    void publishWeights();
    // The weights last published, in child order; any thread.
    QList<float> publishedWeights() const;

    // Frozen, the selector still draws by its weights but counts no
    // success or failure: an evaluation leaves what was learned as it was.
    // Set before the tree's threads start.
    std::atomic<bool> learningFrozen{false};

protected:
    // One draw, an integer in 0..32767, from the calling thread's generator.
    virtual int draw();

private:
    // Made when the children are complete, before any run; readers see at
    // most publishedCount entries.
    std::unique_ptr<std::atomic<float>[]> published;
    std::atomic<int> publishedCount{0};
};

#endif
