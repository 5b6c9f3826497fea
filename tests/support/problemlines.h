// Checks that a brain kept one reading problem for each of its debug lines,
// in order, of the given severity, on the line the debug line names and
// with its words: the debug line without its " at line N". A mismatch fails
// the running test.
#ifndef PROBLEMLINES_H
#define PROBLEMLINES_H

#include <QStringList>

#include "btreadingproblem.h"

class btBrain;

void compareProblems(btBrain *brain, const QStringList &lines, btReadingProblem::Severity severity);

#endif
