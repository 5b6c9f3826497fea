// The chase program on a disk that fills up: it plays on, its log holds
// whole lines only, it says why each write failed, and it leaves no cut-off
// screenshot. The program inherits a file size limit, which fails a write
// beyond it with EFBIG as a full disk fails one with ENOSPC. (The scene's
// side, in the test's own process, is tst_fulldisk_threaded: a process that
// has forked must start no threads under ThreadSanitizer.)
#include <QtTest>

#include <csignal>

#include "chaseprocess.h"
#include "filesizelimit.h"
#include "mazescene.h"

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

const QByteArray header =
    ";Board;Killtime;Avg Killtime;Interest;Challenge;Behavior Div;Spatial Div;Max Deviation;Standard Deviation;";

} // namespace

class tst_FullDiskProgram : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void logAndScreenshotsOnAFullDisk();
};

void tst_FullDiskProgram::initTestCase()
{
    QVERIFY2(!ChaseProcess::program().isEmpty(), "CHASE_BIN names no program");
}

void tst_FullDiskProgram::logAndScreenshotsOnAFullDisk()
{
    ChaseProcess chase(huntDocument());
    {
        // Room for the header and a row or so; never for a screenshot. The
        // limit and the ignored SIGXFSZ pass to the program at its start
        // and stay with it; this process gets its own back at once.
        FileSizeLimit full(800);
        QVERIFY(full.isActive());
        QVERIFY(chase.start());
    }
    QVERIFY2(chase.waitForError(QStringLiteral("chase: new game 4"), 120000), chase.errorTail().constData());
    QVERIFY(chase.signal(SIGTERM));
    QVERIFY(chase.waitForFinished(30000));
    QCOMPARE(chase.exitStatus(), QProcess::NormalExit);

    // Every capture's row is in the log or was reported, with the reason.
    const int captures = chase.errorLinesWith(QStringLiteral("chase: player caught"));
    const int refused = chase.errorLinesWith(QStringLiteral("chase: Could not write to log.txt: File too large"));
    QVERIFY2(captures >= 3, chase.errorTail().constData());
    QVERIFY2(refused >= 1, chase.errorTail().constData());
    QCOMPARE(chase.errorLinesWith(QStringLiteral("Could not write")), refused);

    const QByteArray log = chase.read(QStringLiteral("log.txt"));
    QVERIFY(log.size() <= 800);
    QVERIFY2(log.endsWith('\n'), log.constData());
    const QList<QByteArray> lines = log.chopped(1).split('\n');
    QCOMPARE(lines.first(), header);
    for (const QByteArray &row : lines.mid(1)) {
        const QList<QByteArray> fields = row.split(';');
        QCOMPARE(fields.size(), 9);
        QCOMPARE(fields.first().split(':').size(), 225);
    }
    // A row that met the full disk is held back, and every later one with
    // it: each capture after the first refusal reports again, and so does
    // the last try as the program ends.
    QCOMPARE(int(lines.size()) - 1 + refused - 1, captures);

    // Each screenshot failed whole: no picture and no half-written file.
    const int games = chase.errorLinesWith(QStringLiteral("chase: new game"));
    QCOMPARE(chase.errorLinesWith(QStringLiteral("chase: Could not save screenshot game0")), games);
    QCOMPARE(QDir(chase.directory()).entryList(QDir::Files | QDir::Hidden | QDir::System),
             QStringList({"log.txt", "test.osbt.xml"}));
}

QTEST_MAIN(tst_FullDiskProgram)
#include "tst_program_fulldisk_threaded.moc"
