#include <QtTest>
#include <QGraphicsView>
#include <QLCDNumber>
#include <QLineEdit>
#include <QPushButton>

#include "agent.h"
#include "enemy.h"
#include "game.h"
#include "gameitem.h"
#include "mainwindow.h"
#include "player.h"
#include "runner.h"
#include "scenarioset.h"
#include "screenshot.h"

// The player shuttles along its corridor (row 12), the guard closes in row
// by row and column by column: it catches the player again and again. Row
// 12 holds no goal, so no game is won.
static const char document[] = R"(<data name="cycle">
  <nodetypes>
    <nodetype classname="btLoopNode" name="loop" category="decorator"/>
    <nodetype classname="goLeftNode" name="left" category="action"/>
    <nodetype classname="goRightNode" name="right" category="action"/>
    <nodetype classname="moveCloserUpDown" name="rows" category="action"/>
    <nodetype classname="moveCloserLeftRight" name="columns" category="action"/>
  </nodetypes>
  <behaviortrees>
    <behaviortree uid="10" name="player">
      <node nodetype="btLoopNode" name="shuttle">
        <node nodetype="goLeftNode" name="west"/>
        <node nodetype="goRightNode" name="east"/>
      </node>
    </behaviortree>
    <behaviortree uid="7" name="guard">
      <node nodetype="btLoopNode" name="hunt">
        <node nodetype="moveCloserUpDown" name="closer in rows"/>
        <node nodetype="moveCloserLeftRight" name="closer in columns"/>
      </node>
    </behaviortree>
  </behaviortrees>
</data>
)";

// What the window and the scene show when a new game has just been set up,
// before its trees have made a move.
struct NewGame
{
    int number = 0;
    // The cells the player was placed on since the game was counted.
    QList<QPoint> placements;
    QPoint player;
    int counter = -1;
    int score = -1;
    QPoint guard;
    GameItem::Direction heading = GameItem::Up;
    int records = 0;
    int newestKillTime = 0;
    int newestOnGuardStart = 0;
    int lcd = 0;
    QByteArray log;
    QStringList screenshots;
    // The interest fields, top to bottom, and the records' visit counts as
    // they were when the routine filled them.
    QStringList panel;
    QList<QList<int>> countsAtPanel;
};

namespace {

using Counts = QList<int>;

Counts countsOf(const Scenario *record)
{
    Counts counts;
    for (int x = 0; x < Board::size; ++x)
        for (int y = 0; y < Board::size; ++y)
            counts << record->board[x][y];
    return counts;
}

// The four figures of a set of records with these counts, as the panel
// writes them: interest, challenge, behavioural and spatial diversity.
QStringList figureTexts(const QList<Counts> &records)
{
    QObject owner;
    ScenarioSet set;
    for (const Counts &counts : records) {
        auto *record = new Scenario;
        record->setParent(&owner);
        for (int i = 0; i < counts.size(); ++i)
            record->addVisits(i / Board::size, i % Board::size, counts.at(i));
        set.addScenario(record);
    }
    return {InterestPanel::fieldText(set.calculateInterest()), InterestPanel::fieldText(set.calculateChallengeLevel()),
            InterestPanel::fieldText(set.calculateBehavioralDiversity()),
            InterestPanel::fieldText(set.calculateSpatialDiversity())};
}

} // namespace

class tst_GameCycle : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void twoCapturesAndAReset();

private:
    QTemporaryDir dir;
    QString previousDirectory;
};

void tst_GameCycle::initTestCase()
{
    QVERIFY(dir.isValid());
    previousDirectory = QDir::currentPath();
    QVERIFY(QDir::setCurrent(dir.path()));
    QFile file("test.osbt.xml");
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(document);
    file.close();
    // Trees and figures write a line per step; the checks below say what
    // went wrong.
    QLoggingCategory::setFilterRules("chase.debug=false");
}

void tst_GameCycle::cleanupTestCase()
{
    QDir::setCurrent(previousDirectory);
}

void tst_GameCycle::twoCapturesAndAReset()
{
    MainWindow window;
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    Game *game = window.scene();
    QVERIFY(game && game->marker && game->ss && game->logFile);
    const QList<Runner *> runners = game->currentRunners();
    QCOMPARE(runners.size(), 2);
    Agent *guard = runners.last()->getTarget()->target;
    QVERIFY(guard && guard != game->marker);
    auto *reset = window.findChild<QPushButton *>("pushButton_5");
    auto *lcd = window.findChild<QLCDNumber *>("lcdNumber");
    QVERIFY(reset && lcd);
    QCOMPARE(lcd->intValue(), 0);
    QCOMPARE(game->ss->scenarioList().size(), 1);

    QList<NewGame> starts;
    QList<QPoint> placements;
    QList<Counts> recordsAtPanel;
    const auto look = [&](int number) {
        NewGame s;
        s.number = number;
        s.placements = placements;
        s.player = game->marker->currentSquare();
        s.counter = game->marker->counter;
        s.score = game->marker->score;
        s.guard = guard->currentSquare();
        s.heading = guard->direction();
        const QList<Scenario *> records = game->ss->scenarioList();
        s.records = records.size();
        s.newestKillTime = records.last()->getKillTime();
        s.newestOnGuardStart = records.last()->board[6][6];
        s.lcd = lcd->intValue();
        QFile log("log.txt");
        if (log.open(QIODevice::ReadOnly))
            s.log = log.readAll();
        s.screenshots = QDir().entryList({"game*.png"}, QDir::Files, QDir::Name);
        for (const char *name : {"interest", "interest_2", "interest_3", "interest_4"})
            s.panel << window.findChild<QLineEdit *>(name)->text();
        s.countsAtPanel = recordsAtPanel;
        starts << s;
        // Two captures ended games 1 and 2; game 3 ends by the button.
        if (number == 2)
            QTest::mouseClick(reset, Qt::LeftButton);
    };
    // The new-game routine places the player back after it has counted the
    // game. The look is queued from there, so it comes after the routine and
    // before any request of the new trees, which are queued behind it.
    // The guard is placed back first, right after the panel was filled. Each
    // record after the first is connected to the guard at a capture, after
    // this slot, so the placement reaches the newest record only after the
    // copy is taken.
    int guardSeen = 0;
    connect(guard, &Agent::enteredNewCell, this, [&] {
        if (game->gameCounter == guardSeen)
            return;
        guardSeen = game->gameCounter;
        recordsAtPanel.clear();
        for (const Scenario *record : game->ss->scenarioList())
            recordsAtPanel << countsOf(record);
    });
    int seen = 0;
    connect(game->marker, &Agent::enteredNewCell, this, [&](int x, int y) {
        if (game->gameCounter != seen) {
            seen = game->gameCounter;
            placements.clear();
            QMetaObject::invokeMethod(this, [&look, number = seen] { look(number); }, Qt::QueuedConnection);
        }
        placements << QPoint(x, y);
    });

    QTRY_VERIFY_WITH_TIMEOUT(starts.size() >= 3, 300000);

    // Each capture adds a record; the reset does not.
    QCOMPARE(starts.at(0).records, 2);
    QCOMPARE(starts.at(1).records, 3);
    QCOMPARE(starts.at(0).lcd, 1);
    QCOMPARE(starts.at(1).lcd, 2);

    for (const NewGame &start : std::as_const(starts)) {
        // Put back on its start cell once. A player that was stepping when
        // it was put back ends that step from there, one cell on.
        QCOMPARE(start.placements.first(), QPoint(8, 12));
        if (start.player != QPoint(8, 12)) {
            QCOMPARE((start.player - QPoint(8, 12)).manhattanLength(), 1);
            QCOMPARE(start.placements.size(), 2);
            QCOMPARE(start.placements.last(), start.player);
        }
        // After a capture the counter stood at 1.
        QCOMPARE(start.counter, 0);
        QCOMPARE(start.score, 0);
        QCOMPARE(start.guard, QPoint(6, 6));
        QCOMPARE(start.heading, GameItem::None);
    }

    // The panel shows the figures of every record at the new game, the new
    // record of a capture included.
    for (const NewGame &start : std::as_const(starts)) {
        QCOMPARE(start.countsAtPanel.size(), start.records);
        QCOMPARE(start.panel, figureTexts(start.countsAtPanel));
    }
    QVERIFY(starts.at(0).panel != starts.at(1).panel);

    const NewGame &last = starts.at(2);
    QCOMPARE(last.number, 3);
    QCOMPARE(last.lcd, 3);
    QCOMPARE(last.records, 3);
    // The guard's placement on its start cell went to the newest record.
    QVERIFY(last.newestOnGuardStart >= 1);
    QVERIFY(last.newestKillTime >= 1);
    QCOMPARE(last.screenshots, (QStringList{"game00000.png", "game00001.png", "game00002.png"}));
    for (const QString &name : last.screenshots) {
        const QImage picture(name);
        QVERIFY2(!picture.isNull(), qPrintable(name));
        QCOMPARE(picture.size(), window.findChild<QGraphicsView *>("graphicsView")->size());
    }

    const QList<QByteArray> lines = last.log.split('\n');
    QCOMPARE(lines.size(), 4);
    QCOMPARE(lines.at(0), QByteArray(";Board;Killtime;Avg Killtime;Interest;Challenge;Behavior Div;"
                                     "Spatial Div;Max Deviation;Standard Deviation;"));
    QVERIFY(lines.at(3).isEmpty());
    for (int row = 1; row <= 2; ++row) {
        const QList<QByteArray> fields = lines.at(row).split(';');
        QCOMPARE(fields.size(), 9);
        const QList<QByteArray> counts = fields.at(0).split(':');
        QCOMPARE(counts.size(), 225);
        int sum = 0;
        for (const QByteArray &count : counts) {
            bool ok = false;
            sum += count.toInt(&ok);
            QVERIFY2(ok && QByteArray::number(count.toInt()) == count, count.constData());
        }
        // Every entry the record counted is one step of its kill time.
        bool ok = false;
        QCOMPARE(fields.at(1).toInt(&ok), sum);
        QVERIFY(ok && sum > 0);
        for (int field = 2; field < 9; ++field) {
            fields.at(field).toFloat(&ok);
            QVERIFY2(ok, fields.at(field).constData());
        }
    }
}

QTEST_MAIN(tst_GameCycle)
#include "tst_gamecycle.moc"
