#include <QtTest>
#include <QWidget>

#include <csignal>

#include "closeonsignal.h"

// A signal the program is sent ends it the way closing its window does.
class tst_CloseOnSignal : public QObject
{
    Q_OBJECT
private slots:
    void signalClosesTheWindow_data();
    void signalClosesTheWindow();
};

void tst_CloseOnSignal::signalClosesTheWindow_data()
{
    QTest::addColumn<int>("number");
    QTest::newRow("SIGTERM") << int(SIGTERM);
    QTest::newRow("SIGINT") << int(SIGINT);
    QTest::newRow("SIGHUP") << int(SIGHUP);
    QTest::newRow("SIGUSR1") << int(SIGUSR1);
    QTest::newRow("SIGUSR2") << int(SIGUSR2);
}

void tst_CloseOnSignal::signalClosesTheWindow()
{
    QFETCH(int, number);
    QWidget window;
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    CloseOnSignal closer(&window);
    QVERIFY(closer.isInstalled());

    QTest::ignoreMessage(QtDebugMsg, qPrintable(QStringLiteral("signal %1: closing the window").arg(number)));
    // Without the handler in place this ends the test program.
    QVERIFY(::raise(number) == 0);
    QTRY_VERIFY(!window.isVisible());
}

QTEST_MAIN(tst_CloseOnSignal)
#include "tst_closeonsignal.moc"
