/*
 * Checks ScenarioSet's measures, weights, debug lines and file format against values worked out by
 * hand. Most tests describe records as lists of visit counts, which fill() turns into Scenario
 * objects owned by a QObject of the test. That owner is declared before the set, so the set goes
 * first and the records after it. Computed measures are compared within one float step by
 * COMPARE_FLOAT. The loading tests start from a set that already holds a record, to show that
 * success replaces it and failure leaves it alone.
 */
#include <QtTest>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <numeric>
#include <cstdint>
#include <cstring>

#include "scenarioset.h"

using Records = QList<QList<int>>;

// Distance in units of the last place between two finite floats.
static qint64 ulpsApart(float a, float b)
{
    // The bits are copied with memcpy because reading a float through an int pointer would break
    // the aliasing rules.
    std::int32_t ia, ib;
    std::memcpy(&ia, &a, sizeof a);
    std::memcpy(&ib, &b, sizeof b);
    // Floats store sign and magnitude, so the raw integers of negative values run backwards. The
    // subtraction turns them round: -0.0 (INT32_MIN) becomes 0, the same as +0.0, and the smallest
    // negative float becomes -1, so neighbours differ by one across zero too.
    if (ia < 0)
        ia = INT32_MIN - ia;
    if (ib < 0)
        ib = INT32_MIN - ib;
    // Widened to 64 bits first, since the distance between a large negative and a large positive
    // float does not fit in 32.
    return std::llabs(qint64(ia) - qint64(ib));
}

// The expected values are the exact results rounded to single precision.
// A measure that divides two rounded figures (behavioural diversity) or
// sums rounded records may land on the neighbouring float; anything
// further off is a different computation.
#define COMPARE_FLOAT(actual, expected)                                                         \
    do {                                                                                        \
        const float a_ = (actual), e_ = (expected);                                             \
        QVERIFY2(ulpsApart(a_, e_) <= 1, qPrintable(QString("%1: %2, expected %3").arg(#actual) \
                                                        .arg(double(a_), 0, 'g', 9)             \
                                                        .arg(double(e_), 0, 'g', 9)));          \
    } while (false)

class tst_ScenarioSet : public QObject
{
    Q_OBJECT
private slots:
    void defaultsAndProperties();
    void measures_data();
    void measures();
    void weightsEnterTheInterest();
    void interestDebugLines_data();
    void interestDebugLines();
    void saveAndLoadRoundTrip();
    void loadRejectsBadFiles_data();
    void loadRejectsBadFiles();
    void saveToUnwritablePath();

private:
    // Each record is a list of visit counts to successive distinct cells,
    // so its kill time is their sum.
    void fill(ScenarioSet &set, const Records &records, QObject *owner);
};

// Counts {5, 2} give five visits to (0, 0) and two to (0, 1); a sixteenth count would go to (1,
// 0). An empty list still adds a record, one with kill time 0.
void tst_ScenarioSet::fill(ScenarioSet &set, const Records &records, QObject *owner)
{
    for (const QList<int> &counts : records) {
        auto *scenario = new Scenario;
        scenario->setParent(owner);
        for (int cell = 0; cell < counts.size(); ++cell)
            for (int i = 0; i < counts.at(cell); ++i)
                scenario->visit(cell / 15, cell % 15);
        set.addScenario(scenario);
    }
}

void tst_ScenarioSet::defaultsAndProperties()
{
    ScenarioSet set;
    QCOMPARE(set.wchallenge(), 0.333f);
    QCOMPARE(set.wbehavior(), 0.333f);
    QCOMPARE(set.wspatial(), 0.333f);
    QVERIFY(set.scenarioList().isEmpty());

    QCOMPARE(set.property("wchallenge").value<float>(), 0.333f);
    QVERIFY(set.setProperty("wbehavior", 0.5f));
    QCOMPARE(set.wbehavior(), 0.5f);
    set.setWSpatial(0.25f);
    QCOMPARE(set.property("wspatial").value<float>(), 0.25f);

    // The getter must hand back these very addresses, in the order they were added.
    Scenario first, second;
    set.addScenario(&first);
    set.addScenario(&second);
    const QList<Scenario *> expected{&first, &second};
    QCOMPARE(set.scenarioList(), expected);
    QCOMPARE(set.property("scenarioList").value<QList<Scenario *>>(), expected);
    // setProperty returns false for a property that cannot be written; the list must also come
    // through unchanged.
    QVERIFY(!set.setProperty("scenarioList", QVariant::fromValue(QList<Scenario *>{})));
    QCOMPARE(set.scenarioList(), expected);
}

void tst_ScenarioSet::measures_data()
{
    QTest::addColumn<Records>("records");
    QTest::addColumn<float>("average");
    QTest::addColumn<float>("challenge");
    QTest::addColumn<float>("standardDeviation");
    QTest::addColumn<float>("maximumDeviation");
    QTest::addColumn<float>("behavioral");
    QTest::addColumn<float>("spatial");
    QTest::addColumn<float>("interest");

    // Spatial diversities 1 (ten distinct cells), 0.75 (5, 2, 2, 2, 2, 2
    // and five single visits: the product of c^c is 20^5) and 0 (one cell).
    const QList<int> ten(10, 1);
    const QList<int> twenty{5, 2, 2, 2, 2, 2, 1, 1, 1, 1, 1};
    const QList<int> thirty{30};
    // 3, 2, 2, 2, 1, 1, 1: twelve visits with spatial diversity 0.75.
    const QList<int> twelve{3, 2, 2, 2, 1, 1, 1};

    // Challenge is 1 - average / longest = 1 - 20/30. The standard deviation divides by the number
    // of records: sqrt((100 + 0 + 100) / 3), about 8.165. The maximum deviation is half the range
    // of 20 times sqrt(n / (n - 1)) with n = 3, about 12.247. Behavioural diversity is the first
    // over the second, 2/3. Spatial diversity is the mean over the records, and interest is the
    // mean of the three measures under equal weights.
    QTest::newRow("kill times 10, 20, 30")
        << Records{ten, twenty, thirty} << 20.0f << float(1.0 - 20.0 / 30.0)
        << float(std::sqrt(200.0 / 3.0)) << float(20 * 0.5 * std::sqrt(1.5)) << float(2.0 / 3.0)
        << float(1.75 / 3.0) << float((1.0 / 3.0 + 2.0 / 3.0 + 1.75 / 3.0) / 3.0);
    // With one record n - 1 is 0, so the formula for the maximum deviation cannot be applied; it
    // and the behavioural diversity must come out as 0. Interest is then 0.75 / 3.
    QTest::newRow("single record of 12")
        << Records{twelve} << 12.0f << 0.0f << 0.0f << 0.0f << 0.0f << 0.75f << 0.25f;
    // The record without visits counts fully in the means: the average is 12 / 2 and the spatial
    // diversity (0.75 + 0) / 2.
    QTest::newRow("12, then a fresh record")
        << Records{twelve, {}} << 6.0f << 0.5f << 6.0f << float(12 * 0.5 * std::sqrt(2.0))
        << float(1.0 / std::sqrt(2.0)) << 0.375f << float((0.5 + 1.0 / std::sqrt(2.0) + 0.375) / 3.0);
    // No spread makes both deviations 0, and their quotient 0/0 must be given as 0 rather than
    // NaN.
    QTest::newRow("equal kill times 7, 7, 7")
        << Records{{7}, {7}, {7}} << 7.0f << 0.0f << 0.0f << 0.0f << 0.0f << 0.0f << 0.0f;
    // Here the longest kill time is 0 as well, so the challenge's quotient is 0/0 and must also
    // end as 0.
    QTest::newRow("all kill times 0")
        << Records{{}, {}, {}} << 0.0f << 0.0f << 0.0f << 0.0f << 0.0f << 0.0f << 0.0f;
    // The inner braces make one record without visits, whereas Records{} below holds no record.
    QTest::newRow("one fresh record")
        << Records{{}} << 0.0f << 0.0f << 0.0f << 0.0f << 0.0f << 0.0f << 0.0f;
    QTest::newRow("no records")
        << Records{} << 0.0f << 0.0f << 0.0f << 0.0f << 0.0f << 0.0f << 0.0f;
}

void tst_ScenarioSet::measures()
{
    QFETCH(Records, records);
    // Must stay above the set: locals are destroyed in reverse order, so the records outlive the
    // set that refers to them.
    QObject owner;
    ScenarioSet set;
    fill(set, records, &owner);

    QFETCH(float, average);
    QFETCH(float, challenge);
    QFETCH(float, standardDeviation);
    QFETCH(float, maximumDeviation);
    QFETCH(float, behavioral);
    QFETCH(float, spatial);
    QFETCH(float, interest);
    COMPARE_FLOAT(set.calcAverageKillTime(), average);
    COMPARE_FLOAT(set.calculateChallengeLevel(), challenge);
    COMPARE_FLOAT(set.calcStandardDeviation(), standardDeviation);
    COMPARE_FLOAT(set.calcMaximumDeviation(), maximumDeviation);
    COMPARE_FLOAT(set.calculateBehavioralDiversity(), behavioral);
    COMPARE_FLOAT(set.calculateSpatialDiversity(), spatial);
    COMPARE_FLOAT(set.calculateInterest(), interest);

    // The extremes are worked out again from the visit counts instead of having columns of their
    // own.
    int longest = 0;
    // INT_MAX lets the first record set the minimum; without records the expected minimum is 0.
    int shortest = records.isEmpty() ? 0 : INT_MAX;
    for (const QList<int> &counts : records) {
        const int killTime = std::accumulate(counts.begin(), counts.end(), 0);
        longest = qMax(longest, killTime);
        shortest = qMin(shortest, killTime);
    }
    QCOMPARE(set.findMaxKillTime(), longest);
    QCOMPARE(set.findMinKillTime(), shortest);
}

void tst_ScenarioSet::weightsEnterTheInterest()
{
    // Kill times 10, 20, 30 on one cell each: challenge 1/3, behaviour 2/3,
    // spatial 0.
    QObject owner;
    ScenarioSet set;
    fill(set, Records{{10}, {20}, {30}}, &owner);
    // With weights 1, 0, 0 only the challenge is left, so the result is 1/3.
    set.setWChallenge(1.0f);
    set.setWBehavior(0.0f);
    set.setWSpatial(0.0f);
    COMPARE_FLOAT(set.calculateInterest(), float(1.0 / 3.0));
    // Weights that do not add up to 1 show the division by their sum: (1 * 1/3 + 2 * 2/3 + 1 * 0)
    // / 4 = 5/12.
    set.setWChallenge(1.0f);
    set.setWBehavior(2.0f);
    set.setWSpatial(1.0f);
    COMPARE_FLOAT(set.calculateInterest(), float((1.0 / 3.0 + 2 * 2.0 / 3.0) / 4.0));
}

void tst_ScenarioSet::interestDebugLines_data()
{
    QTest::addColumn<Records>("records");
    QTest::addColumn<QStringList>("lines");
    QTest::newRow("all zero") << Records{{}}
                              << QStringList{"Behavior Standard Deviation: 0", "Behavior Max Deviation: 0",
                                             "Challenge Level: 0", "Behavioral Diversity: 0",
                                             "Spatial Diversity: 0"};
    // Same kill times as in measures_data(), printed with six significant digits. Each record
    // stays on one cell, hence spatial diversity 0.
    QTest::newRow("kill times 10, 20, 30")
        << Records{{10}, {20}, {30}}
        << QStringList{"Behavior Standard Deviation: 8.16497", "Behavior Max Deviation: 12.2474",
                       "Challenge Level: 0.333333", "Behavioral Diversity: 0.666667",
                       "Spatial Diversity: 0"};
}

static QStringList capturedLines;

static void captureChase(QtMsgType type, const QMessageLogContext &context, const QString &message)
{
    // Other categories and levels are dropped, so unrelated output cannot upset the exact
    // comparison of the list.
    if (type == QtDebugMsg && qstrcmp(context.category, "chase") == 0)
        capturedLines << message;
}

void tst_ScenarioSet::interestDebugLines()
{
    QFETCH(Records, records);
    QFETCH(QStringList, lines);
    QObject owner;
    ScenarioSet set;
    fill(set, records, &owner);

    capturedLines.clear();
    // The handler is swapped around this single call and restored before the comparison, so a
    // failure there is handled with the former handler in place.
    const QtMessageHandler previous = qInstallMessageHandler(captureChase);
    set.calculateInterest();
    qInstallMessageHandler(previous);
    QCOMPARE(capturedLines, lines);
}

void tst_ScenarioSet::saveAndLoadRoundTrip()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString fileName = dir.filePath("set.txt");

    QObject owner;
    ScenarioSet saved;
    // A mixed record, one without visits and one on a single cell, so that an empty record is
    // shown to survive the trip as well.
    fill(saved, Records{{3, 2, 2, 2, 1, 1, 1}, {}, {30}}, &owner);
    // Cell (14, 13) is entry 223 of 0 to 224, near the far end of the line, and makes this
    // record's kill time 13. A swap of the two coordinates would show in the board comparison.
    saved.scenarioList().at(0)->visit(14, 13);
    saved.setWBehavior(0.1f);
    QVERIFY(saved.save(fileName));

    QFile file(fileName);
    QVERIFY(file.open(QIODevice::ReadOnly | QIODevice::Text));
    // Skipping empty parts drops the piece after the final newline, which leaves the weights and
    // one line per record.
    const QStringList lines = QString::fromUtf8(file.readAll()).split('\n', Qt::SkipEmptyParts);
    QCOMPARE(lines.size(), 4);
    // Nine significant digits are enough to restore any float exactly. QCOMPARE is tolerant with
    // floats, so this text is the strict check on the weights.
    QCOMPARE(lines.at(0), QString("0.333000004;0.100000001;0.333000004"));
    QCOMPARE(lines.at(3), QString("30") + QString(":0").repeated(224));

    ScenarioSet loaded;
    // This record must be gone after loading: the size check below expects three records, not
    // four.
    fill(loaded, Records{{1}}, &owner);
    QVERIFY(loaded.load(fileName));
    QCOMPARE(loaded.wchallenge(), saved.wchallenge());
    QCOMPARE(loaded.wbehavior(), 0.1f);
    QCOMPARE(loaded.wspatial(), saved.wspatial());
    const QList<Scenario *> before = saved.scenarioList();
    const QList<Scenario *> after = loaded.scenarioList();
    QCOMPARE(after.size(), before.size());
    for (int i = 0; i < before.size(); ++i) {
        QCOMPARE(after.at(i)->getKillTime(), before.at(i)->getKillTime());
        QCOMPARE(after.at(i)->getVisits(), before.at(i)->getVisits());
        // Compares the visit counts of the whole board at once, as sizeof covers the full array.
        QVERIFY(std::memcmp(after.at(i)->board, before.at(i)->board, sizeof before.at(i)->board) == 0);
    }
    QCOMPARE(loaded.calculateInterest(), saved.calculateInterest());
}

void tst_ScenarioSet::loadRejectsBadFiles_data()
{
    // A valid record line of 225 counts: one zero and 224 more with their colons. Dropping its
    // first character leaves room for a bad first count, with the number of counts still right.
    const QString zeros = QString("0") + QString(":0").repeated(224);
    QTest::addColumn<QByteArray>("content");
    QTest::newRow("empty file") << QByteArray();
    QTest::newRow("two weights") << QByteArray("0.3;0.3\n");
    QTest::newRow("weight not a number") << QByteArray("0.3;x;0.3\n");
    // One count short of the 225 that a board needs.
    QTest::newRow("224 counts") << ("1;1;1\n" + QString(":0").repeated(224).mid(1).toUtf8() + "\n");
    QTest::newRow("negative count") << ("1;1;1\n-1" + zeros.mid(1).toUtf8() + "\n");
    // The first record is valid and the second is not, so a loader that stored records as it read
    // them would be caught.
    QTest::newRow("count not a number") << ("1;1;1\n" + zeros.toUtf8() + "\nx" + zeros.mid(1).toUtf8() + "\n");
    // Each count fits in a 32-bit int, whose limit is 2147483647, but their sum of 4000000000 does
    // not.
    QTest::newRow("counts beyond the counters")
        << ("1;1;1\n2000000000:2000000000" + QString(":0").repeated(223).toUtf8() + "\n");
}

void tst_ScenarioSet::loadRejectsBadFiles()
{
    QFETCH(QByteArray, content);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString fileName = dir.filePath("set.txt");
    QFile file(fileName);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(content);
    // Closing flushes the content, so that load() reads the complete file.
    file.close();

    QObject owner;
    ScenarioSet set;
    fill(set, Records{{4}}, &owner);
    const QList<Scenario *> before = set.scenarioList();
    QVERIFY(!set.load(fileName));
    // The list holds pointers, so equality means the same record objects in the same order. The
    // weights in these files differ from 0.333, so a weight taken over before the error would show
    // in the next check.
    QCOMPARE(set.scenarioList(), before);
    QCOMPARE(set.wchallenge(), 0.333f);
    QVERIFY(!set.load(dir.filePath("missing.txt")));
}

void tst_ScenarioSet::saveToUnwritablePath()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    ScenarioSet set;
    // A missing directory makes the save fail whatever rights the user running the test has.
    QVERIFY(!set.save(dir.filePath("no/such/dir/set.txt")));
}

QTEST_GUILESS_MAIN(tst_ScenarioSet)
#include "tst_scenarioset.moc"
