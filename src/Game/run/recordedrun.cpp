/*
 * Loads what an earlier run's summary.json says about its start into a RecordedRun, and hashes a
 * file in the same hexadecimal form as the recorded document hash.
 */
#include "recordedrun.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

QString RecordedRun::read(const QString &runDirectory, RecordedRun *run)
{
    QFile file(QDir(runDirectory).filePath(QStringLiteral("summary.json")));
    if (!file.open(QIODevice::ReadOnly))
        return QStringLiteral("no summary.json: %1").arg(file.errorString());
    QJsonParseError error;
    const QJsonObject summary = QJsonDocument::fromJson(file.readAll(), &error).object();
    // Only the arguments array is required; a missing key below reads as 0, false or an empty
    // string.
    if (error.error != QJsonParseError::NoError || !summary.value("arguments").isArray())
        return QStringLiteral("summary.json is no run's summary");
    // Arguments are appended, so run should arrive with an empty list.
    for (const QJsonValue &argument : summary.value("arguments").toArray())
        run->arguments << argument.toString();
    run->games = summary.value("games").toInt();
    run->hasSeed = summary.value("seed").isDouble();
    // Read as a double because toInt() gives 0 for a seed beyond the int range, such as
    // 4000000000.
    run->seed = quint32(summary.value("seed").toDouble());
    run->deterministic = summary.value("deterministic").toBool(false);
    run->documentSha256 = summary.value("document").toObject().value("sha256").toString();
    return {};
}

QString RecordedRun::sha256Of(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    QCryptographicHash hash(QCryptographicHash::Sha256);
    hash.addData(&file);
    return QString::fromLatin1(hash.result().toHex());
}
