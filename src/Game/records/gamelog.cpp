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

// Whether the file's last byte, if it has one, is not a line end. A file
// that cannot be read is taken to end its line.
bool endsInOpenLine(const QString &fileName)
{
    QFile file(fileName);
    char last = '\n';
    if (file.open(QIODevice::ReadOnly) && file.size() > 0 && file.seek(file.size() - 1))
        file.getChar(&last);
    return last != '\n';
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

Writer::Writer(QFile *file)
    : file(file)
{
    if (file && file->isOpen())
        openLine = endsInOpenLine(file->fileName());
}

bool Writer::writeHeader()
{
    return append(header());
}

bool Writer::appendRow(Scenario *scenario, ScenarioSet *set)
{
    return append(row(scenario, set));
}

bool Writer::append(const QString &line)
{
    if (!file || !file->isOpen() || !file->isWritable()) {
        CHASE_DEBUG() << "Could not write to the log: it is not open";
        return false;
    }
    pending << (line + QLatin1Char('\n')).toUtf8();
    return writePending();
}

bool Writer::writePending()
{
    if (pending.isEmpty())
        return true;
    if (!file || !file->isOpen())
        return false;
    while (!pending.isEmpty()) {
        QString reason;
        if (!writeWhole(pending.first(), &reason)) {
            CHASE_DEBUG() << "Could not write to " << file->fileName() << ": " << reason;
            return false;
        }
        pending.removeFirst();
    }
    return true;
}

bool Writer::writeWhole(const QByteArray &line, QString *reason)
{
    const QByteArray bytes = openLine ? '\n' + line : line;
    // The file is opened for appending, so the line begins at its end.
    const qint64 start = file->size();
    qint64 written = 0;
    // A short write fills what room there is; the next one says why no
    // more fits (the system's errno text).
    while (written < bytes.size()) {
        const qint64 chunk = file->write(bytes.constData() + written, bytes.size() - written);
        if (chunk <= 0)
            break;
        written += chunk;
    }
    if (written == bytes.size()) {
        openLine = false;
        return true;
    }
    *reason = file->errorString();
    file->unsetError();
    if (written > 0 && !file->resize(start)) {
        // The cut-off part stays; the next line begins on a line of its own.
        openLine = true;
        file->unsetError();
    }
    return false;
}

} // namespace GameLog
