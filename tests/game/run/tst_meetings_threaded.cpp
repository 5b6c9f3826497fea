// Where the deterministic engine sees the figures meet, as real-time play
// sees them: the player is caught when its outline overlaps the guard's
// at a repaint between two cells (on one cell or on neighbouring cells,
// not on diagonal ones), and the capture counts at its next cell arrival.
// Played as a user plays them: the built program, a maze and a document.
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <cstdlib>
#include <QtTest>

#include "chaseprocess.h"
#include "mazescene.h"

namespace {

constexpr int runLimitMs = 120000;

// The standard maze with its goals, start cells replaced: the player on
// player, the guard on guard, one goal on goal.
QByteArray mazeWith(QPoint player, QPoint guard, QPoint goal)
{
    QFile file(QStringLiteral(CHASE_SOURCE_DIR "/mazes/standard.txt"));
    if (!file.open(QIODevice::ReadOnly))
        return QByteArray();
    QList<QByteArray> rows;
    for (const QByteArray &line : file.readAll().split('\n')) {
        if (line.isEmpty() || line.startsWith(';'))
            continue;
        QByteArray row = line;
        row.replace('*', '.').replace('P', '.').replace('G', '.');
        rows.append(row);
    }
    if (rows.size() != 15)
        return QByteArray();
    rows[player.y()][player.x()] = 'P';
    rows[guard.y()][guard.x()] = 'G';
    rows[goal.y()][goal.x()] = '*';
    return rows.join('\n') + '\n';
}

} // namespace

class tst_Meetings : public QObject
{
    Q_OBJECT
private slots:
    void figuresMeetAsARepaintSeesThem_data();
    void figuresMeetAsARepaintSeesThem();
    void aFigureAStepBehindNowAndThen();
};

void tst_Meetings::figuresMeetAsARepaintSeesThem_data()
{
    QTest::addColumn<QPoint>("guard");
    QTest::addColumn<QString>("guardMoves");
    QTest::addColumn<QPoint>("goal");
    QTest::addColumn<QByteArray>("row");
    QTest::addColumn<int>("logRows");
    // The player runs right along row 12 from (2, 12).
    QTest::newRow("a guard beside the way: neighbours touch")
        << QPoint(7, 13) << "isCollided" << QPoint(12, 12) << QByteArray("1,caught,0,5,0") << 1;
    QTest::newRow("a guard diagonal to the way's end: no touch")
        << QPoint(7, 13) << "isCollided" << QPoint(6, 12) << QByteArray("1,won,0,3,1") << 0;
    QTest::newRow("a guard coming the other way: caught before they cross")
        << QPoint(11, 12) << "goLeftNode" << QPoint(12, 12) << QByteArray("1,caught,4,4,0") << 1;
}

void tst_Meetings::figuresMeetAsARepaintSeesThem()
{
    QFETCH(QPoint, guard);
    QFETCH(QString, guardMoves);
    QFETCH(QPoint, goal);
    QFETCH(QByteArray, row);
    QFETCH(int, logRows);
    ChaseProcess chase(mazeDocument({{10, wanderBody({"goRightNode"})}, {7, wanderBody({guardMoves})}}));
    const QByteArray maze = mazeWith(QPoint(2, 12), guard, goal);
    QVERIFY(!maze.isEmpty());
    QFile file(chase.filePath(QStringLiteral("maze.txt")));
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(maze);
    file.close();

    QVERIFY(chase.run({"--headless", "--no-screenshots", "--lockstep", "--speed", "max", "--seed", "1",
                       "--games", "1", "--maze", "maze.txt", "--out", "run"},
                      runLimitMs));
    QVERIFY2(chase.exitCode() == 0, chase.errorTail().constData());
    const QList<QByteArray> results = chase.read(QStringLiteral("run/results.csv")).split('\n');
    QVERIFY(results.size() > 1);
    QVERIFY2(results.at(1).startsWith(row + ','), results.at(1).constData());
    int rows = 0;
    for (const QByteArray &line : chase.read(QStringLiteral("run/log.txt")).split('\n'))
        rows += (!line.isEmpty() && !line.startsWith(";Board;")) ? 1 : 0;
    QCOMPARE(rows, logRows);
    QCOMPARE(chase.read(QStringLiteral("run/debug.log")).count("player caught"), logRows);
}

// A figure that stopped at a corner begins its next step once its tree has
// decided, a little later each time, so the figures do not keep one order
// in the step for ever: now and then one has made a step more than the
// other, and at the end of a step time the distance between them (which a
// step of each changes by one) is odd. On the shipped document about as
// often as it is even, as at real pace.
void tst_Meetings::aFigureAStepBehindNowAndThen()
{
    ChaseProcess chase(shippedDocument());
    QVERIFY(chase.run({"--headless", "--quiet", "--no-screenshots", "--speed", "max", "--seed", "1", "--games", "3",
                       "--max-steps", "300",
                       "--trace", "--out", "run"},
                      runLimitMs));
    QVERIFY2(chase.exitCode() == 0, chase.errorTail().constData());
    int odd = 0, ticks = 0;
    for (const QByteArray &line : chase.read(QStringLiteral("run/trace.jsonl")).split('\n')) {
        const QJsonArray figures = QJsonDocument::fromJson(line).object().value("figures").toArray();
        if (figures.size() != 2)
            continue;
        const QJsonArray a = figures.at(0).toObject().value("cell").toArray();
        const QJsonArray b = figures.at(1).toObject().value("cell").toArray();
        const int distance = std::abs(a.at(0).toInt() - b.at(0).toInt()) + std::abs(a.at(1).toInt() - b.at(1).toInt());
        odd += distance % 2;
        ++ticks;
    }
    QVERIFY(ticks > 100);
    QVERIFY2(odd > ticks / 5 && odd < ticks * 4 / 5, qPrintable(QStringLiteral("%1 of %2 odd").arg(odd).arg(ticks)));
}

QTEST_MAIN(tst_Meetings)
#include "tst_meetings_threaded.moc"
