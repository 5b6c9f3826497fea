// What a run's figures depend on besides the document, the parameters and
// the seed, for summary.json: how the games were played (the engine, the
// pace, the step limit), the build that played them (version and commit)
// and the machine they ran on (cores, load). A free run's games change
// with the last two; a lockstep run's do not, and the record says which
// kind a run was.
#ifndef RUNCONDITIONS_H
#define RUNCONDITIONS_H

#include <QJsonObject>

struct RunOptions;

namespace RunConditions {

// "engine" ("lockstep" or "free"), "speed" (a number, or "max") and
// "max_steps" (null without a limit).
QJsonObject play(const RunOptions &options);
// "version", "commit" (the full hash) and "describe" (git describe), the
// last two "unknown" for a build made outside a git checkout.
QJsonObject build();
// "cores": the processors this process may run on (fewer under taskset)
// and "cores_online": those the machine has.
QJsonObject cores();
// The 1-, 5- and 15-minute load averages now; null where the system
// gives none.
QJsonValue loadAverage();

} // namespace RunConditions

#endif
