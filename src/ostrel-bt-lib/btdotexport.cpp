#include "btdotexport.h"

#include <QHash>
#include <QSet>

#include "btbrain.h"
#include "btnode.h"
#include "bttreeshape.h"

namespace {

// A DOT string literal, quotes included.
QString quoted(const QString &text)
{
    QString escaped;
    escaped.reserve(text.size() + 2);
    escaped += u'"';
    for (const QChar c : text) {
        if (c == u'"' || c == u'\\')
            escaped += u'\\';
        if (c == u'\n')
            escaped += QStringLiteral("\\n");
        else if (c != u'\r')
            escaped += c;
    }
    escaped += u'"';
    return escaped;
}

} // namespace

QString btTreesAsDot(btBrain *brain)
{
    QString dot = QStringLiteral("digraph trees {\n"
                                 "  node [shape=box, fontname=\"sans-serif\"];\n"
                                 "  edge [arrowsize=0.6];\n");
    const QList<int> uids = brain->behaviorTreeUids();
    QSet<const btNode *> roots;
    for (const int uid : uids)
        roots.insert(brain->getBehaviorTree(uid));

    // Node names in DOT, one per node of the brain, a shared root included.
    QHash<const btNode *, QString> ids;
    const auto idOf = [&ids](const btNode *node) {
        auto at = ids.find(node);
        if (at == ids.end())
            at = ids.insert(node, QStringLiteral("n%1").arg(ids.size()));
        return *at;
    };
    // Edges that leave their cluster, written after every cluster: an edge
    // inside a cluster would draw a node it names into that cluster.
    QStringList crossing;
    for (const int uid : uids) {
        btNode *root = brain->getBehaviorTree(uid);
        const QList<btShapeEntry> shape = btTreeShape(root, roots);
        dot += QStringLiteral("  subgraph cluster_%1 {\n    label=%2;\n")
                   .arg(uid < 0 ? QStringLiteral("m%1").arg(-qint64(uid)) : QString::number(uid),
                        quoted(QStringLiteral("%1: %2").arg(uid).arg(root->name())));
        for (const btShapeEntry &entry : shape) {
            if (entry.boundary || entry.firstMet >= 0)
                continue;
            const QString label = entry.typeKey.isEmpty() ? entry.name : entry.name + u'\n' + entry.typeKey;
            dot += QStringLiteral("    %1 [label=%2];\n").arg(idOf(entry.node), quoted(label));
        }
        for (const btShapeEntry &entry : shape) {
            if (entry.parent < 0)
                continue;
            const QString edge = QStringLiteral("%1 -> %2").arg(idOf(shape.at(entry.parent).node), idOf(entry.node));
            if (entry.boundary)
                crossing.append(QStringLiteral("  ") + edge + QStringLiteral(" [style=dashed];\n"));
            else
                dot += QStringLiteral("    ") + edge + QStringLiteral(";\n");
        }
        dot += QStringLiteral("  }\n");
    }
    for (const QString &edge : std::as_const(crossing))
        dot += edge;
    dot += QStringLiteral("}\n");
    return dot;
}
