#include "gamelogreader.h"

#include <QFile>
#include <limits>
#include <sys/stat.h>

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

// A row begins with its first visit count: digits, then ":".
bool beginsAsRow(QByteArrayView start)
{
    qsizetype digits = 0;
    while (digits < start.size() && start[digits] >= '0' && start[digits] <= '9')
        ++digits;
    return digits > 0 && digits < start.size() && start[digits] == ':';
}

// The text as a reason quotes it: control characters, which would cut the
// line short (a NUL ends a C string) or move the terminal, as \xNN.
QString shown(const QString &text)
{
    QString result;
    result.reserve(text.size());
    for (const QChar c : text) {
        if (c.unicode() < 0x20 || c.unicode() == 0x7f)
            result += QStringLiteral("\\x%1").arg(c.unicode(), 2, 16, QLatin1Char('0'));
        else
            result += c;
    }
    return result;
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
        return QStringLiteral("%1 is not a number: \"%2\"").arg(name, shown(text));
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
            return QStringLiteral("%1 is not a number: \"%2\"").arg(QLatin1String(figureNames[i - 2]), shown(fields.at(i)));
    }
    return QString();
}

// One line of the input, without its line end; its first bytes and nothing
// else when it is longer than a row can be.
struct Line
{
    QByteArray text;
    QByteArray start;
    bool tooLong = false;
    // Nothing was left to read.
    bool end = true;
};

Line nextLine(QIODevice &input)
{
    constexpr qint64 pieceBytes = 4096;
    constexpr qsizetype startBytes = 32;
    Line line;
    // Piece by piece, so that a line without end costs no more memory
    // than a row.
    for (QByteArray piece = input.readLine(pieceBytes); !piece.isEmpty(); piece = input.readLine(pieceBytes)) {
        if (line.end)
            line.start = piece.left(startBytes);
        line.end = false;
        if (!line.tooLong) {
            line.text += piece;
            line.tooLong = line.text.size() > maximumLineBytes + 2;
            if (line.tooLong)
                line.text.clear();
        }
        if (piece.endsWith('\n'))
            break;
    }
    while (line.text.endsWith('\n') || line.text.endsWith('\r'))
        line.text.chop(1);
    if (line.text.size() > maximumLineBytes) {
        line.tooLong = true;
        line.text.clear();
    }
    return line;
}

// Why the opened input is not read as a game log: empty when it is a file
// or a pipe (or a socket, as standard input may be).
QString specialFile(const QFile &file)
{
    struct stat status = {};
    if (::fstat(file.handle(), &status) != 0)
        return QString();
    if (S_ISREG(status.st_mode) || S_ISFIFO(status.st_mode) || S_ISSOCK(status.st_mode))
        return QString();
    return QStringLiteral("not a game log: a device, neither a file nor a pipe");
}

// A line of a game log: skipped (a header), one of the rows, or one of
// the problems.
void takeLine(const QString &fileName, int number, const Line &line, QList<Row> *rows, QStringList *problems,
              int *headers)
{
    if (line.tooLong) {
        problems->append(QStringLiteral("%1:%2: longer than a row can be (%3 bytes)")
                             .arg(fileName)
                             .arg(number)
                             .arg(maximumLineBytes));
        return;
    }
    const QString text = QString::fromUtf8(line.text);
    if (isHeader(text)) {
        ++*headers;
        return;
    }
    Row row;
    row.line = number;
    row.headersAbove = *headers;
    const QString reason = parseRow(text, &row);
    if (reason.isEmpty())
        rows->append(row);
    else
        problems->append(QStringLiteral("%1:%2: %3").arg(fileName).arg(number).arg(reason));
}

bool readCountingHeaders(const QString &fileName, QList<Row> *rows, QStringList *problems, QString *error,
                         int *headers)
{
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly)) {
        *error = QStringLiteral("%1: cannot be opened: %2").arg(fileName, file.errorString());
        return false;
    }
    if (const QString refused = specialFile(file); !refused.isEmpty()) {
        *error = QStringLiteral("%1: %2").arg(fileName, refused);
        return false;
    }
    int number = 0;
    bool anyLine = false;
    for (Line line = nextLine(file); !line.end; line = nextLine(file)) {
        ++number;
        if (line.text.isEmpty() && !line.tooLong)
            continue;
        // The first line tells a log from any other file: the rows of a
        // table or a text would each be named as bad, and score nothing.
        if (!anyLine && !isHeader(QString::fromUtf8(line.start)) && !beginsAsRow(line.start)) {
            *error = QStringLiteral("%1: not a game log: line %2 is neither a header (\";Board;...\") nor a row")
                         .arg(fileName)
                         .arg(number);
            return false;
        }
        anyLine = true;
        takeLine(fileName, number, line, rows, problems, headers);
    }
    if (file.error() != QFileDevice::NoError) {
        *error = QStringLiteral("%1: cannot be read: %2").arg(fileName, file.errorString());
        return false;
    }
    if (!anyLine)
        *error = QStringLiteral("%1: not a game log: it holds no line").arg(fileName);
    return anyLine;
}

} // namespace

bool read(const QString &fileName, QList<Row> *rows, QStringList *problems, QString *error)
{
    int headers = 0;
    return readCountingHeaders(fileName, rows, problems, error, &headers);
}

bool readLastRun(const QString &fileName, QList<Row> *rows, QStringList *problems, QString *error)
{
    QList<Row> all;
    int headers = 0;
    if (!readCountingHeaders(fileName, &all, problems, error, &headers))
        return false;
    for (const Row &row : std::as_const(all)) {
        if (row.headersAbove == headers)
            rows->append(row);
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
