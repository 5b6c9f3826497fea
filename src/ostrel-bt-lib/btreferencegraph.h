// The trees of a document as the reader joins them through references: one
// vertex per tree root, one edge per tree that a tree refers to. The reader
// asks before each reference whether it would make a tree contain itself,
// which it would when the tree named already reaches the tree the
// reference stands in. The question is answered by searching from both
// ends at once, one tree at a time from each, so it costs what the smaller
// side of the answer costs: a chain of references is read in time linear
// in its length, whichever way it runs.
#ifndef BTREFERENCEGRAPH_H
#define BTREFERENCEGRAPH_H

#include <QHash>
#include <QList>
#include <QSet>

class btNode;

class btReferenceGraph
{
public:
    // Whether a reference to the tree of root to, standing in the tree of
    // root from, would close a cycle: from and to are the same tree, or to
    // reaches from.
    bool wouldCloseCycle(btNode *from, btNode *to);
    // A reference from the tree of root from to the tree of root to.
    void addReference(btNode *from, btNode *to);

private:
    int vertexOf(btNode *root);
    // Takes the next tree of queue[*next] and marks the trees it leads to in
    // edges; true when one of them carries the other search's mark.
    bool searchStep(QList<int> &queue, qsizetype *next, const QList<QList<int>> &edges, QList<quint32> &mark,
                    const QList<quint32> &otherMark);

    QHash<btNode *, int> vertices;
    QList<QList<int>> referencesFrom;
    QList<QList<int>> referencesTo;
    QSet<quint64> edges;
    // Search marks: a vertex is marked in this search when it holds stamp.
    QList<quint32> forwardMark;
    QList<quint32> backwardMark;
    quint32 stamp = 0;
};

#endif
