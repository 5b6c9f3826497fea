// What the program does with a behaviour-tree document besides playing it:
// checking it for problems before a game, and writing its trees as DOT.
// Both read the document with the game's node types registered, as a game
// would, holding back the debug lines written while it is read.
#ifndef DOCUMENTCHECK_H
#define DOCUMENTCHECK_H

#include <QList>
#include <QString>
#include <memory>

#include "btreadingproblem.h"
#include "checkeddocument.h"

class btBrain;

class QTextStream;

namespace DocumentCheck {

// The exit codes of check() and dumpTrees().
enum Result { NoError = 0, ErrorFound = 1, Unreadable = 2 };

// Writes to out one line per problem, "FILE:LINE: error: message" or
// "FILE:LINE: warning: message", in the order of their lines: every problem
// the reader meets (with the line of the element as written, as its debug
// line gives it), and warnings for a tree that no figure runs and no tree
// references and for a node type declared and never used. NoError when
// there is no error, ErrorFound when there is one, Unreadable (with one
// line saying why) when the file cannot be read.
Result check(const QString &fileName, QTextStream &out);

// The brain of the document's text, read with the reader's debug lines
// held back (its problems are in readingProblems()): into held when given,
// else dropped.
std::unique_ptr<btBrain> readQuietly(const QString &text, QList<CheckedDocument::HeldLine> *held = nullptr);

// What check() reports of a brain: the reader's problems and the checker's
// own warnings, in the order of their lines.
QList<btReadingProblem> problemsOf(const btBrain &brain);
// The same when the figures run the trees figureTrees (--tree).
QList<btReadingProblem> problemsOf(const btBrain &brain, const QList<int> &figureTrees);

// Writes every tree of the document as one DOT graph to outputName ("-"
// for out). A document the reader gives up on is written as the trees it
// has, none at all when it is not XML; its problems go to errors, as
// check() writes them. Unreadable when the document cannot be read or the
// output cannot be written, ErrorFound when the document has an error.
// With countsFile (a run's summary.json of the same document) every node
// also shows its runs, success rate and parameters, its kind by its shape
// and its success rate by its colour; counts that do not fit the document
// are Unreadable, with a line naming the first node that differs.
Result dumpTrees(const QString &fileName, const QString &outputName, QTextStream &out, QTextStream &errors,
                 const QString &countsFile = QString());

} // namespace DocumentCheck

#endif
