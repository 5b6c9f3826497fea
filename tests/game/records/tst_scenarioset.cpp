/*
 * Checks a ScenarioSet's measures, its text file and the cost of both, against expected floats
 * that must match exactly. Most tests turn lists of visit counts into records with fill(), query
 * the set and compare with figures worked out by hand or by ratioOf() and interestOf(), which
 * repeat the set's rounding steps. The file tests write to a temporary directory and look at the
 * text, the reloaded set and what a refused load or save leaves behind. The last two tests grow a
 * set record by record and hold its figures against walk(), which computes them afresh from the
 * whole list.
 */
#include <QtTest>
#include <QDeadlineTimer>
#include <QRandomGenerator>
#include <climits>
#include <cmath>
#include <cstring>
#include <future>
#include <limits>
#include <memory>
#include <numeric>
#include <thread>

#include "debuglines.h"
#include "exactfloat.h"
#include "scenarioset.h"

using Records = QList<QList<int>>;

// The measures round as the game log prints them: a quotient or a weighted
// mean is computed in double and rounded to single precision once, from
// figures that are themselves single precision. The expected values follow
// these roundings exactly; a float computed any other way (float
// arithmetic, or from unrounded figures) differs in the last place.
static float ratioOf(float standardDeviation, float maximumDeviation)
{
    // A maximum deviation of 0 means a lone record, equal kill times or no records; the guard
    // gives 0 where the division would be 0/0, a NaN.
    return maximumDeviation > 0 ? float(double(standardDeviation) / double(maximumDeviation)) : 0.0f;
}

// The weights follow the order of the figures: wt goes with challenge, ws with behavioral and we
// with spatial. A call that passes weights must keep that order.
static float interestOf(float challenge, float behavioral, float spatial, float wt = 0.333f,
                        float ws = 0.333f, float we = 0.333f)
{
    // The casts on wt and ws put the products and sums in double, leaving one rounding at the
    // outer float(). The grouping is part of the expected value, since adding in another order can
    // change the last bit.
    return float(((double(wt) * challenge + double(ws) * behavioral) + double(we) * spatial)
                 / ((double(wt) + ws) + we));
}

// Qt Test runs the private slots in order of declaration and calls a slot ending in _data first,
// to supply the rows for the test of the same name. fill() stays outside the slots section so that
// it is not run as a test.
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
    void weightsReadBackBitForBit_data();
    void weightsReadBackBitForBit();
    void weightsThatAreNotFiniteAreNotSaved_data();
    void weightsThatAreNotFiniteAreNotSaved();
    void loadTakesTimeByTheFileNotByTheCounts();
    void loadRejectsBadFiles_data();
    void loadRejectsBadFiles();
    void saveToUnwritablePath();
    void measuresMatchAWalkOverEveryRecord();
    void measuresDoNotSlowWithTheRecords();

private:
    // Each record is a list of visit counts to successive distinct cells,
    // so its kill time is their sum.
    void fill(ScenarioSet &set, const Records &records, QObject *owner);
};

void tst_ScenarioSet::fill(ScenarioSet &set, const Records &records, QObject *owner)
{
    // An empty list still adds a record, one with no visits, so it counts in the averages.
    for (const QList<int> &counts : records) {
        auto *scenario = new Scenario;
        // Each record gets a parent before it is handed over, so no test has to delete one itself.
        scenario->setParent(owner);
        // Cells run down a column before moving to the next: with a board size of 15, entry 16 of
        // a list lands in column 1, row 1.
        for (int cell = 0; cell < counts.size(); ++cell)
            scenario->addVisits(cell / Board::size, cell % Board::size, counts.at(cell));
        set.addScenario(scenario);
    }
}

void tst_ScenarioSet::defaultsAndProperties()
{
    ScenarioSet set;
    COMPARE_EXACT(set.wchallenge(), 0.333f);
    COMPARE_EXACT(set.wbehavior(), 0.333f);
    COMPARE_EXACT(set.wspatial(), 0.333f);
    QVERIFY(set.scenarioList().isEmpty());

    // The same values are read and written through the meta-object by name, which checks that the
    // properties are tied to the getters and setters called directly above and below.
    COMPARE_EXACT(set.property("wchallenge").value<float>(), 0.333f);
    QVERIFY(set.setProperty("wbehavior", 0.5f));
    COMPARE_EXACT(set.wbehavior(), 0.5f);
    set.setWSpatial(0.25f);
    COMPARE_EXACT(set.property("wspatial").value<float>(), 0.25f);

    Scenario first, second;
    set.addScenario(&first);
    set.addScenario(&second);
    // The list must hold the very pointers added, in the order they were added.
    const QList<Scenario *> expected{&first, &second};
    QCOMPARE(set.scenarioList(), expected);
    QCOMPARE(set.property("scenarioList").value<QList<Scenario *>>(), expected);
    // setProperty() returns false for a property that has no writer, so records can't be replaced
    // this way; the list is compared again to show it was left alone.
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
    QTest::addColumn<float>("spatial");

    // The records' own spatial diversities, in single precision: ten
    // distinct cells give 1 - 2^-23 (two units below 1); 5, 2, 2, 2, 2, 2
    // and five single visits exactly 0.75 (the product of c^c is 20^5); one
    // cell 0; 3, 2, 2, 2, 1, 1, 1 one unit above 0.75.
    const QList<int> ten(10, 1);
    // The counts sum to 20 and those below to 30 and 12, which sets the kill times the rows are
    // named after.
    const QList<int> twenty{5, 2, 2, 2, 2, 2, 1, 1, 1, 1, 1};
    const QList<int> thirty{30};
    // The product of c^c is 27 * 4 * 4 * 4 = 1728 = 12^3, and 1 - 3/12 gives the 0.75 that single
    // precision misses by one unit.
    const QList<int> twelve{3, 2, 2, 2, 1, 1, 1};
    const float tenSpatial = 1.0f - std::ldexp(1.0f, -23);
    const float twelveSpatial = std::nextafter(0.75f, 1.0f);

    // Challenge 1 - 20/30 is rounded once from double: float arithmetic
    // (1 - 0.6666667f) lands one unit away.
    QTest::newRow("kill times 10, 20, 30")
        << Records{ten, twenty, thirty} << 20.0f << float(1.0 - 20.0 / 30.0)
        << float(std::sqrt(200.0 / 3.0)) << float(20 * 0.5 * std::sqrt(1.5))
        << float(double(float(double(tenSpatial) + 0.75)) / 3.0);
    // With one record the average equals the longest kill time, so the challenge is 1 - 12/12 = 0,
    // and there is no spread to measure.
    QTest::newRow("single record of 12")
        << Records{twelve} << 12.0f << 0.0f << 0.0f << 0.0f << twelveSpatial;
    // The fresh record counts as a kill time of 0: average 6, challenge 1 - 6/12, both distances
    // from the mean 6. It also halves the spatial mean, adding 0 to the sum but 1 to the divisor.
    QTest::newRow("12, then a fresh record")
        << Records{twelve, {}} << 6.0f << 0.5f << 6.0f << float(12 * 0.5 * std::sqrt(2.0))
        << float(double(twelveSpatial) / 2.0);
    // No spread makes both deviations 0, so the behavioural diversity takes the zero branch of
    // ratioOf().
    QTest::newRow("equal kill times 7, 7, 7")
        << Records{{7}, {7}, {7}} << 7.0f << 0.0f << 0.0f << 0.0f << 0.0f;
    // The longest kill time is 0 here, so 1 - average / longest has no value; the challenge is
    // expected to be 0.
    QTest::newRow("all kill times 0")
        << Records{{}, {}, {}} << 0.0f << 0.0f << 0.0f << 0.0f << 0.0f;
    QTest::newRow("one fresh record")
        << Records{{}} << 0.0f << 0.0f << 0.0f << 0.0f << 0.0f;
    // Without records there is nothing to divide by, and each measure is expected to be 0 instead
    // of NaN.
    QTest::newRow("no records")
        << Records{} << 0.0f << 0.0f << 0.0f << 0.0f << 0.0f;
    // Their sum needs more than 32 bits (a 32-bit sum gave an average of
    // -6.47e8 and a challenge level of 1.43).
    QTest::newRow("kill times summing beyond int")
        << Records{{1500000000}, {1500000000}} << 1.5e9f << 0.0f << 0.0f << 0.0f << 0.0f;
    // 2^24 + 3 is no float: the average rounds up to 2^24 + 4, beyond the
    // longest kill time, and the challenge level would go below 0.
    QTest::newRow("a kill time above 2^24")
        << Records{{16777219}} << 16777220.0f << 0.0f << 1.0f << 0.0f << 0.0f;
}

void tst_ScenarioSet::measures()
{
    QFETCH(Records, records);
    QObject owner;
    ScenarioSet set;
    fill(set, records, &owner);

    QFETCH(float, average);
    QFETCH(float, challenge);
    QFETCH(float, standardDeviation);
    QFETCH(float, maximumDeviation);
    QFETCH(float, spatial);
    COMPARE_EXACT(set.calcAverageKillTime(), average);
    COMPARE_EXACT(set.calculateChallengeLevel(), challenge);
    COMPARE_EXACT(set.calcStandardDeviation(), standardDeviation);
    COMPARE_EXACT(set.calcMaximumDeviation(), maximumDeviation);
    // Built from the two expected deviations, which are already rounded to float, because the
    // set's quotient starts from rounded figures too.
    const float behavioral = ratioOf(standardDeviation, maximumDeviation);
    COMPARE_EXACT(set.calculateBehavioralDiversity(), behavioral);
    COMPARE_EXACT(set.calculateSpatialDiversity(), spatial);
    COMPARE_EXACT(set.calculateInterest(), interestOf(challenge, behavioral, spatial));

    int longest = 0;
    // INT_MAX lets the first record set the minimum. An empty set has no record to lower it, and
    // findMinKillTime() is expected to give 0 there.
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
    // Kill times 10, 20, 30 on one cell each: challenge 1/3, behaviour 2/3
    // (both rounded as above), spatial 0.
    QObject owner;
    ScenarioSet set;
    fill(set, Records{{10}, {20}, {30}}, &owner);
    const float challenge = float(1.0 - 20.0 / 30.0);
    const float behavioral = ratioOf(float(std::sqrt(200.0 / 3.0)), float(20 * 0.5 * std::sqrt(1.5)));
    // With weights 1, 0, 0 the mean reduces to the challenge itself, with no rounding added.
    set.setWChallenge(1.0f);
    set.setWBehavior(0.0f);
    set.setWSpatial(0.0f);
    COMPARE_EXACT(set.calculateInterest(), challenge);
    // Weights 1, 2, 1 give (1/3 + 2 * 2/3 + 0) / 4, about 0.4167. The unequal values reveal a swap
    // of the first two; the spatial weight shows through the divisor alone, as its figure is 0.
    set.setWChallenge(1.0f);
    set.setWBehavior(2.0f);
    set.setWSpatial(1.0f);
    COMPARE_EXACT(set.calculateInterest(), interestOf(challenge, behavioral, 0.0f, 1.0f, 2.0f, 1.0f));
}

void tst_ScenarioSet::interestDebugLines_data()
{
    QTest::addColumn<Records>("records");
    QTest::addColumn<QStringList>("lines");
    QTest::newRow("all zero") << Records{{}}
                              << QStringList{"Behavior Standard Deviation: 0", "Behavior Max Deviation: 0",
                                             "Challenge Level: 0", "Behavioral Diversity: 0",
                                             "Spatial Diversity: 0"};
    // The squared distances from 20 sum to 200, so the deviation is sqrt(200/3) = 8.16497; the
    // maximum is (30 - 10) * 0.5 * sqrt(3/2) = 12.2474, and their quotient 0.666667. The lines
    // carry six significant digits.
    QTest::newRow("kill times 10, 20, 30")
        << Records{{10}, {20}, {30}}
        << QStringList{"Behavior Standard Deviation: 8.16497", "Behavior Max Deviation: 12.2474",
                       "Challenge Level: 0.333333", "Behavioral Diversity: 0.666667",
                       "Spatial Diversity: 0"};
}

void tst_ScenarioSet::interestDebugLines()
{
    QFETCH(Records, records);
    QFETCH(QStringList, lines);
    QObject owner;
    ScenarioSet set;
    fill(set, records, &owner);

    QStringList written;
    {
        // The capture starts after fill() and covers the one call, and its lines are copied out
        // before the block ends its life.
        const DebugLines capture("chase", DebugLines::PassOn::No);
        set.calculateInterest();
        written = capture.lines();
    }
    // Comparing whole lists also fixes the order of the lines and rules out extra ones.
    QCOMPARE(written, lines);
}

void tst_ScenarioSet::saveAndLoadRoundTrip()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString fileName = dir.filePath("set.txt");

    QObject owner;
    ScenarioSet saved;
    fill(saved, Records{{3, 2, 2, 2, 1, 1, 1}, {}, {30}}, &owner);
    // A visit near the end of the board, with column and row different, shows up a file that drops
    // late cells or swaps the two indexes. It raises the first record's kill time from 12 to 13.
    saved.scenarioList().at(0)->visit(14, 13);
    saved.setWBehavior(0.1f);
    QVERIFY(saved.save(fileName));

    QFile file(fileName);
    QVERIFY(file.open(QIODevice::ReadOnly | QIODevice::Text));
    const QStringList lines = QString::fromUtf8(file.readAll()).split('\n', Qt::SkipEmptyParts);
    // One line of weights, then one line for each of the three records, the empty one included.
    QCOMPARE(lines.size(), 4);
    QCOMPARE(lines.at(0), QString("0.333;0.1;0.333"));
    // Cell (0, 0) comes first and cells without visits are written as 0, so a record line has 225
    // fields whatever its counts.
    QCOMPARE(lines.at(3), QString("30") + QString(":0").repeated(224));

    ScenarioSet loaded;
    // The target starts with a record of its own, so the size check below fails if load() appends
    // instead of replacing.
    fill(loaded, Records{{1}}, &owner);
    QVERIFY(loaded.load(fileName));
    COMPARE_EXACT(loaded.wchallenge(), saved.wchallenge());
    COMPARE_EXACT(loaded.wbehavior(), 0.1f);
    COMPARE_EXACT(loaded.wspatial(), saved.wspatial());
    const QList<Scenario *> before = saved.scenarioList();
    const QList<Scenario *> after = loaded.scenarioList();
    QCOMPARE(after.size(), before.size());
    for (int i = 0; i < before.size(); ++i) {
        QCOMPARE(after.at(i)->getKillTime(), before.at(i)->getKillTime());
        QCOMPARE(after.at(i)->getVisits(), before.at(i)->getVisits());
        // The size is that of the whole board array, so the comparison takes in every cell.
        QVERIFY(std::memcmp(after.at(i)->board, before.at(i)->board, sizeof before.at(i)->board) == 0);
    }
    COMPARE_EXACT(loaded.calculateInterest(), saved.calculateInterest());
}

void tst_ScenarioSet::weightsReadBackBitForBit_data()
{
    QTest::addColumn<float>("weight");
    QTest::addColumn<QString>("text");
    // The texts are the shortest that read back to the same float. This one lies slightly above
    // the largest float as a decimal and becomes it by rounding, so a range check made in double
    // before the conversion would refuse it.
    QTest::newRow("largest float") << std::numeric_limits<float>::max() << "3.4028235e+38";
    QTest::newRow("lowest float") << std::numeric_limits<float>::lowest() << "-3.4028235e+38";
    // The sign of zero has to survive in the text, though -0 and 0 compare equal as numbers.
    QTest::newRow("minus zero") << -0.0f << "-0";
    QTest::newRow("zero") << 0.0f << "0";
    // The value is nearer 1.4e-45, but one digit is enough, as 1e-45 is closer to it than to 0.
    QTest::newRow("smallest subnormal") << std::numeric_limits<float>::denorm_min() << "1e-45";
    QTest::newRow("smallest normal") << std::numeric_limits<float>::min() << "1.1754944e-38";
    QTest::newRow("just below one") << std::nextafter(1.0f, 0.0f) << "0.99999994";
    QTest::newRow("default weight") << 0.333f << "0.333";
}

void tst_ScenarioSet::weightsReadBackBitForBit()
{
    QFETCH(float, weight);
    QFETCH(QString, text);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString fileName = dir.filePath("set.txt");
    ScenarioSet saved;
    saved.setWChallenge(weight);
    // The middle weight has the opposite sign, so each row tests both signs of its value.
    saved.setWBehavior(-weight);
    saved.setWSpatial(weight);
    QVERIFY(saved.save(fileName));
    QFile file(fileName);
    // Opened without the Text flag so that the comparison sees the line ending as stored, a single
    // '\n'.
    QVERIFY(file.open(QIODevice::ReadOnly));
    // Negating the text means dropping a leading minus or adding one: "-0" becomes "0" and "0.333"
    // becomes "-0.333".
    const QString negated = text.startsWith('-') ? text.mid(1) : '-' + text;
    QCOMPARE(QString::fromUtf8(file.readAll()), text + ';' + negated + ';' + text + '\n');

    ScenarioSet loaded;
    // A set without records saves just its line of weights, and load() has to accept such a file.
    QVERIFY(loaded.load(fileName));
    COMPARE_EXACT(loaded.wchallenge(), weight);
    COMPARE_EXACT(loaded.wbehavior(), -weight);
    COMPARE_EXACT(loaded.wspatial(), weight);
}

void tst_ScenarioSet::weightsThatAreNotFiniteAreNotSaved_data()
{
    QTest::addColumn<float>("weight");
    QTest::newRow("NaN") << std::numeric_limits<float>::quiet_NaN();
    QTest::newRow("infinity") << std::numeric_limits<float>::infinity();
    QTest::newRow("minus infinity") << -std::numeric_limits<float>::infinity();
}

// Every figure of such a set is NaN; the file would not load.
void tst_ScenarioSet::weightsThatAreNotFiniteAreNotSaved()
{
    QFETCH(float, weight);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    ScenarioSet set;
    set.setWSpatial(weight);
    QVERIFY(!set.save(dir.filePath("set.txt")));
    // Hidden and system entries are listed as well, so a refused save may not leave even a
    // temporary file behind.
    QVERIFY(QDir(dir.path()).isEmpty(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot));
}

// Forty records whose counts sum to the largest int, 18 KB, which took
// about five minutes while load() made one entry per count. The wait is
// bounded so that a regression fails instead of holding up the suite.
void tst_ScenarioSet::loadTakesTimeByTheFileNotByTheCounts()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString fileName = dir.filePath("set.txt");
    QStringList counts(Board::cellCount, "0");
    // Together with the 7 in the last cell this sums to INT_MAX exactly, the most a record's
    // counters can hold.
    counts[0] = QString::number(INT_MAX - 7);
    counts[Board::cellCount - 1] = "7";
    QByteArray content = "0.333;0.333;0.333\n";
    for (int record = 0; record < 40; ++record)
        content += counts.join(':').toUtf8() + '\n';
    QFile file(fileName);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(content);
    file.close();

    // The set is made in the loading thread, so that its records can be
    // its children there; the thread may outlive a failed test.
    auto loaded = std::make_shared<std::promise<std::shared_ptr<ScenarioSet>>>();
    // The future is taken before the thread starts; the thread shares ownership of the promise, so
    // it can still deliver its result after a timed-out test has returned.
    std::future<std::shared_ptr<ScenarioSet>> result = loaded->get_future();
    // Detached because a joined thread, or the future of std::async, would make the test wait for
    // a slow load after the time limit had passed.
    std::thread([loaded, fileName] {
        auto set = std::make_shared<ScenarioSet>();
        loaded->set_value(set->load(fileName) ? set : nullptr);
    }).detach();
    QVERIFY2(result.wait_for(std::chrono::seconds(60)) == std::future_status::ready,
             "load() did not finish within a minute");
    // The result is ready at this point, so get() returns at once; a null pointer means load()
    // returned false.
    const std::shared_ptr<ScenarioSet> set = result.get();
    QVERIFY(set);

    const QList<Scenario *> records = set->scenarioList();
    QCOMPARE(records.size(), 40);
    for (Scenario *record : records) {
        QCOMPARE(record->getKillTime(), INT_MAX);
        QCOMPARE(record->getVisits(), INT_MAX);
        QCOMPARE(record->board[0][0], INT_MAX - 7);
        QCOMPARE(record->board[Board::lastIndex][Board::lastIndex], 7);
    }
    // Saving the loaded set must reproduce the input byte for byte, which covers the cells and
    // records not looked at above.
    const QString again = dir.filePath("again.txt");
    QVERIFY(set->save(again));
    QFile saved(again);
    QVERIFY(saved.open(QIODevice::ReadOnly));
    QCOMPARE(saved.readAll(), content);
}

void tst_ScenarioSet::loadRejectsBadFiles_data()
{
    // A valid record line of 225 zeros; the rows below replace its first field by way of mid(1).
    const QString zeros = QString("0") + QString(":0").repeated(224);
    QTest::addColumn<QByteArray>("content");
    QTest::newRow("empty file") << QByteArray();
    QTest::newRow("two weights") << QByteArray("0.3;0.3\n");
    QTest::newRow("weight not a number") << QByteArray("0.3;x;0.3\n");
    QTest::newRow("weight NaN") << QByteArray("0.3;nan;0.3\n");
    QTest::newRow("weight infinite") << QByteArray("inf;0.3;0.3\n");
    // 1e39 is an ordinary double but exceeds the largest float, about 3.4e38.
    QTest::newRow("weight beyond float") << QByteArray("0.3;0.3;1e39\n");
    QTest::newRow("weight with trailing text") << QByteArray("0.3;0.3x;0.3\n");
    QTest::newRow("weight empty") << QByteArray("0.3;;0.3\n");
    // mid(1) strips the leading colon and leaves 224 fields, one short of a board.
    QTest::newRow("224 counts") << ("1;1;1\n" + QString(":0").repeated(224).mid(1).toUtf8() + "\n");
    QTest::newRow("negative count") << ("1;1;1\n-1" + zeros.mid(1).toUtf8() + "\n");
    // The first record is valid and the second is not, so a loader that adds records as it reads
    // them would be caught.
    QTest::newRow("count not a number") << ("1;1;1\n" + zeros.toUtf8() + "\nx" + zeros.mid(1).toUtf8() + "\n");
    // Either count fits an int, but their sum of 4000000000 does not; the field count is the
    // correct 225.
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
    file.close();

    QObject owner;
    ScenarioSet set;
    // The set holds a record beforehand, so there is something for a failed load to destroy.
    fill(set, Records{{4}}, &owner);
    const QList<Scenario *> before = set.scenarioList();
    QVERIFY(!set.load(fileName));
    // The pointers are compared, so the old record objects themselves must still be in place.
    QCOMPARE(set.scenarioList(), before);
    // Several of the files have valid weights of 1 and fail in a later line, so load() may take
    // over the weights only once the whole file has been accepted.
    COMPARE_EXACT(set.wchallenge(), 0.333f);
    QVERIFY(!set.load(dir.filePath("missing.txt")));
}

void tst_ScenarioSet::saveToUnwritablePath()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    ScenarioSet set;
    // The parent directories do not exist, and save() is expected to report failure instead of
    // creating them.
    QVERIFY(!set.save(dir.filePath("no/such/dir/set.txt")));
}

// The tests need an event loop but no window system. Slots defined below this line still run, as
// they are found through the meta-object.
QTEST_GUILESS_MAIN(tst_ScenarioSet)

namespace {

// The set's measures as a walk over every record computes them, in the
// order and precision the game log's figures depend on.
struct Walked
{
    // walk() fills these by position, so a change in their order must be repeated in its return
    // statement.
    float average, challenge, standardDeviation, maximumDeviation, spatial;
};

// Needs at least one record, because it calls first() and divides by the count. Sums of kill times
// should stay below 2^24: beyond that the average can round above the longest kill time, and the
// challenge here would go negative where the set is expected to give 0.
Walked walk(const QList<Scenario *> &records)
{
    const int n = int(records.size());
    qint64 steps = 0;
    int longest = 0, shortest = records.first()->getKillTime();
    float spatial = 0.0f;
    for (Scenario *record : records) {
        steps += record->getKillTime();
        longest = std::max(longest, record->getKillTime());
        shortest = std::min(shortest, record->getKillTime());
        // The running sum is rounded to float after each record, so the result depends on the
        // order of the records and can't be replaced by one double sum rounded at the end.
        spatial = float(double(spatial) + record->calculateSpatialDiversity());
    }
    // Both operands are converted to float before dividing, unlike the other quotients here. The
    // squares need the finished average, hence a second pass.
    const float average = float(steps) / float(n);
    float squares = 0.0f;
    for (Scenario *record : records)
        squares = float(double(squares) + std::pow(double(record->getKillTime()) - average, 2.0));
    // A single record would make n - 1 zero, so its maximum deviation is set to 0 directly.
    return {average, longest == 0 ? 0.0f : float(1.0 - double(average) / longest),
            float(std::sqrt(double(squares) / n)),
            n < 2 ? 0.0f : float((longest - shortest) * 0.5 * std::sqrt(double(n) / (n - 1))),
            float(double(spatial) / n)};
}

// Compares the five measures that depend on all records; behavioural diversity and interest follow
// from these and are left to the tests above.
void compareWithWalk(ScenarioSet &set)
{
    const Walked expected = walk(set.scenarioList());
    COMPARE_EXACT(set.calcAverageKillTime(), expected.average);
    COMPARE_EXACT(set.calculateChallengeLevel(), expected.challenge);
    COMPARE_EXACT(set.calcStandardDeviation(), expected.standardDeviation);
    COMPARE_EXACT(set.calcMaximumDeviation(), expected.maximumDeviation);
    COMPARE_EXACT(set.calculateSpatialDiversity(), expected.spatial);
}

} // namespace

// The set keeps running figures over the records before the newest; they
// must give the very floats a walk over every record gives, also when a
// record that was already counted changes again.
void tst_ScenarioSet::measuresMatchAWalkOverEveryRecord()
{
    // Turns off the debug lines of this category, which hundreds of calls would otherwise print;
    // the empty rules at the end undo it.
    QLoggingCategory::setFilterRules(QStringLiteral("chase.debug=false"));
    // The fixed seed repeats the same visits on each run, so a record number in a failure can be
    // reproduced.
    QRandomGenerator random(7);
    QObject owner;
    ScenarioSet set;
    for (int record = 0; record < 200; ++record) {
        auto *scenario = new Scenario;
        scenario->setParent(&owner);
        // Added before its visits, so the set must notice that its newest record has grown since
        // it was added.
        set.addScenario(scenario);
        // The number of visits, 0 to 299, is drawn once in the loop's initialiser; a draw of 0
        // leaves a fresh record in the set.
        for (int visit = random.bounded(300); visit > 0; --visit)
            scenario->visit(random.bounded(Board::size), random.bounded(Board::size));
        compareWithWalk(set);
        // A failed comparison inside the helper can't return from this function, so the loop asks
        // Qt Test and stops at the first record that differs.
        if (QTest::currentTestFailed())
            QFAIL(qPrintable(QStringLiteral("at record %1").arg(record)));
    }
    // An old record that changes again, and the newest that grows.
    set.scenarioList().at(3)->visit(2, 2);
    compareWithWalk(set);
    // An old record and the newest change between two comparisons, so bringing just one of them up
    // to date is not enough.
    set.scenarioList().at(3)->addVisits(4, 5, 1000);
    set.scenarioList().constLast()->visit(0, 0);
    compareWithWalk(set);
    QLoggingCategory::setFilterRules(QString());
}

// A game's row costs the same whatever number of records came before: a
// long run of captures, each followed by its log row's figures, ends in
// seconds (a walk over every record at every row would take many minutes).
void tst_ScenarioSet::measuresDoNotSlowWithTheRecords()
{
    QLoggingCategory::setFilterRules(QStringLiteral("chase.debug=false"));
    constexpr int records = 30000;
    QRandomGenerator random(11);
    QObject owner;
    ScenarioSet set;
    QDeadlineTimer deadline(std::chrono::seconds(60));
    int written = 0;
    // Stops at the deadline with written below the target, so a slow run ends in a failure with
    // its progress instead of running on.
    for (; written < records && !deadline.hasExpired(); ++written) {
        auto *scenario = new Scenario;
        scenario->setParent(&owner);
        set.addScenario(scenario);
        for (int visit = 0; visit < 60; ++visit)
            scenario->visit(random.bounded(Board::size), random.bounded(Board::size));
        // The results are discarded: what counts here is the time the seven calls take after each
        // new record.
        set.calcAverageKillTime();
        set.calculateInterest();
        set.calculateChallengeLevel();
        set.calculateBehavioralDiversity();
        set.calculateSpatialDiversity();
        set.calcMaximumDeviation();
        set.calcStandardDeviation();
    }
    QLoggingCategory::setFilterRules(QString());
    // Checked after the logging rules are restored, because a failure returns from the function
    // here.
    QVERIFY2(written == records, qPrintable(QStringLiteral("%1 of %2 rows in a minute").arg(written).arg(records)));
    // Each record has 60 visits, so the average is 60 and the challenge and deviations are 0; the
    // spatial mean is the figure that tests rounding over 30000 records.
    compareWithWalk(set);
}

#include "tst_scenarioset.moc"
