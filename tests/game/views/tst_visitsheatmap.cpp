#include <QtTest>
#include <QGraphicsScene>
#include <QImage>
#include <QPainter>

#include "board.h"
#include "scenario.h"
#include "visitsheatmap.h"

// The heat map as the user sees it: the map is drawn into an image over a
// grey stand-in for the maze's cells, and the colours of single cells are
// read back.
class tst_VisitsHeatMap : public QObject
{
    Q_OBJECT
private slots:
    void cellsTakeTheColourOfTheirEntries();
    void followsTheRecordItIsGiven();
    void hiddenOrWithoutRecordDrawsNothing();
    void mazeUnderneathWhenAsked();
    void staysOutOfTheFiguresWay();
};

namespace {

const QColor background(128, 128, 128);

// One image pixel per scene unit.
QImage render(QGraphicsScene *scene)
{
    QImage image(Board::size * Board::cellSize, Board::size * Board::cellSize, QImage::Format_ARGB32);
    image.fill(background);
    QPainter painter(&image);
    scene->render(&painter, image.rect(), QRectF(image.rect()));
    return image;
}

QColor colourAt(const QImage &image, QPoint cell)
{
    return image.pixelColor(Board::centreOf(cell).toPoint());
}

} // namespace

void tst_VisitsHeatMap::cellsTakeTheColourOfTheirEntries()
{
    Scenario record;
    for (int i = 0; i < 40; ++i)
        record.visit(6, 6);
    for (int i = 0; i < 4; ++i)
        record.visit(7, 6);
    record.visit(8, 6);

    QGraphicsScene scene;
    auto *map = new VisitsHeatMap;
    map->setRecord(&record);
    scene.addItem(map);
    const QImage image = render(&scene);

    const QColor most = colourAt(image, {6, 6});
    const QColor some = colourAt(image, {7, 6});
    const QColor once = colourAt(image, {8, 6});
    const QColor never = colourAt(image, {9, 12});
    // The most-entered cell is dark teal, one entry pale teal, both far
    // from the walls' red; every other count lies between them, and an
    // unentered cell keeps what lay under it.
    QVERIFY2(most.red() < 40 && most.green() > 60 && most.green() < 120 && most.blue() > 60, qPrintable(most.name()));
    QVERIFY2(once.lightness() > most.lightness() + 80, qPrintable(once.name()));
    QVERIFY(most.green() < some.green() && some.green() < once.green());
    for (const QColor &tint : {most, some, once})
        QVERIFY2(tint.hslHue() > 150 && tint.hslHue() < 200, qPrintable(tint.name()));
    QCOMPARE(never, background);
    // The tint covers the whole cell and no more.
    const QPoint corner(6 * Board::cellSize, 6 * Board::cellSize);
    QCOMPARE(image.pixelColor(corner), most);
    QCOMPARE(image.pixelColor(corner + QPoint(Board::cellSize - 1, Board::cellSize - 1)), most);
    QCOMPARE(image.pixelColor(corner - QPoint(1, 0)), background);
}

void tst_VisitsHeatMap::followsTheRecordItIsGiven()
{
    Scenario first, second;
    first.visit(0, 0);
    second.visit(14, 14);
    second.visit(14, 14);

    QGraphicsScene scene;
    auto *map = new VisitsHeatMap;
    map->setRecord(&first);
    scene.addItem(map);
    QVERIFY(colourAt(render(&scene), {0, 0}) != background);

    map->setRecord(&second);
    const QImage image = render(&scene);
    QCOMPARE(colourAt(image, {0, 0}), background);
    QVERIFY(colourAt(image, {14, 14}) != background);

    // Entries after the record was handed over show at the next paint.
    second.visit(13, 14);
    QVERIFY(colourAt(render(&scene), {13, 14}) != background);
}

void tst_VisitsHeatMap::hiddenOrWithoutRecordDrawsNothing()
{
    Scenario record;
    record.visit(3, 3);
    QGraphicsScene scene;
    auto *map = new VisitsHeatMap;
    scene.addItem(map);
    const QImage blank = render(&scene);
    QCOMPARE(colourAt(blank, {3, 3}), background);

    map->setRecord(&record);
    map->setVisible(false);
    QCOMPARE(colourAt(render(&scene), {3, 3}), background);
    map->setVisible(true);
    QVERIFY(colourAt(render(&scene), {3, 3}) != background);

    // A record that goes away leaves the map empty, not dangling.
    {
        Scenario shortLived;
        shortLived.visit(5, 5);
        map->setRecord(&shortLived);
    }
    QVERIFY(!map->record());
    QCOMPARE(colourAt(render(&scene), {5, 5}), background);
}

void tst_VisitsHeatMap::mazeUnderneathWhenAsked()
{
    QGraphicsScene scene;
    auto *map = new VisitsHeatMap;
    map->setDrawsMaze(true);
    scene.addItem(map);
    const QImage image = render(&scene);
    QCOMPARE(Board::kindAt(1, 1), Board::Wall);
    QCOMPARE(Board::kindAt(2, 2), Board::Floor);
    const QColor wall = colourAt(image, {1, 1});
    QVERIFY2(wall.lightness() < 100, qPrintable(wall.name()));
    QCOMPARE(colourAt(image, {2, 2}), QColor(Qt::white));
}

void tst_VisitsHeatMap::staysOutOfTheFiguresWay()
{
    // Figures (z 10 and up) collide with figures only, and take the mouse.
    VisitsHeatMap map;
    QVERIFY(map.zValue() > 0 && map.zValue() < 10);
    QCOMPARE(map.acceptedMouseButtons(), Qt::NoButton);
}

QTEST_MAIN(tst_VisitsHeatMap)
#include "tst_visitsheatmap.moc"
