// Batch runs of the chase program as an experimenter starts them: the
// command line's good and bad values, and what a run of many games leaves
// in its output directory (results.csv, summary.json, log.txt, the
// screenshots), judged as a reader of those files would.
#include <QtTest>

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <csignal>

#include "chaseprocess.h"
#include "mazescene.h"
#include "plots.h"
#include "publishedinterest.h"

namespace {

// A whole run: generous, since the sanitizer builds play slowly.
constexpr int runLimitMs = 240000;

// A player tree that never moves its figure.
QString lookingPlayer()
{
    return QStringLiteral(R"(   <node nodetype="btLoopNode" name="look">
    <property name="repeat" value="-1"/>
    <node nodetype="isClose"><property name="distance" value="1"/></node>
   </node>
)");
}

// mazeDocument() with the isClose condition and its distance declared.
QByteArray withIsClose(QByteArray document)
{
    return document.replace(" </nodetypes>",
                            "  <nodetype classname=\"isClose\" name=\"isClose\" category=\"condition\">\n"
                            "   <property name=\"distance\" datatype=\"int\"/>\n"
                            "  </nodetype>\n"
                            " </nodetypes>");
}

// The guard hunts only while "sees the player": with a distance of 30,
// more than any distance on the board, it always does. The player wanders.
QByteArray seeingGuardDocument()
{
    const QString guard = QStringLiteral(R"(   <node nodetype="[sequence]" name="hunt">
    <decorator nodetype="btLoopNode"><property name="repeat" value="-1"/></decorator>
    <node nodetype="isClose" name="sees the player"><property name="distance" value="30"/></node>
    <node nodetype="[selector]"><node nodetype="moveCloserUpDown"/><node nodetype="moveCloserLeftRight"/></node>
   </node>
)");
    const QString player = wanderBody({"relativeLeft", "relativeForward", "relativeRight", "relativeBack",
                                       "goLeftNode", "goUpNode", "goRightNode", "goDownNode"});
    return withIsClose(mazeDocument({{10, player}, {7, guard}}));
}

// Neither side can end the game: the player only looks, the guard paces
// its column, which never comes near the player's.
QByteArray stalledDocument()
{
    return withIsClose(mazeDocument({{10, lookingPlayer()}, {7, wanderBody({"goUpNode", "goDownNode"})}}));
}

struct Row
{
    QString outcome;
    int guardSteps = 0;
    int playerSteps = 0;
};

// results.csv's rows after its header, which must be the expected one.
QList<Row> rowsOf(const QByteArray &table)
{
    QList<Row> rows;
    const QList<QByteArray> lines = table.split('\n');
    if (lines.isEmpty()
        || lines.first() != "game,outcome,guard_steps,player_steps,goals,duration_ms,interest,challenge,behavior_div,spatial_div,seed\r")
        return rows;
    for (int i = 1; i < lines.size(); ++i) {
        const QList<QByteArray> cells = lines.at(i).trimmed().split(',');
        if (cells.size() != 11)
            continue;
        rows << Row{QString::fromLatin1(cells.at(1)), cells.at(2).toInt(), cells.at(3).toInt()};
    }
    return rows;
}

int count(const QList<Row> &rows, const QString &outcome)
{
    return int(std::count_if(rows.cbegin(), rows.cend(), [&](const Row &row) { return row.outcome == outcome; }));
}

// log.txt's data rows: every line but the header.
int logRows(const QByteArray &log)
{
    int rows = 0;
    for (const QByteArray &line : log.split('\n'))
        rows += (!line.isEmpty() && !line.startsWith(";Board;")) ? 1 : 0;
    return rows;
}

// The lines of standard error that are chase's own (the document's
// warnings, in --check's form, come before them).
QStringList chaseLines(const QString &errors)
{
    return errors.split('\n', Qt::SkipEmptyParts).filter(QRegularExpression("^chase: "));
}

QStringList entries(const QString &path)
{
    QStringList names = QDir(path).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
    names.sort();
    return names;
}

QJsonObject summaryOf(const ChaseProcess &chase, const QString &directory)
{
    return QJsonDocument::fromJson(chase.read(directory + QStringLiteral("/summary.json"))).object();
}

} // namespace

class tst_BatchRun : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void commandLine_data();
    void commandLine();
    void documentProblemsEndABatchRun_data();
    void documentProblemsEndABatchRun();
    void documentProblemsDoNotStopAWindowRun();
    void twentyGamesAgreeAcrossTheirRecords();
    void paramChangesWhatTheTreesDo();
    void stepLimitEndsAStalledGame();
    void gamesWhoseTreesAllEndAreRecordedAsEnded_data();
    void gamesWhoseTreesAllEndAreRecordedAsEnded();
    void sigtermEndsTheRunWithItsSummary();
    void otherSignalsEndTheRunWithItsSummary_data();
    void otherSignalsEndTheRunWithItsSummary();
    void aSignalThatCameBeforeTheHandlersEndsTheRunWithItsSummary();
    void aReaderOfStandardErrorThatGoesAwayDoesNotEndTheRun();
    void rowsThatCannotBeWrittenEndWithExitCode1();
    void plotsAndThePublishedInterest_data();
    void plotsAndThePublishedInterest();
    void plotsThatCannotBeWrittenEndWithExitCode1();
    void screenshotsThatCannotBeWrittenEndWithExitCode1();
    void anOutputDirectoryOfAnEarlierRunIsRefusedWithoutForce();
    void twoRunsStartedAtOnceOnOneOutputDirectory();
    void aRunThatPlaysKeepsItsOutputDirectory();
    void theLockOfARunThatWasKilledIsTakenOver();
};

void tst_BatchRun::initTestCase()
{
    QVERIFY2(!ChaseProcess::program().isEmpty(), "CHASE_BIN names no program");
    QVERIFY(!shippedDocument().isEmpty());
}

void tst_BatchRun::commandLine_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<int>("exitCode");
    // The start of the one stderr line of an error, or empty.
    QTest::addColumn<QString>("error");
    // What "out" holds afterwards; empty: it was not made.
    QTest::addColumn<QStringList>("files");

    const QStringList run{"--headless", "--quiet", "--speed", "max", "--seed", "5", "--out", "out"};
    const QStringList all{"game00000.png", "log.txt", "results.csv", "summary.json", "visits.csv", "weights.csv"};
    QTest::newRow("one game") << (run + QStringList{"--games", "1"}) << 0 << QString() << all;
    QTest::newRow("no screenshots") << (run + QStringList{"--games", "1", "--no-screenshots"}) << 0 << QString()
                                    << QStringList{"log.txt", "results.csv", "summary.json", "visits.csv", "weights.csv"};
    QTest::newRow("a deeper output directory") << QStringList{"--headless", "--quiet", "--speed", "max", "--games", "1",
                                                              "--out", "out/a/b", "--no-screenshots"}
                                               << 0 << QString() << QStringList{"a"};
    QTest::newRow("a param that names a node") << (run + QStringList{"--games", "1", "--no-screenshots", "--param",
                                                                     "guard near.distance=3"})
                                               << 0 << QString() << QStringList{"log.txt", "results.csv", "summary.json", "visits.csv", "weights.csv"};

    auto bad = [&run](const char *name, const QStringList &arguments, const QString &error) {
        QTest::newRow(name) << (run + arguments) << 2 << error << QStringList();
    };
    bad("unknown option", {"--bogus"}, "chase: Unknown option 'bogus'.");
    bad("games not a number", {"--games", "ten"}, "chase: --games: expected a whole number from 1 to 2147483647, got \"ten\"");
    bad("games 0", {"--games", "0"}, "chase: --games: expected a whole number");
    bad("max-steps negative", {"--max-steps=-4"}, "chase: --max-steps: expected a whole number");
    bad("speed 0", {"--speed", "0"}, "chase: --speed: expected a number above 0 or \"max\", got \"0\"");
    bad("seed a word", {"--seed", "lucky"}, "chase: --seed: expected a whole number from 0 to 4294967295");
    bad("param without =", {"--param", "guard near.distance"}, "chase: --param: expected [UID:]NODE.PROPERTY=VALUE");
    bad("param naming no node", {"--param", "nobody.distance=3"},
        "chase: --param \"nobody.distance=3\": no node named \"nobody\" in \"test.osbt.xml\"");
    bad("param naming no parameter", {"--param", "guard near.speed=3"},
        "chase: --param \"guard near.speed=3\": node \"guard near\" has no parameter \"speed\"");
    // The same values in the document make a batch run refuse it.
    bad("param that is no int", {"--param", "guard near.distance=abc"},
        "chase: --param \"guard near.distance=abc\": value \"abc\" does not convert to \"int\" in \"test.osbt.xml\"");
    bad("param that is empty", {"--param", "guard near.distance="},
        "chase: --param \"guard near.distance=\": value \"\" does not convert to \"int\" in \"test.osbt.xml\"");
    bad("param past the int's range", {"--param", "guard near.distance=99999999999"},
        "chase: --param \"guard near.distance=99999999999\": value \"99999999999\" does not convert to \"int\"");
    bad("weights with a word", {"--param", "any way out.weights=1,x"},
        "chase: --param \"any way out.weights=1,x\": value \"1,x\" does not convert to \"btChildWeights\"");
    bad("missing document", {"--document", "none.xml"}, "chase: --document \"none.xml\": no such file");
    bad("document that is a directory", {"--document", "."}, "chase: --document \".\": not a regular file");
    bad("output that is a file", {"--out", "test.osbt.xml"}, "chase: --out \"test.osbt.xml\": not a directory");
}

void tst_BatchRun::commandLine()
{
    QFETCH(QStringList, arguments);
    QFETCH(int, exitCode);
    QFETCH(QString, error);
    QFETCH(QStringList, files);

    ChaseProcess chase(shippedDocument());
    QVERIFY2(chase.run(arguments, runLimitMs), chase.errorTail().constData());
    QCOMPARE(chase.exitStatus(), QProcess::NormalExit);
    QCOMPARE(chase.exitCode(), exitCode);
    if (!error.isEmpty()) {
        const QStringList lines = chase.standardError().split('\n', Qt::SkipEmptyParts);
        QCOMPARE(lines.size(), 1);
        QVERIFY2(lines.first().startsWith(error), qPrintable(lines.first()));
    }
    if (files.isEmpty()) {
        // Not even the directory.
        QVERIFY(!QFileInfo::exists(chase.filePath("out")));
    } else {
        QCOMPARE(entries(chase.filePath("out")), files);
    }
    // The working directory gets nothing either way.
    QCOMPARE(entries(chase.directory()).filter(QRegularExpression("^(log.txt|results.csv|summary.json|game.*)$")),
             QStringList());
}

// The document's problems as --check gives them: errors end a batch run
// before anything is written, warnings are written and listed in
// summary.json, and the games are played.
void tst_BatchRun::documentProblemsEndABatchRun_data()
{
    QTest::addColumn<QByteArray>("document");
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QStringList>("lines");
    QTest::addColumn<QStringList>("warnings");

    QByteArray unknownTypes = mazeDocument({{10, wanderBody({"goUpNode"})}, {7, wanderBody({"goDownNode"})}});
    // The guard's tree (7) comes first in the document.
    unknownTypes.replace("<node nodetype=\"goDownNode\"/>", "<node nodetype=\"noSuchNode\"/>");
    unknownTypes.replace("<node nodetype=\"goUpNode\"/>", "<node nodetype=\"neitherThis\"/>");
    QTest::newRow("errors stop the run")
        << unknownTypes << 1
        << QStringList{"test.osbt.xml:*: error: unknown node type \"noSuchNode\" in <node>*",
                       "test.osbt.xml:*: error: unknown node type \"neitherThis\" in <node>*",
                       "chase: test.osbt.xml: 2 errors; a batch run needs a document without errors"}
        << QStringList();

    // The shipped document declares a node type that no tree uses.
    const QString unused = "test.osbt.xml:*: warning: node type \"stopMove\" is declared but no tree uses it";
    QTest::newRow("warnings are listed and played past") << shippedDocument() << 0 << QStringList{unused} << QStringList{unused};
}

void tst_BatchRun::documentProblemsEndABatchRun()
{
    QFETCH(QByteArray, document);
    QFETCH(int, exitCode);
    QFETCH(QStringList, lines);
    QFETCH(QStringList, warnings);

    ChaseProcess check(document);
    QVERIFY(check.run({"--check", "test.osbt.xml"}, runLimitMs));
    QCOMPARE(check.exitCode(), exitCode);

    ChaseProcess chase(document);
    QVERIFY(chase.run({"--headless", "--quiet", "--games", "3", "--speed", "max", "--max-steps", "50",
                       "--no-screenshots", "--out", "out"},
                      runLimitMs));
    QCOMPARE(chase.exitCode(), exitCode);
    // Every line --check writes, in its order, then the verdict.
    const QStringList written = chase.standardError().split('\n', Qt::SkipEmptyParts);
    const QStringList checked = QString::fromUtf8(check.standardOutput()).split('\n', Qt::SkipEmptyParts);
    QVERIFY2(written.mid(0, checked.size()) == checked, chase.errorTail().constData());
    for (const QString &line : lines) {
        const QRegularExpression pattern(QRegularExpression::wildcardToRegularExpression(line, QRegularExpression::UnanchoredWildcardConversion));
        QVERIFY2(written.indexOf(pattern) >= 0, qPrintable(line));
    }
    if (exitCode != 0) {
        QVERIFY(!QFileInfo::exists(chase.filePath("out")));
        return;
    }
    const QJsonArray listed = summaryOf(chase, "out").value("document_warnings").toArray();
    QCOMPARE(listed.size(), warnings.size());
    for (int i = 0; i < warnings.size(); ++i) {
        const QRegularExpression pattern(QRegularExpression::wildcardToRegularExpression(warnings.at(i), QRegularExpression::UnanchoredWildcardConversion));
        QVERIFY2(pattern.match(listed.at(i).toString()).hasMatch(), qPrintable(listed.at(i).toString()));
    }
    QCOMPARE(summaryOf(chase, "out").value("games").toInt(), 3);
}

// Without --games the program reads what it can and plays, as it always has.
void tst_BatchRun::documentProblemsDoNotStopAWindowRun()
{
    QByteArray document = mazeDocument({{10, wanderBody({"goUpNode"})}, {7, wanderBody({"goDownNode"})}});
    document.replace("<node nodetype=\"goUpNode\"/>", "<node nodetype=\"neitherThis\"/>");
    ChaseProcess interactive(document);
    QVERIFY(interactive.start({"--headless", "--verbose", "--out", "out"}));
    QVERIFY2(interactive.waitForError("unknown node type \"neitherThis\"", 30000), interactive.errorTail().constData());
    QVERIFY(interactive.signal(SIGTERM));
    QVERIFY(interactive.waitForFinished(30000));
    QCOMPARE(interactive.exitCode(), 0);
}

// results.csv, log.txt, the screenshots and summary.json tell one story.
void tst_BatchRun::twentyGamesAgreeAcrossTheirRecords()
{
    ChaseProcess chase(shippedDocument());
    QVERIFY2(chase.run({"--headless", "--quiet", "--speed", "max", "--seed", "11", "--games", "20", "--out", "out"}, runLimitMs),
             chase.errorTail().constData());
    QCOMPARE(chase.exitCode(), 0);
    // Quiet: the final progress line alone.
    const QStringList lines = chase.standardError().split('\n', Qt::SkipEmptyParts).filter("games ");
    QCOMPARE(lines.size(), 1);
    QVERIFY2(lines.first().startsWith("games 20/20 \u00b7 "), qPrintable(lines.first()));

    const QList<Row> rows = rowsOf(chase.read("out/results.csv"));
    QCOMPARE(rows.size(), 20);
    const int caught = count(rows, "caught");
    QCOMPARE(caught + count(rows, "won"), 20);
    // One log row per capture, and only then.
    QCOMPARE(logRows(chase.read("out/log.txt")), caught);
    QStringList screenshots;
    for (int game = 0; game < 20; ++game)
        screenshots << QStringLiteral("game%1.png").arg(game, 5, 10, QLatin1Char('0'));
    QCOMPARE(entries(chase.filePath("out")).filter(".png"), screenshots);

    const QJsonObject summary = summaryOf(chase, "out");
    QCOMPARE(summary.value("games").toInt(), 20);
    QCOMPARE(summary.value("seed").toInt(), 11);
    QCOMPARE(summary.value("outcomes").toObject().value("caught").toInt(), caught);
    QCOMPARE(summary.value("outcomes").toObject().value("won").toInt(), 20 - caught);
    const QJsonObject kills = summary.value("guard_steps_caught").toObject();
    QCOMPARE(kills.value("count").toInt(), caught);
    if (caught > 0) {
        double sum = 0;
        for (const Row &row : rows)
            sum += row.outcome == "caught" ? row.guardSteps : 0;
        QCOMPARE(kills.value("mean").toDouble(), sum / caught);
    }
    QCOMPARE(summary.value("document").toObject().value("sha256").toString(),
             QString::fromLatin1(QCryptographicHash::hash(shippedDocument(), QCryptographicHash::Sha256).toHex()));
    // The guard's strategy selector, under its tree and name.
    bool strategy = false;
    for (const QJsonValue &selector : summary.value("selector_weights").toArray())
        strategy |= selector.toObject().value("tree").toInt() == 7 && selector.toObject().value("node").toString() == "strategy"
            && selector.toObject().value("weights").toArray().size() == 3;
    QVERIFY(strategy);
}

// The rows of a run at the maximum pace ended by SIGTERM once the player
// has entered 30 cells (a wandering player need not end its games soon).
QList<Row> rowsOfAWhile(const QStringList &extra)
{
    ChaseProcess chase(seeingGuardDocument());
    if (!chase.start(QStringList{"--headless", "--verbose", "--speed", "max", "--no-screenshots", "--out", "out"} + extra)
        || !chase.waitForErrorLines("chase: entered a cell", 30, 60000))
        return {};
    if (!chase.signal(SIGTERM) || !chase.waitForFinished(30000))
        return {};
    if (chase.exitCode() != 0) {
        qWarning("exit code %d: %s", chase.exitCode(), chase.errorTail(40).constData());
        return {};
    }
    return rowsOf(chase.read("out/results.csv"));
}

void tst_BatchRun::paramChangesWhatTheTreesDo()
{
    const QList<Row> hunted = rowsOfAWhile({});
    QVERIFY(!hunted.isEmpty());
    QVERIFY(hunted.first().guardSteps > 0);

    // The guard never sees the player, so it never moves, game after game.
    const QList<Row> unseen = rowsOfAWhile({"--param", "sees the player.distance=0"});
    QVERIFY(!unseen.isEmpty());
    for (const Row &row : unseen) {
        QCOMPARE(row.guardSteps, 0);
        QVERIFY(row.playerSteps > 0);
    }
}

void tst_BatchRun::stepLimitEndsAStalledGame()
{
    ChaseProcess chase(stalledDocument());
    QVERIFY2(chase.run({"--headless", "--quiet", "--speed", "max", "--games", "2", "--max-steps", "25", "--out", "out"}, runLimitMs),
             chase.errorTail().constData());
    QCOMPARE(chase.exitCode(), 0);
    const QList<Row> rows = rowsOf(chase.read("out/results.csv"));
    QCOMPARE(rows.size(), 2);
    for (const Row &row : rows) {
        QCOMPARE(row.outcome, QString("limit"));
        QCOMPARE(row.guardSteps, 25);
        QCOMPARE(row.playerSteps, 0);
    }
    // No capture, no log row; both games have their screenshot.
    QCOMPARE(logRows(chase.read("out/log.txt")), 0);
    QCOMPARE(entries(chase.filePath("out")).filter(".png"), QStringList({"game00000.png", "game00001.png"}));
    const QJsonObject summary = summaryOf(chase, "out");
    QCOMPARE(summary.value("outcomes").toObject().value("limit").toInt(), 2);

    // Every node's counts over the run, tree by tree. The runners are
    // joined: no run is open, every run ended one way or the other.
    const QJsonArray trees = summary.value("trees").toArray();
    QCOMPARE(trees.size(), 2);
    QCOMPARE(trees.at(0).toObject().value("tree").toInt(), 7);
    QCOMPARE(trees.at(1).toObject().value("tree").toInt(), 10);
    for (const QJsonValue &tree : trees) {
        for (const QJsonValue &value : tree.toObject().value("nodes").toArray()) {
            const QJsonObject node = value.toObject();
            QVERIFY2(node.value("runs").toDouble() == node.value("successes").toDouble() + node.value("failures").toDouble(),
                     qPrintable(node.value("name").toString()));
        }
    }
    const auto namesOf = [](const QJsonValue &tree) {
        QStringList names;
        for (const QJsonValue &node : tree.toObject().value("nodes").toArray())
            names << node.toObject().value("name").toString() + ":" + node.toObject().value("type").toString();
        return names;
    };
    QCOMPARE(namesOf(trees.at(0)), QStringList({"tree 7:[sequence]", "whole game:btLoopNode", "next move:[selector]", ":goUpNode", ":goDownNode"}));
    QCOMPARE(namesOf(trees.at(1)), QStringList({"tree 10:[sequence]", "look:btLoopNode", ":isClose"}));
    // The counts agree with what a selector does: it runs its first child
    // each time, the second only after the first failed, and succeeds when
    // one of them does.
    const QJsonArray guard = trees.at(0).toObject().value("nodes").toArray();
    const auto count = [&guard](int node, const char *what) { return guard.at(node).toObject().value(what).toDouble(); };
    QVERIFY(count(3, "successes") > 0);
    QCOMPARE(count(2, "runs"), count(3, "runs"));
    QCOMPARE(count(2, "successes"), count(3, "successes") + count(4, "successes"));
    QVERIFY(count(4, "runs") <= count(3, "failures"));
    QVERIFY(trees.at(1).toObject().value("nodes").toArray().at(2).toObject().value("runs").toDouble() > 0);
}

void tst_BatchRun::gamesWhoseTreesAllEndAreRecordedAsEnded_data()
{
    QTest::addColumn<QString>("repeat");
    QTest::newRow("whole game.repeat=0") << "0";
    QTest::newRow("whole game.repeat=1") << "1";
}

// A game in which every tree ended of its own accord was neither reset
// nor played out: it says so in its row, the summary and a debug line per
// figure, and it counts as no hunt.
void tst_BatchRun::gamesWhoseTreesAllEndAreRecordedAsEnded()
{
    QFETCH(QString, repeat);
    ChaseProcess chase(shippedDocument());
    QVERIFY2(chase.run({"--headless", "--verbose", "--speed", "max", "--seed", "1", "--games", "4", "--no-screenshots", "--param",
                        "whole game.repeat=" + repeat, "--out", "out"},
                       runLimitMs),
             chase.errorTail().constData());
    QCOMPARE(chase.exitCode(), 0);
    const QList<Row> rows = rowsOf(chase.read("out/results.csv"));
    QCOMPARE(rows.size(), 4);
    QCOMPARE(count(rows, "ended"), 4);
    const QJsonObject summary = summaryOf(chase, "out");
    QCOMPARE(summary.value("outcomes").toObject(),
             QJsonObject({{"caught", 0}, {"won", 0}, {"limit", 0}, {"reset", 0}, {"ended", 4}}));
    // Counted as hunts, the guard's steps of repeat=1 would give a spatial
    // diversity above 0.
    QCOMPARE(summary.value("published").toObject().value("H").toDouble(), 0.0);
    QCOMPARE(chase.errorLinesWith("chase: tree ended mr. tellman"), 4);
    QCOMPARE(chase.errorLinesWith("chase: tree ended mr. brack 0"), 4);
    QVERIFY(chase.standardError().contains("0 caught 0 won 0 limit 4 ended"));
}

// Ended from outside, the run still writes its summary; the game in
// progress, which nothing else would end, is recorded as reset.
void tst_BatchRun::sigtermEndsTheRunWithItsSummary()
{
    ChaseProcess chase(stalledDocument());
    QVERIFY(chase.start({"--headless", "--verbose", "--no-screenshots", "--out", "out"}));
    QVERIFY2(chase.waitForError("chase: enemyUp mr. brack 0", 60000), chase.errorTail().constData());
    QVERIFY(chase.signal(SIGTERM));
    QVERIFY(chase.waitForFinished(30000));
    QCOMPARE(chase.exitCode(), 0);
    const QList<Row> rows = rowsOf(chase.read("out/results.csv"));
    QCOMPARE(rows.size(), 1);
    QCOMPARE(rows.first().outcome, QString("reset"));
    const QJsonObject summary = summaryOf(chase, "out");
    QCOMPARE(summary.value("games").toInt(), 1);
    QCOMPARE(summary.value("outcomes").toObject().value("reset").toInt(), 1);
    // A seed was drawn and written down, in the row too.
    QCOMPARE(summary.value("seed_given").toBool(), false);
    const QByteArray table = chase.read("out/results.csv");
    QVERIFY(table.trimmed().endsWith("," + QByteArray::number(qint64(summary.value("seed").toDouble()))));
}

void tst_BatchRun::otherSignalsEndTheRunWithItsSummary_data()
{
    QTest::addColumn<int>("number");
    QTest::newRow("SIGHUP, a closed terminal") << int(SIGHUP);
    QTest::newRow("SIGUSR1, a batch system's warning") << int(SIGUSR1);
    QTest::newRow("SIGINT, Ctrl-C") << int(SIGINT);
}

void tst_BatchRun::otherSignalsEndTheRunWithItsSummary()
{
    QFETCH(int, number);
    ChaseProcess chase(stalledDocument());
    QVERIFY(chase.start({"--headless", "--verbose", "--no-screenshots", "--out", "out"}));
    QVERIFY2(chase.waitForError("chase: enemyUp mr. brack 0", 60000), chase.errorTail().constData());
    QVERIFY(chase.signal(number));
    QVERIFY(chase.waitForFinished(30000));
    QCOMPARE(chase.exitStatus(), QProcess::NormalExit);
    QCOMPARE(chase.exitCode(), 0);
    QCOMPARE(rowsOf(chase.read("out/results.csv")).size(), 1);
    QCOMPARE(summaryOf(chase, "out").value("games").toInt(), 1);
}

// A SIGTERM that comes before the program has its handlers (here: held
// back by a mask the program inherits, so that it is sure to come first)
// ends the run as a later one does, instead of killing it or being lost.
void tst_BatchRun::aSignalThatCameBeforeTheHandlersEndsTheRunWithItsSummary()
{
    ChaseProcess files(stalledDocument());
    QProcess chase;
    chase.setWorkingDirectory(files.directory());
    chase.setChildProcessModifier([] {
        sigset_t blocked;
        sigemptyset(&blocked);
        sigaddset(&blocked, SIGTERM);
        sigprocmask(SIG_BLOCK, &blocked, nullptr);
    });
    chase.start(ChaseProcess::program(), {"--headless", "--no-screenshots", "--out", "out"});
    QVERIFY(chase.waitForStarted(30000));
    QVERIFY(::kill(pid_t(chase.processId()), SIGTERM) == 0);
    const bool ended = chase.waitForFinished(60000);
    if (!ended)
        chase.kill();
    QVERIFY2(ended, "the run did not end within 60 s of SIGTERM");
    QCOMPARE(chase.exitStatus(), QProcess::NormalExit);
    QCOMPARE(chase.exitCode(), 0);
    QCOMPARE(summaryOf(files, "out").value("games").toInt(), 1);
}

// Standard error piped into head, which ends after its first line: the
// run plays on to its end and writes everything.
void tst_BatchRun::aReaderOfStandardErrorThatGoesAwayDoesNotEndTheRun()
{
    ChaseProcess files(shippedDocument());
    QProcess shell;
    shell.setWorkingDirectory(files.directory());
    shell.start("bash", {"-c", "\"$0\" \"$@\" 2>&1 >/dev/null | head -n 1 >/dev/null; echo \"${PIPESTATUS[0]}\"",
                         ChaseProcess::program(), "--headless", "--verbose", "--speed", "max", "--seed", "4", "--games", "3",
                         "--max-steps", "200", "--no-screenshots", "--out", "out"});
    QVERIFY(shell.waitForFinished(runLimitMs));
    QCOMPARE(shell.readAllStandardOutput().trimmed(), QByteArray("0"));
    QCOMPARE(rowsOf(files.read("out/results.csv")).size(), 3);
    QCOMPARE(summaryOf(files, "out").value("games").toInt(), 3);
}

// A file size limit stands in for a disk that fills: writes past it fail
// (the signal the limit raises is ignored, as the shell passes it on).
void tst_BatchRun::rowsThatCannotBeWrittenEndWithExitCode1()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    QFile document(dir.filePath("test.osbt.xml"));
    QVERIFY(document.open(QIODevice::WriteOnly));
    document.write(stalledDocument());
    document.close();

    QProcess chase;
    chase.setWorkingDirectory(dir.path());
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert("QT_QPA_PLATFORM", "offscreen");
    chase.setProcessEnvironment(environment);
    // 1 KB: the header and a few rows of a few dozen bytes each.
    chase.start("bash", {"-c", "ulimit -f 1; trap '' XFSZ; exec \"$0\" \"$@\"", ChaseProcess::program(), "--headless",
                         "--quiet", "--speed", "max", "--no-screenshots", "--max-steps", "3", "--games", "60", "--out", "out"});
    QVERIFY(chase.waitForFinished(runLimitMs));
    QCOMPARE(chase.exitStatus(), QProcess::NormalExit);
    const QString errors = QString::fromLocal8Bit(chase.readAllStandardError());
    QVERIFY2(chase.exitCode() == 1, qPrintable(errors.right(3000)));
    QVERIFY2(errors.contains(QRegularExpression("chase: game \\d+: could not write out/results.csv: File too large")),
             qPrintable(errors));
    // What is in the file is whole rows, and the run went on to the end.
    QFile table(dir.filePath("out/results.csv"));
    QVERIFY(table.open(QIODevice::ReadOnly));
    const QByteArray bytes = table.readAll();
    QVERIFY(bytes.endsWith("\r\n"));
    const QList<Row> rows = rowsOf(bytes);
    QVERIFY(rows.size() >= 3 && rows.size() < 60);
    QCOMPARE(bytes.count('\n'), rows.size() + 1);
    QVERIFY(errors.contains("games 60/60"));
}

void tst_BatchRun::plotsAndThePublishedInterest_data()
{
    QTest::addColumn<QStringList>("limit");
    QTest::addColumn<bool>("observed");
    QTest::newRow("t_max the step limit") << QStringList{"--max-steps", "90"} << false;
    QTest::newRow("t_max the longest game") << QStringList() << true;
}

// The pictures load back at their sizes, and summary.json's published
// figures are those of every game of results.csv, caught or not: T and S
// recomputed from its rows, H as summary.json gives it.
void tst_BatchRun::plotsAndThePublishedInterest()
{
    QFETCH(QStringList, limit);
    QFETCH(bool, observed);
    ChaseProcess chase(shippedDocument());
    QVERIFY2(chase.run(QStringList{"--headless", "--quiet", "--speed", "max", "--seed", "3", "--games", "6",
                                   "--no-screenshots", "--plots", "--out", "out"}
                           + limit,
                       runLimitMs),
             chase.errorTail().constData());
    QCOMPARE(chase.exitCode(), 0);
    const QImage interest(chase.filePath("out/interest.png"));
    QCOMPARE(interest.size(), Plots::interestSize);
    const QImage visits(chase.filePath("out/visits.png"));
    QCOMPARE(visits.size(), Plots::visitsSize);
    // The guard moved: some cell of the map is tinted teal, neither the
    // maze's grey walls nor its white floor.
    bool tinted = false;
    for (int y = 0; y < visits.height() && !tinted; y += 4)
        for (int x = 0; x < visits.width() && !tinted; x += 4)
            tinted = qGreen(visits.pixel(x, y)) > qRed(visits.pixel(x, y)) + 60;
    QVERIFY(tinted);

    const QList<Row> rows = rowsOf(chase.read("out/results.csv"));
    QCOMPARE(rows.size(), 6);
    QList<PublishedInterest::Hunt> hunts;
    for (const Row &row : rows)
        hunts << PublishedInterest::Hunt{row.guardSteps, row.outcome == "caught", {}};
    PublishedInterest::Parameters parameters;
    if (!limit.isEmpty())
        parameters.stepLimit = limit.last().toInt();
    const PublishedInterest::Figures expected = PublishedInterest::compute(hunts, parameters);

    const QJsonObject published = summaryOf(chase, "out").value("published").toObject();
    QCOMPARE(published.value("T").toDouble(), expected.challenge);
    QCOMPARE(published.value("S").toDouble(), expected.behavioral);
    const double spatial = published.value("H").toDouble();
    QVERIFY(spatial > 0.0 && spatial <= 1.0);
    QCOMPARE(published.value("I").toDouble(), (expected.challenge + 2 * expected.behavioral + spatial) / 4);
    QCOMPARE(published.value("t_max").toObject().value("steps").toInt(), expected.tMax);
    QCOMPARE(published.value("t_max").toObject().value("observed").toBool(), observed);
    QCOMPARE(published.value("t_min").toInt(), PublishedInterest::shortestWay());
    QCOMPARE(published.value("sd").toString(), QString("sample"));
    QCOMPARE(published.value("weights").toArray(), QJsonArray({1, 2, 1}));
    QCOMPARE(published.value("p3").toDouble(), 4.0);
}

// A picture that cannot be written is a line on standard error and exit
// code 1; the other picture and the summary are still written.
void tst_BatchRun::plotsThatCannotBeWrittenEndWithExitCode1()
{
    ChaseProcess chase(stalledDocument());
    QVERIFY(QDir(chase.directory()).mkpath("out/interest.png"));
    QVERIFY2(chase.run({"--headless", "--quiet", "--speed", "max", "--games", "1", "--max-steps", "5",
                        "--no-screenshots", "--plots", "--out", "out"},
                       runLimitMs),
             chase.errorTail().constData());
    QCOMPARE(chase.exitCode(), 1);
    QCOMPARE(chase.errorLinesWith("chase: --plots: could not write out/interest.png"), 1);
    QCOMPARE(QImage(chase.filePath("out/visits.png")).size(), Plots::visitsSize);
    QCOMPARE(summaryOf(chase, "out").value("games").toInt(), 1);
}

// Quiet or not, each screenshot that cannot be written is named on
// standard error, the others are written and the run plays to its end.
void tst_BatchRun::screenshotsThatCannotBeWrittenEndWithExitCode1()
{
    ChaseProcess chase(stalledDocument());
    // Directories where the first and the third picture would go.
    QVERIFY(QDir(chase.directory()).mkpath("out/game00000.png"));
    QVERIFY(QDir(chase.directory()).mkpath("out/game00002.png"));
    QVERIFY2(chase.run({"--headless", "--quiet", "--speed", "max", "--games", "3", "--max-steps", "5", "--out", "out"},
                       runLimitMs),
             chase.errorTail().constData());
    QCOMPARE(chase.exitCode(), 1);
    const QStringList lines = chase.standardError().split('\n', Qt::SkipEmptyParts).filter("could not");
    QCOMPARE(lines.size(), 2);
    QVERIFY2(lines.at(0).startsWith("chase: could not write out/game00000.png: "), qPrintable(lines.at(0)));
    QVERIFY2(lines.at(1).startsWith("chase: could not write out/game00002.png: "), qPrintable(lines.at(1)));
    QVERIFY(!QImage(chase.filePath("out/game00001.png")).isNull());
    QCOMPARE(summaryOf(chase, "out").value("games").toInt(), 3);
}

// A second run into the same directory would add its rows to the first's
// log.txt and replace its results.csv: it is refused, and nothing changes,
// unless --force says to replace the earlier run's files.
void tst_BatchRun::anOutputDirectoryOfAnEarlierRunIsRefusedWithoutForce()
{
    ChaseProcess chase(stalledDocument());
    const QStringList run{"--headless", "--quiet", "--speed", "max", "--games", "1", "--max-steps", "5", "--out", "out"};
    QVERIFY(chase.run(run + QStringList{"--seed", "1"}, runLimitMs));
    QCOMPARE(chase.exitCode(), 0);
    const QByteArray log = chase.read("out/log.txt");
    const QByteArray table = chase.read("out/results.csv");

    ChaseProcess again(stalledDocument());
    QVERIFY(QDir().rename(chase.filePath("out"), again.filePath("out")));
    QVERIFY(again.run(run + QStringList{"--seed", "2"}, runLimitMs));
    QCOMPARE(again.exitCode(), 2);
    QCOMPARE(chaseLines(again.standardError()),
             QStringList("chase: --out \"out\": holds an earlier run's files (game00000.png, log.txt, results.csv, "
                         "summary.json, visits.csv); give --force to replace them"));
    QCOMPARE(again.read("out/log.txt"), log);
    QCOMPARE(again.read("out/results.csv"), table);

    QVERIFY(again.run(run + QStringList{"--seed", "2", "--no-screenshots", "--force"}, runLimitMs));
    QCOMPARE(again.exitCode(), 0);
    // Only the second run's files: one header, one game, no old picture.
    QCOMPARE(entries(again.filePath("out")), QStringList({"log.txt", "results.csv", "summary.json", "visits.csv", "weights.csv"}));
    QCOMPARE(again.read("out/log.txt").count(";Board;"), 1);
    QCOMPARE(rowsOf(again.read("out/results.csv")).size(), 1);
    QVERIFY(again.read("out/results.csv").trimmed().endsWith(",2"));
}

// Two runs started together on one directory: one plays, the other is
// refused before it writes anything, so the files hold one run's games.
void tst_BatchRun::twoRunsStartedAtOnceOnOneOutputDirectory()
{
    ChaseProcess first(stalledDocument());
    QProcess second;
    second.setWorkingDirectory(first.directory());
    second.setProcessEnvironment(QProcessEnvironment::systemEnvironment());
    const QStringList run{"--headless", "--quiet", "--speed", "max", "--games", "3", "--max-steps", "40",
                          "--no-screenshots", "--out", "out"};
    QVERIFY(first.start(run + QStringList{"--seed", "1"}));
    second.start(ChaseProcess::program(), run + QStringList{"--seed", "2"});
    QVERIFY(second.waitForFinished(runLimitMs));
    QVERIFY(first.waitForFinished(runLimitMs));
    const QString secondErrors = QString::fromLocal8Bit(second.readAllStandardError());
    const QList<int> codes{first.exitCode(), second.exitCode()};
    QCOMPARE(codes.count(0), 1);
    QCOMPARE(codes.count(2), 1);
    const QStringList refusal = chaseLines(codes.at(0) == 2 ? first.standardError() : secondErrors);
    QCOMPARE(refusal.size(), 1);
    QVERIFY2(QRegularExpression("^chase: --out \"out\": (in use by another run \\(process \\d+ on .*; lock file "
                                "\\.chase\\.lock\\)|holds an earlier run's files .*)$")
                 .match(refusal.first())
                 .hasMatch(),
             qPrintable(refusal.first()));
    const QByteArray table = first.read("out/results.csv");
    QCOMPARE(rowsOf(table).size(), 3);
    QCOMPARE(table.count('\n'), 4);
    QCOMPARE(first.read("out/log.txt").count(";Board;"), 1);
    // The lock went with the run.
    QCOMPARE(entries(first.filePath("out")), QStringList({"log.txt", "results.csv", "summary.json", "visits.csv", "weights.csv"}));
}

// While a run plays, another on its directory is refused, --force or not;
// the line names the process that holds the lock.
void tst_BatchRun::aRunThatPlaysKeepsItsOutputDirectory()
{
    ChaseProcess playing(stalledDocument());
    QVERIFY(playing.start({"--headless", "--verbose", "--no-screenshots", "--out", "out"}));
    QVERIFY2(playing.waitForError("chase: enemyUp mr. brack 0", 60000), playing.errorTail().constData());
    QProcess second;
    second.setWorkingDirectory(playing.directory());
    second.start(ChaseProcess::program(), {"--headless", "--quiet", "--games", "1", "--max-steps", "5", "--force", "--out", "out"});
    QVERIFY(second.waitForFinished(runLimitMs));
    QCOMPARE(second.exitCode(), 2);
    QCOMPARE(chaseLines(QString::fromLocal8Bit(second.readAllStandardError())),
             QStringList(QString("chase: --out \"out\": in use by another run (process %1 on %2; lock file .chase.lock)")
                             .arg(playing.processId())
                             .arg(QSysInfo::machineHostName())));
    QVERIFY(playing.signal(SIGTERM));
    QVERIFY(playing.waitForFinished(30000));
    QCOMPARE(playing.exitCode(), 0);
    QCOMPARE(rowsOf(playing.read("out/results.csv")).size(), 1);
}

// A run killed outright leaves its lock file; its process is gone, so the
// next run takes the lock over (and, with --force, the directory).
void tst_BatchRun::theLockOfARunThatWasKilledIsTakenOver()
{
    ChaseProcess killed(stalledDocument());
    QVERIFY(killed.start({"--headless", "--verbose", "--no-screenshots", "--out", "out"}));
    QVERIFY2(killed.waitForError("chase: enemyUp mr. brack 0", 60000), killed.errorTail().constData());
    QVERIFY(killed.signal(SIGKILL));
    QVERIFY(killed.waitForFinished(30000));
    QVERIFY(QFileInfo::exists(killed.filePath("out/.chase.lock")));

    QProcess next;
    next.setWorkingDirectory(killed.directory());
    next.start(ChaseProcess::program(),
               {"--headless", "--quiet", "--games", "1", "--max-steps", "5", "--no-screenshots", "--force", "--out", "out"});
    QVERIFY(next.waitForFinished(runLimitMs));
    QVERIFY2(next.exitCode() == 0, next.readAllStandardError().constData());
    QCOMPARE(entries(killed.filePath("out")), QStringList({"log.txt", "results.csv", "summary.json", "visits.csv", "weights.csv"}));
}

QTEST_MAIN(tst_BatchRun)
#include "tst_batchrun_threaded.moc"
