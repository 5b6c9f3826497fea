/*
 * Checks the play log from both ends. A GameLog::Writer appends a header and rows to a file opened
 * as the game opens it, and the bytes on disk, read through a second handle, are compared with a
 * row worked out by hand. init() rebuilds two records and that expected row before each test, and
 * the tests vary what the file does: take everything, refuse each write, run full in the middle of
 * a row, or start with an earlier run's text. The last test goes the other way, writing a log by
 * hand and reading it back with GameLogReader.
 */
#include <QtTest>
#include <memory>

#include "debuglines.h"
#include "filesizelimit.h"
#include "gamelog.h"
#include "gamelogreader.h"
#include "scenarioset.h"

static QByteArray readAll(const QString &fileName)
{
    QFile file(fileName);
    // The marker keeps a file that cannot be opened apart from an empty one, so a failed
    // comparison shows which of the two happened.
    if (!file.open(QIODevice::ReadOnly))
        return QByteArray("<unreadable>");
    return file.readAll();
}

class tst_GameLog : public QObject
{
    Q_OBJECT
private slots:
    // Qt Test calls this before each test function and again before each data row, so visits that
    // one test adds to newest do not reach the next.
    void init();
    void headerAndRowsAreAppended();
    void rowComputesTheMeasuresInColumnOrder();
    void failedWritesAreReported_data();
    void failedWritesAreReported();
    void fullDiskKeepsRowsWhole();
    void headerStartsItsOwnLine_data();
    void headerStartsItsOwnLine();
    void lastRunIsTheRowsUnderTheLastHeader_data();
    void lastRunIsTheRowsUnderTheLastHeader();

private:
    // An earlier record that the guard never moved in, then the newest:
    // two visits to (0, 1), one each to (2, 9) and (14, 0).
    QObject owner;
    std::unique_ptr<ScenarioSet> set;
    // Not owned through this pointer: owner is the parent, and init() puts a new record here for
    // each test.
    Scenario *newest = nullptr;
    // What GameLog::row() gives for newest measured against set, without the line end. A further
    // visit to newest makes it stale.
    QString expectedRow;
};

namespace {

// The header opens and closes with a semicolon and a row does not: split at the semicolons,
// Killtime is at index 2 here and the kill time at index 1 in a row.
const QByteArray headerLine =
    ";Board;Killtime;Avg Killtime;Interest;Challenge;Behavior Div;Spatial Div;Max Deviation;Standard Deviation;\n";

// The log as the game opens it.
bool openLog(QFile *file)
{
    // Append keeps the earlier runs' lines. Unbuffered hands each write to the system at once, so
    // a full disk shows up in the write itself and not at a later flush.
    return file->open(QIODevice::WriteOnly | QIODevice::Append | QIODevice::Text | QIODevice::Unbuffered);
}

} // namespace

void tst_GameLog::init()
{
    qDeleteAll(owner.children());
    set.reset(new ScenarioSet);
    auto *older = new Scenario;
    older->setParent(&owner);
    // With no visits this record brings a kill time of 0 into the set, which pulls the average
    // down to 2 and gives the deviation something to measure.
    set->addScenario(older);
    newest = new Scenario;
    newest->setParent(&owner);
    newest->visit(0, 1);
    newest->visit(2, 9);
    newest->visit(0, 1);
    newest->visit(14, 0);
    set->addScenario(newest);

    // One count for each of the 15 * 15 cells, with (x, y) at x * 15 + y: the visit to (2, 9)
    // lands at index 39.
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
    QVERIFY(openLog(&log));
    GameLog::Writer writer(&log);
    QVERIFY(writer.writeHeader());
    QVERIFY(writer.appendRow(newest, set.get()));
    // Written through at once, while the file is still open.
    QCOMPARE(readAll(fileName), headerLine + expectedRow.toUtf8() + "\n");

    // A fifth visit between the two rows shows that a row is computed from the record as it stands
    // at the call.
    newest->visit(7, 7);
    QVERIFY(writer.appendRow(newest, set.get()));
    QCOMPARE(writer.pendingLines(), 0);
    const QList<QByteArray> lines = readAll(fileName).split('\n');
    // The header and two rows make three lines; the fourth entry is the empty text after the last
    // newline, so a missing line end shows here.
    QCOMPARE(lines.size(), 4);
    QVERIFY(lines.at(3).isEmpty());
    QVERIFY(lines.at(2).contains(":1:"));
    QCOMPARE(lines.at(2).split(';').size(), 9);
    QCOMPARE(lines.at(2).split(';').at(0).split(':').size(), 225);
    QCOMPARE(lines.at(2).split(';').at(1), QByteArray("5"));
}

void tst_GameLog::rowComputesTheMeasuresInColumnOrder()
{
    // The measures write debug lines as they are computed, so the capture has to exist before
    // row() is called.
    DebugLines capture("chase", DebugLines::PassOn::No);
    QCOMPARE(GameLog::row(newest, set.get()), expectedRow);
    // The interest's five lines, then the behavioural diversity's two.
    const QStringList expected{
        "Behavior Standard Deviation: 2", "Behavior Max Deviation: 2.82843", "Challenge Level: 0.5",
        "Behavioral Diversity: 0.707107", "Spatial Diversity: 0.375",
        "Behavior Standard Deviation: 2", "Behavior Max Deviation: 2.82843"};
    QCOMPARE(capture.lines(), expected);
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
    // /dev/full can be opened like any file but fails each write for want of space, so the failure
    // reaches the writer and not openLog().
    QFile full("/dev/full");
    if (!full.exists())
        QSKIP("no /dev/full on this system");
    QVERIFY(openLog(&full));
    GameLog::Writer writer(&full);

    for (int attempt = 1; attempt <= 2; ++attempt) {
        DebugLines capture("chase", DebugLines::PassOn::No);
        QVERIFY(!(header ? writer.writeHeader() : writer.appendRow(newest, set.get())));
        // One line per failed write, with the system's reason.
        QCOMPARE(capture.lines().filter(QRegularExpression("^Could not write")),
                 QStringList("Could not write to /dev/full: No space left on device"));
        // A line that could not be written is kept for later, so the count grows with each
        // attempt: 1, then 2.
        QCOMPARE(writer.pendingLines(), attempt);
    }

    QFile closed(QDir::temp().filePath("never-opened.txt"));
    GameLog::Writer refused(&closed);
    DebugLines capture("chase", DebugLines::PassOn::No);
    QVERIFY(!refused.writeHeader());
    QCOMPARE(capture.lines(), QStringList{"Could not write to the log: it is not open"});
    QVERIFY(!GameLog::Writer(nullptr).appendRow(newest, set.get()));
    // A refusal for want of an open file keeps nothing for later, unlike the failed writes to
    // /dev/full above.
    QCOMPARE(refused.pendingLines(), 0);
}

// The disk fills in the middle of a row: the file is cut back to the row's
// start, the rows held back go out in order once there is room again.
void tst_GameLog::fullDiskKeepsRowsWhole()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString fileName = dir.filePath("log.txt");
    QFile log(fileName);
    QVERIFY(openLog(&log));
    GameLog::Writer writer(&log);
    QVERIFY(writer.writeHeader());
    QVERIFY(writer.appendRow(newest, set.get()));
    const QByteArray before = readAll(fileName);
    const QByteArray row = expectedRow.toUtf8() + '\n';
    QCOMPARE(before, headerLine + row);

    {
        // Room for the first 100 bytes of the next row only.
        FileSizeLimit full(before.size() + 100);
        // The counts alone take 449 bytes, 225 digits and 224 colons, so the limit cuts the row
        // within its first column.
        QVERIFY(full.isActive());
        for (int attempt = 1; attempt <= 2; ++attempt) {
            DebugLines capture("chase", DebugLines::PassOn::No);
            QVERIFY(!writer.appendRow(newest, set.get()));
            // The row's measures are computed before the write and leave debug lines of their own,
            // hence the filter.
            QCOMPARE(capture.lines().filter(QRegularExpression("^Could not write")),
                     QStringList("Could not write to " + fileName + ": File too large"));
            QCOMPARE(writer.pendingLines(), attempt);
            QCOMPARE(readAll(fileName), before);
        }
        // Still no room: they stay held back.
        QVERIFY(!writer.writePending());
        QCOMPARE(writer.pendingLines(), 2);
    }

    DebugLines capture("chase", DebugLines::PassOn::No);
    // The limit ended with the block, so this one call writes the two rows held back and then its
    // own.
    QVERIFY(writer.appendRow(newest, set.get()));
    QCOMPARE(capture.lines().filter(QRegularExpression("^Could not")), QStringList());
    QCOMPARE(writer.pendingLines(), 0);
    QCOMPARE(readAll(fileName), headerLine + row + row + row + row);
}

void tst_GameLog::headerStartsItsOwnLine_data()
{
    // What an earlier run left in the log.
    QTest::addColumn<QByteArray>("earlier");
    QTest::newRow("no file") << QByteArray();
    QTest::newRow("whole lines") << QByteArray(headerLine + "1:2;3\n");
    QTest::newRow("a cut-off row") << QByteArray(headerLine + "0:0:0:1:2");
}

void tst_GameLog::headerStartsItsOwnLine()
{
    QFETCH(QByteArray, earlier);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString fileName = dir.filePath("log.txt");
    // An empty array stands for a log that does not exist yet, so no file is made and the writer's
    // own open creates it.
    if (!earlier.isEmpty()) {
        QFile file(fileName);
        QVERIFY(file.open(QIODevice::WriteOnly));
        QCOMPARE(file.write(earlier), qint64(earlier.size()));
    }
    QFile log(fileName);
    QVERIFY(openLog(&log));
    GameLog::Writer writer(&log);
    QVERIFY(writer.writeHeader());
    QVERIFY(writer.appendRow(newest, set.get()));
    // The cut-off row ends in "2" and not in a newline, so a line end is expected before the
    // header. The fragment itself stays in the file.
    const QByteArray lineEnd = earlier.isEmpty() || earlier.endsWith('\n') ? "" : "\n";
    QCOMPARE(readAll(fileName), earlier + lineEnd + headerLine + expectedRow.toUtf8() + '\n');
}

// Each run appends its rows to log.txt under a header of its own; a run
// directory's results.csv is the last run's, and so are the rows read
// with it.
void tst_GameLog::lastRunIsTheRowsUnderTheLastHeader_data()
{
    QTest::addColumn<QStringList>("lines");
    QTest::addColumn<QList<int>>("rowLines");
    // The lines are joined with newlines later; left in place, the header's own would add a blank
    // line and shift the numbers.
    const QString header = QString::fromUtf8(headerLine).trimmed();
    QTest::newRow("one run") << QStringList{header, expectedRow, expectedRow} << QList<int>{2, 3};
    QTest::newRow("rows before any header") << QStringList{expectedRow, header, expectedRow} << QList<int>{3};
    QTest::newRow("two runs") << QStringList{header, expectedRow, expectedRow, header, expectedRow}
                              << QList<int>{5};
    QTest::newRow("a last run without rows") << QStringList{header, expectedRow, header} << QList<int>{};
}

void tst_GameLog::lastRunIsTheRowsUnderTheLastHeader()
{
    QFETCH(QStringList, lines);
    QFETCH(QList<int>, rowLines);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString fileName = dir.filePath("log.txt");
    QFile file(fileName);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write((lines.join('\n') + '\n').toUtf8());
    file.close();

    QList<GameLogReader::Row> rows;
    QStringList problems;
    QString error;
    // A last header with no rows under it still reads successfully and gives an empty list.
    QVERIFY2(GameLogReader::readLastRun(fileName, &rows, &problems, &error), qPrintable(error));
    // Lines above the last header raise no complaint, not even a row that has no header before it.
    QVERIFY2(problems.isEmpty(), qPrintable(problems.join('\n')));
    QList<int> read;
    for (const GameLogReader::Row &row : rows)
        read << row.line;
    QCOMPARE(read, rowLines);
    for (const GameLogReader::Row &row : rows)
        QCOMPARE(row.killTime, 4);
}

QTEST_GUILESS_MAIN(tst_GameLog)
#include "tst_gamelog.moc"
