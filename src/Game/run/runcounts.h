// The node counts a run left in its summary.json ("trees": by tree uid,
// every node depth first with its runs, successes and failures), matched to
// the nodes of a brain read from the same document, for a picture of the
// trees with what the run did.
#ifndef RUNCOUNTS_H
#define RUNCOUNTS_H

#include <QHash>
#include <QString>

#include "btdotexport.h"

class btBrain;
class btNode;

namespace RunCounts {

// Reads the summary at path into counts, by brain's nodes. An empty string,
// or the reason it cannot be used: the file is unreadable or no summary, or
// its trees are not the brain's (the first node that differs is named).
QString read(const QString &path, btBrain *brain, QHash<const btNode *, btDotCounts> *counts);

} // namespace RunCounts

#endif
