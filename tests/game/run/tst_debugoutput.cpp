// Where a batch run's debug lines go: to debug.log in --out by default,
// so that standard error holds the progress lines alone; to standard
// error, each line whole, with --verbose; nowhere with --quiet.
#include <QtTest>

#include "chaseprocess.h"

class tst_DebugOutput : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void destination_data();
    void destination();
};

void tst_DebugOutput::initTestCase()
{
    QVERIFY2(!ChaseProcess::program().isEmpty(), "CHASE_BIN names no program");
    QVERIFY(!shippedDocument().isEmpty());
}

void tst_DebugOutput::destination_data()
{
    QTest::addColumn<QString>("option");
    QTest::addColumn<bool>("inFile");
    QTest::addColumn<bool>("onStandardError");
    QTest::newRow("by default, the file") << "" << true << false;
    QTest::newRow("--verbose, standard error") << "--verbose" << false << true;
    QTest::newRow("--quiet, nowhere") << "--quiet" << false << false;
}

void tst_DebugOutput::destination()
{
    QFETCH(QString, option);
    QFETCH(bool, inFile);
    QFETCH(bool, onStandardError);
    ChaseProcess chase(shippedDocument());
    QStringList arguments{"--headless", "--seed", "1", "--games", "2", "--max-steps", "150", "--speed", "max",
                          "--no-screenshots", "--out", "out"};
    if (!option.isEmpty())
        arguments << option;
    QVERIFY(chase.run(arguments, 120000));
    QCOMPARE(chase.exitCode(), 0);
    const QStringList errors = chase.standardError().split('\n', Qt::SkipEmptyParts);
    const QStringList debugLines = errors.filter(QRegularExpression("^(chase|bough): "));
    const QStringList progress = errors.filter(QRegularExpression("^games \\d+/2 · "));
    QVERIFY(!progress.isEmpty());
    QCOMPARE(progress.last().left(10), QStringLiteral("games 2/2 "));
    if (onStandardError) {
        QVERIFY(debugLines.size() > 100);
        // Every line whole: no progress line glued to another.
        const QRegularExpression glued("^.+games \\d+/2 · ");
        for (const QString &line : errors)
            QVERIFY2(!glued.match(line).hasMatch(), qPrintable(line));
    } else {
        // Only the progress and the document's own problems, as --check
        // writes them.
        const QRegularExpression documentProblem("^test\\.osbt\\.xml:\\d+: (warning|error): ");
        QCOMPARE(errors.size() - progress.size(), errors.filter(documentProblem).size());
        QVERIFY2(debugLines.isEmpty(), qPrintable(debugLines.join('\n')));
    }
    const QByteArray log = chase.read("out/debug.log");
    QCOMPARE(QFile::exists(chase.filePath("out/debug.log")), inFile);
    if (inFile) {
        QVERIFY(log.contains("chase: new game 2\n"));
        QVERIFY(log.count('\n') > 100);
    }
}

QTEST_MAIN(tst_DebugOutput)
#include "tst_debugoutput.moc"
