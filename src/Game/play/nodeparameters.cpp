#include "nodeparameters.h"

#include <QSet>

#include "btbrain.h"
#include "btfactory.h"
#include "btnode.h"
#include "btprobabilisticselectornode.h"

namespace NodeParameters {

namespace {

// Calls visit(uid, node) for every node of every tree, each node once (a
// tree that another refers to is visited under its own uid first, since
// the roots come first).
template<typename Visit>
void forEachNode(btBrain *brain, Visit visit)
{
    if (!brain)
        return;
    QSet<btNode *> seen;
    const QList<int> uids = brain->behaviorTreeUids();
    QList<btNode *> roots;
    for (int uid : uids)
        roots << brain->getBehaviorTree(uid);
    const QSet<btNode *> rootSet(roots.cbegin(), roots.cend());
    for (int i = 0; i < uids.size(); ++i) {
        QList<btNode *> pending{roots.at(i)};
        while (!pending.isEmpty()) {
            btNode *node = pending.takeLast();
            if (!node || seen.contains(node))
                continue;
            // Another tree's root reached through a reference is that
            // tree's, visited under its own uid.
            if (node != roots.at(i) && rootSet.contains(node))
                continue;
            seen.insert(node);
            visit(uids.at(i), node);
            const QList<btNode *> children = node->children();
            for (auto child = children.crbegin(); child != children.crend(); ++child)
                pending.append(*child);
        }
    }
}

// A selector's weights must be one number for each child: a short list
// would leave the others to a default, and a text that is no number would
// be a weight of 0, both without a word. Empty when they are.
QString weightsMisfit(btNode *node, const NodeParameter &parameter)
{
    if (parameter.property != QLatin1String("weights") || !qobject_cast<btProbSelectorNode *>(node->type()))
        return {};
    const QStringList entries = parameter.value.split(QLatin1Char(','));
    for (const QString &entry : entries) {
        bool ok = false;
        entry.trimmed().toDouble(&ok);
        if (!ok)
            return QStringLiteral("weight \"%1\" is no number").arg(entry);
    }
    if (entries.size() != node->childCount())
        return QStringLiteral("%1 weights for the %2 children of \"%3\"").arg(entries.size()).arg(node->childCount()).arg(parameter.node);
    return {};
}

} // namespace

QList<TreeNode> everyNode(btBrain *brain)
{
    QList<TreeNode> nodes;
    forEachNode(brain, [&nodes](int uid, btNode *node) { nodes.append(TreeNode{uid, node}); });
    return nodes;
}

QStringList nodeNames(btBrain *brain)
{
    QStringList names;
    QSet<QString> named;
    forEachNode(brain, [&](int, btNode *node) {
        if (!named.contains(node->name())) {
            named.insert(node->name());
            names << node->name();
        }
    });
    return names;
}

QString apply(btBrain *brain, const NodeParameter &parameter)
{
    int found = 0;
    QString problem;
    forEachNode(brain, [&](int uid, btNode *node) {
        if (node->name() != parameter.node || (parameter.tree >= 0 && uid != parameter.tree))
            return;
        ++found;
        // A value that does not convert would set the type's default; weights
        // that convert must still be one for each child.
        QString misfit = btFactory::instance()->parameterTextProblem(node, parameter.property, parameter.value);
        if (misfit.isEmpty())
            misfit = weightsMisfit(node, parameter);
        if (!misfit.isEmpty()) {
            if (problem.isEmpty())
                problem = misfit;
            return;
        }
        if (!btFactory::instance()->setParameter(node, parameter.property, parameter.value)) {
            if (problem.isEmpty())
                problem = QStringLiteral("node \"%1\" has no parameter \"%2\"").arg(parameter.node, parameter.property);
            return;
        }
        // Types that read their parameters once their children are in
        // (the selector's weights) read them again.
        node->doneParsingChildren();
    });
    if (found == 0 && parameter.tree >= 0)
        return QStringLiteral("no node named \"%1\" in tree %2").arg(parameter.node).arg(parameter.tree);
    if (found == 0)
        return QStringLiteral("no node named \"%1\"").arg(parameter.node);
    return problem;
}

QList<SelectorWeights> selectorWeights(btBrain *brain)
{
    QList<SelectorWeights> selectors;
    forEachNode(brain, [&selectors](int uid, btNode *node) {
        auto *selector = qobject_cast<btProbSelectorNode *>(node->type());
        if (!selector)
            return;
        SelectorWeights weights;
        weights.tree = uid;
        weights.node = node->name();
        for (const StatNode *record : std::as_const(selector->probStats))
            weights.weights << record->wp;
        selectors << weights;
    });
    return selectors;
}

QList<TreeCounts> treeCounts(btBrain *brain)
{
    QList<TreeCounts> trees;
    forEachNode(brain, [&trees](int uid, btNode *node) {
        if (trees.isEmpty() || trees.constLast().tree != uid)
            trees.append(TreeCounts{uid, {}});
        const btNodeStatistics counts = node->statistics();
        trees.last().nodes.append(NodeCounts{node->name(), btFactory::instance()->keyOf(node->type()), counts.runs,
                                             counts.successes, counts.failures});
    });
    return trees;
}

} // namespace NodeParameters
