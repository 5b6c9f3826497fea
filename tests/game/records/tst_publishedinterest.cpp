/*
 * Checks PublishedInterest::compute() against figures worked out by hand. From a list of hunts it
 * derives T from the mean and longest kill time, S from the spread of the kill times over the
 * widest possible, and H from the entropy of the visits, then weighs them into I. A table covers
 * ordinary and degenerate lists; further tests cover refused parameters, extreme weights, and a
 * game record scored beside the same counts without its zeros. The last test checks
 * stepsBetween(), whose 12 steps from guard to player are also the t_min expected when the
 * parameters give none.
 */
#include <QtTest>
#include <cmath>
#include <limits>

#include "board.h"
#include "publishedinterest.h"
#include "scenario.h"

using PublishedInterest::Deviation;
using PublishedInterest::Hunt;
using PublishedInterest::Parameters;
using Hunts = QList<Hunt>;

// QFETCH and the test columns carry these types inside a QVariant, which needs them declared as
// metatypes.
Q_DECLARE_METATYPE(PublishedInterest::Hunt)
Q_DECLARE_METATYPE(PublishedInterest::Parameters)

namespace {

// Leaving out the visit counts gives the hunt an H_k of 0, which keeps H out of the rows that are
// about kill times.
Hunt caught(int steps, const QList<int> &visitCounts = {})
{
    return Hunt{steps, true, visitCounts};
}

// The steps given here count only when there is no step limit; with one, the escape is scored as
// lasting the whole limit.
Hunt escaped(int steps, const QList<int> &visitCounts = {})
{
    return Hunt{steps, false, visitCounts};
}

// Parameters with t_min given, so that the figures do not hang on the maze.
Parameters withShortest(int tMin)
{
    // The other fields keep their defaults. The expected values below rest on them: T is a square
    // root, S is taken as it is, the entropy is raised to the fourth power, and I = (T + 2 S + H)
    // / 4.
    Parameters parameters;
    parameters.shortestSteps = tMin;
    return parameters;
}

const QList<int> fiveCells{1, 1, 1, 1, 1};  // H_k = 1
// The entropy is divided by the logarithm of the number of entries, not of cells. Shares 1/2, 1/4,
// 1/4 give 1.5 ln 2, and over ln 4 for four entries that is 0.75; its fourth power is the
// 0.31640625 used below.
const QList<int> threeCells{2, 1, 1};       // normalised entropy 0.75
const QList<int> oneCell{5};                // H_k = 0

} // namespace

class tst_PublishedInterest : public QObject
{
    Q_OBJECT
private slots:
    void figures_data();
    void figures();
    void invalidParametersGiveZeros_data();
    void invalidParametersGiveZeros();
    void weightsAtTheEdgesOfTheDoublesWeighByTheirRatio_data();
    void weightsAtTheEdgesOfTheDoublesWeighByTheirRatio();
    void aRecordAndItsSparseFormScoreAlike();
    void stepsBetween_data();
    void stepsBetween();
};

void tst_PublishedInterest::figures_data()
{
    QTest::addColumn<Hunts>("hunts");
    QTest::addColumn<Parameters>("parameters");
    QTest::addColumn<double>("T");
    QTest::addColumn<double>("S");
    QTest::addColumn<double>("H");
    QTest::addColumn<double>("I");
    QTest::addColumn<int>("tMax");
    QTest::addColumn<bool>("observed");
    QTest::addColumn<int>("tMin");
    QTest::addColumn<int>("belowShortest");

    const QList<int> tenCells(10, 1);
    QTest::newRow("constant kill time: T = 0, S = 0")
        << Hunts{caught(10, tenCells), caught(10, tenCells), caught(10, tenCells)} << withShortest(4)
        << 0.0 << 0.0 << 1.0 << 0.25 << 10 << true << 4 << 0;

    // T = (1 - 12/12)^0.5; S has no sigma_max; H = 0.75^4.
    QTest::newRow("one game") << Hunts{caught(12, threeCells)} << withShortest(4) << 0.0 << 0.0
                              << 0.31640625 << 0.31640625 / 4 << 12 << true << 4 << 0;

    // One entry, one cell entered three times, nothing entered: H_k = 0
    // each. Steps 1, 3, 2 from t_min 1: mean 2, sigma_max = sqrt(1.5),
    // sample sigma 1.
    QTest::newRow("fewer than two entries or one cell")
        << Hunts{caught(1, {1}), caught(3, {0, 3, 0}), caught(2, {})} << withShortest(1) << std::sqrt(1.0 / 3)
        << std::sqrt(2.0 / 3) << 0.0 << (std::sqrt(1.0 / 3) + 2 * std::sqrt(2.0 / 3)) / 4 << 3 << true << 1 << 0;

    // 10, 20, 30 from t_min 10: mean 20, sigma_max = 10 sqrt(1.5), sample
    // sigma 10, population sigma sqrt(200/3).
    const Hunts tens{caught(10, fiveCells), caught(20, threeCells), caught(30, oneCell)};
    // H is the mean of the games' H_k after the exponent: 1, 0.75^4 and 0.
    const double spread = (1.0 + 0.31640625 + 0.0) / 3;
    QTest::newRow("sample deviation") << tens << withShortest(10) << std::sqrt(1.0 / 3)
                                      << std::sqrt(2.0 / 3) << spread
                                      << (std::sqrt(1.0 / 3) + 2 * std::sqrt(2.0 / 3) + spread) / 4 << 30
                                      << true << 10 << 0;
    // The same games with the sum of squares divided by 3 in place of 2. Only sigma changes, not
    // sigma_max, so S falls from about 0.816 to 2/3.
    Parameters population = withShortest(10);
    population.deviation = Deviation::Population;
    QTest::newRow("population deviation") << tens << population << std::sqrt(1.0 / 3) << 2.0 / 3 << spread
                                          << (std::sqrt(1.0 / 3) + 2 * 2.0 / 3 + spread) / 4 << 30 << true
                                          << 10 << 0;

    // p1 = 1, p2 = 2, p3 = 1; weights 3, 0, 1.
    Parameters exponents = withShortest(10);
    // T = 1 - 20/30 = 1/3, S = sqrt(2/3)^2 = 2/3 and H = (1 + 0.75 + 0) / 3. The weight 0 drops S
    // from I, leaving (1 + 0.5833) / 4, about 0.396.
    exponents.p1 = 1.0;
    exponents.p2 = 2.0;
    exponents.p3 = 1.0;
    exponents.gamma = 3.0;
    exponents.delta = 0.0;
    exponents.epsilon = 1.0;
    QTest::newRow("exponents and weights") << tens << exponents << 1.0 / 3 << 2.0 / 3 << 1.75 / 3
                                           << (3 * (1.0 / 3) + 1.75 / 3) / 4 << 30 << true << 10 << 0;

    // The escape counts as the limit, 50, whatever its own steps: t_k =
    // 10, 20, 50, mean 80/3; sigma_max = 20 sqrt(1.5), sample sigma =
    // sqrt(1300/3).
    Parameters limited = withShortest(10);
    limited.stepLimit = 50;
    // T = sqrt(1 - (80/3) / 50) = sqrt(7/15). t_max comes from the limit and not from a game, so
    // observed is false.
    QTest::newRow("step limit with a game not caught")
        << Hunts{caught(10), caught(20), escaped(37)} << limited << std::sqrt(7.0 / 15)
        << std::sqrt(13.0 / 18) << 0.0 << (std::sqrt(7.0 / 15) + 2 * std::sqrt(13.0 / 18)) / 4 << 50 << false
        << 10 << 0;

    // Without a limit the escape's own steps make t_max.
    QTest::newRow("no limit: the longest game, escapes included")
        << Hunts{caught(10), escaped(30)} << withShortest(10) << std::sqrt(1.0 / 3) << 1.0 << 0.0
        << (std::sqrt(1.0 / 3) + 2.0) / 4 << 30 << true << 10 << 0;

    // With nothing to average the figures are 0, not a division by zero, and t_min is still
    // reported as given.
    QTest::newRow("no games") << Hunts{} << withShortest(7) << 0.0 << 0.0 << 0.0 << 0.0 << 0 << true << 7 << 0;

    // A t_max of 0 would make T divide 0 by 0; T is 0 instead.
    QTest::newRow("every kill time 0") << Hunts{caught(0), caught(0)} << withShortest(0) << 0.0 << 0.0 << 0.0
                                       << 0.0 << 0 << true << 0 << 0;

    // sigma_max = 0: no spread is possible, whatever sigma is.
    QTest::newRow("t_max = t_min") << Hunts{caught(10), caught(20)} << withShortest(20) << 0.5 << 0.0 << 0.0
                                   << 0.125 << 20 << true << 20 << 1;
    // Here t_max - t_min is -5 and S is 0, not a negative figure. Both games are shorter than 25
    // steps, so both are counted as below the shortest.
    QTest::newRow("t_max below t_min") << Hunts{caught(10), caught(20)} << withShortest(25) << 0.5 << 0.0
                                       << 0.0 << 0.125 << 20 << true << 25 << 2;

    // The maze's shortest way is 12 steps; a game of 2 steps spreads the
    // kill times wider than sigma_max = 9 sqrt(2): sigma = 14 sqrt(2).
    QTest::newRow("maze's t_min, a game shorter than it")
        << Hunts{caught(2), caught(30)} << Parameters() << std::sqrt(7.0 / 15) << 14.0 / 9 << 0.0
        << (std::sqrt(7.0 / 15) + 28.0 / 9) / 4 << 30 << true << 12 << 1;

    // t_k = 0, 4: mean 2, sigma = sigma_max = 2 sqrt(2).
    QTest::newRow("negative steps count as 0") << Hunts{caught(-5), caught(4)} << withShortest(0)
                                               << std::sqrt(0.5) << 1.0 << 0.0 << (std::sqrt(0.5) + 2.0) / 4 << 4
                                               << true << 0 << 0;
}

void tst_PublishedInterest::figures()
{
    QFETCH(Hunts, hunts);
    QFETCH(Parameters, parameters);
    QFETCH(double, T);
    QFETCH(double, S);
    QFETCH(double, H);
    QFETCH(double, I);

    // compute() gives zeros for parameters with a problem, so a row with a mistake in its
    // parameters should stop here and not at a puzzling figure.
    QVERIFY(parameters.problem().isEmpty());
    const PublishedInterest::Figures figures = PublishedInterest::compute(hunts, parameters);
    QCOMPARE(figures.games, int(hunts.size()));
    // QCOMPARE on doubles allows a tiny relative error, which leaves no room around 0: a figure
    // expected to be 0.0 has to be exactly that.
    QCOMPARE(figures.challenge, T);
    QCOMPARE(figures.behavioral, S);
    QCOMPARE(figures.spatial, H);
    QCOMPARE(figures.interest, I);
    QTEST(figures.tMax, "tMax");
    QTEST(figures.tMaxObserved, "observed");
    QTEST(figures.tMin, "tMin");
    QTEST(figures.gamesBelowShortest, "belowShortest");
    // This also covers the mean and the two deviations, which have no column of their own, so that
    // a NaN or infinity in a degenerate row does not go unseen.
    for (double value : {figures.interest, figures.challenge, figures.behavioral, figures.spatial,
                         figures.meanSteps, figures.deviation, figures.maxDeviation})
        QVERIFY(std::isfinite(value));
}

void tst_PublishedInterest::invalidParametersGiveZeros_data()
{
    QTest::addColumn<Parameters>("parameters");
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double infinity = std::numeric_limits<double>::infinity();

    Parameters parameters;
    parameters.p1 = 0.0;
    QTest::newRow("p1 = 0") << parameters;
    // Starting again from the defaults keeps the previous row's bad value out of this one, so each
    // refusal has a single cause.
    parameters = Parameters();
    parameters.p2 = -1.0;
    QTest::newRow("negative p2") << parameters;
    parameters = Parameters();
    parameters.p3 = nan;
    QTest::newRow("p3 not a number") << parameters;
    parameters = Parameters();
    parameters.p1 = infinity;
    QTest::newRow("infinite p1") << parameters;
    parameters = Parameters();
    parameters.delta = -2.0;
    QTest::newRow("negative weight") << parameters;
    parameters = Parameters();
    parameters.gamma = parameters.delta = parameters.epsilon = 0.0;
    QTest::newRow("weights all 0") << parameters;
    parameters = Parameters();
    parameters.epsilon = infinity;
    QTest::newRow("infinite weight") << parameters;
    parameters = Parameters();
    parameters.stepLimit = -1;
    QTest::newRow("negative step limit") << parameters;
    parameters = Parameters();
    parameters.shortestSteps = -1;
    QTest::newRow("negative t_min") << parameters;
}

void tst_PublishedInterest::invalidParametersGiveZeros()
{
    QFETCH(Parameters, parameters);
    QVERIFY(!parameters.problem().isEmpty());
    // These two games have different kill times and spread visits, so with valid parameters they
    // would not score 0; the zeros come from the refusal.
    const PublishedInterest::Figures figures
        = PublishedInterest::compute({caught(10, fiveCells), caught(30, threeCells)}, parameters);
    // The games are counted even though no figure is computed from them.
    QCOMPARE(figures.games, 2);
    QCOMPARE(figures.interest, 0.0);
    QCOMPARE(figures.challenge, 0.0);
    QCOMPARE(figures.behavioral, 0.0);
    QCOMPARE(figures.spatial, 0.0);
}

void tst_PublishedInterest::weightsAtTheEdgesOfTheDoublesWeighByTheirRatio_data()
{
    QTest::addColumn<QList<double>>("weights");
    QTest::addColumn<QList<double>>("ratio");
    const double largest = std::numeric_limits<double>::max();
    // Multiplying this value by a fraction such as S = 0.73 rounds back to the value itself, so a
    // plain weighted mean would give 1 in place of S.
    const double least = std::numeric_limits<double>::denorm_min();
    // Their sum overflows.
    QTest::newRow("1e308, 1e308, 0") << QList<double>{1e308, 1e308, 0} << QList<double>{1, 1, 0};
    QTest::newRow("the largest three times") << QList<double>{largest, largest, largest} << QList<double>{1, 1, 1};
    QTest::newRow("the least above 0") << QList<double>{0, least, 0} << QList<double>{0, 1, 0};
}

void tst_PublishedInterest::weightsAtTheEdgesOfTheDoublesWeighByTheirRatio()
{
    QFETCH(QList<double>, weights);
    QFETCH(QList<double>, ratio);
    // Three different games make T about 0.63, S about 0.73 and H about 0.44, so a wrongly scaled
    // weight changes I.
    const Hunts hunts{caught(10, fiveCells), caught(30, threeCells), escaped(50, oneCell)};
    Parameters given = withShortest(5);
    given.gamma = weights.at(0), given.delta = weights.at(1), given.epsilon = weights.at(2);
    Parameters small = withShortest(5);
    small.gamma = ratio.at(0), small.delta = ratio.at(1), small.epsilon = ratio.at(2);
    QCOMPARE(given.problem(), QString());
    const double expected = PublishedInterest::compute(hunts, small).interest;
    // Without this, two results of 0 would agree and the comparison below would prove nothing.
    QVERIFY(expected > 0.0);
    QCOMPARE(PublishedInterest::compute(hunts, given).interest, expected);
}

void tst_PublishedInterest::aRecordAndItsSparseFormScoreAlike()
{
    Scenario first;
    first.visit(3, 4);
    first.visit(3, 4);
    first.visit(0, 14);
    first.visit(14, 0);
    Scenario second;
    // Five cells with one visit each; together with (9, 9) that is six entries in six cells, so
    // H_k = 1.
    for (int x = 0; x < 5; ++x)
        second.visit(x, 2);
    second.visit(9, 9);

    const Hunt dense = PublishedInterest::huntOf(&first);
    // A record's steps are its visits, repeated ones included: 2 + 1 + 1.
    QCOMPARE(dense.steps, 4);
    QVERIFY(dense.caught);
    QCOMPARE(dense.visitCounts.size(), Board::cellCount);
    // Counts are laid out as x * Board::size + y, so the two visits to (3, 4) are at index 49.
    QCOMPARE(dense.visitCounts.at(3 * Board::size + 4), 2);
    QCOMPARE(dense.visitCounts.at(0 * Board::size + 14), 1);
    QCOMPARE(dense.visitCounts.at(14 * Board::size + 0), 1);
    QVERIFY(!PublishedInterest::huntOf(&second, false).caught);

    const Parameters parameters = withShortest(2);
    const PublishedInterest::Figures fromRecords
        = PublishedInterest::compute({dense, PublishedInterest::huntOf(&second)}, parameters);
    // The same two games with their zero counts left out. An empty cell adds nothing to the
    // entropy, and the divisor depends on the entries, not on the list's length.
    const PublishedInterest::Figures fromSparse
        = PublishedInterest::compute({caught(4, {1, 2, 1}), caught(6, {1, 1, 1, 1, 1, 1})}, parameters);
    QCOMPARE(fromRecords.spatial, (0.31640625 + 1.0) / 2);
    QCOMPARE(fromRecords.spatial, fromSparse.spatial);
    QCOMPARE(fromRecords.interest, fromSparse.interest);
}

void tst_PublishedInterest::stepsBetween_data()
{
    QTest::addColumn<QPoint>("from");
    QTest::addColumn<QPoint>("to");
    QTest::addColumn<int>("steps");
    // Down the centre's gap to the row-10 corridor, right to column 10,
    // through its goal to row 12, left to the player.
    QTest::newRow("guard's start to player's start") << Board::guardStart << Board::playerStart << 12;
    // Distance 0 is a real answer, which is why a missing way is reported as -1.
    QTest::newRow("to itself") << QPoint(6, 6) << QPoint(6, 6) << 0;
    QTest::newRow("along the top row") << QPoint(0, 0) << QPoint(14, 0) << 14;
    // 14 + 14 is the least that any way between these corners can take, so the walls force no
    // detour here.
    QTest::newRow("corner to corner") << QPoint(0, 0) << QPoint(14, 14) << 28;
    QTest::newRow("from a wall") << QPoint(1, 1) << QPoint(0, 0) << -1;
    QTest::newRow("to a wall") << QPoint(0, 0) << QPoint(7, 7) << -1;
    QTest::newRow("off the board") << QPoint(-1, 0) << QPoint(0, 0) << -1;
    // Columns run from 0 to 14, so 15 is the first one off the board.
    QTest::newRow("past the last column") << QPoint(0, 0) << QPoint(15, 0) << -1;
}

void tst_PublishedInterest::stepsBetween()
{
    QFETCH(QPoint, from);
    QFETCH(QPoint, to);
    QTEST(PublishedInterest::stepsBetween(from, to), "steps");
}

// The tests need no window, so a core application is enough. The moc output is included below
// because the Q_OBJECT class is defined in this source file and not in a header.
QTEST_GUILESS_MAIN(tst_PublishedInterest)
#include "tst_publishedinterest.moc"
