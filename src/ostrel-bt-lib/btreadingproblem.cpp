/*
 * Joins file name, line, severity and message into the one-line form checkers print.
 */
#include "btreadingproblem.h"

QString btReadingProblem::format(const QString &fileName) const
{
    return QStringLiteral("%1:%2: %3: %4")
        .arg(fileName)
        .arg(line)
        .arg(severity == Error ? QStringLiteral("error") : QStringLiteral("warning"), message);
}
