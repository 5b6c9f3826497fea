// Shared declarations of the behaviour-tree library: the export macro, the
// library's logging category and the btChildWeights meta type.
#ifndef BTGLOBAL_H
#define BTGLOBAL_H

#include <QLoggingCategory>
#include <QMetaType>
#include <QVariantList>

#include "bough_export.h"

// Every debug line of the library goes through this category ("bough"),
// enabled by default; QT_LOGGING_RULES="bough.debug=false" silences it.
// A silenced line is not formatted at all.
BOUGH_EXPORT Q_DECLARE_LOGGING_CATEGORY(lcBough)
#define BOUGH_DEBUG qCDebug(lcBough).nospace().noquote

// Names a node parameter that is a list of numbers given in child elements.
// No value of it is ever stored: the reader keeps a plain QVariantList.
struct btChildWeights
{
    QVariantList childWeightList;
};
Q_DECLARE_METATYPE(btChildWeights)

// Registers btChildWeights under its name; safe to call any number of times.
BOUGH_EXPORT int btRegisterChildWeights();

#endif
