// What the scene reports of each game it ends (Game::gameEnded()): the
// first end decides the outcome, the counts are that game's own.
#include <QtTest>

#include <QPushButton>

#include "game.h"
#include "gameevents.h"
#include "gameitem.h"
#include "mainwindow.h"
#include "mazescene.h"
#include "pace.h"
#include "player.h"

Q_DECLARE_METATYPE(GameResult)

namespace {

constexpr int waitMs = 30000;

int logRows(const MazeDirectory &directory)
{
    int rows = 0;
    for (const QByteArray &line : directory.read("log.txt").split('\n'))
        rows += (!line.isEmpty() && !line.startsWith(";Board;")) ? 1 : 0;
    return rows;
}

} // namespace

class tst_GameResults : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void resetButtonEndsTheGameAsReset_data();
    void resetButtonEndsTheGameAsReset();
    void cleanup();
    void firstEndDecides();
    void resultsComeFromTheGameEvents();
};

void tst_GameResults::initTestCase()
{
    qRegisterMetaType<GameResult>();
    QLoggingCategory::setFilterRules("chase.debug=false");
}

void tst_GameResults::resetButtonEndsTheGameAsReset_data()
{
    QTest::addColumn<bool>("lockstep");
    QTest::newRow("free") << false;
    QTest::newRow("lockstep") << true;
}

void tst_GameResults::cleanup()
{
    Pace::setLockstep(false);
}

// In lockstep too: the trees waiting on the clock let go, and the next game
// plays.
void tst_GameResults::resetButtonEndsTheGameAsReset()
{
    QFETCH(bool, lockstep);
    Pace::setLockstep(lockstep);
    MazeDirectory directory(wanderingDocument());
    RunOptions options;
    options.screenshots = false;
    MainWindow window(options);
    window.show();
    Game *game = window.scene();
    QSignalSpy ended(game->events(), &GameEvents::gameEnded);
    QTRY_VERIFY_WITH_TIMEOUT(game->currentResult().playerSteps > 0, waitMs);

    window.findChild<QPushButton *>("pushButton_5")->click();
    QTRY_COMPARE_WITH_TIMEOUT(ended.count(), 1, waitMs);
    const GameResult result = ended.first().first().value<GameResult>();
    QCOMPARE(result.game, 1);
    QCOMPARE(result.outcome, GameResult::Outcome::Reset);
    QVERIFY(result.playerSteps > 0);
    QCOMPARE(game->currentResult().game, 2);
    QCOMPARE(logRows(directory), 0);
    QVERIFY(!QFileInfo::exists(directory.filePath("game00000.png")));
    QTRY_VERIFY_WITH_TIMEOUT(game->currentResult().playerSteps > 0, waitMs);
    window.close();
}

// A capture while a won game is stopping is no capture of that game: no
// log row, and the game stays won with the goals it collected.
void tst_GameResults::firstEndDecides()
{
    MazeDirectory directory(wanderingDocument());
    MainWindow window;
    window.show();
    Game *game = window.scene();
    QSignalSpy ended(game->events(), &GameEvents::gameEnded);
    for (int i = 0; i < 3; ++i)
        game->goals.at(i)->setVisible(false);
    game->goals.at(3)->takeGoal();

    game->resetAfterWon();
    QVERIFY(game->hasEnded());
    game->resetAfterLost();
    QTRY_COMPARE_WITH_TIMEOUT(ended.count(), 1, waitMs);
    const GameResult result = ended.first().first().value<GameResult>();
    QCOMPARE(result.outcome, GameResult::Outcome::Won);
    QCOMPARE(result.goals, 4);
    QCOMPARE(logRows(directory), 0);
    // The next game starts undecided, with every goal back.
    QVERIFY(!game->hasEnded());
    QCOMPARE(game->currentResult().goals, 0);
    QVERIFY(QFileInfo::exists(directory.filePath("game00000.png")));
    window.close();
}

// The scene declares slots only; its game ends come from its GameEvents.
void tst_GameResults::resultsComeFromTheGameEvents()
{
    const QMetaObject &scene = Game::staticMetaObject;
    for (int i = scene.methodOffset(); i < scene.methodCount(); ++i)
        QVERIFY2(scene.method(i).methodType() != QMetaMethod::Signal, scene.method(i).methodSignature().constData());
    QVERIFY(GameEvents::staticMetaObject.indexOfSignal("gameEnded(GameResult)") >= 0);
}

QTEST_MAIN(tst_GameResults)
#include "tst_gameresults_threaded.moc"
