#include "gamelogreader.h"

#include <QFile>
#include <limits>

#include "board.h"
#include "scenario.h"

namespace GameLogReader {

namespace {

constexpr int fieldCount = 9;

// The names of the figures after the kill time, for the reasons given.
const char *const figureNames[] = {
    "average kill time", "interest", "challenge", "behavioural diversity",
    "spatial diversity", "maximum deviation", "standard deviation",
};

bool isHeader(const QString &line)
{
    return line.startsWith(QLatin1String(";Board;"));
}

bool isDigits(QStringView text)
{
    if (text.isEmpty())
        return false;
    for (QChar c : text)
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return false;
    return true;
}

// A count as the log writes it: decimal digits only, at most a 32-bit int.
// Empty when it is one, otherwise why not.
QString parseCount(const QString &text, const QString &name, int *count)
{
    if (text.startsWith(QLatin1Char('-')) && isDigits(QStringView(text).mid(1)))
        return QStringLiteral("%1 is negative: %2").arg(name, text);
    if (!isDigits(text))
        return QStringLiteral("%1 is not a number: \"%2\"").arg(name, text);
    bool ok = false;
    const qulonglong value = text.toULongLong(&ok);
    if (!ok || value > qulonglong(std::numeric_limits<int>::max()))
        return QStringLiteral("%1 does not fit: %2").arg(name, text);
    *count = int(value);
    return QString();
}

// Empty when the line is a row, which is then in *row; otherwise why not.
QString parseRow(const QString &line, Row *row)
{
    const QStringList fields = line.split(QLatin1Char(';'));
    if (fields.size() != fieldCount)
        return QStringLiteral("expected %1 fields, found %2").arg(fieldCount).arg(fields.size());

    const QStringList countTexts = fields.at(0).split(QLatin1Char(':'));
    if (countTexts.size() != Board::cellCount)
        return QStringLiteral("expected %1 visit counts, found %2").arg(Board::cellCount).arg(countTexts.size());
    qint64 total = 0;
    row->counts.clear();
    row->counts.reserve(Board::cellCount);
    for (int i = 0; i < countTexts.size(); ++i) {
        int count = 0;
        const QString reason = parseCount(countTexts.at(i), QStringLiteral("visit count %1").arg(i + 1), &count);
        if (!reason.isEmpty())
            return reason;
        total += count;
        row->counts << count;
    }
    // The record's counters hold the total, so it must fit them too.
    if (total > std::numeric_limits<int>::max())
        return QStringLiteral("the visit counts add up to %1, which does not fit").arg(total);

    const QString reason = parseCount(fields.at(1), QStringLiteral("kill time"), &row->killTime);
    if (!reason.isEmpty())
        return reason;
    if (row->killTime != total)
        return QStringLiteral("kill time %1 is not the sum of the visit counts, %2").arg(row->killTime).arg(total);

    for (int i = 2; i < fieldCount; ++i) {
        bool ok = false;
        fields.at(i).toDouble(&ok);
        if (!ok)
            return QStringLiteral("%1 is not a number: \"%2\"").arg(QLatin1String(figureNames[i - 2]), fields.at(i));
    }
    return QString();
}

} // namespace

bool read(const QString &fileName, QList<Row> *rows, QStringList *problems, QString *error)
{
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text)) {
        *error = QStringLiteral("%1: cannot be opened: %2").arg(fileName, file.errorString());
        return false;
    }
    int number = 0;
    while (!file.atEnd()) {
        QString line = QString::fromUtf8(file.readLine());
        ++number;
        while (line.endsWith(QLatin1Char('\n')) || line.endsWith(QLatin1Char('\r')))
            line.chop(1);
        if (line.isEmpty() || isHeader(line))
            continue;
        Row row;
        row.line = number;
        const QString reason = parseRow(line, &row);
        if (reason.isEmpty())
            rows->append(row);
        else
            problems->append(QStringLiteral("%1:%2: %3").arg(fileName).arg(number).arg(reason));
    }
    if (file.error() != QFileDevice::NoError) {
        *error = QStringLiteral("%1: cannot be read: %2").arg(fileName, file.errorString());
        return false;
    }
    return true;
}

Scenario *recordOf(const Row &row, QObject *parent)
{
    auto *record = new Scenario;
    record->setParent(parent);
    // One step per cell, whatever its count: a row of large counts costs no
    // more to read back than one of small counts.
    for (int x = 0; x < Board::size; ++x)
        for (int y = 0; y < Board::size; ++y)
            record->addVisits(x, y, row.counts.value(x * Board::size + y));
    return record;
}

} // namespace GameLogReader
