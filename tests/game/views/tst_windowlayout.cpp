// What the window shows beyond its widgets: the maze view that scales with
// the window, docks that never cover the panel, the status bar, the
// document's problems, the legend of the board's colours and the names and
// colours of the Trees dock.
#include <QDockWidget>
#include <QGraphicsView>
#include <QLCDNumber>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QStatusBar>
#include <QTabWidget>
#include <QtTest>

#include "boardlegend.h"
#include "game.h"
#include "gameitem.h"
#include "guard.h"
#include "mainwindow.h"
#include "mazescene.h"
#include "nodetestkit.h"
#include "player.h"
#include "treesdock.h"
#include "treestatisticsmodel.h"
#include "postedevents.h"

namespace {

// Both figures and no trees: nothing runs.
QByteArray figuresOnly()
{
    // An empty list of trees; documentProblems_data() expects such a document to report trees 10
    // and 7 as absent.
    return mazeDocument({});
}

// Relative luminance of an sRGB colour: each channel is made linear, then weighted by how bright
// the eye finds it. The weights add up to 1, so black gives 0 and white gives 1.
double luminance(const QColor &colour)
{
    // Takes a channel from 0 to 1. Very dark values lie on the straight part of the sRGB curve,
    // the others on its power part.
    const auto channel = [](double value) {
        return value <= 0.03928 ? value / 12.92 : std::pow((value + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * channel(colour.redF()) + 0.7152 * channel(colour.greenF()) + 0.0722 * channel(colour.blueF());
}

// WCAG's contrast ratio, 1 to 21.
double contrast(const QColor &a, const QColor &b)
{
    // Sorting the two first makes the order of the arguments irrelevant and keeps the ratio at 1
    // or more. Black on white gives (1 + 0.05) / (0 + 0.05) = 21, two equal colours give 1.
    const double lighter = std::max(luminance(a), luminance(b));
    const double darker = std::min(luminance(a), luminance(b));
    return (lighter + 0.05) / (darker + 0.05);
}

// Brings widgets with different parents into the window's coordinates, so that their rectangles
// can be compared. The window must be an ancestor of the widget, as mapTo() requires.
QRect areaInWindow(QWidget *widget, QWidget *window)
{
    return QRect(widget->mapTo(window, QPoint(0, 0)), widget->size());
}

QString statusText(MainWindow &window)
{
    return window.statusBar()->findChild<QLabel *>("gameStatus")->text();
}

QString problemText(MainWindow &window)
{
    return window.statusBar()->findChild<QLabel *>("problemStatus")->text();
}

} // namespace

class tst_WindowLayout : public QObject
{
    Q_OBJECT
private slots:
    void docksNeverCoverThePanel();
    void mazeScalesKeepingItsAspect();
    void titleAndStatus();
    void documentProblems_data();
    void documentProblems();
    void legendExplainsEveryColour();
    void treeTabNames_data();
    void treeTabNames();
    void treeColoursAreReadable_data();
    void treeColoursAreReadable();
};

// Every dock docked and shown, the window at its smallest: each of the
// panel's widgets is whole, inside the central widget, and under no dock.
void tst_WindowLayout::docksNeverCoverThePanel()
{
    MazeDirectory directory(figuresOnly());
    MainWindow window;
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    // A floating dock takes no room in the window, so it has to be docked before its effect on the
    // layout can be tested.
    window.interestDock()->setFloating(false);
    window.addDockWidget(Qt::BottomDockWidgetArea, window.interestDock());
    window.interestDock()->show();
    window.treesDock()->show();
    window.legendDock()->show();
    // Asks for less than the window can be; Qt holds it at the minimum size, which has to make
    // room for the docks just shown.
    window.resize(1, 1);
    QCoreApplication::processEvents();
    // The minimum may still change while the layout settles, so the comparison is repeated until
    // both sizes agree.
    QTRY_COMPARE(window.size(), window.minimumSize());

    const QList<QDockWidget *> docks{window.treesDock(), window.interestDock(), window.legendDock()};
    const QRect central = areaInWindow(window.centralWidget(), &window);
    auto *panel = window.findChild<QWidget *>("panel");
    QVERIFY(panel);
    for (QWidget *widget : panel->findChildren<QWidget *>()) {
        const QRect area = areaInWindow(widget, &window);
        const QString name = widget->objectName();
        QVERIFY2(central.contains(area), qPrintable(name));
        // A widget squeezed below its minimum hint would be cut although its rectangle still lies
        // inside the central widget.
        QVERIFY2(widget->height() >= widget->minimumSizeHint().height(), qPrintable(name));
        QVERIFY2(widget->width() >= widget->minimumSizeHint().width(), qPrintable(name));
        for (QDockWidget *dock : docks) {
            // A hidden or floating dock would pass the overlap check below without proving
            // anything.
            QVERIFY2(dock->isVisible() && !dock->isFloating(), qPrintable(dock->objectName()));
            QVERIFY2(!areaInWindow(dock, &window).intersects(area), qPrintable(name + " under " + dock->objectName()));
        }
    }
    auto *view = window.findChild<QGraphicsView *>("graphicsView");
    QVERIFY(view->width() >= 350 && view->height() >= 350);
}

// The maze fills the view whatever its size, scaled alike in both
// directions and never cut.
void tst_WindowLayout::mazeScalesKeepingItsAspect()
{
    MazeDirectory directory(figuresOnly());
    MainWindow window;
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    auto *view = window.findChild<QGraphicsView *>("graphicsView");
    // m11 is the horizontal scale of the view and m22 the vertical one; equal values mean that the
    // maze is not stretched.
    const qreal small = view->transform().m11();
    const QSize smallView = view->size();
    window.resize(window.width() + 400, window.height() + 200);
    // The layout follows the resize later, so this waits. Of the 200 pixels added, the view must
    // get at least 150.
    QTRY_VERIFY(view->height() >= smallView.height() + 150);
    // For a view 350 pixels high, 150 more make 500 / 350, about 1.43 times the size, which leaves
    // some room above the 1.3 asked for.
    QTRY_VERIFY(view->transform().m11() > small * 1.3);
    QCOMPARE(view->transform().m11(), view->transform().m22());
    // The 300 by 300 maze in viewport pixels. It must lie wholly inside the viewport and still
    // fill more than nine tenths of its height: in one 500 high, more than 450.
    const QRect maze = view->mapFromScene(QRectF(0, 0, 300, 300)).boundingRect();
    QVERIFY2(view->viewport()->rect().contains(maze), qPrintable(QStringLiteral("%1 x %2").arg(maze.width()).arg(maze.height())));
    QVERIFY(maze.height() > view->viewport()->height() * 9 / 10);
}

void tst_WindowLayout::titleAndStatus()
{
    MazeDirectory directory(figuresOnly());
    RunOptions options;
    options.document = QStringLiteral("test.osbt.xml");
    options.seed = 4242;
    MainWindow window(options);
    QCOMPARE(window.windowTitle(), QStringLiteral("test.osbt.xml — chase"));
    // No tree drives a figure: no game is played.
    QCOMPARE(statusText(window), QStringLiteral("No game · seed 4242 · free-running threads"));

}

void tst_WindowLayout::documentProblems_data()
{
    QTest::addColumn<QByteArray>("document");
    QTest::addColumn<bool>("present");
    QTest::addColumn<QStringList>("problems");
    QTest::newRow("no document") << QByteArray() << false
                                 << QStringList{"test.osbt.xml cannot be opened: No such file or directory"};
    QTest::newRow("neither tree") << figuresOnly() << true
                                  << QStringList{"no tree 10: mr. tellman stands still", "no tree 7: mr. brack 0 stands still"};
    // The element is never closed, so reading fails. The empty list tells the test that the
    // wording is the XML reader's and that only its beginning can be checked.
    QTest::newRow("not XML") << QByteArray("<data>") << true << QStringList{};
}

// The status bar names the problems; a document that cannot be played also
// gets a dialog that lists them (never shown without a display).
void tst_WindowLayout::documentProblems()
{
    QFETCH(QByteArray, document);
    QFETCH(bool, present);
    QFETCH(QStringList, problems);
    MazeDirectory directory(document);
    // Makes sure that the row without a document really starts without one, since a leftover file
    // would change the problem reported.
    if (!present)
        QVERIFY(!QFile::exists("test.osbt.xml"));
    MainWindow window;
    QStringList shown = window.documentProblems();
    if (problems.isEmpty()) {
        // The reader's own words, with the file and the line.
        QVERIFY(!shown.isEmpty());
        QVERIFY2(shown.first().startsWith("test.osbt.xml:"), qPrintable(shown.first()));
        // Takes over the reader's words as the expected list, so that the checks of the status bar
        // and the dialog below serve this row as well.
        problems = shown;
    }
    QCOMPARE(shown, problems);
    const QString status = problemText(window);
    // The status bar need only name the first problem, while the dialog must list them all, one to
    // a line.
    QVERIFY2(status.contains(problems.first()), qPrintable(status));
    QMessageBox *dialog = window.problemsDialog();
    QVERIFY(dialog);
    QCOMPARE(dialog->informativeText(), problems.join('\n'));
    // A show() that had been queued would take effect here, so the dialog is checked only after
    // the posted events are delivered.
    QVERIFY(deliverPostedEvents());
    QVERIFY(!dialog->isVisible());
}

// Walls, floor, goals, the player in both its colours, the guard and the
// heat map's scale: each colour on the board has its entry.
void tst_WindowLayout::legendExplainsEveryColour()
{
    MazeDirectory directory(figuresOnly());
    MainWindow window;
    // The window itself is never shown in this test, so isVisible() would be false. isVisibleTo()
    // asks whether the dock would appear along with the window.
    QVERIFY(window.legendDock()->isVisibleTo(&window));
    Game *game = window.scene();
    QList<QColor> colours;
    for (const BoardLegend::Entry &entry : window.legend()->entries())
        colours << entry.colour;
    // The colours are read from the brushes of the scene's own items, so changing one of them
    // without its legend entry fails the test.
    const QList<QColor> board{game->board[1][1]->brush().color(), game->board[1][0]->brush().color(),
                              game->goals.first()->brush().color(), game->marker->brush().color(),
                              game->guardFigures().first()->brush().color()};
    for (const QColor &colour : board)
        QVERIFY2(colours.contains(colour), qPrintable(colour.name()));
    QStringList texts;
    for (const BoardLegend::Entry &entry : window.legend()->entries())
        texts << entry.text + ": " + entry.explanation;
    // The entries are joined because it does not matter here which of them carries the words.
    const QString all = texts.join('\n');
    QVERIFY2(all.contains("grey, then black"), qPrintable(all));
    QVERIFY2(all.contains("takes the goals' blue while a guard is near"), qPrintable(all));
    QVERIFY2(all.contains("Visits"), qPrintable(all));
    // The floor darkens as the guard does it.
    QCOMPARE(BoardLegend::floorAfter(2), QColor(Qt::white).darker(102).darker(102));
}

void tst_WindowLayout::treeTabNames_data()
{
    QTest::addColumn<QList<bool>>("players");
    QTest::addColumn<QStringList>("names");
    // A single guard is plain "guard"; with several, as in the last row, they are numbered from 1
    // in their order.
    QTest::newRow("player and guard") << QList<bool>{true, false} << QStringList{"player", "guard"};
    QTest::newRow("a guard alone") << QList<bool>{false} << QStringList{"guard"};
    QTest::newRow("three guards") << QList<bool>{true, false, false, false}
                                  << QStringList{"player", "guard 1", "guard 2", "guard 3"};
}

void tst_WindowLayout::treeTabNames()
{
    QFETCH(QList<bool>, players);
    QFETCH(QStringList, names);
    QList<Game::DrivenFigure> figures;
    for (const bool player : players)
        figures.append({QStringLiteral("mr. x"), nullptr, player});
    QCOMPARE(TreesDock::tabNames(figures), names);
}

void tst_WindowLayout::treeColoursAreReadable_data()
{
    QTest::addColumn<QColor>("text");
    QTest::addColumn<QColor>("background");
    QTest::newRow("success on white") << TreeStatisticsModel::succeededColor() << QColor(Qt::white);
    QTest::newRow("failure on white") << TreeStatisticsModel::failedColor() << QColor(Qt::white);
    QTest::newRow("success on the path") << TreeStatisticsModel::succeededColor() << TreeStatisticsModel::pathColor();
    QTest::newRow("failure on the path") << TreeStatisticsModel::failedColor() << TreeStatisticsModel::pathColor();
    // A node that has not run has no result colour, so its text is taken as black on the path's
    // background.
    QTest::newRow("not run on the path") << QColor(Qt::black) << TreeStatisticsModel::pathColor();
}

// At least WCAG AA's 4.5:1 for normal text.
void tst_WindowLayout::treeColoursAreReadable()
{
    QFETCH(QColor, text);
    QFETCH(QColor, background);
    const double ratio = contrast(text, background);
    // The two names go in through one arg() call, which takes strings only; the number needs a
    // call of its own.
    QVERIFY2(ratio >= 4.5, qPrintable(QStringLiteral("%1 on %2: %3").arg(text.name(), background.name()).arg(ratio)));
}

QTEST_MAIN(tst_WindowLayout)
#include "tst_windowlayout.moc"
