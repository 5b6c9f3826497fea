/*
 * Gathers the way the games were played, the build and the machine's state as JSON values. The
 * functions share no state and need no order, but cores() and loadAverage() report the moment they
 * are called.
 */
#include "runconditions.h"

#include <QJsonArray>

#include <cstdlib>
#include <sched.h>
#include <unistd.h>

#include "buildcommit.h"
#include "runoptions.h"

namespace RunConditions {

QJsonObject play(const RunOptions &options)
{
    return QJsonObject{
        {"engine", options.lockstep ? "lockstep" : "free"},
        {"speed", options.maxSpeed ? QJsonValue("max") : QJsonValue(options.speed)},
        {"max_steps", options.maxSteps > 0 ? QJsonValue(options.maxSteps) : QJsonValue(QJsonValue::Null)},
    };
}

QJsonObject build()
{
    return QJsonObject{{"version", CHASE_VERSION}, {"commit", CHASE_COMMIT}, {"describe", CHASE_DESCRIBE}};
}

QJsonObject cores()
{
    const long online = sysconf(_SC_NPROCESSORS_ONLN);
    cpu_set_t allowed;
    CPU_ZERO(&allowed);
    // A failed affinity query, as when the kernel's mask is larger than cpu_set_t, falls back to
    // the processors online.
    const int available = sched_getaffinity(0, sizeof(allowed), &allowed) == 0 ? CPU_COUNT(&allowed) : int(online);
    return QJsonObject{{"cores", available}, {"cores_online", int(online)}};
}

QJsonValue loadAverage()
{
    double load[3];
    // Fewer than three samples count as none, so an array has exactly three entries.
    if (getloadavg(load, 3) != 3)
        return QJsonValue(QJsonValue::Null);
    return QJsonArray{load[0], load[1], load[2]};
}

} // namespace RunConditions
