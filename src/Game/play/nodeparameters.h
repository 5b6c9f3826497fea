// The trees' nodes as a batch of games sees them: the names a --param may
// use, setting a parameter on every node of a name in every tree, and the
// weights of the probabilistic selectors and the nodes' counts for the
// summary.
#ifndef NODEPARAMETERS_H
#define NODEPARAMETERS_H

#include <QList>
#include <QString>
#include <QStringList>

#include "runoptions.h"

class btBrain;
class btNode;

// A probabilistic selector's weights, one per child in child order, found
// in the tree of the given uid under the node's name.
struct SelectorWeights
{
    int tree = 0;
    QString node;
    QList<float> weights;
};

// How often each node of a tree ran and how its runs ended, over the run.
struct NodeCounts
{
    QString name;
    // The key the document names its node type by.
    QString type;
    quint64 runs = 0;
    quint64 successes = 0;
    quint64 failures = 0;
};

// A tree's nodes in the order a run visits them; a tree that this one
// refers to is listed under its own uid, not again here.
struct TreeCounts
{
    int tree = 0;
    QList<NodeCounts> nodes;
};

namespace NodeParameters {

// A node of a tree, with the uid of the tree it belongs to.
struct TreeNode
{
    int tree = 0;
    btNode *node = nullptr;
};
// Every node of every tree, each once, by tree uid and then depth first; a
// node of a tree that others refer to is listed under its own tree only.
QList<TreeNode> everyNode(btBrain *brain);

// Every node name in the brain's trees, each once.
QStringList nodeNames(btBrain *brain);

// Sets parameter.property to parameter.value on every node named
// parameter.node in every tree (or in parameter.tree), converted as the
// document reader converts values. An empty string, or the reason it could
// not be set on some node (no node of that name, a node whose type has no
// such parameter, a value that does not convert to the parameter's data
// type, or a selector's weights that are not one number for each child).
QString apply(btBrain *brain, const NodeParameter &parameter);

// Every probabilistic selector's weights, by tree uid and node name, in
// tree and then depth-first order; a selector in a tree that others refer
// to is listed under its own tree only.
QList<SelectorWeights> selectorWeights(btBrain *brain);

// Every tree's nodes with their counts since they were made, by tree uid,
// depth first; a node of a tree that others refer to is listed under its
// own tree only.
QList<TreeCounts> treeCounts(btBrain *brain);

} // namespace NodeParameters

#endif
