// A node type definition of a document's node types section, as a checker
// needs it: the key it defines, where, and whether any node of the trees
// section names that key.
#ifndef BTNODETYPEDECLARATION_H
#define BTNODETYPEDECLARATION_H

#include <QString>

struct btNodeTypeDeclaration
{
    // The "classname" attribute: the registry key the definition describes.
    QString key;
    // The line on which the definition's start tag begins, from 1.
    int line = 0;
    // Whether a node or decorator element of the trees section has this key
    // as its "nodetype", whether or not that element could be read.
    bool used = false;
};

#endif
