// Closing the window in the middle of a game: every runner thread is woken
// and joined, and the event loop returns its exit code.
#include <QLCDNumber>
#include <QLabel>
#include <QStatusBar>
#include <QTabWidget>
#include <QtTest>

#include "btfactory.h"
#include "enemy.h"
#include "game.h"
#include "mainwindow.h"
#include "mazescene.h"
#include "nodetestkit.h"
#include "treesdock.h"
#include "tsanannotations.h"
#include "visitsheatmap.h"

// Watches the figure's events without a time limit until the game ends.
class watchForeverNode : public btNodeType
{
    Q_OBJECT
public:
    Q_INVOKABLE watchForeverNode() = default;
    bool run(btCharacter *self) override
    {
        // The cast is unchecked, so this node belongs only in trees that drive an Enemy.
        auto *controller = static_cast<Enemy *>(self);
        // The count is taken before the first wait, so that the wait has a starting point against
        // which new events can be told.
        quint64 seen = controller->moveEventsSoFar();
        // The end of the game is noticed only here, between waits. A thread blocked in the wait
        // must therefore be woken before it can leave the loop and be joined.
        while (controller->continueThinking())
            controller->waitForMoveEvent(nullptr, seen);
        return false;
    }
};

// Registered before main() runs, so that a document can name "watchForeverNode" as a nodetype.
Registration<watchForeverNode> watchForeverNode_registration_(new watchForeverNode);

class tst_WindowThreaded : public QObject
{
    Q_OBJECT
private slots:
    void closingMidGame_data();
    void closingMidGame();
    void statusDuringPlay();
    void openAnotherDocument();
};

void tst_WindowThreaded::closingMidGame_data()
{
    QTest::addColumn<QByteArray>("document");
    QTest::newRow("both wandering") << wanderingDocument();
    const QString watcher = QStringLiteral("   <node nodetype=\"watchForeverNode\"/>\n");
    // Tree 10 moves the player while tree 7, the guard's, only waits. A wait with a time limit
    // would end by itself; this one ends only if closing the window wakes it.
    QTest::newRow("a guard watching without a time limit")
        << mazeDocument({{10, wanderBody({"relativeForward", "relativeLeft", "relativeRight", "goLeftNode",
                                          "goRightNode", "goUpNode", "goDownNode"})},
                         {7, watcher}});
}

void tst_WindowThreaded::closingMidGame()
{
    QFETCH(QByteArray, document);
    MazeDirectory directory(document);
    // Set up before the window, so that lines written while the window starts its game are counted
    // too.
    ChaseLines lines;
    MainWindow window;
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    QCOMPARE(window.scene()->currentRunners().size(), 2);
    // Waits until both runners have reported, so that the close really meets two running threads.
    QTRY_COMPARE(lines.count("runner"), 2);
    // Closed from inside the event loop, as the close button does.
    QTimer::singleShot(300, &window, &QWidget::close);
    // Returns once the last visible window has closed, which ends the event loop by Qt's default.
    // A runner that could not be joined would show as a hang here.
    const int exitCode = QApplication::exec();
    QCOMPARE(exitCode, 0);
    QVERIFY(!window.isVisible());
    // The window object is still alive on the stack, so its scene can be asked what closing left
    // behind.
    QVERIFY(window.scene()->currentRunners().isEmpty());
    QCOMPARE(lines.count("exit enemy"), 2);
    QCOMPARE(lines.count("runner of "), 0);
    QCOMPARE(window.scene()->gameCounter, 0);
}

void tst_WindowThreaded::statusDuringPlay()
{
    QLoggingCategory::setFilterRules(QStringLiteral("bough.debug=false\nchase.debug=false"));
    MazeDirectory directory(wanderingDocument());
    RunOptions options;
    options.seed = 4242;
    MainWindow window(options);
    QLabel *status = window.statusBar()->findChild<QLabel *>("gameStatus");
    // The seed is fixed in the options so that the whole text can be compared.
    QCOMPARE(status->text(), QStringLiteral("Game 1 · seed 4242 · free-running threads"));
    QVERIFY(window.statusBar()->findChild<QLabel *>("problemStatus")->text().isEmpty());
    QVERIFY(!window.problemsDialog());
    // As the scene starts the next game.
    window.updateInterest(41);
    // The argument is the number of games finished: after 41 the status names game 42, while the
    // panel's number shows 41 itself.
    QCOMPARE(status->text(), QStringLiteral("Game 42 · seed 4242 · free-running threads"));
    QCOMPARE(window.findChild<QLCDNumber *>("lcdNumber")->intValue(), 41);
    window.close();
    // The filter rules hold for the whole process and would otherwise carry over into the next
    // test.
    QLoggingCategory::setFilterRules(QString());
}

// File, Open document: the scene, the trees' tabs, the title and the
// panel start again on the other document.
void tst_WindowThreaded::openAnotherDocument()
{
    QLoggingCategory::setFilterRules(QStringLiteral("bough.debug=false\nchase.debug=false"));
    // No document is given here, so the window starts without a player, with the problems dialog
    // and with no tabs. The checks after openDocument() then show a real change.
    MazeDirectory directory;
    MainWindow window;
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    QVERIFY(!window.scene()->marker);
    QVERIFY(window.problemsDialog());
    QCOMPARE(window.treesDock()->tabs()->count(), 0);
    window.updateInterest(3);

    QTemporaryDir elsewhere;
    const QString path = elsewhere.filePath("wander.osbt.xml");
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(wanderingDocument());
    // Closing flushes the buffered text to disk; the window opens the file by its path and could
    // otherwise find it empty.
    file.close();
    window.openDocument(path);
    // The title takes the file's name only, without the temporary directory.
    QCOMPARE(window.windowTitle(), QStringLiteral("wander.osbt.xml — chase"));
    QVERIFY(window.scene()->marker);
    QCOMPARE(window.scene()->currentRunners().size(), 2);
    QCOMPARE(window.treesDock()->tabs()->count(), 2);
    QCOMPARE(window.treesDock()->tabs()->tabText(0), QStringLiteral("player"));
    QCOMPARE(window.treesDock()->tabs()->tabText(1), QStringLiteral("guard"));
    QVERIFY(!window.problemsDialog());
    QVERIFY(window.documentProblems().isEmpty());
    // The panel was set to 3 before the document was opened, so a 0 here proves that it was reset.
    QCOMPARE(window.findChild<QLCDNumber *>("lcdNumber")->intValue(), 0);
    QVERIFY(window.visitsAction()->isEnabled());
    QVERIFY(window.visitsHeatMap());
    QCOMPARE(window.visitsHeatMap()->scene(), window.scene());
    window.close();
    QVERIFY(window.scene()->currentRunners().isEmpty());
    QLoggingCategory::setFilterRules(QString());
}

QTEST_MAIN(tst_WindowThreaded)
#include "tst_window_threaded.moc"
