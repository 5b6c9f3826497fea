// Reading a JSON file that a run wrote (a learned state, a summary.json).
#ifndef JSONFILE_H
#define JSONFILE_H

#include <QJsonDocument>
#include <QString>

namespace JsonFile {

// The document in the file at path into *document; an empty string, or
// why it could not be read ("not JSON: ..." when it is not).
QString read(const QString &path, QJsonDocument *document);

} // namespace JsonFile

#endif
