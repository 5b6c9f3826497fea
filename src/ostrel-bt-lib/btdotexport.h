// Writes a brain's trees as one Graphviz DOT graph: one cluster per tree,
// labelled with its uid and name, each node boxed with its name and its node
// type's key. A tree that other trees reference is drawn once, in its own
// cluster, with an edge from each referring node to its root.
#ifndef BTDOTEXPORT_H
#define BTDOTEXPORT_H

#include <QHash>
#include <QString>

#include "btglobal.h"

class btBrain;
class btNode;

BOUGH_EXPORT QString btTreesAsDot(btBrain *brain);

// How often a node ran in some run, and how its runs ended.
struct BOUGH_EXPORT btDotCounts
{
    quint64 runs = 0;
    quint64 successes = 0;
    quint64 failures = 0;
};

// The same graph with what a run did: each node's label also gives its runs
// and success rate (from counts; a node missing there ran 0 times) and the
// parameters its document set, its shape says its kind (composite: box,
// decorator: hexagon, condition: ellipse, action: rounded box) and its fill
// its success rate, from red (none of its runs succeeded) to green (all);
// grey for a node that never ended a run.
BOUGH_EXPORT QString btTreesAsDot(btBrain *brain, const QHash<const btNode *, btDotCounts> &counts);

#endif
