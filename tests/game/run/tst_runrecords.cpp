// The progress line and the run summary, fed made-up games: what a reader
// of standard error and of summary.json sees.
#include <QtTest>

#include <QBuffer>
#include <QJsonArray>
#include <QJsonDocument>

#include "progressline.h"
#include "runsummary.h"

namespace {

// Sets four fields and leaves the rest of GameResult at its defaults. The default 10 steps and 100
// ms serve progress(), where only the outcome and the made-up clock shape the text.
GameResult game(int number, GameResult::Outcome outcome, int guardSteps = 10, qint64 ms = 100)
{
    GameResult result;
    result.game = number;
    result.outcome = outcome;
    result.guardSteps = guardSteps;
    result.durationMs = ms;
    return result;
}

} // namespace

class tst_RunRecords : public QObject
{
    Q_OBJECT
private slots:
    void progress_data();
    void progress();
    void summaryFigures();
    void summaryOfNoGames();
};

void tst_RunRecords::progress_data()
{
    QTest::addColumn<int>("style");
    QTest::addColumn<bool>("quiet");
    QTest::addColumn<int>("wanted");
    QTest::addColumn<int>("games");
    QTest::addColumn<QByteArray>("written");

    // The style crosses the table as an int, and progress() casts it back to the enum.
    const int terminal = int(ProgressLine::Style::Terminal);
    const int plain = int(ProgressLine::Style::Plain);
    // One game per second of the made-up clock: 60 games/min.
    QTest::newRow("terminal: rewritten in place, then the final line")
        << terminal << false << 3 << 3
        << QByteArray("\rgames 1/3 \u00b7 1 caught 0 won 0 limit \u00b7 60 games/min \u00b7 2 s left\x1b[K"
                      "\rgames 2/3 \u00b7 1 caught 1 won 0 limit \u00b7 60 games/min \u00b7 1 s left\x1b[K"
                      "\rgames 3/3 \u00b7 1 caught 1 won 1 limit \u00b7 60 games/min\x1b[K"
                      "\rgames 3/3 \u00b7 1 caught 1 won 1 limit \u00b7 60 games/min \u00b7 in 3 s\x1b[K\n");
    // Outcomes cycle caught, won, limit, so ten games give 4, 3 and 3, and twenty give 7, 7 and 6.
    // Game 20 would be due a tenth-game line as well, but only the final line with the total time
    // may appear for it.
    QTest::newRow("plain: every tenth game, the last one left to the final line")
        << plain << false << 20 << 20
        << QByteArray("games 10/20 \u00b7 4 caught 3 won 3 limit \u00b7 60 games/min \u00b7 10 s left\n"
                      "games 20/20 \u00b7 7 caught 7 won 6 limit \u00b7 60 games/min \u00b7 in 20 s\n");
    // Without a wanted number there is no "/N" and no time left. Quiet also drops the carriage
    // return and the erase sequence, although the style is Terminal.
    QTest::newRow("quiet: the final line alone") << terminal << true << 0 << 4
                                                 << QByteArray("games 4 \u00b7 2 caught 1 won 1 limit \u00b7 60 games/min \u00b7 in 4 s\n");
}

void tst_RunRecords::progress()
{
    QFETCH(int, style);
    QFETCH(bool, quiet);
    QFETCH(int, wanted);
    QFETCH(int, games);
    QFETCH(QByteArray, written);

    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    // The lambda reads this variable by reference, so moving it moves the clock that the line
    // sees. It is declared before the line and so outlives it.
    qint64 now = 0;
    ProgressLine line(&buffer, ProgressLine::Style(style), wanted, quiet, [&now] { return now; });
    const GameResult::Outcome cycle[] = {GameResult::Outcome::Caught, GameResult::Outcome::Won, GameResult::Outcome::Limit};
    for (int i = 0; i < games; ++i) {
        // The clock moves before the game is added: the first game then ends at 1000 ms, which
        // gives 60 games/min rather than a rate over no time.
        now += 1000;
        line.add(game(i + 1, cycle[i % 3]));
    }
    line.finish();
    // A second finish() must write nothing, as the expected bytes hold the final line once.
    line.finish();
    QCOMPARE(buffer.data(), written);
}

// Three captures after 2, 4 and 9 steps: mean 5, sd sqrt(13), and the
// interval 5 ± t(0.975, 2) sqrt(13 / 3) with t = 4.302652729911275.
void tst_RunRecords::summaryFigures()
{
    RunSummary summary;
    summary.setArguments({"chase", "--games", "4"});
    summary.setDocument("test.osbt.xml", "<data/>");
    summary.setSeed(7, true);
    summary.setGamesRequested(4);
    summary.add(game(1, GameResult::Outcome::Caught, 2, 100));
    // The won game's 30 steps must stay out of the capture figures; counted in, they would lift
    // the mean from 5 to 45 / 4 = 11.25.
    summary.add(game(2, GameResult::Outcome::Won, 30, 300));
    summary.add(game(3, GameResult::Outcome::Caught, 4, 200));
    summary.add(game(4, GameResult::Outcome::Caught, 9, 400));
    summary.setSelectorWeights({{7, "strategy", {0.5f, 0.25f, 0.1f}}});
    // The rate comes from this wall time, not from the games' durations: 4 games in half a minute
    // are 8 per minute, while the durations add up to just 1 s.
    summary.setWallTimeMs(30000);

    QTemporaryDir dir;
    const QString file = dir.filePath("summary.json");
    QVERIFY(summary.write(file));
    QFile written(file);
    QVERIFY(written.open(QIODevice::ReadOnly));
    const QJsonObject json = QJsonDocument::fromJson(written.readAll()).object();

    QCOMPARE(json.value("games").toInt(), 4);
    // Comparing the whole object also demands that outcomes which never occurred are listed with
    // 0.
    QCOMPARE(json.value("outcomes").toObject(), QJsonObject({{"caught", 3}, {"won", 1}, {"limit", 0}, {"reset", 0}, {"ended", 0}}));
    const QJsonObject kills = json.value("guard_steps_caught").toObject();
    QCOMPARE(kills.value("mean").toDouble(), 5.0);
    QCOMPARE(kills.value("min").toDouble(), 2.0);
    QCOMPARE(kills.value("max").toDouble(), 9.0);
    // The squared deviations are 9, 1 and 16; their sum 26 over n - 1 = 2 gives 13. Dividing by n
    // would fail here.
    QVERIFY(qAbs(kills.value("sd").toDouble() - std::sqrt(13.0)) < 1e-12);
    const double half = 4.302652729911275 * std::sqrt(13.0 / 3.0);
    // The half width is about 8.957, so the low end is about -3.957: the interval is not cut off
    // at zero, though a step count cannot be negative.
    QVERIFY(qAbs(kills.value("ci95").toObject().value("low").toDouble() - (5 - half)) < 1e-9);
    QVERIFY(qAbs(kills.value("ci95").toObject().value("high").toDouble() - (5 + half)) < 1e-9);
    // Every game's length counts, the won one too.
    QCOMPARE(json.value("game_length").toObject().value("ms").toObject().value("mean").toDouble(), 250.0);
    QCOMPARE(json.value("games_per_minute").toDouble(), 8.0);
    QCOMPARE(json.value("document").toObject().value("sha256").toString(),
             QString::fromLatin1(QCryptographicHash::hash("<data/>", QCryptographicHash::Sha256).toHex()));
    // Floats in their shortest exact form.
    QCOMPARE(json.value("selector_weights").toArray().first().toObject().value("weights").toArray(),
             QJsonArray({0.5, 0.25, 0.1}));
}

// Figures that need games are null, not zero.
void tst_RunRecords::summaryOfNoGames()
{
    RunSummary summary;
    const QJsonObject json = summary.toJson();
    QCOMPARE(json.value("games").toInt(), 0);
    // isNull() is false for a missing key, which reads as undefined, so these checks also require
    // that the keys are written.
    QVERIFY(json.value("guard_steps_caught").toObject().value("mean").isNull());
    QVERIFY(json.value("guard_steps_caught").toObject().value("ci95").isNull());
    QVERIFY(json.value("interest").isNull());
    QVERIFY(json.value("games_per_minute").isNull());
}

QTEST_GUILESS_MAIN(tst_RunRecords)
#include "tst_runrecords.moc"
