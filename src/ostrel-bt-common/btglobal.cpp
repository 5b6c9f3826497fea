/*
 * Defines the library's logging category and registers btChildWeights on the first call only.
 */
#include "btglobal.h"

Q_LOGGING_CATEGORY(lcBough, "bough")

int btRegisterChildWeights()
{
    static const int id = qRegisterMetaType<btChildWeights>("btChildWeights");
    return id;
}
