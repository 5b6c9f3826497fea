// Writes a brain's trees as one Graphviz DOT graph: one cluster per tree,
// labelled with its uid and name, each node boxed with its name and its node
// type's key. A tree that other trees reference is drawn once, in its own
// cluster, with an edge from each referring node to its root.
#ifndef BTDOTEXPORT_H
#define BTDOTEXPORT_H

#include <QString>

#include "btglobal.h"

class btBrain;

BOUGH_EXPORT QString btTreesAsDot(btBrain *brain);

#endif
