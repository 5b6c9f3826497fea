/*
 * Takes a picture of the maze, from the screen, from the widget or straight from the scene, and
 * stores it as a PNG. Both ways of saving end in the same step, which encodes in memory, writes
 * the file and reports a failure.
 */
#include "screenshot.h"

#include <QBuffer>
#include <QGraphicsScene>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QPixmap>
#include <QScreen>
#include <QWidget>

#include "chaselog.h"
#include "wholefile.h"

namespace {

// A full disk or a write error leaves no empty or cut-off PNG behind (and
// an earlier file of the name as it was).
bool savePng(const QImage &picture, const QString &fileName, QString *reason)
{
    const QString problem = Screenshot::writePng(picture, fileName);
    if (problem.isEmpty())
        return true;
    // The debug line appears even when the caller passes no reason.
    CHASE_DEBUG() << "Could not save screenshot " << fileName;
    if (reason)
        *reason = problem;
    return false;
}

} // namespace

namespace Screenshot {

QString fileName(int number)
{
    // The number becomes text before it is padded, so zeros go in front of a sign too: -7 gives
    // "game000-7.png".
    return QStringLiteral("game%1.png").arg(QStringLiteral("%1").arg(number), 5, QLatin1Char('0'));
}

bool save(QWidget *view, const QString &fileName, QString *reason)
{
    if (!view) {
        CHASE_DEBUG() << "Could not save screenshot " << fileName << ": no view";
        if (reason)
            *reason = QStringLiteral("no view");
        return false;
    }
    QPixmap picture;
    QScreen *screen = view->screen();
    if (!screen)
        screen = QGuiApplication::primaryScreen();
    if (screen)
        picture = screen->grabWindow(view->winId());
    // grab() paints the widget into a pixmap and needs no picture from the screen.
    if (picture.isNull() || picture.width() <= 0 || picture.height() <= 0)
        picture = view->grab();
    return savePng(picture.toImage(), fileName, reason);
}

bool saveScene(QGraphicsScene *scene, const QSize &size, const QString &fileName, QString *reason)
{
    QImage picture(size, QImage::Format_RGB32);
    picture.fill(Qt::white);
    const QRectF source = scene->sceneRect();
    // A 600 by 400 scene in an 800 by 600 picture starts at (100, 100). A larger scene gets a
    // negative corner and is cropped equally on opposite sides.
    const QPointF corner((size.width() - source.width()) / 2, (size.height() - source.height()) / 2);
    QPainter painter(&picture);
    scene->render(&painter, QRectF(corner, source.size()), source);
    painter.end();
    return savePng(picture, fileName, reason);
}

} // namespace Screenshot

namespace InterestPanel {

QString fieldText(float value)
{
    // The last digit is rounded, so 0.99996 shows as "1.0000".
    return QStringLiteral("%1").arg(double(value), 0, 'f', 4);
}

} // namespace InterestPanel

QString Screenshot::writePng(const QImage &picture, const QString &fileName)
{
    QByteArray png;
    QBuffer buffer(&png);
    // The format is named because a buffer has no file suffix to tell it. A null picture fails
    // here, before the file is touched.
    if (!buffer.open(QIODevice::WriteOnly) || !picture.save(&buffer, "PNG"))
        return QStringLiteral("the picture could not be encoded as PNG");
    return WholeFile::write(fileName, png);
}
