// Writing a file whole or not at all: through a file beside it (QSaveFile)
// that replaces it only once every byte is on the disk, so that a full disk
// or a write error leaves no empty or cut-off file, and what was there
// before stays as it was.
#ifndef WHOLEFILE_H
#define WHOLEFILE_H

#include <QByteArray>
#include <QString>

#include <functional>

class QIODevice;

namespace WholeFile {

// Writes to fileName what fill() writes to the device it is given (fill
// returns false when it could not); an empty string, or the reason as the
// system gave it ("No space left on device").
QString write(const QString &fileName, const std::function<bool(QIODevice *)> &fill);
QString write(const QString &fileName, const QByteArray &bytes);

} // namespace WholeFile

#endif
