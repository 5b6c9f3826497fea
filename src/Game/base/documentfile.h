// Reading the behaviour-tree document from disk. Only a regular file of at
// most maxBytes is read: a pipe, a device or a directory named as the
// document is refused before a byte is read, and opening never blocks
// (a pipe with no writer would otherwise hold the program before it has a
// window).
#ifndef DOCUMENTFILE_H
#define DOCUMENTFILE_H

#include <QByteArray>
#include <QString>

namespace DocumentFile {

// The largest document read: 64 MB.
constexpr qint64 maxBytes = qint64(64) * 1024 * 1024;

enum class Outcome {
    Read,
    // Missing, or the system would not open it.
    CannotOpen,
    // Open, but no regular file or larger than maxBytes.
    Refused
};

struct Result {
    Outcome outcome = Outcome::CannotOpen;
    // The document's text when read.
    QString text;
    // Why it was not read ("not a regular file", "larger than 64 MB", or the
    // system's reason).
    QString reason;
    // The bytes the text was read from, as they are on disk (the text is
    // these bytes as a text-mode file reads them).
    QByteArray bytes;
};

// Reads path as text, as a text-mode QFile and QTextStream would.
Result read(const QString &path);

} // namespace DocumentFile

#endif
