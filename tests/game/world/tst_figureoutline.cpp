// The outlines by which the deterministic engine tells that figures meet,
// against what a repaint finds: the toolkit's own shape test on the painted
// items, and the positions a real step's time line draws a figure at.
#include <QImage>
#include <QPainter>
#include <QPen>
#include <QTimeLine>
#include <QtTest>

#include "board.h"
#include "figureoutline.h"
#include "game.h"
#include "guard.h"
#include "mazescene.h"
#include "player.h"

class tst_FigureOutline : public QObject
{
    Q_OBJECT
private slots:
    void neighbours_data();
    void neighbours();
    void agreesWithTheShapesOfThePaintedItems_data();
    void agreesWithTheShapesOfThePaintedItems();
    void aStepIsDrawnAtItsStartAndItsEndOnly();
    void aSceneDrawnWhereItChangedSeesAGuardThatSteppedNear();
};

void tst_FigureOutline::neighbours_data()
{
    QTest::addColumn<QPoint>("offset");
    QTest::addColumn<bool>("overlap");
    QTest::newRow("same cell") << QPoint(0, 0) << true;
    QTest::newRow("right neighbour: the tips touch") << QPoint(1, 0) << true;
    QTest::newRow("left neighbour") << QPoint(-1, 0) << true;
    QTest::newRow("neighbour below") << QPoint(0, 1) << true;
    QTest::newRow("neighbour above") << QPoint(0, -1) << true;
    QTest::newRow("diagonal neighbour") << QPoint(1, 1) << false;
    QTest::newRow("two cells apart") << QPoint(2, 0) << false;
}

// Cells apart, drawn on their centres with the figures' pens.
void tst_FigureOutline::neighbours()
{
    QFETCH(QPoint, offset);
    QFETCH(bool, overlap);
    const QPoint cell(7, 7);
    QCOMPARE(FigureOutline::overlap(Board::centreOf(cell), 1, Board::centreOf(cell + offset), 1), overlap);
}

void tst_FigureOutline::agreesWithTheShapesOfThePaintedItems_data()
{
    QTest::addColumn<double>("penWidth");
    QTest::newRow("the figures' pen, width 1") << 1.0;
    QTest::newRow("a wide pen, width 3") << 3.0;
}

// Every offset of a guard around the player on a grid finer than a cell,
// in-between positions included: the outline test says what the
// toolkit's shape test of the two painted items says.
void tst_FigureOutline::agreesWithTheShapesOfThePaintedItems()
{
    QFETCH(double, penWidth);
    QTest::ignoreMessage(QtDebugMsg, "Could not open behavior tree file");
    MazeScene maze;
    Player *player = maze.addPlayer(QPoint(7, 7));
    Guard *guard = maze.addGuard(QPoint(7, 7));
    QPen pen(Qt::DotLine);
    pen.setWidthF(penWidth);
    player->setPen(pen);
    guard->setPen(pen);
    const QPointF centre = player->pos();
    int overlaps = 0;
    // A step of 0.7 from -24.5 never lands on an outline's edge exactly.
    for (double dx = -24.5; dx <= 24.5; dx += 0.7) {
        for (double dy = -24.5; dy <= 24.5; dy += 0.7) {
            guard->setPos(centre + QPointF(dx, dy));
            const bool painted = player->collidesWithItem(guard, Qt::IntersectsItemShape);
            const bool outlined = FigureOutline::overlap(centre, penWidth, guard->pos(), penWidth);
            if (painted != outlined)
                QFAIL(qPrintable(QStringLiteral("offset (%1, %2): shapes %3, outlines %4")
                                     .arg(dx).arg(dy).arg(painted).arg(outlined)));
            overlaps += painted ? 1 : 0;
        }
    }
    QVERIFY(overlaps > 0);
}

// At the normal pace the time line's first update comes after its duration:
// between its start cell and its end cell a step draws the figure nowhere.
void tst_FigureOutline::aStepIsDrawnAtItsStartAndItsEndOnly()
{
    QTest::ignoreMessage(QtDebugMsg, "Could not open behavior tree file");
    MazeScene maze;
    Guard *guard = maze.addGuard(QPoint(7, 12));
    QList<QPointF> drawn;
    connect(guard->timer, &QTimeLine::valueChanged, guard, [&] { drawn << guard->pos(); });
    QVERIFY(guard->goRight());
    QTRY_COMPARE_WITH_TIMEOUT(guard->square, QPoint(8, 12), 10000);
    guard->timer->stop();
    const QList<QPointF> cells{Board::centreOf(QPoint(7, 12)), Board::centreOf(QPoint(8, 12))};
    QVERIFY(drawn.contains(cells.last()));
    for (const QPointF &position : std::as_const(drawn))
        QVERIFY2(cells.contains(position), qPrintable(QStringLiteral("drawn at (%1, %2)").arg(position.x()).arg(position.y())));
}

// A headless free run draws the scene wherever it changed, from the
// scene's changed() signal, and a figure's paint tests its outline there.
// A guard that has just stepped next to the player is found where it now
// stands, not where it stood before the step.
void tst_FigureOutline::aSceneDrawnWhereItChangedSeesAGuardThatSteppedNear()
{
    QTest::ignoreMessage(QtDebugMsg, "Could not open behavior tree file");
    MazeScene maze;
    QImage canvas(300, 300, QImage::Format_RGB32);
    connect(maze.game, &QGraphicsScene::changed, maze.game, [&](const QList<QRectF> &region) {
        QPainter painter(&canvas);
        for (const QRectF &changed : region)
            maze.game->render(&painter, changed, changed);
    });
    Player *player = maze.addPlayer(QPoint(2, 12));
    Guard *guard = maze.addGuard(QPoint(9, 12));
    for (int x = 8; x >= 3; --x) {
        guard->setSquare(x, 12);
        QCoreApplication::processEvents();
        QCOMPARE(bool(player->collided), x == 3);
    }
}

QTEST_MAIN(tst_FigureOutline)
#include "tst_figureoutline.moc"
