/*
 * Lists a tree's nodes in preorder, working from an explicit stack of pending nodes. Each node
 * taken off becomes an entry, is linked into its parent's child list and then appended, so its
 * index is the list size at that moment.
 */
#include "bttreeshape.h"

#include <QHash>

#include "btfactory.h"
#include "btnode.h"

QList<btShapeEntry> btTreeShape(btNode *root, const QSet<const btNode *> &boundaries)
{
    QList<btShapeEntry> entries;
    if (!root)
        return entries;
    btFactory *factory = btFactory::instance();
    QHash<const btNode *, int> met;

    struct Pending
    {
        btNode *node;
        int parent;
        int depth;
    };
    QList<Pending> pending{{root, -1, 0}};
    while (!pending.isEmpty()) {
        const Pending next = pending.takeLast();
        btShapeEntry entry;
        entry.node = next.node;
        entry.parent = next.parent;
        entry.depth = next.depth;
        entry.name = next.node->name();
        entry.typeKey = factory->keyOf(next.node->type());
        entry.firstMet = met.value(next.node, -1);
        entry.boundary = next.parent >= 0 && boundaries.contains(next.node);
        const int index = int(entries.size());
        if (next.parent >= 0)
            entries[next.parent].children.append(index);
        if (entry.firstMet < 0 && !entry.boundary) {
            met.insert(next.node, index);
            const QList<btNode *> children = next.node->children();
            // Pushed last to first because takeLast() takes the newest: children a, b are pushed
            // as b, a and listed as a, b.
            for (qsizetype i = children.size() - 1; i >= 0; --i)
                pending.append({children.at(i), index, next.depth + 1});
        }
        entries.append(entry);
    }
    return entries;
}
