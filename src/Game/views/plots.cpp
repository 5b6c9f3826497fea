#include "plots.h"

#include <QDir>
#include <QGraphicsScene>
#include <QImage>
#include <QPainter>

#include "board.h"
#include "visitsheatmap.h"

namespace {

// Draws the scene into an image of the given size, on white; the scene is
// scaled to fill it.
QImage render(QGraphicsScene *scene, QSize size, const QRectF &source)
{
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::white);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    scene->render(&painter, QRectF(QPointF(0, 0), size), source, Qt::IgnoreAspectRatio);
    painter.end();
    return image;
}

QImage interestImage(const QList<InterestChart::Figures> &games)
{
    InterestChart chart;
    for (const InterestChart::Figures &figures : games)
        chart.appendGame(figures);
    // The chart lives in the view's scene; laid out at the image's size, it
    // renders there without the view ever being shown.
    chart.resize(Plots::interestSize);
    chart.chart()->resize(Plots::interestSize);
    chart.scene()->setSceneRect(QRectF(QPointF(0, 0), Plots::interestSize));
    return render(chart.scene(), Plots::interestSize, chart.scene()->sceneRect());
}

QImage visitsImage(Scenario *record)
{
    QGraphicsScene scene;
    auto *map = new VisitsHeatMap;
    map->setDrawsMaze(true);
    map->setRecord(record);
    scene.addItem(map);
    return render(&scene, Plots::visitsSize, map->boundingRect());
}

bool save(const QImage &image, const QString &fileName, QStringList *problems)
{
    if (image.save(fileName, "PNG"))
        return true;
    *problems << QStringLiteral("could not write %1").arg(fileName);
    return false;
}

} // namespace

QString Plots::interestFileName()
{
    return QStringLiteral("interest.png");
}

QString Plots::visitsFileName()
{
    return QStringLiteral("visits.png");
}

bool Plots::write(const QString &directory, const QList<InterestChart::Figures> &games, Scenario *record,
                  QString *error)
{
    const QDir target(directory);
    QStringList problems;
    const bool interest = save(interestImage(games), target.filePath(interestFileName()), &problems);
    const bool visits = save(visitsImage(record), target.filePath(visitsFileName()), &problems);
    if (error)
        *error = problems.join(QStringLiteral("; "));
    return interest && visits;
}
