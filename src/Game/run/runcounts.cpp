/*
 * Pairs recorded node counts with a brain's nodes by tree uid and position. read() loads the JSON,
 * groups the brain's nodes by tree and hands each recorded tree to readTree(), which checks a
 * node's name and type before storing its counts under the node's pointer. After an error, the
 * counts stored up to that point remain in the caller's hash.
 */
#include "runcounts.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include "btfactory.h"
#include "btnode.h"
#include "jsonfile.h"
#include "nodeparameters.h"

namespace RunCounts {

namespace {

// The brain's nodes by tree uid, in the order summary.json lists them.
QHash<int, QList<btNode *>> nodesByTree(btBrain *brain)
{
    // The hash keeps no order among trees, but each list keeps the order of everyNode(), on which
    // the pairing by index in readTree() depends.
    QHash<int, QList<btNode *>> trees;
    for (const NodeParameters::TreeNode &each : NodeParameters::everyNode(brain))
        trees[each.tree] << each.node;
    return trees;
}

QString readTree(const QJsonObject &tree, const QList<btNode *> &nodes, QHash<const btNode *, btDotCounts> *counts)
{
    const int uid = tree.value("tree").toInt();
    const QJsonArray listed = tree.value("nodes").toArray();
    // Equal sizes are required before the loop, since one index runs through both lists.
    if (listed.size() != nodes.size())
        return QStringLiteral("tree %1 has %2 nodes in the document, %3 in the summary").arg(uid).arg(nodes.size()).arg(listed.size());
    for (int i = 0; i < nodes.size(); ++i) {
        const QJsonObject node = listed.at(i).toObject();
        const QString name = node.value("name").toString();
        const QString key = btFactory::instance()->keyOf(nodes.at(i)->type());
        if (name != nodes.at(i)->name() || node.value("type").toString() != key)
            return QStringLiteral("tree %1, node %2 is \"%3\" (%4) in the document, \"%5\" (%6) in the summary")
                .arg(QString::number(uid), QString::number(i), nodes.at(i)->name(), key, name, node.value("type").toString());
        // A count missing from the summary reads as 0 and is not an error.
        counts->insert(nodes.at(i), btDotCounts{quint64(node.value("runs").toInteger()), quint64(node.value("successes").toInteger()),
                                                 quint64(node.value("failures").toInteger())});
    }
    return {};
}

} // namespace

QString read(const QString &path, btBrain *brain, QHash<const btNode *, btDotCounts> *counts)
{
    QJsonDocument document;
    if (const QString problem = JsonFile::read(path, &document); !problem.isEmpty())
        return problem;
    if (!document.object().value("trees").isArray())
        return QStringLiteral("no \"trees\": not a run's summary.json");
    const QHash<int, QList<btNode *>> trees = nodesByTree(brain);
    for (const QJsonValue &tree : document.object().value("trees").toArray()) {
        const int uid = tree.toObject().value("tree").toInt();
        // Checked first because value() would return an empty list for an unknown uid, and
        // readTree() would then report a node count instead of the missing tree.
        if (!trees.contains(uid))
            return QStringLiteral("tree %1 is in the summary, not in the document").arg(uid);
        const QString problem = readTree(tree.toObject(), trees.value(uid), counts);
        if (!problem.isEmpty())
            return problem;
    }
    return {};
}

} // namespace RunCounts
