// The main window: its layout, the panel at start, the direction buttons
// and the keyboard on the maze view, Reset, and a start without a document.
#include <QDockWidget>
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
#include "postedevents.h"

namespace {

// Both figures, no trees: nothing moves but what the test moves.
QByteArray figuresOnly()
{
    return mazeDocument({});
}

// Reads the figure's own step timeline. Only NotRunning counts as standing still, so a timeline
// that is merely paused would still count as moving.
bool standsStill(GameItem *figure)
{
    return figure->timer->state() == QTimeLine::NotRunning;
}

} // namespace

// Each test creates its MazeDirectory before its MainWindow, because the window looks for the
// document while it is being constructed. Declared in that order, the window is also destroyed
// before the directory.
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

// The text column is compared only for push buttons and labels; layout() never reads it for the
// view, the line edits or the counter.
void tst_MainWindow::layout_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("className");
    QTest::addColumn<QString>("text");
    QTest::newRow("view") << "graphicsView" << "QGraphicsView" << "";
    QTest::newRow("right") << "pushButton" << "QPushButton" << "Right";
    QTest::newRow("down") << "pushButton_2" << "QPushButton" << "Down";
    QTest::newRow("up") << "pushButton_3" << "QPushButton" << "Up";
    QTest::newRow("left") << "pushButton_4" << "QPushButton" << "Left";
    QTest::newRow("reset") << "pushButton_5" << "QPushButton" << "Reset";
    QTest::newRow("next game") << "pushButton_6" << "QPushButton" << "Next Game";
    QTest::newRow("calculate") << "pushButton_7" << "QPushButton" << "Calculate Interest";
    QTest::newRow("interest label") << "label" << "QLabel" << "Interest:";
    QTest::newRow("interest") << "interest" << "QLineEdit" << "";
    QTest::newRow("challenge") << "interest_2" << "QLineEdit" << "";
    QTest::newRow("challenge label") << "label_2" << "QLabel" << "Challenge:";
    QTest::newRow("behavior") << "interest_3" << "QLineEdit" << "";
    QTest::newRow("behavior label") << "label_3" << "QLabel" << "Behavior:";
    QTest::newRow("spatial") << "interest_4" << "QLineEdit" << "";
    QTest::newRow("spatial label") << "label_4" << "QLabel" << "Spatial:";
    QTest::newRow("game label") << "label_5" << "QLabel" << "Game:";
    QTest::newRow("game counter") << "lcdNumber" << "QLCDNumber" << "";
}

// The widgets keep their names, classes and texts; the figures' fields
// take no typed text, and each label names its field for the keyboard.
void tst_MainWindow::layout()
{
    QFETCH(QString, name);
    QFETCH(QString, className);
    QFETCH(QString, text);
    MazeDirectory directory;
    // This must come before the window is constructed, since the message is written during
    // construction. Qt Test fails the test if an announced message never arrives, so the line also
    // checks that the missing document is reported.
    QTest::ignoreMessage(QtDebugMsg, "Could not open behavior tree file");
    MainWindow window;
    QWidget *widget = window.findChild<QWidget *>(name);
    QVERIFY(widget);
    // The meta object gives the exact class, so replacing a widget by a subclass with its own
    // Q_OBJECT fails here, although the casts below would accept it.
    QCOMPARE(widget->metaObject()->className(), className.toLatin1());
    QVERIFY(window.centralWidget()->isAncestorOf(widget));
    // The casts choose the checks by class: a push button is judged by its text, a label by text
    // and buddy, a line edit by refusing input. The view and the counter match none of them and
    // are done at this point.
    if (auto *button = qobject_cast<QPushButton *>(widget))
        QCOMPARE(button->text(), text);
    if (auto *label = qobject_cast<QLabel *>(widget)) {
        QCOMPARE(label->text(), text);
        QVERIFY(label->buddy());
    }
    if (auto *field = qobject_cast<QLineEdit *>(widget)) {
        QVERIFY(field->text().isEmpty());
        QVERIFY(field->isReadOnly());
        // The window is never shown, so the keys are sent straight to the field and do not depend
        // on an active window. An editable field would now hold "12".
        field->setFocus();
        QTest::keyClicks(field, "12");
        QVERIFY(field->text().isEmpty());
    }
}

void tst_MainWindow::windowFrame()
{
    MazeDirectory directory;
    QTest::ignoreMessage(QtDebugMsg, "Could not open behavior tree file");
    MainWindow window;
    QCOMPARE(window.objectName(), QString("MainWindow"));
    // The title names the document although this directory holds none to open.
    QCOMPARE(window.windowTitle(), QString("test.osbt.xml — chase"));
    QCOMPARE(window.centralWidget()->objectName(), QString("centralWidget"));
    QCOMPARE(window.menuBar()->objectName(), QString("menuBar"));
    const QList<QAction *> menus = window.menuBar()->actions();
    QStringList menuTexts;
    for (QAction *menu : menus)
        menuTexts << menu->text();
    QCOMPARE(menuTexts, QStringList({"&File", "View", "&Help"}));
    // Collects the entries' texts with their mnemonic ampersands. Separators are skipped, so
    // adding or moving one does not fail the comparisons. The action passed in must own a menu.
    const auto entriesOf = [](QAction *menu) {
        QStringList texts;
        for (QAction *entry : menu->menu()->actions()) {
            if (!entry->isSeparator())
                texts << entry->text();
        }
        return texts;
    };
    QCOMPARE(entriesOf(menus.at(0)), QStringList({"&Open document…", "&Quit"}));
    QCOMPARE(entriesOf(menus.at(2)), QStringList({"&Keys", "&About chase"}));
    // View opens the Trees dock and the interest chart, lays the heat map
    // over the maze and shows the legend; without a document there are no
    // visits to show.
    const QList<QAction *> entries = menus.at(1)->menu()->actions();
    QCOMPARE(entriesOf(menus.at(1)), QStringList({"Trees", "Interest over games", "Visits", "Legend"}));
    // Unlike entriesOf, this list is not filtered. A separator added to View would fail the check,
    // as it is not checkable, and would shift the index used below for "Visits".
    for (QAction *entry : entries)
        QVERIFY(entry->isCheckable());
    QVERIFY(!entries.at(2)->isEnabled());
    // isHidden() is asked rather than isVisible(), because in a window that has not been shown no
    // child is visible, while isHidden() still tells whether the dock itself was hidden.
    QVERIFY(!window.legendDock()->isHidden());
    QCOMPARE(window.statusBar()->objectName(), QString("statusBar"));
    // The empty tool bar is gone.
    QVERIFY(window.findChildren<QToolBar *>().isEmpty());

    auto *view = window.findChild<QGraphicsView *>("graphicsView");
    QCOMPARE(view->scene(), window.scene());
    QCOMPARE(view->sceneRect(), QRectF(0, 0, 300, 300));
    auto *lcd = window.findChild<QLCDNumber *>("lcdNumber");
    QCOMPARE(lcd->frameShape(), QFrame::NoFrame);
    QCOMPARE(lcd->frameShadow(), QFrame::Plain);
    QVERIFY(lcd->smallDecimalPoint());
}

void tst_MainWindow::labelsFitTheirText_data()
{
    QTest::addColumn<QString>("name");
    for (const char *name : {"label", "label_2", "label_3", "label_4", "label_5"})
        QTest::newRow(name) << name;
}

// With the default font, no label's text is cut at its right edge, and no
// label reaches into its field.
void tst_MainWindow::labelsFitTheirText()
{
    QFETCH(QString, name);
    MazeDirectory directory;
    QTest::ignoreMessage(QtDebugMsg, "Could not open behavior tree file");
    MainWindow window;
    window.show();
    // Sizes and positions are final only once the window has been shown and laid out, so the
    // geometry must not be read before this.
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    auto *label = window.findChild<QLabel *>(name);
    QVERIFY(label);
    // Measures the text as it is stored. A mnemonic ampersand would be counted as a drawn
    // character, but the label texts listed in layout_data() have none.
    const int needed = QFontMetrics(label->font()).horizontalAdvance(label->text());
    QVERIFY2(label->contentsRect().width() >= needed,
             qPrintable(QStringLiteral("%1 needs %2 pixels, has %3").arg(label->text()).arg(needed).arg(label->contentsRect().width())));
    QWidget *field = label->buddy();
    // Both areas are mapped to window coordinates, so they can be compared even if label and field
    // have different parents.
    const QRect labelArea(label->mapTo(&window, QPoint(0, 0)), label->size());
    const QRect fieldArea(field->mapTo(&window, QPoint(0, 0)), field->size());
    // QRect::right() is the last column inside the rectangle, left + width - 1. A label at x 10
    // with width 50 ends at 59, so a field starting at 60 passes and one starting at 59 fails.
    QVERIFY2(labelArea.right() < fieldArea.left(), qPrintable(QStringLiteral("%1 ends at %2, its field starts at %3")
                                                                 .arg(label->text()).arg(labelArea.right()).arg(fieldArea.left())));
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
    // The line collector is created after the window, so nothing written during start-up is among
    // the seven lines counted below.
    QTest::mouseClick(window.findChild<QPushButton *>("pushButton_7"), Qt::LeftButton);
    for (const QString &name : fields)
        QCOMPARE(window.findChild<QLineEdit *>(name)->text(), QString("0.0000"));
    QCOMPARE(lines.lines().size(), 7);
    QCOMPARE(lcd->intValue(), 0);
    // "Next Game" does nothing.
    QTest::mouseClick(window.findChild<QPushButton *>("pushButton_6"), Qt::LeftButton);
    // The counter is read from the scene, so a game started without a change on the display would
    // be noticed too.
    QCOMPARE(window.scene()->gameCounter, 0);
}

// A null firstCell marks a press that must not move the player. QPoint() equals (0, 0), so the
// corner cell cannot serve as an expected first cell here. Rows count downwards: Up from (4, 12)
// enters (4, 11).
void tst_MainWindow::directionButtons_data()
{
    QTest::addColumn<QString>("button");
    QTest::addColumn<QPoint>("start");
    QTest::addColumn<QString>("refusal");
    QTest::addColumn<GameItem::Direction>("heading");
    QTest::addColumn<QPoint>("firstCell");
    QTest::newRow("Up into the wall") << "pushButton_3" << QPoint(8, 12) << "action up failed" << GameItem::Up << QPoint();
    // The expected heading stays Up although Down was pressed: a refused press must not turn the
    // player.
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
    // The spies are attached after the player has been placed and before the click, so they record
    // only what the click causes.
    QSignalSpy failed(player, &GameItem::actionFailed);
    QSignalSpy entered(player, &Agent::enteredNewCell);
    if (!refusal.isEmpty())
        QTest::ignoreMessage(QtDebugMsg, qPrintable(refusal));
    QTest::mouseClick(window.findChild<QPushButton *>(button), Qt::LeftButton);
    // Refusal and heading are compared without waiting, so both must be settled by the time the
    // click returns. Only the movement itself takes time.
    QCOMPARE(failed.size(), refusal.isEmpty() ? 0 : 1);
    QCOMPARE(player->direction(), heading);
    if (firstCell.isNull()) {
        QVERIFY(standsStill(player));
        return;
    }
    // Entering a cell happens later, from the event loop. The player may have gone further by the
    // time this returns, so only the first recorded cell is compared with the expected neighbour.
    QTRY_VERIFY(entered.size() >= 1);
    QCOMPARE(QPoint(entered.first().at(0).toInt(), entered.first().at(1).toInt()), firstCell);
}

// In the rows for the direction keys, headingBefore differs from the key's direction, so the end
// square shows that the key decides and not the old heading. One press carries the player on until
// something blocks it: A from (8, 12) runs six cells to (2, 12), and from there the next A is
// refused.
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
    // Return uses the heading already set and ends on the same cell as D from this start.
    QTest::newRow("Return facing floor") << int(Qt::Key_Return) << QPoint(8, 12) << GameItem::Right << "" << QPoint(12, 12);
    QTest::newRow("Return without a heading") << int(Qt::Key_Return) << QPoint(8, 12) << GameItem::None << "" << QPoint(8, 12);
    // Same start and heading as the row "Return facing floor", which ends at (12, 12). Staying at
    // (8, 12) shows that an unrelated key does not start the steps.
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
    // Each key is logged by its number, once: W gives "key 87". Q is logged as well, although it
    // moves nothing, and a press handled twice would count 2.
    QCOMPARE(lines.count("key " + QString::number(key)), 1);
    // A player that should stay put is on its end square already, so there is nothing to wait for.
    // Otherwise this wait may succeed while the player is only passing through, which is why the
    // standstill and the square are checked again below.
    if (end != start)
        QTRY_COMPARE_WITH_TIMEOUT(player->square, end, 10000);
    QTRY_VERIFY_WITH_TIMEOUT(standsStill(player), 10000);
    // A further step could still be queued when the timeline stops. Delivering the posted events
    // lets it start, and the next two checks would then see the timer running or the square
    // changed.
    QVERIFY(deliverPostedEvents());
    QVERIFY(standsStill(player));
    QCOMPARE(player->square, end);
}

void tst_MainWindow::resetWithoutRunners()
{
    MazeDirectory directory(figuresOnly());
    MainWindow window;
    QVERIFY(window.scene()->currentRunners().isEmpty());
    QTest::mouseClick(window.findChild<QPushButton *>("pushButton_5"), Qt::LeftButton);
    // Anything Reset has queued must run before the counter and the square are read, or a late
    // change would go unnoticed.
    QVERIFY(deliverPostedEvents());
    QCOMPARE(window.scene()->gameCounter, 0);
    QCOMPARE(window.scene()->marker->square, QPoint(8, 12));
}

void tst_MainWindow::startWithoutDocument()
{
    MazeDirectory directory;
    // Created before the window, so that it holds the start-up message. The comparison below takes
    // the whole list, so any second line would fail it.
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
    // With no game at all, Calculate Interest leaves the field blank; in panelAtStart() the one
    // empty record gives "0.0000".
    QVERIFY(window.findChild<QLineEdit *>("interest")->text().isEmpty());
    // 225 is 15 x 15, one item for each cell with coordinates 0 to 14, which leaves no item over
    // for a figure.
    QCOMPARE(window.scene()->items().size(), 225);
    QVERIFY(!QFile::exists(directory.filePath("log.txt")));
    window.close();
}

// The class with Q_OBJECT is defined in this source file and not in a header, so its moc output
// has to be included after it.
QTEST_MAIN(tst_MainWindow)
#include "tst_mainwindow.moc"
