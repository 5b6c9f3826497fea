// The game's logging category ("chase"), enabled by default;
// QT_LOGGING_RULES="chase.debug=false" silences the game's debug lines.
#ifndef CHASELOG_H
#define CHASELOG_H

#include <QLoggingCategory>

Q_DECLARE_LOGGING_CATEGORY(lcChase)
#define CHASE_DEBUG qCDebug(lcChase).nospace().noquote

#endif
