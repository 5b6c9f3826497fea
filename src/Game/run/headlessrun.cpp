#include "headlessrun.h"

#include <QCoreApplication>
#include <QPainter>
#include <QSize>

#include "game.h"
#include "screenshot.h"

namespace {

// The window's maze view, as its form lays it out.
constexpr QSize viewSize(350, 350);

} // namespace

HeadlessRun::HeadlessRun(const RunOptions &options, QObject *parent)
    : QObject(parent), options(options), game(new Game(this, options))
{
    // Deterministic figures test their collisions on the tick, so nothing
    // is drawn for them; free-running ones need the repaint. Those few
    // questions a tick cost less looked up among the board's items than a
    // spatial index kept up to date at every move.
    if (game->tickDriver()) {
        game->setItemIndexMethod(QGraphicsScene::NoIndex);
        return;
    }
    canvas = QImage(game->sceneRect().size().toSize(), QImage::Format_RGB32);
    connect(game, &QGraphicsScene::changed, this, &HeadlessRun::repaint);
}

HeadlessRun::~HeadlessRun()
{
    game->shutdown();
    if (game->hasTreesLeftRunning())
        return;
    delete game;
}

Game *HeadlessRun::scene() const
{
    return game;
}

bool HeadlessRun::takeScreenshot(int ended, QString *fileName, QString *reason)
{
    // A picture that cannot be written leaves a debug line; the game goes on.
    const QString path = options.outputPath(Screenshot::fileName(ended));
    if (fileName)
        *fileName = path;
    return Screenshot::saveScene(game, viewSize, path, reason);
}

void HeadlessRun::updateInterest(int)
{
}

void HeadlessRun::end()
{
    game->shutdown();
    QCoreApplication::quit();
}

void HeadlessRun::repaint(const QList<QRectF> &region)
{
    const QRectF scene = game->sceneRect();
    QPainter painter(&canvas);
    for (const QRectF &changed : region) {
        const QRectF part = changed.intersected(scene);
        if (!part.isEmpty())
            game->render(&painter, part.translated(-scene.topLeft()), part);
    }
}
