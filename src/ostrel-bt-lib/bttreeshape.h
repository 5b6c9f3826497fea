// A read-only walk of a tree's shape: every node below a root in the order a
// run visits them (depth first, children in order), each with its name, the
// key its node type is filed under and where it hangs. A node met a second
// time (a shared tree referenced twice) is listed again, pointing at where it
// was met first, and not walked into again. The walk needs no stack frame
// per level, so trees that reference trees to any depth are walked whole.
#ifndef BTTREESHAPE_H
#define BTTREESHAPE_H

#include <QList>
#include <QSet>
#include <QString>

#include "btglobal.h"

class btNode;

struct BOUGH_EXPORT btShapeEntry
{
    btNode *node = nullptr;
    // The entry of the node this one hangs below; -1 for the root walked.
    int parent = -1;
    // Levels below the root walked.
    int depth = 0;
    QString name;
    // The key a document names the node type by ("[sequence]", a class
    // name); empty for a node without a type.
    QString typeKey;
    // The entries of the children, in child order.
    QList<int> children;
    // The entry where node was met first, when this is a later meeting;
    // -1 otherwise. The walk lists no children for a later meeting.
    int firstMet = -1;
    // Whether node is one of the boundaries the walk was given: listed as
    // a child, not walked into.
    bool boundary = false;
};

// The walk below root, root first; empty for a null root. Nodes in
// boundaries (other trees' roots, say) are listed where they are met and not
// walked into; root itself is walked into even when it is one of them.
BOUGH_EXPORT QList<btShapeEntry> btTreeShape(btNode *root, const QSet<const btNode *> &boundaries = {});

#endif
