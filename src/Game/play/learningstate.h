// What learning keeps between games, as a file: every probabilistic
// selector's per-child records (scores, weights, success and failure
// counts) and every learning node's own state, by tree uid and node name.
// A training run writes it at its end (--save-learning); a later run starts
// from it (--load-learning), and may run without changing it
// (--freeze-learning), as an evaluation does.
//
// Nodes are matched by tree uid, node name and, for a name that a tree
// uses more than once, its place among the nodes of that name (depth
// first). Weights go through the file as the doubles of their floats, so
// a loaded weight is the saved one bit for bit.
#ifndef LEARNINGSTATE_H
#define LEARNINGSTATE_H

#include <QJsonObject>
#include <QList>
#include <QString>

#include "runoptions.h"

class btBrain;

namespace LearningState {

// The learning state of every tree of brain.
QJsonObject capture(btBrain *brain);
// Writes capture(brain) to path (atomically); an empty string, or the
// reason it could not be written.
QString save(btBrain *brain, const QString &path);

// Sets brain's learning state from the file at path. An empty string, or
// the one reason it was refused, naming the node or tree that one side has
// and the other has not (nothing is changed then).
QString load(btBrain *brain, const QString &path);
// As load(), from a state already read.
QString apply(btBrain *brain, const QJsonObject &state);

// From now on no selector counts its children's results and no learning
// node recomputes weights (frozen true), or they do again.
void freeze(btBrain *brain, bool frozen);

// Lines for every --param that sets the weights of a selector whose
// weights a learning node recomputes; each says what to use instead.
QStringList overriddenWeightWarnings(btBrain *brain, const QList<NodeParameter> &parameters, bool frozen);

} // namespace LearningState

#endif
