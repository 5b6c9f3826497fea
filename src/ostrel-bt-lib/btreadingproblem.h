// One thing a behaviour-tree document got wrong, as the reader met it: how
// bad it is, the line of the element as written (the line its debug line
// names) and what the reader made of it. A brain keeps every one it met.
#ifndef BTREADINGPROBLEM_H
#define BTREADINGPROBLEM_H

#include <QString>

#include "btglobal.h"

struct BOUGH_EXPORT btReadingProblem
{
    // An error leaves its element out of the trees (or the whole document
    // unread); a warning reads the element with a part of it dropped or
    // given a default.
    enum Severity { Error, Warning };

    Severity severity = Error;
    // The line on which the element's start tag begins, from 1.
    int line = 0;
    QString message;

    // "FILE:LINE: error: message" (or "warning"), as compilers write it.
    QString format(const QString &fileName) const;
};

#endif
