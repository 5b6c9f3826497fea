/*
 * Defines the one category object that CHASE_DEBUG logs through.
 */
#include "chaselog.h"

Q_LOGGING_CATEGORY(lcChase, "chase")
