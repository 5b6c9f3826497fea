#include "btreferencegraph.h"

int btReferenceGraph::vertexOf(btNode *root)
{
    const auto found = vertices.constFind(root);
    if (found != vertices.constEnd())
        return found.value();
    const int vertex = int(referencesFrom.size());
    vertices.insert(root, vertex);
    referencesFrom.append(QList<int>());
    referencesTo.append(QList<int>());
    forwardMark.append(0);
    backwardMark.append(0);
    return vertex;
}

bool btReferenceGraph::searchStep(QList<int> &queue, qsizetype *next, const QList<QList<int>> &edges,
                                  QList<quint32> &mark, const QList<quint32> &otherMark)
{
    const int vertex = queue.at((*next)++);
    for (const int neighbour : edges.at(vertex)) {
        if (otherMark.at(neighbour) == stamp)
            return true;
        if (mark.at(neighbour) != stamp) {
            mark[neighbour] = stamp;
            queue.append(neighbour);
        }
    }
    return false;
}

bool btReferenceGraph::wouldCloseCycle(btNode *from, btNode *to)
{
    if (from == to)
        return true;
    const int source = vertexOf(to);
    const int target = vertexOf(from);
    ++stamp;
    forwardMark[source] = stamp;
    backwardMark[target] = stamp;
    // Forward from the tree named, backward from the tree the reference
    // stands in: a path exists exactly when the searches meet, and when
    // either has run out without meeting the other, none does.
    QList<int> forward{source};
    QList<int> backward{target};
    qsizetype forwardNext = 0;
    qsizetype backwardNext = 0;
    while (forwardNext < forward.size() && backwardNext < backward.size()) {
        if (searchStep(forward, &forwardNext, referencesFrom, forwardMark, backwardMark)
            || searchStep(backward, &backwardNext, referencesTo, backwardMark, forwardMark))
            return true;
    }
    return false;
}

void btReferenceGraph::addReference(btNode *from, btNode *to)
{
    const int source = vertexOf(from);
    const int target = vertexOf(to);
    // The same tree referred to again adds nothing to what reaches what.
    if (edges.contains(quint64(quint32(source)) << 32 | quint32(target)))
        return;
    edges.insert(quint64(quint32(source)) << 32 | quint32(target));
    referencesFrom[source].append(target);
    referencesTo[target].append(source);
}
