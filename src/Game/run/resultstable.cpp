/*
 * Writes one CSV row per game and keeps the latest failure as text. open() must come first: it
 * empties the file and writes the header. append() then has row() format the result, with field()
 * quoting each cell, and writeLine() put the bytes in the file. Failures end in fail(), whose
 * message stays until the next one; a later success does not clear it.
 */
#include "resultstable.h"

#include <QStringList>

#include "floattext.h"

ResultsTable::ResultsTable(const QString &fileName)
    : file(fileName)
{
}

bool ResultsTable::open()
{
    // Unbuffered: each row reaches the file in the call that writes it, and
    // a refusal shows there.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate | QIODevice::Unbuffered)) {
        fail(file.errorString());
        return false;
    }
    return writeLine(header());
}

bool ResultsTable::append(const GameResult &result)
{
    if (!file.isOpen()) {
        fail(QStringLiteral("the file is not open"));
        return false;
    }
    return writeLine(row(result));
}

QString ResultsTable::errorString() const
{
    return error;
}

// The column order must match the list in row(); nothing checks one against the other.
QString ResultsTable::header()
{
    return QStringLiteral("game,outcome,guard_steps,player_steps,goals,duration_ms,interest,challenge,behavior_div,spatial_div,seed");
}

QString ResultsTable::row(const GameResult &result)
{
    const QStringList fields{
        QString::number(result.game),
        GameResult::outcomeName(result.outcome),
        QString::number(result.guardSteps),
        QString::number(result.playerSteps),
        QString::number(result.goals),
        QString::number(result.durationMs),
        FloatText::shortest(result.interest),
        FloatText::shortest(result.challenge),
        FloatText::shortest(result.behaviorDiversity),
        FloatText::shortest(result.spatialDiversity),
        QString::number(result.seed),
    };
    QStringList cells;
    for (const QString &text : fields)
        cells << field(text);
    return cells.join(QLatin1Char(','));
}

QString ResultsTable::field(const QString &text)
{
    if (!text.contains(QLatin1Char(',')) && !text.contains(QLatin1Char('"')) && !text.contains(QLatin1Char('\r'))
        && !text.contains(QLatin1Char('\n')))
        return text;
    // Inner quotes are doubled before the outer ones are added: a"b becomes "a""b".
    QString doubled = text;
    doubled.replace(QLatin1Char('"'), QStringLiteral("\"\""));
    return QLatin1Char('"') + doubled + QLatin1Char('"');
}

bool ResultsTable::writeLine(const QString &line)
{
    const QByteArray bytes = (line + QStringLiteral("\r\n")).toUtf8();
    // The row's first byte, to which a failed write cuts the file back.
    const qint64 start = file.pos();
    // A short write sets no error; the next attempt meets the reason (a
    // full disk, the file size limit) or finishes the row.
    qint64 done = 0;
    while (done < bytes.size()) {
        const qint64 written = file.write(bytes.constData() + done, bytes.size() - done);
        if (written <= 0)
            break;
        done += written;
    }
    if (done == bytes.size())
        return true;

    // The reason is taken before the error is cleared and before resize() or seek() can set
    // another.
    QString reason = file.error() != QFileDevice::NoError ? file.errorString() : QStringLiteral("nothing was written");
    file.unsetError();
    // The seek matters as much as the cut: if 20 bytes of a row at 500 were written, the next row
    // must start at 500, not 520.
    if (done > 0 && !(file.resize(start) && file.seek(start))) {
        reason += QStringLiteral("; the part written could not be removed: ") + file.errorString();
        file.unsetError();
    }
    fail(reason);
    return false;
}

void ResultsTable::fail(const QString &reason)
{
    error = QStringLiteral("could not write %1: %2").arg(file.fileName(), reason);
}
