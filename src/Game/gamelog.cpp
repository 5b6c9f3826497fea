#include "gamelog.h"

#include <QFile>
#include <QStringList>
#include <QTextStream>

#include "chaselog.h"
#include "scenario.h"
#include "scenarioset.h"

namespace {

// QTextStream's default notation for a float: the shorter of fixed and
// scientific form, 6 significant digits, no trailing zeros.
QString streamText(float value)
{
    QString text;
    QTextStream(&text) << value;
    return text;
}

bool isWritable(QFile *file)
{
    if (file && file->isOpen())
        return true;
    CHASE_DEBUG() << "Could not write to the log: it is not open";
    return false;
}

bool appendLine(QFile *file, const QString &line)
{
    const QByteArray bytes = (line + '\n').toUtf8();
    // Flushing every line shows a failure at the line that met it. What
    // could not be written stays in the file's buffer and goes out ahead of
    // the next line once the disk takes it again.
    const bool written = file->write(bytes) == bytes.size() && file->flush();
    if (!written) {
        CHASE_DEBUG() << "Could not write to " << file->fileName() << ": " << file->errorString();
        file->unsetError();
    }
    return written;
}

} // namespace

namespace GameLog {

QString header()
{
    return QStringLiteral(";Board;Killtime;Avg Killtime;Interest;Challenge;Behavior Div;Spatial Div;Max Deviation;Standard Deviation;");
}

QString row(Scenario *scenario, ScenarioSet *set)
{
    QStringList fields;
    fields << scenario->visitCountsText() << QString::number(scenario->getKillTime());
    // One after the other, in the order of the columns.
    fields << streamText(set->calcAverageKillTime());
    fields << streamText(set->calculateInterest());
    fields << streamText(set->calculateChallengeLevel());
    fields << streamText(set->calculateBehavioralDiversity());
    fields << streamText(set->calculateSpatialDiversity());
    fields << streamText(set->calcMaximumDeviation());
    fields << streamText(set->calcStandardDeviation());
    return fields.join(';');
}

bool writeHeader(QFile *file)
{
    return isWritable(file) && appendLine(file, header());
}

bool appendRow(QFile *file, Scenario *scenario, ScenarioSet *set)
{
    return isWritable(file) && appendLine(file, row(scenario, set));
}

} // namespace GameLog
