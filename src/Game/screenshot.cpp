#include "screenshot.h"

#include <QGuiApplication>
#include <QPixmap>
#include <QScreen>
#include <QWidget>

#include "chaselog.h"
#include "wholefile.h"

namespace Screenshot {

QString fileName(int number)
{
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
    if (picture.isNull() || picture.width() <= 0 || picture.height() <= 0)
        picture = view->grab();
    // A full disk or a write error leaves no empty or cut-off PNG behind
    // (and an earlier file of the name as it was).
    const QString problem = WholeFile::write(fileName, [&picture](QIODevice *file) { return picture.save(file, "PNG"); });
    if (!problem.isEmpty()) {
        CHASE_DEBUG() << "Could not save screenshot " << fileName;
        if (reason)
            *reason = problem;
        return false;
    }
    return true;
}

} // namespace Screenshot

namespace InterestPanel {

QString fieldText(float value)
{
    return QStringLiteral("%1").arg(double(value), 0, 'g', 6);
}

} // namespace InterestPanel
