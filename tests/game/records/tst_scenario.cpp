#include <QtTest>
#include <climits>
#include <cmath>

#include "exactfloat.h"
#include "scenario.h"

class tst_Scenario : public QObject
{
    Q_OBJECT
private slots:
    void newRecordIsEmpty();
    void visitCountsByColumnThenRow();
    void spatialDiversity_data();
    void spatialDiversity();
    void visitSlotReachedBySignal();
    void addVisits_data();
    void addVisits();
};

void tst_Scenario::newRecordIsEmpty()
{
    Scenario scenario;
    QCOMPARE(scenario.getKillTime(), 0);
    QCOMPARE(scenario.getVisits(), 0);
    QVERIFY(sameFloat(scenario.calculateSpatialDiversity(), 0.0f));
    for (int x = 0; x < 15; ++x)
        for (int y = 0; y < 15; ++y)
            QCOMPARE(scenario.board[x][y], 0);
}

void tst_Scenario::visitCountsByColumnThenRow()
{
    Scenario scenario;
    scenario.visit(3, 4);
    scenario.visit(3, 4);
    scenario.visit(14, 0);
    QCOMPARE(scenario.board[3][4], 2);
    QCOMPARE(scenario.board[4][3], 0);
    QCOMPARE(scenario.board[14][0], 1);
    QCOMPARE(scenario.board[0][14], 0);
    QCOMPARE(scenario.getKillTime(), 3);
    QCOMPARE(scenario.getVisits(), 3);

    // The text the log and the record files write: column 3 holds the 2 at
    // row 4, the last column the 1 at row 0.
    QStringList counts(Board::cellCount, "0");
    counts[3 * Board::size + 4] = "2";
    counts[14 * Board::size + 0] = "1";
    QCOMPARE(scenario.visitCountsText(), counts.join(':'));
}

void tst_Scenario::spatialDiversity_data()
{
    // Each entry is the number of visits to one more cell, cells taken
    // down the columns of the board.
    QTest::addColumn<QList<int>>("counts");
    QTest::addColumn<float>("expected");
    QTest::newRow("one visit") << QList<int>{1} << 0.0f;
    QTest::newRow("five distinct cells") << QList<int>(5, 1) << 1.0f;
    QTest::newRow("two, one and one") << QList<int>{2, 1, 1} << 0.75f;
    QTest::newRow("five visits to one cell") << QList<int>{5} << 0.0f;
    // The single-precision sum of ten 0.1 ln 0.1 terms, rounded after each,
    // ends two units below 1 (a double sum would give exactly 1).
    QTest::newRow("ten distinct cells") << QList<int>(10, 1) << 1.0f - std::ldexp(1.0f, -23);
    // 3, 2, 2, 2, 1, 1, 1: exactly 0.75 in real numbers, one unit above in
    // single precision.
    QTest::newRow("twelve visits, seven cells") << QList<int>{3, 2, 2, 2, 1, 1, 1}
                                              << std::nextafter(0.75f, 1.0f);
}

void tst_Scenario::spatialDiversity()
{
    QFETCH(QList<int>, counts);
    QFETCH(float, expected);
    // Asked after every visit, as each game's figures ask again: the last
    // answer is the record's latest, whatever was asked before.
    Scenario scenario;
    for (int cell = 0; cell < counts.size(); ++cell) {
        for (int i = 0; i < counts.at(cell); ++i) {
            scenario.visit(cell / 15, cell % 15);
            scenario.calculateSpatialDiversity();
        }
    }
    COMPARE_EXACT(scenario.calculateSpatialDiversity(), expected);
    // Counts added at once are taken in too.
    Scenario added;
    added.visit(0, 0);
    added.calculateSpatialDiversity();
    for (int cell = 0; cell < counts.size(); ++cell)
        added.addVisits(cell / 15, cell % 15, counts.at(cell) - (cell == 0 ? 1 : 0));
    COMPARE_EXACT(added.calculateSpatialDiversity(), expected);
}

// The guard reaches the record through a connection made by signature.
class CellReporter : public QObject
{
    Q_OBJECT
signals:
    void enteredNewCell(int x, int y);
};

void tst_Scenario::visitSlotReachedBySignal()
{
    CellReporter guard;
    Scenario scenario;
    QVERIFY(connect(&guard, SIGNAL(enteredNewCell(int,int)), &scenario, SLOT(visit(int,int))));
    emit guard.enteredNewCell(6, 7);
    QCOMPARE(scenario.board[6][7], 1);
    QCOMPARE(scenario.getKillTime(), 1);
}

void tst_Scenario::addVisits_data()
{
    // Counts added to (3, 4) after one visit there; the figures as after
    // that many calls of visit(), or unchanged when the counters cannot
    // take the count.
    QTest::addColumn<QList<int>>("counts");
    QTest::addColumn<int>("cell");
    QTest::addColumn<int>("killTime");
    QTest::newRow("one count") << QList<int>{4} << 5 << 5;
    QTest::newRow("two counts add up") << QList<int>{4, 2} << 7 << 7;
    QTest::newRow("zero") << QList<int>{0} << 1 << 1;
    QTest::newRow("negative") << QList<int>{-3} << 1 << 1;
    QTest::newRow("up to the largest int") << QList<int>{INT_MAX - 1} << INT_MAX << INT_MAX;
    QTest::newRow("beyond the largest int") << QList<int>{INT_MAX} << 1 << 1;
    QTest::newRow("beyond it in two steps") << QList<int>{INT_MAX - 1, 1} << INT_MAX << INT_MAX;
}

void tst_Scenario::addVisits()
{
    QFETCH(QList<int>, counts);
    QFETCH(int, cell);
    QFETCH(int, killTime);
    Scenario scenario;
    scenario.visit(3, 4);
    for (int count : counts)
        scenario.addVisits(3, 4, count);
    QCOMPARE(scenario.board[3][4], cell);
    QCOMPARE(scenario.getKillTime(), killTime);
    QCOMPARE(scenario.getVisits(), killTime);
    QCOMPARE(scenario.board[4][3], 0);
}

QTEST_GUILESS_MAIN(tst_Scenario)
#include "tst_scenario.moc"
