/*
 * Turns a brain's trees into the text of one DOT graph, plain or with run figures. Both public
 * functions lead to treesAsDot(), where a null counts pointer selects the plain labels. It gathers
 * the roots of the trees first and hands them to btTreeShape(), whose entries supply the nodes and
 * edges of each cluster; edges that cross clusters come last. One table of DOT names serves the
 * whole graph, so a node keeps its name wherever it is mentioned.
 */
#include "btdotexport.h"

#include <QHash>
#include <QSet>

#include <QMetaType>
#include <QVariant>

#include "btbrain.h"
#include "btnode.h"
#include "btnodetype.h"
#include "bttreeshape.h"

namespace {

// A DOT string literal, quotes included.
QString quoted(const QString &text)
{
    QString escaped;
    escaped.reserve(text.size() + 2);
    escaped += u'"';
    for (const QChar c : text) {
        // Quotes and backslashes get a backslash, a line feed becomes the two characters \n that
        // DOT draws as a line break, and a carriage return is dropped.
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

// The label and attributes of one node of the plain graph.
QString plainNode(const btShapeEntry &entry)
{
    const QString label = entry.typeKey.isEmpty() ? entry.name : entry.name + u'\n' + entry.typeKey;
    return QStringLiteral("label=%1").arg(quoted(label));
}

// The parameters the document set on the node's type, "name = value" each.
// A parameter the tree left unset still holds its type's name.
QStringList parametersOf(const btNode *node)
{
    QStringList lines;
    const btNodeType *type = node->type();
    if (!type)
        return lines;
    for (const QByteArray &name : type->dynamicPropertyNames()) {
        const QVariant value = type->property(name.constData());
        QString text;
        // Lists are handled first because toString() gives an empty text for them.
        if (value.typeId() == QMetaType::QVariantList || value.typeId() == QMetaType::QStringList)
            text = value.toStringList().join(QStringLiteral(", "));
        else if (QMetaType::fromName(value.toString().toUtf8()).isValid())
            continue;
        else
            text = value.toString();
        lines << QString::fromUtf8(name) + QStringLiteral(" = ") + text;
    }
    return lines;
}

QString shapeOf(const btNode *node)
{
    const btNodeType *type = node->type();
    // A node without a type is treated like an unusable one and gets the plain box.
    switch (type ? type->type() : btNodeType::UnusableNodeType) {
    case btNodeType::ActionNodeType:
        return QStringLiteral("shape=box, style=\"rounded,filled\"");
    case btNodeType::ConditionNodeType:
        return QStringLiteral("shape=ellipse, style=filled");
    case btNodeType::DecoratorNodeType:
        return QStringLiteral("shape=hexagon, style=filled");
    case btNodeType::CompositeNodeType:
    case btNodeType::ReferenceNodeType:
    case btNodeType::UnusableNodeType:
        break;
    }
    // A tree's root, made as a sequence, carries no category.
    return QStringLiteral("shape=box, style=filled");
}

// Red at 0, through yellow, to green at 1, pale enough for black text.
QString fillOf(const btDotCounts &counts)
{
    const quint64 ended = counts.successes + counts.failures;
    if (ended == 0)
        return QStringLiteral("\"#dddddd\"");
    // The colour is hue, saturation and value, with the hue a third of the rate: 0 gives 0.000
    // (red), 0.5 gives 0.167 (yellow) and 1 gives 0.333 (green).
    const double rate = double(counts.successes) / double(ended);
    return QStringLiteral("\"%1 0.45 1\"").arg(rate / 3.0, 0, 'f', 3);
}

QString countedNode(const btShapeEntry &entry, const QHash<const btNode *, btDotCounts> &counts)
{
    // A node missing from counts yields a default btDotCounts, all zeros, and so "runs 0" on grey.
    const btDotCounts count = counts.value(entry.node);
    QStringList label{entry.name};
    if (!entry.typeKey.isEmpty())
        label << entry.typeKey;
    // The rate is taken over ended runs, not over all runs: 5 runs with 3 successes and 1 failure
    // read "runs 5, success 75.0%".
    const quint64 ended = count.successes + count.failures;
    label << (ended == 0 ? QStringLiteral("runs %1").arg(count.runs)
                         : QStringLiteral("runs %1, success %2%").arg(count.runs).arg(100.0 * double(count.successes) / double(ended), 0, 'f', 1));
    label << parametersOf(entry.node);
    // One arg() call with all the texts replaces the markers in a single pass, so a "%1" inside a
    // name or parameter stays as it is.
    return QStringLiteral("label=%1, %2, fillcolor=%3").arg(quoted(label.join(u'\n')), shapeOf(entry.node), fillOf(count));
}

QString treesAsDot(btBrain *brain, const QHash<const btNode *, btDotCounts> *counts)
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
    // Names are given out at first mention, n0, n1 and so on. A root met as the target of a
    // reference may thus be named before its own cluster is written, and keeps that name there.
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
        // An unquoted DOT name cannot contain a minus sign, so uid -3 becomes cluster_m3. Widening
        // to 64 bits first lets even the smallest int be negated.
        dot += QStringLiteral("  subgraph cluster_%1 {\n    label=%2;\n")
                   .arg(uid < 0 ? QStringLiteral("m%1").arg(-qint64(uid)) : QString::number(uid),
                        quoted(QStringLiteral("%1: %2").arg(uid).arg(root->name())));
        for (const btShapeEntry &entry : shape) {
            // Another tree's root belongs to its own cluster, and a node met before already has
            // its statement; both still get their edges in the next loop.
            if (entry.boundary || entry.firstMet >= 0)
                continue;
            const QString attributes = counts ? countedNode(entry, *counts) : plainNode(entry);
            dot += QStringLiteral("    %1 [%2];\n").arg(idOf(entry.node), attributes);
        }
        for (const btShapeEntry &entry : shape) {
            // A negative parent marks an entry with nothing above it; otherwise parent is an index
            // into shape.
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

} // namespace

QString btTreesAsDot(btBrain *brain)
{
    return treesAsDot(brain, nullptr);
}

QString btTreesAsDot(btBrain *brain, const QHash<const btNode *, btDotCounts> &counts)
{
    return treesAsDot(brain, &counts);
}
