// A tree element of a document's trees section, as a checker needs it: its
// uid and name, where it stands, and whether another tree references it.
#ifndef BTTREEDECLARATION_H
#define BTTREEDECLARATION_H

#include <QString>

struct btTreeDeclaration
{
    int uid = 0;
    QString name;
    // The line on which the tree's start tag begins, from 1.
    int line = 0;
    // Whether the tree's root hangs below a node of some tree: a reference
    // to its uid was read. A tree whose uid a later tree took again is never
    // referenced, since references reach the later one.
    bool referenced = false;
};

#endif
