/*
 * Checks the text that GameLog writes: a header line, then one row per call with the 225 cell
 * counts joined by colons and eight measures after them, split by semicolons. The tests share the
 * records and the expected row that init() rebuilds, so one test may add visits without upsetting
 * the next. Debug lines reach the tests through a file-wide list, which is filled only while a
 * CaptureChase object lives. Failing writes are provoked with a full device, an unopened file and
 * a null device.
 */
#include <QtTest>
#include <memory>

#include "gamelog.h"
#include "scenarioset.h"

static QStringList capturedLines;

// Qt takes a plain function pointer as message handler, with no room for an object, so the lines
// go to a static list.
static void captureChase(QtMsgType type, const QMessageLogContext &context, const QString &message)
{
    if (type == QtDebugMsg && qstrcmp(context.category, "chase") == 0)
        capturedLines << message;
}

// Collects the game's debug lines while it lives.
class CaptureChase
{
public:
    CaptureChase()
    {
        capturedLines.clear();
        previous = qInstallMessageHandler(captureChase);
    }
    // Puts back the handler found at construction, so an early return from a failed check cannot
    // leave the capture installed.
    ~CaptureChase() { qInstallMessageHandler(previous); }

private:
    QtMessageHandler previous;
};

static QByteArray readAll(const QString &fileName)
{
    // A second handle on the same path sees only what has left the writer's buffer, which is how
    // the caller proves that rows are written through.
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly))
        return QByteArray("<unreadable>");
    return file.readAll();
}

class tst_GameLog : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void headerAndRowsAreAppended();
    void rowComputesTheMeasuresInColumnOrder();
    void failedWritesAreReported_data();
    void failedWritesAreReported();

private:
    // An earlier record that the guard never moved in, then the newest:
    // two visits to (0, 1), one each to (2, 9) and (14, 0).
    QObject owner;
    // Declared after owner and so destroyed before it, while the records still exist.
    std::unique_ptr<ScenarioSet> set;
    Scenario *newest = nullptr;
    QString expectedRow;
};

// QtTest runs this before each test function and each data row.
void tst_GameLog::init()
{
    qDeleteAll(owner.children());
    set.reset(new ScenarioSet);
    auto *older = new Scenario;
    older->setParent(&owner);
    set->addScenario(older);
    newest = new Scenario;
    newest->setParent(&owner);
    newest->visit(0, 1);
    newest->visit(2, 9);
    newest->visit(0, 1);
    newest->visit(14, 0);
    set->addScenario(newest);

    // One count per cell of a 15 by 15 board, indexed by first coordinate times 15 plus second:
    // (2, 9) is entry 39 and (14, 0) entry 210.
    QStringList counts(225, "0");
    counts[0 * 15 + 1] = "2";
    counts[2 * 15 + 9] = "1";
    counts[14 * 15 + 0] = "1";
    // Kill time 4; over the kill times 0 and 4: average 2, interest
    // (0.5 + 1/sqrt(2) + 0.375) / 3, challenge 0.5, behaviour 1/sqrt(2),
    // spatial (0 + 0.75) / 2, maximum deviation 2 sqrt(2), deviation 2.
    expectedRow = counts.join(':') + ";4;2;0.527369;0.5;0.707107;0.375;2.82843;2";
}

void tst_GameLog::headerAndRowsAreAppended()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString fileName = dir.filePath("log.txt");
    QFile log(fileName);
    QVERIFY(log.open(QIODevice::WriteOnly | QIODevice::Append | QIODevice::Text));
    QVERIFY(GameLog::writeHeader(&log));
    QVERIFY(GameLog::appendRow(&log, newest, set.get()));
    // Written through at once, while the file is still open.
    const QByteArray header =
        ";Board;Killtime;Avg Killtime;Interest;Challenge;Behavior Div;Spatial Div;Max Deviation;Standard Deviation;\n";
    QCOMPARE(readAll(fileName), header + expectedRow.toUtf8() + "\n");

    // A fifth visit raises the kill time from 4 to 5, so the second row must be computed afresh.
    newest->visit(7, 7);
    QVERIFY(GameLog::appendRow(&log, newest, set.get()));
    // Header and two rows make three lines; the fourth piece is the empty rest after the last
    // newline.
    const QList<QByteArray> lines = readAll(fileName).split('\n');
    QCOMPARE(lines.size(), 4);
    QVERIFY(lines.at(3).isEmpty());
    QVERIFY(lines.at(2).contains(":1:"));
    QCOMPARE(lines.at(2).split(';').size(), 9);
    QCOMPARE(lines.at(2).split(';').at(0).split(':').size(), 225);
    QCOMPARE(lines.at(2).split(';').at(1), QByteArray("5"));
}

void tst_GameLog::rowComputesTheMeasuresInColumnOrder()
{
    CaptureChase capture;
    QCOMPARE(GameLog::row(newest, set.get()), expectedRow);
    // The interest's five lines, then the behavioural diversity's two.
    const QStringList expected{
        "Behavior Standard Deviation: 2", "Behavior Max Deviation: 2.82843", "Challenge Level: 0.5",
        "Behavioral Diversity: 0.707107", "Spatial Diversity: 0.375",
        "Behavior Standard Deviation: 2", "Behavior Max Deviation: 2.82843"};
    QCOMPARE(capturedLines, expected);
}

void tst_GameLog::failedWritesAreReported_data()
{
    QTest::addColumn<bool>("header");
    QTest::newRow("header") << true;
    QTest::newRow("row") << false;
}

void tst_GameLog::failedWritesAreReported()
{
    QFETCH(bool, header);
    // On Linux this device opens normally but refuses written data with a "no space" error.
    QFile full("/dev/full");
    if (!full.exists())
        QSKIP("no /dev/full on this system");
    QVERIFY(full.open(QIODevice::WriteOnly | QIODevice::Text));

    // The same open file fails twice, and each failure must be reported, not just the first. A new
    // capture per attempt empties the list, so exactly one message is expected each time.
    for (int attempt = 0; attempt < 2; ++attempt) {
        CaptureChase capture;
        QVERIFY(!(header ? GameLog::writeHeader(&full) : GameLog::appendRow(&full, newest, set.get())));
        const QStringList failures = capturedLines.filter(QRegularExpression("^Could not write"));
        QCOMPARE(failures.size(), 1);
        QVERIFY2(failures.first().startsWith("Could not write to /dev/full: ")
                     && failures.first().size() > int(strlen("Could not write to /dev/full: ")),
                 qPrintable(failures.first()));
    }

    // Never opened, so nothing is created at this path.
    QFile closed(QDir::temp().filePath("never-opened.txt"));
    CaptureChase capture;
    QVERIFY(!GameLog::writeHeader(&closed));
    QCOMPARE(capturedLines, QStringList{"Could not write to the log: it is not open"});
    QVERIFY(!GameLog::appendRow(nullptr, newest, set.get()));
}

QTEST_GUILESS_MAIN(tst_GameLog)
#include "tst_gamelog.moc"
