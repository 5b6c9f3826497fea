// The chase program on a disk that fills up: it plays on, its log holds
// whole lines only, it says why each write failed, and it leaves no cut-off
// screenshot. The program inherits a file size limit, which fails a write
// beyond it with EFBIG as a full disk fails one with ENOSPC. (The scene's
// side, in the test's own process, is tst_fulldisk_threaded: a process that
// has forked must start no threads under ThreadSanitizer.)
#include <QtTest>

#include <csignal>
#include <sys/stat.h>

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
    void picturesAndSummaryOnAFullDiskLeaveNoEmptyFile();
    void treesThatCannotBeWrittenEndWithTheReason_data();
    void treesThatCannotBeWrittenEndWithTheReason();
};

namespace {

// Runs the program through bash with script, in which "$0" is the program
// and "$@" the arguments; bounded.
bool runThroughShell(ChaseProcess &shell, const QString &script, const QStringList &arguments)
{
    shell.setLauncher({"bash", "-c", script});
    return shell.run(arguments, 120000);
}

QStringList entriesOf(const QString &path)
{
    return QDir(path).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
}

} // namespace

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

// 2 KB of room: the rows fit, the pictures and the summary do not. Each
// is named with the system's reason, and none is left empty or cut off.
void tst_FullDiskProgram::picturesAndSummaryOnAFullDiskLeaveNoEmptyFile()
{
    ChaseProcess chase(huntDocument());
    QVERIFY(runThroughShell(chase, "ulimit -f 2; trap '' XFSZ; exec \"$0\" \"$@\"",
                            {"--headless", "--quiet", "--speed", "max", "--games", "1", "--max-steps", "5",
                             "--no-screenshots", "--plots", "--out", "out"}));
    QCOMPARE(chase.exitCode(), 1);
    QCOMPARE(chase.errorLinesWith("chase: --plots: could not write out/interest.png: File too large; "
                                  "could not write out/visits.png: File too large"),
             1);
    QCOMPARE(chase.errorLinesWith("chase: could not write out/summary.json: File too large"), 1);
    // visits.csv (a few bytes) fits.
    QCOMPARE(entriesOf(chase.filePath("out")), QStringList({"log.txt", "results.csv", "visits.csv", "weights.csv"}));
}

void tst_FullDiskProgram::treesThatCannotBeWrittenEndWithTheReason_data()
{
    QTest::addColumn<QString>("script");
    QTest::addColumn<QString>("target");
    QTest::addColumn<QString>("error");
    QTest::newRow("a full disk") << "ulimit -f 1; trap '' XFSZ; exec \"$0\" \"$@\"" << "trees.dot"
                                 << "trees.dot: error: cannot write the trees: File too large";
    // A device node of the test's own, as /dev/full is (1, 7).
    QTest::newRow("a full device") << "mknod full c 1 7 || exit 99; exec \"$0\" \"$@\"" << "full"
                                   << "full: error: cannot write the trees: No space left on device";
    QTest::newRow("standard output on a full device")
        << "mknod full c 1 7 || exit 99; exec \"$0\" \"$@\" >full" << "-"
        << "-: error: cannot write the trees: No space left on device";
}

// The reason on standard error, exit code 2, no empty file left, and a
// device stays the device it was.
void tst_FullDiskProgram::treesThatCannotBeWrittenEndWithTheReason()
{
    QFETCH(QString, script);
    QFETCH(QString, target);
    QFETCH(QString, error);
    // Its trees take more than the 1 KB of room.
    ChaseProcess chase(shippedDocument());
    QVERIFY(runThroughShell(chase, script, {"--dump-trees", target}));
    if (chase.exitCode() == 99)
        QSKIP("no device node can be made here");
    QCOMPARE(chase.exitCode(), 2);
    QCOMPARE(chase.standardError().trimmed(), error);
    QStringList left = entriesOf(chase.directory());
    if (target == "trees.dot") {
        QCOMPARE(left, QStringList({"test.osbt.xml"}));
    } else {
        QCOMPARE(left, QStringList({"full", "test.osbt.xml"}));
        struct stat status = {};
        QVERIFY(::stat(QFile::encodeName(chase.filePath("full")).constData(), &status) == 0);
        QVERIFY2(S_ISCHR(status.st_mode), "the device was replaced by a file");
    }
}

QTEST_MAIN(tst_FullDiskProgram)
#include "tst_program_fulldisk_threaded.moc"
