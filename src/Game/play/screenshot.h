// The numbered screenshots of the maze view, saved at every new game, and
// the text of the interest panel's fields.
#ifndef SCREENSHOT_H
#define SCREENSHOT_H

#include <QString>

class QGraphicsScene;
class QImage;
class QSize;
class QWidget;

namespace Screenshot {

// "game%1.png", the number right-aligned in 5 characters padded with '0'
// (game00007.png); longer numbers keep all their digits.
QString fileName(int number);

// Saves the pixels of view's native window as it is shown, as a PNG under
// fileName. Where the window system yields no picture (a display-less
// platform), the view renders itself instead. A file that cannot be written
// whole (no permission, a full disk) leaves one debug line naming it and
// gives false, with the reason in reason when given; nothing is left under
// fileName then but what was there before.
bool save(QWidget *view, const QString &fileName, QString *reason = nullptr);

// For a run without a window: the scene drawn 1:1, centred on white, into
// a picture of size (the maze view's), saved as save() saves one.
bool saveScene(QGraphicsScene *scene, const QSize &size, const QString &fileName, QString *reason = nullptr);
// Writes picture as a PNG file whole or not at all; an empty string, or the
// reason. The PNG is encoded in memory first, so that a full disk fails the
// file's write and never the encoder midway.
QString writePng(const QImage &picture, const QString &fileName);

} // namespace Screenshot

namespace InterestPanel {

// A measure as the panel shows it: widened to double, always four decimals,
// so that the fields line up ("0.3333", "0.2500", "0.0000", "1.0000").
QString fieldText(float value);

} // namespace InterestPanel

#endif
