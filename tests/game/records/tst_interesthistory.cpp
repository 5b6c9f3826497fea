// The run's interest history on a worked case: each game's point carries
// the figures the game reported and the published I over the games so far,
// caught or not, with t_max the longest game or the run's step limit.
#include <QtTest>
#include <QDeadlineTimer>
#include <QRandomGenerator>

#include "interesthistory.h"
#include "scenario.h"

namespace {

// A game whose guard made the given entries, cell index -> count.
GameResult gameWith(GameResult::Outcome outcome, const QMap<int, int> &entries, float interest)
{
    GameResult result;
    result.outcome = outcome;
    result.guardVisits.resize(Board::cellCount);
    for (auto entry = entries.cbegin(); entry != entries.cend(); ++entry) {
        result.guardVisits[entry.key()] = entry.value();
        result.guardSteps += entry.value();
    }
    result.interest = interest;
    result.challenge = interest / 2;
    result.behaviorDiversity = interest / 4;
    result.spatialDiversity = interest / 8;
    return result;
}

// Caught after 4 entries over two cells: entropy ln 2 / ln 4 = 1/2,
// H_1 = (1/2)^4.
GameResult caughtAfterFour()
{
    return gameWith(GameResult::Outcome::Caught, {{0, 2}, {16, 2}}, 0.25f);
}

// Won after 8 entries, each in another cell: H_2 = 1.
GameResult wonAfterEight()
{
    QMap<int, int> entries;
    for (int cell = 16; cell < 24; ++cell)
        entries.insert(cell, 1);
    return gameWith(GameResult::Outcome::Won, entries, 0.5f);
}

PublishedInterest::Parameters shortestOfTwo()
{
    PublishedInterest::Parameters parameters;
    parameters.shortestSteps = 2;
    return parameters;
}

} // namespace

class tst_InterestHistory : public QObject
{
    Q_OBJECT
private slots:
    void pointPerGame();
    void stepLimitIsTMax();
    void resetGameIsNoHunt();
    void visitsSumOverTheRun();
    void gamesDoNotSlowWithTheGamesBefore();
};

void tst_InterestHistory::pointPerGame()
{
    InterestHistory history(shortestOfTwo());
    QCOMPARE(history.published().interest, 0.0);

    // One game: T = (1 - 4/4)^0.5 = 0, S = 0 (N = 1), I = H / 4.
    const GameInterest first = history.add(caughtAfterFour());
    QCOMPARE(first.interest, 0.25);
    QCOMPARE(first.challenge, 0.125);
    QCOMPARE(first.behavioral, 0.0625);
    QCOMPARE(first.spatial, 0.03125);
    QCOMPARE(first.published, 0.0625 / 4);

    // t_max = 8 observed, t = {4, 8}: T = (1 - 6/8)^0.5 = 1/2;
    // sigma = sqrt(8), sigma_max = 1/2 sqrt(2) (8 - 2), S = 2/3;
    // H = (1/16 + 1) / 2; I = (T + 2 S + H) / 4.
    const GameInterest second = history.add(wonAfterEight());
    const double expected = (0.5 + 2.0 * 2.0 / 3.0 + (0.0625 + 1.0) / 2.0) / 4.0;
    QCOMPARE(second.published, expected);
    const PublishedInterest::Figures published = history.published();
    QCOMPARE(published.interest, expected);
    QCOMPARE(published.challenge, 0.5);
    QCOMPARE(published.behavioral, 2.0 / 3.0);
    QCOMPARE(published.tMax, 8);
    QVERIFY(published.tMaxObserved);
    QCOMPARE(published.games, 2);

    const QList<GameInterest> games = history.games();
    QCOMPARE(games.size(), 2);
    QCOMPARE(games.at(0).published, first.published);
    QCOMPARE(games.at(1).interest, 0.5);
}

void tst_InterestHistory::stepLimitIsTMax()
{
    RunOptions options;
    options.maxSteps = 10;
    PublishedInterest::Parameters parameters = InterestHistory::parametersFor(options);
    QCOMPARE(parameters.stepLimit.value_or(-1), 10);
    QVERIFY(!InterestHistory::parametersFor(RunOptions()).stepLimit);

    parameters.shortestSteps = 2;
    InterestHistory history(parameters);
    history.add(caughtAfterFour());
    history.add(wonAfterEight());
    // The won game counts as t_max = 10, not its 8 steps.
    const PublishedInterest::Figures published = history.published();
    QCOMPARE(published.tMax, 10);
    QVERIFY(!published.tMaxObserved);
    QCOMPARE(published.meanSteps, 7.0);
    QCOMPARE(published.challenge, std::sqrt(1.0 - 7.0 / 10.0));
}

// A game cut short by the Reset button or a signal gets its point, but the
// published figures stay those of the games that were played out.
void tst_InterestHistory::resetGameIsNoHunt()
{
    InterestHistory history(shortestOfTwo());
    history.add(caughtAfterFour());
    const double played = history.add(wonAfterEight()).published;
    const GameInterest reset = history.add(gameWith(GameResult::Outcome::Reset, {{40, 30}}, 0.5f));
    QCOMPARE(reset.published, played);
    QCOMPARE(history.published().games, 2);
    QCOMPARE(history.published().tMax, 8);
    QCOMPARE(history.games().size(), 3);
}

void tst_InterestHistory::visitsSumOverTheRun()
{
    InterestHistory history;
    history.add(caughtAfterFour());
    history.add(wonAfterEight());
    history.add(GameResult());
    Scenario record;
    history.addVisitsTo(&record);
    QCOMPARE(record.board[0][0], 2);
    // Cell 16 is (1, 1): two entries in the first game, one in the second.
    QCOMPARE(record.board[1][1], 3);
    QCOMPARE(record.board[1][8], 1);
    QCOMPARE(record.board[2][0], 0);
    QCOMPARE(record.getVisits(), 12);
}

// A game's published figures cost the same whatever number of games came
// before: a long run of them ends in seconds (computing the figures anew
// over every game at every game would take many minutes), and gives the
// figures computed over all the games at once, to the bit.
void tst_InterestHistory::gamesDoNotSlowWithTheGamesBefore()
{
    constexpr int games = 60000;
    QRandomGenerator random(5);
    InterestHistory history(shortestOfTwo());
    QList<PublishedInterest::Hunt> hunts;
    QDeadlineTimer deadline(std::chrono::seconds(60));
    int added = 0;
    for (; added < games && !deadline.hasExpired(); ++added) {
        QMap<int, int> entries;
        for (int entry = 0; entry < 60; ++entry)
            ++entries[random.bounded(Board::cellCount)];
        const GameResult result = gameWith(added % 5 == 0 ? GameResult::Outcome::Won : GameResult::Outcome::Caught,
                                           entries, 0.5f);
        history.add(result);
        hunts << PublishedInterest::huntOf(result);
    }
    QVERIFY2(added == games, qPrintable(QStringLiteral("%1 of %2 games in a minute").arg(added).arg(games)));
    const PublishedInterest::Figures expected = PublishedInterest::compute(hunts, shortestOfTwo());
    const PublishedInterest::Figures published = history.published();
    QCOMPARE(published.games, games);
    QVERIFY(published.interest == expected.interest);
    QVERIFY(published.deviation == expected.deviation);
    QVERIFY(published.spatial == expected.spatial);
}

QTEST_MAIN(tst_InterestHistory)
#include "tst_interesthistory.moc"
