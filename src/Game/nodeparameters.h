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
#include "runsummary.h"

class btBrain;
class btNode;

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
// such parameter, or a selector's weights that are not one number for each
// child).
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
