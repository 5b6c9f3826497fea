// The main window: its layout, the panel at start, the direction buttons
// and the keyboard on the maze view, Reset, and a start without a document.
#include <QGraphicsView>
#include <QLCDNumber>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QStatusBar>
#include <QTimeLine>
#include <QToolBar>
#include <QtTest>

#include "game.h"
#include "guard.h"
#include "mainwindow.h"
#include "mazescene.h"
#include "nodetestkit.h"
#include "player.h"

namespace {

// Both figures, no trees: nothing moves but what the test moves.
QByteArray figuresOnly()
{
    return mazeDocument({});
}

bool standsStill(GameItem *figure)
{
    return figure->timer->state() == QTimeLine::NotRunning;
}

} // namespace

class tst_MainWindow : public QObject
{
    Q_OBJECT
private slots:
    void layout_data();
    void layout();
    void windowFrame();
    void labelsFitTheirText_data();
    void labelsFitTheirText();
    void panelAtStart();
    void directionButtons_data();
    void directionButtons();
    void keyboard_data();
    void keyboard();
    void resetWithoutRunners();
    void startWithoutDocument();
};

void tst_MainWindow::layout_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("className");
    QTest::addColumn<QRect>("geometry");
    QTest::addColumn<QString>("text");
    QTest::newRow("view") << "graphicsView" << "QGraphicsView" << QRect(20, 0, 350, 350) << "";
    QTest::newRow("right") << "pushButton" << "QPushButton" << QRect(480, 60, 51, 27) << "Right";
    QTest::newRow("down") << "pushButton_2" << "QPushButton" << QRect(430, 90, 51, 27) << "Down";
    QTest::newRow("up") << "pushButton_3" << "QPushButton" << QRect(430, 30, 51, 27) << "Up";
    QTest::newRow("left") << "pushButton_4" << "QPushButton" << QRect(380, 60, 51, 27) << "Left";
    QTest::newRow("reset") << "pushButton_5" << "QPushButton" << QRect(380, 130, 75, 23) << "Reset";
    QTest::newRow("next game") << "pushButton_6" << "QPushButton" << QRect(460, 130, 75, 23) << "Next Game";
    QTest::newRow("calculate") << "pushButton_7" << "QPushButton" << QRect(400, 170, 111, 23) << "Calculate Interest";
    QTest::newRow("interest label") << "label" << "QLabel" << QRect(390, 204, 54, 20) << "Interest:";
    QTest::newRow("interest") << "interest" << "QLineEdit" << QRect(450, 210, 71, 21) << "";
    QTest::newRow("challenge") << "interest_2" << "QLineEdit" << QRect(450, 240, 71, 21) << "";
    QTest::newRow("challenge label") << "label_2" << "QLabel" << QRect(390, 240, 66, 20) << "Challenge:";
    QTest::newRow("behavior") << "interest_3" << "QLineEdit" << QRect(450, 270, 71, 21) << "";
    QTest::newRow("behavior label") << "label_3" << "QLabel" << QRect(390, 270, 60, 20) << "Behavior:";
    QTest::newRow("spatial") << "interest_4" << "QLineEdit" << QRect(450, 300, 71, 21) << "";
    QTest::newRow("spatial label") << "label_4" << "QLabel" << QRect(390, 300, 50, 20) << "Spatial:";
    QTest::newRow("game label") << "label_5" << "QLabel" << QRect(390, 330, 46, 14) << "Game:";
    QTest::newRow("game counter") << "lcdNumber" << "QLCDNumber" << QRect(450, 330, 64, 23) << "";
}

void tst_MainWindow::layout()
{
    QFETCH(QString, name);
    QFETCH(QString, className);
    QFETCH(QRect, geometry);
    QFETCH(QString, text);
    MazeDirectory directory;
    QTest::ignoreMessage(QtDebugMsg, "Could not open behavior tree file");
    MainWindow window;
    QWidget *widget = window.findChild<QWidget *>(name);
    QVERIFY(widget);
    QCOMPARE(widget->metaObject()->className(), className.toLatin1());
    QCOMPARE(widget->parentWidget(), window.centralWidget());
    QCOMPARE(widget->geometry(), geometry);
    if (auto *button = qobject_cast<QPushButton *>(widget))
        QCOMPARE(button->text(), text);
    if (auto *label = qobject_cast<QLabel *>(widget))
        QCOMPARE(label->text(), text);
    if (auto *field = qobject_cast<QLineEdit *>(widget)) {
        QVERIFY(field->text().isEmpty());
        QVERIFY(!field->isReadOnly());
    }
}

void tst_MainWindow::windowFrame()
{
    MazeDirectory directory;
    QTest::ignoreMessage(QtDebugMsg, "Could not open behavior tree file");
    MainWindow window;
    QCOMPARE(window.objectName(), QString("MainWindow"));
    QCOMPARE(window.windowTitle(), QString("MainWindow"));
    QCOMPARE(window.size(), QSize(538, 417));
    QCOMPARE(window.centralWidget()->objectName(), QString("centralWidget"));
    QCOMPARE(window.menuBar()->objectName(), QString("menuBar"));
    // One menu, View, whose entries open the Trees dock and the interest
    // chart and lay the heat map over the maze; without a document there
    // are no visits to show.
    const QList<QAction *> menus = window.menuBar()->actions();
    QCOMPARE(menus.size(), 1);
    QCOMPARE(menus.first()->text(), QString("View"));
    QVERIFY(menus.first()->menu());
    const QList<QAction *> entries = menus.first()->menu()->actions();
    QStringList texts;
    for (QAction *entry : entries) {
        texts << entry->text();
        QVERIFY(entry->isCheckable());
        QVERIFY(!entry->isChecked());
    }
    QCOMPARE(texts, QStringList({"Trees", "Interest over games", "Visits"}));
    QVERIFY(!entries.last()->isEnabled());
    QCOMPARE(window.statusBar()->objectName(), QString("statusBar"));
    auto *toolBar = window.findChild<QToolBar *>("mainToolBar");
    QVERIFY(toolBar);
    QCOMPARE(window.toolBarArea(toolBar), Qt::TopToolBarArea);
    QVERIFY(toolBar->actions().isEmpty());

    auto *view = window.findChild<QGraphicsView *>("graphicsView");
    QCOMPARE(view->scene(), window.scene());
    QCOMPARE(view->sceneRect(), QRectF(0, 0, 300, 300));
    QCOMPARE(view->sizePolicy().horizontalPolicy(), QSizePolicy::Fixed);
    QCOMPARE(view->sizePolicy().verticalPolicy(), QSizePolicy::Fixed);
    QCOMPARE(view->maximumSize(), QSize(350, 350));
    auto *lcd = window.findChild<QLCDNumber *>("lcdNumber");
    QCOMPARE(lcd->frameShape(), QFrame::NoFrame);
    QCOMPARE(lcd->frameShadow(), QFrame::Plain);
    QVERIFY(lcd->smallDecimalPoint());
    QCOMPARE(lcd->segmentStyle(), QLCDNumber::Flat);
}

void tst_MainWindow::labelsFitTheirText_data()
{
    QTest::addColumn<QString>("name");
    for (const char *name : {"label", "label_2", "label_3", "label_4", "label_5"})
        QTest::newRow(name) << name;
}

// With the default font, no label's text is cut at its right edge.
void tst_MainWindow::labelsFitTheirText()
{
    QFETCH(QString, name);
    MazeDirectory directory;
    QTest::ignoreMessage(QtDebugMsg, "Could not open behavior tree file");
    MainWindow window;
    auto *label = window.findChild<QLabel *>(name);
    QVERIFY(label);
    const int needed = QFontMetrics(label->font()).horizontalAdvance(label->text());
    QVERIFY2(label->contentsRect().width() >= needed,
             qPrintable(QStringLiteral("%1 needs %2 pixels, has %3").arg(label->text()).arg(needed).arg(label->contentsRect().width())));
}

void tst_MainWindow::panelAtStart()
{
    MazeDirectory directory(figuresOnly());
    MainWindow window;
    auto *lcd = window.findChild<QLCDNumber *>("lcdNumber");
    QCOMPARE(lcd->intValue(), 0);
    const QStringList fields = {"interest", "interest_2", "interest_3", "interest_4"};
    for (const QString &name : fields)
        QVERIFY(window.findChild<QLineEdit *>(name)->text().isEmpty());
    // One empty record: every measure is 0. The set writes its seven lines.
    ChaseLines lines;
    QTest::mouseClick(window.findChild<QPushButton *>("pushButton_7"), Qt::LeftButton);
    for (const QString &name : fields)
        QCOMPARE(window.findChild<QLineEdit *>(name)->text(), QString("0"));
    QCOMPARE(lines.lines().size(), 7);
    QCOMPARE(lcd->intValue(), 0);
    // "Next Game" does nothing.
    QTest::mouseClick(window.findChild<QPushButton *>("pushButton_6"), Qt::LeftButton);
    QCOMPARE(window.scene()->gameCounter, 0);
}

void tst_MainWindow::directionButtons_data()
{
    QTest::addColumn<QString>("button");
    QTest::addColumn<QPoint>("start");
    QTest::addColumn<QString>("refusal");
    QTest::addColumn<GameItem::Direction>("heading");
    QTest::addColumn<QPoint>("firstCell");
    QTest::newRow("Up into the wall") << "pushButton_3" << QPoint(8, 12) << "action up failed" << GameItem::Up << QPoint();
    QTest::newRow("Down into the wall") << "pushButton_2" << QPoint(8, 12) << "action down failed" << GameItem::Up << QPoint();
    QTest::newRow("Left") << "pushButton_4" << QPoint(8, 12) << "" << GameItem::Left << QPoint(7, 12);
    QTest::newRow("Right") << "pushButton" << QPoint(8, 12) << "" << GameItem::Right << QPoint(9, 12);
    QTest::newRow("Up from a junction") << "pushButton_3" << QPoint(4, 12) << "" << GameItem::Up << QPoint(4, 11);
    QTest::newRow("Down from a corridor") << "pushButton_2" << QPoint(0, 12) << "" << GameItem::Down << QPoint(0, 13);
}

void tst_MainWindow::directionButtons()
{
    QFETCH(QString, button);
    QFETCH(QPoint, start);
    QFETCH(QString, refusal);
    QFETCH(GameItem::Direction, heading);
    QFETCH(QPoint, firstCell);
    MazeDirectory directory(figuresOnly());
    MainWindow window;
    Player *player = window.scene()->marker;
    QVERIFY(player);
    player->setSquare(start.x(), start.y());
    QSignalSpy failed(player, &GameItem::actionFailed);
    QSignalSpy entered(player, &Agent::enteredNewCell);
    if (!refusal.isEmpty())
        QTest::ignoreMessage(QtDebugMsg, qPrintable(refusal));
    QTest::mouseClick(window.findChild<QPushButton *>(button), Qt::LeftButton);
    QCOMPARE(failed.size(), refusal.isEmpty() ? 0 : 1);
    QCOMPARE(player->direction(), heading);
    if (firstCell.isNull()) {
        QVERIFY(standsStill(player));
        return;
    }
    QTRY_VERIFY(entered.size() >= 1);
    QCOMPARE(QPoint(entered.first().at(0).toInt(), entered.first().at(1).toInt()), firstCell);
}

void tst_MainWindow::keyboard_data()
{
    QTest::addColumn<int>("key");
    QTest::addColumn<QPoint>("start");
    QTest::addColumn<GameItem::Direction>("headingBefore");
    QTest::addColumn<QString>("refusal");
    QTest::addColumn<QPoint>("end");
    QTest::newRow("W into the wall") << int(Qt::Key_W) << QPoint(8, 12) << GameItem::Left << "action up failed" << QPoint(8, 12);
    QTest::newRow("S into the wall") << int(Qt::Key_S) << QPoint(8, 12) << GameItem::Left << "action down failed" << QPoint(8, 12);
    QTest::newRow("A next to a wall") << int(Qt::Key_A) << QPoint(2, 12) << GameItem::Up << "action left failed" << QPoint(2, 12);
    QTest::newRow("A along row 12") << int(Qt::Key_A) << QPoint(8, 12) << GameItem::Up << "" << QPoint(2, 12);
    QTest::newRow("D along row 12") << int(Qt::Key_D) << QPoint(8, 12) << GameItem::Up << "" << QPoint(12, 12);
    QTest::newRow("W up column 0") << int(Qt::Key_W) << QPoint(0, 3) << GameItem::Left << "" << QPoint(0, 0);
    QTest::newRow("S down column 14") << int(Qt::Key_S) << QPoint(14, 11) << GameItem::Left << "" << QPoint(14, 14);
    // Return starts the step timer: a step in the heading, never onto a wall.
    QTest::newRow("Return facing a wall") << int(Qt::Key_Return) << QPoint(8, 12) << GameItem::Up << "" << QPoint(8, 12);
    QTest::newRow("Return facing the edge") << int(Qt::Key_Return) << QPoint(0, 0) << GameItem::Up << "" << QPoint(0, 0);
    QTest::newRow("Return facing floor") << int(Qt::Key_Return) << QPoint(8, 12) << GameItem::Right << "" << QPoint(12, 12);
    QTest::newRow("Return without a heading") << int(Qt::Key_Return) << QPoint(8, 12) << GameItem::None << "" << QPoint(8, 12);
    QTest::newRow("another key") << int(Qt::Key_Q) << QPoint(8, 12) << GameItem::Right << "" << QPoint(8, 12);
}

void tst_MainWindow::keyboard()
{
    QFETCH(int, key);
    QFETCH(QPoint, start);
    QFETCH(GameItem::Direction, headingBefore);
    QFETCH(QString, refusal);
    QFETCH(QPoint, end);
    MazeDirectory directory(figuresOnly());
    MainWindow window;
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    Player *player = window.scene()->marker;
    player->setSquare(start.x(), start.y());
    player->setDirection(headingBefore);
    if (!refusal.isEmpty())
        QTest::ignoreMessage(QtDebugMsg, qPrintable(refusal));
    ChaseLines lines;
    QTest::keyClick(window.findChild<QGraphicsView *>("graphicsView"), Qt::Key(key));
    QCOMPARE(lines.count("key " + QString::number(key)), 1);
    QTest::qWait(100);
    QTRY_VERIFY(standsStill(player));
    QCOMPARE(player->square, end);
}

void tst_MainWindow::resetWithoutRunners()
{
    MazeDirectory directory(figuresOnly());
    MainWindow window;
    QVERIFY(window.scene()->currentRunners().isEmpty());
    QTest::mouseClick(window.findChild<QPushButton *>("pushButton_5"), Qt::LeftButton);
    QTest::qWait(50);
    QCOMPARE(window.scene()->gameCounter, 0);
    QCOMPARE(window.scene()->marker->square, QPoint(8, 12));
}

void tst_MainWindow::startWithoutDocument()
{
    MazeDirectory directory;
    ChaseLines lines;
    MainWindow window;
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    QCOMPARE(lines.lines(), QStringList{"Could not open behavior tree file"});
    QVERIFY(!window.scene()->marker);
    QVERIFY(window.scene()->currentRunners().isEmpty());
    // Every button finds nothing to act on; the panel stays empty.
    for (const char *name : {"pushButton", "pushButton_2", "pushButton_3", "pushButton_4", "pushButton_5", "pushButton_7"})
        QTest::mouseClick(window.findChild<QPushButton *>(name), Qt::LeftButton);
    QVERIFY(window.findChild<QLineEdit *>("interest")->text().isEmpty());
    QCOMPARE(window.scene()->items().size(), 225);
    QVERIFY(!QFile::exists(directory.filePath("log.txt")));
    window.close();
}

QTEST_MAIN(tst_MainWindow)
#include "tst_mainwindow.moc"
