// Closing the window in the middle of a game: every runner thread is woken
// and joined, and the event loop returns its exit code.
#include <QtTest>

#include "btfactory.h"
#include "enemy.h"
#include "game.h"
#include "mainwindow.h"
#include "mazescene.h"
#include "nodetestkit.h"
#include "tsanannotations.h"

// Watches the figure's events without a time limit until the game ends.
class watchForeverNode : public btNodeType
{
    Q_OBJECT
public:
    Q_INVOKABLE watchForeverNode() = default;
    bool run(btCharacter *self) override
    {
        auto *controller = static_cast<Enemy *>(self);
        AnnotatedLocker locker(&controller->eventMutex);
        while (controller->continueThinking())
            locker.wait(&controller->eventCond);
        return false;
    }
};

Registration<watchForeverNode> watchForeverNode_registration_(new watchForeverNode);

class tst_WindowThreaded : public QObject
{
    Q_OBJECT
private slots:
    void closingMidGame_data();
    void closingMidGame();
};

void tst_WindowThreaded::closingMidGame_data()
{
    QTest::addColumn<QByteArray>("document");
    QTest::newRow("both wandering") << wanderingDocument();
    const QString watcher = QStringLiteral("   <node nodetype=\"watchForeverNode\"/>\n");
    QTest::newRow("a guard watching without a time limit")
        << mazeDocument({{10, wanderBody({"relativeForward", "relativeLeft", "relativeRight", "goLeftNode",
                                          "goRightNode", "goUpNode", "goDownNode"})},
                         {7, watcher}});
}

void tst_WindowThreaded::closingMidGame()
{
    QFETCH(QByteArray, document);
    MazeDirectory directory(document);
    ChaseLines lines;
    MainWindow window;
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    QCOMPARE(window.scene()->currentRunners().size(), 2);
    QTRY_COMPARE(lines.count("runner"), 2);
    // Closed from inside the event loop, as the close button does.
    QTimer::singleShot(300, &window, &QWidget::close);
    const int exitCode = QApplication::exec();
    QCOMPARE(exitCode, 0);
    QVERIFY(!window.isVisible());
    QVERIFY(window.scene()->currentRunners().isEmpty());
    QCOMPARE(lines.count("exit enemy"), 2);
    QCOMPARE(lines.count("runner of "), 0);
    QCOMPARE(window.scene()->gameCounter, 0);
}

QTEST_MAIN(tst_WindowThreaded)
#include "tst_window_threaded.moc"
