// The chase program run as a user runs it: started in a directory of its
// own with a document, ended by a signal, judged by its exit code, what it
// wrote on standard error and the files it left.
#include <QtTest>

#include <QFile>

#include <csignal>
#include <sys/stat.h>

#include "chaseprocess.h"
#include "mazescene.h"

namespace {

// The player keeps checking whether it was caught while it wanders; the
// guard hunts it down.
QByteArray checkWhileWanderingDocument()
{
    const QString player = QStringLiteral(R"(   <node nodetype="btParallelNode" name="check and wander">
    <decorator nodetype="btLoopNode"><property name="repeat" value="-1"/></decorator>
    <node nodetype="keepChecking" name="keep checking"><node nodetype="isCollided"/></node>
    <node nodetype="btLoopNode" name="wander"><property name="repeat" value="-1"/>
     <node nodetype="btProbSelectorNode">
     <node nodetype="relativeForward"/><node nodetype="relativeLeft"/>
     <node nodetype="relativeRight"/><node nodetype="relativeBack"/></node></node>
   </node>
)");
    const QString guard = QStringLiteral(R"(   <node nodetype="btLoopNode" name="hunt">
    <property name="repeat" value="-1"/><node nodetype="moveCloserUpDown"/><node nodetype="moveCloserLeftRight"/></node>
)");
    return mazeDocument({{10, player}, {7, guard}});
}

// The shipped document with a parameter "picture" of the given data type
// declared for isClose and set to a text that does not convert.
QByteArray withPictureParameter(const char *dataType)
{
    QByteArray document = shippedDocument();
    const qsizetype declaration = document.indexOf('>', document.indexOf("<nodetype classname=\"isClose\"")) + 1;
    document.insert(declaration, QByteArray("<property name=\"picture\" datatype=\"") + dataType + "\"/>");
    const qsizetype use = document.indexOf('>', document.indexOf("<node nodetype=\"isClose\"")) + 1;
    document.insert(use, "<property name=\"picture\" value=\"nonsense\"/>");
    return document;
}

QString pictureWarning(const char *dataType)
{
    return QStringLiteral("parameter \"picture\" has the data type \"%1\", which no text converts to, in "
                          "<property>")
        .arg(QLatin1String(dataType));
}

} // namespace

class tst_Program : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void watchersUnderKeepCheckingPlayOnAndCloseOnSigterm();
    void documentThatIsNoFileIsRefusedBeforeReading_data();
    void documentThatIsNoFileIsRefusedBeforeReading();
    void checkAndDumpTrees_data();
    void checkAndDumpTrees();
    void pixmapParametersDoNotAbortABatch_data();
    void pixmapParametersDoNotAbortABatch();
};

void tst_Program::initTestCase()
{
    QVERIFY2(!ChaseProcess::program().isEmpty(), "CHASE_BIN names no program");
}

void tst_Program::watchersUnderKeepCheckingPlayOnAndCloseOnSigterm()
{
    ChaseProcess chase(checkWhileWanderingDocument());
    QVERIFY(chase.start());
    QVERIFY2(chase.waitForError(QStringLiteral("chase: new game 3"), 90000), chase.errorTail().constData());
    QVERIFY2(chase.errorLinesWith(QStringLiteral("chase: is close enough")) >= 1, chase.errorTail().constData());
    QVERIFY(chase.signal(SIGTERM));
    QVERIFY(chase.waitForFinished(30000));
    QCOMPARE(chase.exitStatus(), QProcess::NormalExit);
    QCOMPARE(chase.exitCode(), 0);
    QCOMPARE(chase.errorLinesWith(QStringLiteral("left running")), 0);
    QCOMPARE(chase.errorLinesWith(QStringLiteral("chase: signal 15: closing the window")), 1);
}

void tst_Program::documentThatIsNoFileIsRefusedBeforeReading_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("reason");
    // A pipe with no writer blocked the program before it had a window.
    QTest::newRow("named pipe") << "fifo" << "not a regular file";
    // Read without end until the program was killed.
    QTest::newRow("endless device") << "/dev/zero" << "not a regular file";
    QTest::newRow("directory") << "directory" << "not a regular file";
    // Sparse: takes no disk, but was read whole into memory.
    QTest::newRow("past the cap") << "sparse" << "larger than 64 MB";
}

// The program refuses the document with one line, shows the board and
// still closes on SIGTERM with exit code 0.
void tst_Program::documentThatIsNoFileIsRefusedBeforeReading()
{
    QFETCH(QString, kind);
    QFETCH(QString, reason);
    ChaseProcess chase;
    const QString document = chase.filePath(QStringLiteral("test.osbt.xml"));
    if (kind == QLatin1String("fifo")) {
        QCOMPARE(::mkfifo(QFile::encodeName(document).constData(), 0600), 0);
    } else if (kind == QLatin1String("directory")) {
        QVERIFY(QDir(chase.directory()).mkdir(QStringLiteral("test.osbt.xml")));
    } else if (kind == QLatin1String("sparse")) {
        QFile file(document);
        QVERIFY(file.open(QIODevice::WriteOnly));
        QVERIFY(file.resize(qint64(64) * 1024 * 1024 + 1));
    } else {
        QVERIFY(QFile::link(kind, document));
    }

    QVERIFY(chase.start());
    const QString line = QStringLiteral("chase: Could not open behavior tree file: test.osbt.xml is ") + reason;
    QVERIFY2(chase.waitForError(line, 30000), chase.errorTail().constData());
    QVERIFY(chase.signal(SIGTERM));
    QVERIFY2(chase.waitForFinished(30000), chase.errorTail().constData());
    QCOMPARE(chase.exitStatus(), QProcess::NormalExit);
    QCOMPARE(chase.exitCode(), 0);
    QCOMPARE(chase.errorLinesWith(QStringLiteral("Could not open behavior tree file")), 1);
}

void tst_Program::checkAndDumpTrees_data()
{
    QTest::addColumn<QByteArray>("document");
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<int>("exitCode");
    // How standard output starts; empty: it names no error.
    QTest::addColumn<QString>("output");
    const QByteArray shipped = shippedDocument();
    QTest::newRow("check the shipped document") << shipped << QStringList{"--check"} << 0 << "";
    QTest::newRow("check a document with an error")
        << QByteArray("<data>\n<behaviortrees>\n<tree uid=\"1\"><node nodetype=\"noSuchType\"/></tree>\n"
                      "</behaviortrees>\n</data>\n")
        << QStringList{"--check"} << 1 << "test.osbt.xml:3: error: ";
    QTest::newRow("check a missing file") << QByteArray() << QStringList{"--check", "missing.xml"} << 2
                                          << "missing.xml: error: cannot read the document: ";
    QTest::newRow("dump to standard output") << shipped << QStringList{"--dump-trees", "-"} << 0 << "digraph trees {";
    QTest::newRow("a run's option") << shipped << QStringList{"--check", "--headless"} << 2 << "";
    // Making a QBitmap before a GUI application exists aborts the program.
    QTest::newRow("check a QBitmap parameter")
        << withPictureParameter("QBitmap") << QStringList{"--check"} << 0 << "test.osbt.xml:37: warning: node type";
    QTest::newRow("dump a QBitmap parameter")
        << withPictureParameter("QBitmap") << QStringList{"--dump-trees", "-"} << 0 << "digraph trees {";
}

// The checker and the DOT export as the user starts them: what they write
// to standard output and the exit code.
void tst_Program::checkAndDumpTrees()
{
    QFETCH(QByteArray, document);
    QFETCH(QStringList, arguments);
    QFETCH(int, exitCode);
    QFETCH(QString, output);
    ChaseProcess chase(document);
    QVERIFY2(chase.run(arguments, 30000), chase.errorTail().constData());
    QCOMPARE(chase.exitStatus(), QProcess::NormalExit);
    QCOMPARE(chase.exitCode(), exitCode);
    const QString written = QString::fromUtf8(chase.standardOutput());
    if (output.isEmpty())
        QVERIFY2(!written.contains(QStringLiteral(": error: ")), qPrintable(written));
    else
        QVERIFY2(written.startsWith(output), qPrintable(written));
    if (arguments.contains(QStringLiteral("--headless")))
        QCOMPARE(chase.standardError(), QStringLiteral("chase: --headless is no option of --check\n"));
}

void tst_Program::pixmapParametersDoNotAbortABatch_data()
{
    QTest::addColumn<QString>("dataType");
    QTest::newRow("QPixmap") << "QPixmap";
    QTest::newRow("QCursor") << "QCursor";
    QTest::newRow("QBitmap") << "QBitmap";
}

// The document of a batch run is read before the application exists, where
// making a value of these types aborts: the reader's warning instead, and
// one of the documented exit codes.
void tst_Program::pixmapParametersDoNotAbortABatch()
{
    QFETCH(QString, dataType);
    const QByteArray type = dataType.toLatin1();
    ChaseProcess chase(withPictureParameter(type.constData()));
    QVERIFY2(chase.run({"--headless", "--quiet", "--no-screenshots", "--games", "1", "--speed", "max", "--seed", "1",
                        "--lockstep", "--max-steps", "200"},
                       60000),
             chase.errorTail().constData());
    QCOMPARE(chase.exitStatus(), QProcess::NormalExit);
    QVERIFY2(chase.exitCode() == 0 || chase.exitCode() == 1, chase.errorTail().constData());
    QCOMPARE(chase.errorLinesWith(pictureWarning(type.constData())), 1);

    ChaseProcess check(withPictureParameter(type.constData()));
    QVERIFY2(check.run({"--check"}, 30000), check.errorTail().constData());
    QCOMPARE(check.exitStatus(), QProcess::NormalExit);
    QCOMPARE(check.exitCode(), 0);
    QVERIFY2(QString::fromUtf8(check.standardOutput()).contains(pictureWarning(type.constData())),
             check.standardOutput().constData());
}

QTEST_MAIN(tst_Program)
#include "tst_program_threaded.moc"
