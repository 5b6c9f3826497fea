#include "wholefile.h"

#include <QSaveFile>

#include <cerrno>

namespace WholeFile {

QString write(const QString &fileName, const std::function<bool(QIODevice *)> &fill)
{
    QSaveFile file(fileName);
    if (!file.open(QIODevice::WriteOnly))
        return file.errorString();
    // commit() does not see a failure of the last buffered bytes, so they
    // are flushed first.
    errno = 0;
    const bool filled = fill(&file);
    if (filled && file.flush() && file.commit())
        return {};
    // A write that got some bytes out before the disk was full leaves the
    // device without a reason ("Unknown error"): the system's is in errno.
    const int failure = errno;
    if (failure != 0)
        return qt_error_string(failure);
    if (!filled && file.error() == QFileDevice::NoError)
        return QStringLiteral("the contents could not be made");
    return file.errorString();
}

QString write(const QString &fileName, const QByteArray &bytes)
{
    return write(fileName, [&bytes](QIODevice *device) { return device->write(bytes) == bytes.size(); });
}

} // namespace WholeFile
