/*
 * Turns a game's visit counts into CSV rows and sends them to the file in one unbuffered write.
 * open() has to succeed before append(), which refuses a closed file; both pass their text through
 * write(), and a failure leaves its message in errorString().
 */
#include "visitstable.h"

#include "board.h"

VisitsTable::VisitsTable(const QString &fileName)
    : file(fileName)
{
}

bool VisitsTable::open()
{
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate | QIODevice::Unbuffered)) {
        error = QStringLiteral("could not write %1: %2").arg(file.fileName(), file.errorString());
        return false;
    }
    return write(QStringLiteral("game,x,y,visits\r\n"));
}

bool VisitsTable::append(const GameResult &result)
{
    if (!file.isOpen()) {
        error = QStringLiteral("could not write %1: the file is not open").arg(file.fileName());
        return false;
    }
    return write(rows(result));
}

QString VisitsTable::errorString() const
{
    return error;
}

QString VisitsTable::rows(const GameResult &result)
{
    // Joined number by number: a row's four arg() calls cost more than
    // the rest of writing it.
    const QString game = QString::number(result.game) + QLatin1Char(',');
    QString text;
    // The index is x times Board::size plus y: with a size of 10, index 23 would be the cell 2,3.
    for (int index = 0; index < result.guardVisits.size(); ++index) {
        const int visits = result.guardVisits.at(index);
        if (visits > 0) {
            text += game + QString::number(index / Board::size) + QLatin1Char(',') + QString::number(index % Board::size)
                + QLatin1Char(',') + QString::number(visits) + QLatin1String("\r\n");
        }
    }
    return text;
}

bool VisitsTable::write(const QString &text)
{
    const QByteArray bytes = text.toUtf8();
    // A game without guard entries yields no bytes and counts as written.
    if (bytes.isEmpty() || file.write(bytes) == bytes.size())
        return true;
    error = QStringLiteral("could not write %1: %2").arg(file.fileName(), file.errorString());
    // Wipes the file's error text, so the message has to be built first.
    file.unsetError();
    return false;
}
