/*
 * Returns the failure's text, so an empty string means success; *document stays untouched when the
 * file cannot be opened.
 */
#include "jsonfile.h"

#include <QFile>

QString JsonFile::read(const QString &path, QJsonDocument *document)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return file.errorString();
    QJsonParseError error;
    *document = QJsonDocument::fromJson(file.readAll(), &error);
    // A failed parse gives a null document; an empty object does not.
    if (document->isNull())
        return QStringLiteral("not JSON: %1 at offset %2").arg(error.errorString()).arg(error.offset);
    return QString();
}
