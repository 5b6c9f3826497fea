// The scene on a disk that fills up: the rows it holds back while the disk
// is full are counted, and go out whole and in order once there is room. A
// file size limit fails a write beyond it with EFBIG as a full disk fails
// one with ENOSPC. (The program's side is tst_program_fulldisk_threaded.)
#include <QtTest>

#include "filesizelimit.h"
#include "game.h"
#include "mainwindow.h"
#include "mazescene.h"
#include "nodetestkit.h"

namespace {

// The player shuttles along its corridor, the guard hunts it down: one
// capture after another.
QByteArray huntDocument()
{
    const QString player = QStringLiteral(R"(   <node nodetype="btLoopNode" name="shuttle">
    <property name="repeat" value="-1"/><node nodetype="goLeftNode"/><node nodetype="goRightNode"/></node>
)");
    const QString guard = QStringLiteral(R"(   <node nodetype="btLoopNode" name="hunt">
    <property name="repeat" value="-1"/><node nodetype="moveCloserUpDown"/><node nodetype="moveCloserLeftRight"/></node>
)");
    return mazeDocument({{10, player}, {7, guard}});
}

} // namespace

class tst_FullDisk : public QObject
{
    Q_OBJECT
private slots:
    void heldBackRowsGoOutWithRoom();
};

void tst_FullDisk::heldBackRowsGoOutWithRoom()
{
    MazeDirectory directory(huntDocument());
    ChaseLines lines;
    MainWindow window;
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    Game *game = window.scene();
    QTRY_VERIFY_WITH_TIMEOUT(lines.count("player caught") >= 1, 60000);
    QCOMPARE(game->pendingLogLines(), 0);
    const QByteArray before = directory.read("log.txt");

    int heldBack = 0;
    {
        FileSizeLimit full(before.size() + 100);
        QVERIFY(full.isActive());
        // Captures happen in this thread, while it delivers events.
        const int caught = lines.count("player caught");
        QTRY_VERIFY_WITH_TIMEOUT(lines.count("player caught") >= caught + 2, 60000);
        heldBack = lines.count("player caught") - caught;
        QCOMPARE(game->pendingLogLines(), heldBack);
        QVERIFY(!game->writePendingLog());
        QCOMPARE(game->pendingLogLines(), heldBack);
        QCOMPARE(directory.read("log.txt"), before);
    }
    QCOMPARE(lines.count("Could not write to log.txt: File too large"), heldBack + 1);

    QVERIFY(game->writePendingLog());
    QCOMPARE(game->pendingLogLines(), 0);
    const QByteArray log = directory.read("log.txt");
    QVERIFY(log.startsWith(before));
    const QList<QByteArray> rows = log.mid(before.size()).split('\n');
    QCOMPARE(rows.size(), heldBack + 1);
    QCOMPARE(rows.last(), QByteArray());
    for (const QByteArray &row : rows.mid(0, heldBack)) {
        QCOMPARE(row.split(';').size(), 9);
        QCOMPARE(row.split(';').first().split(':').size(), 225);
    }
    QVERIFY(window.close());
}

QTEST_MAIN(tst_FullDisk)
#include "tst_fulldisk_threaded.moc"
