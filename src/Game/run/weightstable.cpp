/*
 * Writes one row per selector weight after a game, gathering all rows first and sending them in a
 * single write. open() has to succeed before append(), which fails on a closed file. A later
 * success does not clear the message in errorString(), so it means something only after a false
 * result.
 */
#include "weightstable.h"

#include "floattext.h"
#include "resultstable.h"

WeightsTable::WeightsTable(const QString &fileName)
    : file(fileName)
{
}

bool WeightsTable::open()
{
    // Unbuffered, so that a short write shows in the byte count at once and not at a later flush.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate | QIODevice::Unbuffered)) {
        error = QStringLiteral("could not write %1: %2").arg(file.fileName(), file.errorString());
        return false;
    }
    const QByteArray header("game,tree,node,child,weight\r\n");
    if (file.write(header) != header.size()) {
        error = QStringLiteral("could not write %1: %2").arg(file.fileName(), file.errorString());
        return false;
    }
    return true;
}

bool WeightsTable::append(int game, const QList<SelectorWeights> &selectors)
{
    QString rows;
    for (const SelectorWeights &selector : selectors) {
        for (int child = 0; child < selector.weights.size(); ++child) {
            // One pass of arg(): a node name may hold "%1".
            rows += QStringLiteral("%1,%2,%3,%4,%5\r\n")
                        .arg(QString::number(game), QString::number(selector.tree), ResultsTable::field(selector.node),
                             QString::number(child), FloatText::shortest(selector.weights.at(child)));
        }
    }
    const QByteArray bytes = rows.toUtf8();
    // Without any weights, zero bytes written equals zero asked for, and an open file still gives
    // true.
    if (!file.isOpen() || file.write(bytes) != bytes.size()) {
        error = QStringLiteral("could not write %1: %2").arg(file.fileName(), file.errorString());
        return false;
    }
    return true;
}

QString WeightsTable::errorString() const
{
    return error;
}
