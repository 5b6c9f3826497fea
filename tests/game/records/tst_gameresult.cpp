// Which games are hunts: the one rule that the game's published interest,
// chase-interest and chase-summary all count by.
#include <QtTest>

#include "gameresult.h"

class tst_GameResult : public QObject
{
    Q_OBJECT
private slots:
    void huntsAreTheGamesPlayedOut_data();
    void huntsAreTheGamesPlayedOut();
};

void tst_GameResult::huntsAreTheGamesPlayedOut_data()
{
    QTest::addColumn<GameResult::Outcome>("outcome");
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("hunt");
    QTest::newRow("caught") << GameResult::Outcome::Caught << "caught" << true;
    QTest::newRow("won") << GameResult::Outcome::Won << "won" << true;
    QTest::newRow("the cell limit") << GameResult::Outcome::Limit << "limit" << true;
    QTest::newRow("cut short by Reset or a signal") << GameResult::Outcome::Reset << "reset" << false;
    QTest::newRow("every tree ended") << GameResult::Outcome::Ended << "ended" << false;
}

void tst_GameResult::huntsAreTheGamesPlayedOut()
{
    QFETCH(GameResult::Outcome, outcome);
    QFETCH(QString, name);
    QFETCH(bool, hunt);
    QCOMPARE(GameResult::outcomeName(outcome), name);
    QCOMPARE(GameResult::isHunt(outcome), hunt);
    // As results.csv names it, for the tools.
    QCOMPARE(GameResult::isHuntNamed(name), hunt);
}

QTEST_APPLESS_MAIN(tst_GameResult)
#include "tst_gameresult.moc"
