#include "documentfile.h"

#include <QBuffer>
#include <QFile>
#include <QTextStream>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace DocumentFile {

namespace {

QString largerThanCap()
{
    return QStringLiteral("larger than %1 MB").arg(maxBytes / (1024 * 1024));
}

Result refused(const QString &reason)
{
    return {Outcome::Refused, QString(), reason, QByteArray()};
}

Result cannotOpen(int error)
{
    return {Outcome::CannotOpen, QString(), QString::fromLocal8Bit(std::strerror(error)), QByteArray()};
}

// The bytes as a text-mode file gives them, then as a text stream reads
// them.
QString textOf(QByteArray bytes)
{
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadOnly | QIODevice::Text);
    return QTextStream(buffer.readAll()).readAll();
}

} // namespace

Result read(const QString &path)
{
    // O_NONBLOCK: opening a pipe with no writer returns at once; the file's
    // kind is then judged on what was opened, not on a name that may change.
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return cannotOpen(errno);
    struct stat status = {};
    if (::fstat(fd, &status) != 0) {
        const int error = errno;
        ::close(fd);
        return cannotOpen(error);
    }
    if (!S_ISREG(status.st_mode)) {
        ::close(fd);
        return refused(QStringLiteral("not a regular file"));
    }
    if (status.st_size > maxBytes) {
        ::close(fd);
        return refused(largerThanCap());
    }

    QFile file;
    if (!file.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        return {Outcome::CannotOpen, QString(), file.errorString(), QByteArray()};
    }
    // A file that grows while it is read is still cut off at the cap.
    const QByteArray bytes = file.read(maxBytes + 1);
    if (bytes.size() > maxBytes)
        return refused(largerThanCap());
    return {Outcome::Read, textOf(bytes), QString(), bytes};
}

} // namespace DocumentFile
