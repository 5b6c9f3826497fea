// Lockstep runs, played as a user plays them: the built program, a seed and
// --lockstep give the same log.txt, results.csv (duration aside) and
// summary.json (wall-clock figures aside), whether the machine is idle, has
// every core busy, or lends the program a single core.
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QStandardPaths>
#include <QThread>
#include <QtTest>

#include <csignal>
#include <memory>
#include <vector>

#include "chaseprocess.h"

namespace {

constexpr int runLimitMs = 300000;

// The shipped document with the player's tree replaced by tree.
QByteArray withPlayerTree(const QByteArray &tree)
{
    QByteArray document = shippedDocument();
    const int begin = int(document.indexOf("<behaviortree uid=\"10\""));
    const int end = int(document.indexOf("</behaviortree>", begin));
    if (begin < 0 || end < 0)
        return QByteArray();
    return document.replace(begin, end + int(qstrlen("</behaviortree>")) - begin, tree);
}

QStringList lockstepRun(const QString &seed, int games)
{
    return {"--headless", "--quiet", "--no-screenshots", "--lockstep", "--speed", "max", "--seed", seed,
            "--games", QString::number(games), "--out", "run"};
}

// results.csv without its duration_ms column, the only one that is wall time.
QByteArray withoutDuration(const QByteArray &table)
{
    QList<QByteArray> lines = table.split('\n');
    const QList<QByteArray> header = lines.value(0).split(',');
    const int column = int(header.indexOf("duration_ms"));
    for (QByteArray &line : lines) {
        QList<QByteArray> cells = line.split(',');
        if (column >= 0 && column < cells.size())
            cells.removeAt(column);
        line = cells.join(',');
    }
    return lines.join('\n');
}

// summary.json without the figures that the wall clock and the machine
// give.
QJsonObject withoutWallClock(const QByteArray &summary)
{
    QJsonObject object = QJsonDocument::fromJson(summary).object();
    for (const char *key : {"wall_time_ms", "games_per_minute", "load_average", "cores", "cores_online"})
        object.remove(QLatin1String(key));
    QJsonObject length = object.value(QStringLiteral("game_length")).toObject();
    length.remove(QStringLiteral("ms"));
    object.insert(QStringLiteral("game_length"), length);
    return object;
}

// The sum of a column of results.csv.
qint64 columnSum(const QByteArray &table, const QByteArray &name)
{
    const QList<QByteArray> lines = table.trimmed().split('\n');
    const int column = int(lines.value(0).split(',').indexOf(name));
    qint64 sum = 0;
    for (int i = 1; i < lines.size() && column >= 0; ++i)
        sum += lines[i].split(',').value(column).toLongLong();
    return sum;
}

// The runs of the node called name in the player's tree (uid 10), as
// summary.json counts them over the run.
qint64 nodeRuns(const QJsonObject &summary, const QString &name)
{
    for (const QJsonValue &tree : summary.value(QStringLiteral("trees")).toArray()) {
        if (tree.toObject().value(QStringLiteral("tree")).toVariant().toString() != QLatin1String("10"))
            continue;
        for (const QJsonValue &node : tree.toObject().value(QStringLiteral("nodes")).toArray()) {
            if (node.toObject().value(QStringLiteral("name")).toString() == name)
                return node.toObject().value(QStringLiteral("runs")).toInteger();
        }
    }
    return -1;
}

// The goals per game in a results.csv.
double meanGoals(const QByteArray &table)
{
    const QList<QByteArray> lines = table.trimmed().split('\n');
    const int column = int(lines.value(0).split(',').indexOf("goals"));
    int goals = 0;
    for (int i = 1; i < lines.size(); ++i)
        goals += lines[i].split(',').value(column).toInt();
    return column < 0 || lines.size() < 2 ? 0.0 : double(goals) / (lines.size() - 1);
}

struct RunFiles
{
    QByteArray log;
    QByteArray results;
    QJsonObject summary;
};

// Busy loops on every core while it lives, ended by their process ids.
class BusyCores
{
public:
    BusyCores()
    {
        for (int i = 0; i < QThread::idealThreadCount(); ++i) {
            auto loop = std::make_unique<QProcess>();
            loop->start(QStringLiteral("sh"), {QStringLiteral("-c"), QStringLiteral("while :; do :; done")});
            if (loop->waitForStarted(10000))
                loops.push_back(std::move(loop));
        }
    }
    ~BusyCores()
    {
        for (const auto &loop : loops) {
            ::kill(pid_t(loop->processId()), SIGKILL);
            loop->waitForFinished(10000);
        }
    }
    int count() const { return int(loops.size()); }

private:
    std::vector<std::unique_ptr<QProcess>> loops;
};

} // namespace

class tst_Lockstep : public QObject
{
    Q_OBJECT

private:
    // Plays a 30-game run; its files, or a failed check.
    bool play(ChaseProcess &chase, const QString &seed, RunFiles *files)
    {
        if (!chase.run(lockstepRun(seed, 30), runLimitMs)) {
            qWarning("the run did not end within %d ms", runLimitMs);
            return false;
        }
        if (chase.exitStatus() != QProcess::NormalExit || chase.exitCode() != 0) {
            qWarning("exit code %d: %s", chase.exitCode(), chase.errorTail().constData());
            return false;
        }
        files->log = chase.read(QStringLiteral("run/log.txt"));
        files->results = withoutDuration(chase.read(QStringLiteral("run/results.csv")));
        files->summary = withoutWallClock(chase.read(QStringLiteral("run/summary.json")));
        return true;
    }

private slots:
    void initTestCase()
    {
        if (ChaseProcess::program().isEmpty())
            QSKIP("CHASE_BIN is not set: the program is not built");
        QVERIFY(!shippedDocument().isEmpty());
    }

    void oneSeedGivesTheSameBytesUnderAnyLoad()
    {
        RunFiles idle;
        {
            ChaseProcess chase(shippedDocument());
            QVERIFY(play(chase, QStringLiteral("7"), &idle));
        }
        QCOMPARE(idle.results.count('\n'), 31);
        QCOMPARE(idle.summary.value("games").toInt(), 30);
        QCOMPARE(idle.summary.value("deterministic"), QJsonValue(true));
        QVERIFY(idle.log.count('\n') >= 2);

        RunFiles loaded;
        {
            BusyCores busy;
            QVERIFY(busy.count() > 0);
            ChaseProcess chase(shippedDocument());
            QVERIFY(play(chase, QStringLiteral("7"), &loaded));
        }
        QCOMPARE(loaded.log, idle.log);
        QCOMPARE(loaded.results, idle.results);
        QCOMPARE(loaded.summary, idle.summary);

        if (QStandardPaths::findExecutable(QStringLiteral("taskset")).isEmpty())
            QSKIP("no taskset to pin the program to one core");
        RunFiles pinned;
        {
            ChaseProcess chase(shippedDocument());
            chase.setLauncher({QStringLiteral("taskset"), QStringLiteral("-c"), QStringLiteral("0")});
            QVERIFY(play(chase, QStringLiteral("7"), &pinned));
        }
        QCOMPARE(pinned.log, idle.log);
        QCOMPARE(pinned.results, idle.results);
        QCOMPARE(pinned.summary, idle.summary);
    }

    // Also, the trees play as in a free run. A worker of the player's
    // parallel node that ends stops its sibling before the next tick, not a
    // tick later; a tick late, the player's next decision came after it had
    // passed the turn, and it reached about one goal a game where it
    // reaches three to four at the normal pace. And no move is taken as
    // made without an answer: a wake that the parallel node asked for at
    // its end once reached its next pass's move, which then "succeeded" at
    // once, three decisions per step where a free run makes one per four
    // or five steps. A lockstep run is the same on every machine, so its
    // figures can be held to bounds; a free run at the maximum pace cannot
    // (slow threads lag their figures).
    void anotherSeedGivesOtherGames()
    {
        RunFiles first, second;
        ChaseProcess one(shippedDocument()), other(shippedDocument());
        QVERIFY(play(one, QStringLiteral("7"), &first));
        QVERIFY(play(other, QStringLiteral("8"), &second));
        // The seed column differs anyway; the games must too.
        auto games = [](const QByteArray &results) {
            QList<QByteArray> rows = results.split('\n');
            for (QByteArray &row : rows)
                row = row.left(row.lastIndexOf(','));
            return rows;
        };
        QVERIFY(games(first.results) != games(second.results));
        for (const RunFiles *run : {&first, &second}) {
            const double goals = meanGoals(run->results);
            QVERIFY2(goals >= 2.0, qPrintable(QStringLiteral("%1 goals per game").arg(goals)));
            const qint64 decisions = nodeRuns(run->summary, QStringLiteral("next move"));
            const qint64 steps = columnSum(run->results, "player_steps");
            QVERIFY(steps > 0);
            QVERIFY2(decisions > 0 && decisions <= steps,
                     qPrintable(QStringLiteral("%1 decisions in %2 steps").arg(decisions).arg(steps)));
        }
    }

    // A batch run is deterministic without being asked; without --seed it
    // draws one and writes it, and that seed plays its games again.
    void aBatchRunWithoutASeedCanBeRepeated()
    {
        const QStringList run{"--headless", "--quiet", "--no-screenshots", "--speed", "max", "--games", "3",
                              "--max-steps", "60", "--out", "run"};
        ChaseProcess drawn(shippedDocument()), again(shippedDocument());
        QVERIFY(drawn.run(run, runLimitMs));
        QCOMPARE(drawn.exitCode(), 0);
        const QJsonObject summary = QJsonDocument::fromJson(drawn.read(QStringLiteral("run/summary.json"))).object();
        QCOMPARE(summary.value("engine").toString(), QStringLiteral("lockstep"));
        QCOMPARE(summary.value("seed_given"), QJsonValue(false));
        // How and where it was played.
        QCOMPARE(summary.value("speed").toString(), QStringLiteral("max"));
        QCOMPARE(summary.value("max_steps").toInt(), 60);
        QCOMPARE(summary.value("version").toString(), QStringLiteral(CHASE_VERSION));
        QVERIFY(!summary.value("commit").toString().isEmpty());
        QVERIFY(!summary.value("describe").toString().isEmpty());
        QVERIFY(summary.value("cores").toInt() >= 1);
        QVERIFY(summary.value("cores").toInt() <= summary.value("cores_online").toInt());
        for (const char *moment : {"start", "end"})
            QCOMPARE(summary.value("load_average").toObject().value(QLatin1String(moment)).toArray().size(), 3);

        const QString seed = QString::number(summary.value("seed").toInteger());
        const bool pin = !QStandardPaths::findExecutable(QStringLiteral("taskset")).isEmpty();
        if (pin)
            again.setLauncher({QStringLiteral("taskset"), QStringLiteral("-c"), QStringLiteral("0")});
        QVERIFY(again.run(run + QStringList{"--seed", seed}, runLimitMs));
        QCOMPARE(again.exitCode(), 0);
        QCOMPARE(again.read(QStringLiteral("run/log.txt")), drawn.read(QStringLiteral("run/log.txt")));
        QCOMPARE(withoutDuration(again.read(QStringLiteral("run/results.csv"))),
                 withoutDuration(drawn.read(QStringLiteral("run/results.csv"))));
        if (pin) {
            const QJsonObject pinned = QJsonDocument::fromJson(again.read(QStringLiteral("run/summary.json"))).object();
            QCOMPARE(pinned.value("cores").toInt(), 1);
        }
    }

    // A tree that never waits cannot stop the clock: after a bound on its
    // loop passes it pauses for a tick, so the game goes on and the run
    // stays deterministic; the same seed plays the same games again.
    void aTreeThatNeverWaitsDoesNotStopTheClock()
    {
        const QByteArray spinning = withPlayerTree(
            "<behaviortree uid=\"10\" name=\"player only looks\" description=\"asks for nothing, ever\">"
            "<node nodetype=\"isClose\" name=\"guard near?\">"
            "<decorator nodetype=\"btLoopNode\" name=\"look and look\"><property name=\"repeat\" value=\"2000000000\"/></decorator>"
            "<property name=\"distance\" value=\"3\"/>"
            "</node></behaviortree>");
        QVERIFY(!spinning.isEmpty());
        QByteArray logs[2];
        for (QByteArray &log : logs) {
            ChaseProcess chase(spinning);
            QVERIFY(chase.run({"--headless", "--quiet", "--no-screenshots", "--lockstep", "--speed", "max", "--seed", "3",
                               "--games", "2", "--max-steps", "20", "--out", "run"},
                              120000));
            QCOMPARE(chase.exitCode(), 0);
            const QJsonObject summary = QJsonDocument::fromJson(chase.read(QStringLiteral("run/summary.json"))).object();
            QCOMPARE(summary.value("games").toInt(), 2);
            QCOMPARE(summary.value("outcomes").toObject().value("limit").toInt(), 2);
            QCOMPARE(summary.value("deterministic"), QJsonValue(true));
            log = chase.read(QStringLiteral("run/results.csv"));
        }
        QCOMPARE(withoutDuration(logs[0]), withoutDuration(logs[1]));
    }
};

QTEST_GUILESS_MAIN(tst_Lockstep)
#include "tst_lockstep_threaded.moc"
