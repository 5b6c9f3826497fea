// What a probabilistic selector keeps about one child: its raw score, its
// selection weight and how often it succeeded and failed.
#ifndef STATNODE_H
#define STATNODE_H

#include <QtGlobal>

struct StatNode
{
    // Set to 1/n when the children are complete, then by a learning node.
    float p = 0.5f;
    // The width of the child's interval in the draw.
    float wp = 0.5f;
    // 1 + successful runs, 1 + failed runs.
    qint32 succes = 1;
    qint32 fail = 1;
    qint32 visits = 0;
    // The p before the last learning step.
    float old_p = 0.0f;
    // Failed during the current run and out of the draw.
    bool visited = false;
};

#endif
