// A researcher's runs from the command line, with the shipped document:
// training, saving what was learned and evaluating it frozen; the trace of
// a game; the trees and the maze chosen on the command line.
#include <QtTest>

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <csignal>

#include "chaseprocess.h"

namespace {

// A short deterministic batch, without a window or pictures; each one
// replaces the files of the one before in "run".
QStringList batch(int games, const QStringList &more = {})
{
    // The extra arguments come last, so a repeated option such as a second --out takes the place
    // of the one given here. The fixed seed and the lockstep clock let tests compare separate runs
    // value by value.
    return QStringList{"--headless", "--quiet", "--lockstep", "--seed", "5", "--speed", "max", "--max-steps", "300",
                       "--no-screenshots", "--games", QString::number(games), "--out", "run", "--force"}
           + more;
}

// Text that does not parse as a JSON object gives an empty object, whose values then read as 0,
// empty or undefined.
QJsonObject readJson(const ChaseProcess &chase, const QString &name)
{
    return QJsonDocument::fromJson(chase.read(name)).object();
}

// Every selector's weights in a learning state, "tree/node" to weights
// (the floats they are drawn by).
QMap<QString, QList<float>> weightsOf(const QJsonObject &state)
{
    // The weights are narrowed to float so that they compare exactly with those weightsAfterGame()
    // parses from the CSV text. Both functions build the same keys, such as "7/strategy".
    QMap<QString, QList<float>> weights;
    for (const QJsonValue &tree : state.value("trees").toArray()) {
        for (const QJsonValue &node : tree.toObject().value("nodes").toArray()) {
            if (node.toObject().value("kind").toString() != QLatin1String("selector"))
                continue;
            QList<float> list;
            for (const QJsonValue &child : node.toObject().value("children").toArray())
                list << float(child.toObject().value("weight").toDouble());
            weights.insert(QString::number(tree.toObject().value("uid").toInt()) + "/" + node.toObject().value("node").toString(),
                           list);
        }
    }
    return weights;
}

// weights.csv's rows of one game, "tree/node" to weights by child.
QMap<QString, QList<float>> weightsAfterGame(const QByteArray &csv, int game)
{
    // Row 0 is the header. A data row has five cells, of which the game, tree, node and weight are
    // read; the empty piece after the last newline has one cell and drops out. Weights are
    // appended in row order, so the file's order of children becomes the list's order.
    QMap<QString, QList<float>> weights;
    const QList<QByteArray> lines = csv.split('\n');
    for (int i = 1; i < lines.size(); ++i) {
        const QList<QByteArray> cells = lines.at(i).trimmed().split(',');
        if (cells.size() != 5 || cells.at(0).toInt() != game)
            continue;
        weights[QString::fromUtf8(cells.at(1) + "/" + cells.at(2))] << cells.at(4).toFloat();
    }
    return weights;
}

// trace.jsonl's tick lines by game.
QMap<int, QList<QJsonObject>> tickLines(const QByteArray &trace)
{
    // Lines without "figures" are passed over, among them the empty one at the end. The file's
    // order is kept, which lets a caller expect tick i + 1 at index i.
    QMap<int, QList<QJsonObject>> games;
    for (const QByteArray &line : trace.split('\n')) {
        const QJsonObject object = QJsonDocument::fromJson(line).object();
        if (object.contains("figures"))
            games[object.value("game").toInt()] << object;
    }
    return games;
}

QPoint cellOf(const QJsonObject &tick, const QString &figure)
{
    for (const QJsonValue &each : tick.value("figures").toArray()) {
        if (each.toObject().value("name").toString() == figure) {
            const QJsonArray cell = each.toObject().value("cell").toArray();
            return QPoint(cell.at(0).toInt(), cell.at(1).toInt());
        }
    }
    // A figure that is not in the tick gives a cell off the board, so distance checks against a
    // real cell fail instead of passing by chance.
    return QPoint(-1, -1);
}

// results.csv's rows: game number to its cells.
QMap<int, QList<QByteArray>> resultRows(const QByteArray &csv)
{
    // More than two cells are required because callers read cell 1, the outcome, and cell 2, the
    // guard's steps, without checking the size.
    QMap<int, QList<QByteArray>> rows;
    const QList<QByteArray> lines = csv.split('\n');
    for (int i = 1; i < lines.size(); ++i) {
        const QList<QByteArray> cells = lines.at(i).trimmed().split(',');
        if (cells.size() > 2)
            rows.insert(cells.at(0).toInt(), cells);
    }
    return rows;
}

// summary.json's runs of every node of tree uid, summed.
qint64 runsOfTree(const QJsonObject &summary, int uid)
{
    // A tree missing from the summary gives 0, just like one whose nodes never ran.
    qint64 runs = 0;
    for (const QJsonValue &tree : summary.value("trees").toArray()) {
        if (tree.toObject().value("tree").toInt() != uid)
            continue;
        for (const QJsonValue &node : tree.toObject().value("nodes").toArray())
            runs += node.toObject().value("runs").toInteger();
    }
    return runs;
}

// summary.json's weights of the selector node in tree uid.
QList<float> selectorWeights(const QJsonObject &summary, int uid, const QString &node)
{
    // Returns an empty list if no selector matches, so a comparison with expected weights fails.
    // Narrowing to float makes a written 0.3 equal to 0.3f.
    QList<float> weights;
    for (const QJsonValue &selector : summary.value("selector_weights").toArray()) {
        const QJsonObject object = selector.toObject();
        if (object.value("tree").toInt() == uid && object.value("node").toString() == node) {
            for (const QJsonValue &weight : object.value("weights").toArray())
                weights << float(weight.toDouble());
        }
    }
    return weights;
}

// The checks return from this helper alone: a failure is recorded, but the calling test goes on.
// The file is closed on return, so its bytes are on disk before the next process starts.
void writeFile(const ChaseProcess &chase, const QString &name, const QByteArray &bytes)
{
    QFile file(chase.filePath(name));
    QVERIFY(file.open(QIODevice::WriteOnly));
    QCOMPARE(file.write(bytes), bytes.size());
}

// The shipped maze with the guard's start moved next to the player's.
QByteArray mazeWithGuardAt(int x, int y)
{
    QFile file(QStringLiteral(CHASE_SOURCE_DIR "/mazes/standard.txt"));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    // Three lines come before the board, so row y is at index 3 + y. The guard's shipped start (6,
    // 6) is cleared before the new one is set, which leaves one G on the board even if both are
    // the same cell.
    QList<QByteArray> lines = file.readAll().split('\n');
    lines[3 + 6][6] = '.';
    lines[3 + y][x] = 'G';
    return lines.join('\n');
}

} // namespace

// The tests share no members: each one builds its own ChaseProcess from the shipped document. Runs
// within a test hand results on through files, such as "run" or a saved learning state.
class tst_Workflow : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void frozenEvaluationKeepsTheTrainedWeights();
    void learnedStateThatDoesNotFitIsRefused_data();
    void learnedStateThatDoesNotFitIsRefused();
    void weightsUnderALearningNodeGetAWarning();
    void traceFollowsTheGuardCellByCell();
    void traceCanBeLimitedToGames();
    void chosenTreeIsTheOneThatRuns();
    void parameterCanNameOneTree_data();
    void parameterCanNameOneTree();
    void mazeFileBuildsTheBoard();
    void badMazeIsRefusedWithItsLine();
    void countsOnThePicture();
    void countsOfAnotherDocumentAreRefused();
    void replayedGameIsTheRecordedOne_data();
    void replayedGameIsTheRecordedOne();
    void replayInTheWindowPlaysTheRecordedGame();
    void replayNeedsADeterministicRunOfTheSameDocument();
};

// A failed check here makes Qt Test skip the test functions, so a missing program shows up as one
// clear message rather than a failure in each test.
void tst_Workflow::initTestCase()
{
    QVERIFY2(!ChaseProcess::program().isEmpty(), "CHASE_BIN names no program");
    QVERIFY(!shippedDocument().isEmpty());
}

// Three runs in one directory: train and save, evaluate frozen, then learn on. The saved states
// lie outside "run", because each batch replaces the files in there.
void tst_Workflow::frozenEvaluationKeepsTheTrainedWeights()
{
    ChaseProcess chase(shippedDocument());
    QVERIFY2(chase.run(batch(4, {"--save-learning", "trained.json"}), 120000), chase.errorTail().constData());
    QCOMPARE(chase.exitCode(), 0);
    const QMap<QString, QList<float>> trained = weightsOf(readJson(chase, "trained.json"));
    // Training moved the guard's strategy off the document's weights.
    QVERIFY(trained.contains("7/strategy"));
    // Without this check a run that learned nothing would pass the frozen comparisons below just
    // as well.
    QVERIFY2(trained.value("7/strategy") != (QList<float>{0.4f, 0.3f, 0.3f}), chase.read("trained.json").constData());
    // The state is saved after the last game, so it must match the CSV's rows of game 4. Comparing
    // the maps covers the set of selectors too, not just the strategy.
    QCOMPARE(weightsAfterGame(chase.read("run/weights.csv"), 4), trained);

    QVERIFY2(chase.run(batch(3, {"--load-learning", "trained.json", "--freeze-learning", "--save-learning", "evaluated.json"}),
                       120000),
             chase.errorTail().constData());
    QCOMPARE(chase.exitCode(), 0);
    // The counts as well as the weights: nothing was learned.
    QCOMPARE(readJson(chase, "evaluated.json"), readJson(chase, "trained.json"));
    // Looks at each game, so weights that drifted and came back by the end would still be noticed.
    for (int game = 1; game <= 3; ++game)
        QCOMPARE(weightsAfterGame(chase.read("run/weights.csv"), game), trained);

    // Unfrozen, the run learns on from the loaded state.
    QVERIFY2(chase.run(batch(3, {"--load-learning", "trained.json", "--save-learning", "again.json"}), 120000),
             chase.errorTail().constData());
    QCOMPARE(chase.exitCode(), 0);
    QVERIFY(weightsOf(readJson(chase, "again.json")) != trained);
}

// Each row edits the saved state as text: "from" must match the spacing in which the program
// writes its JSON. The expected line is the complete refusal, so a reworded message needs a change
// here as well.
void tst_Workflow::learnedStateThatDoesNotFitIsRefused_data()
{
    QTest::addColumn<QByteArray>("from");
    QTest::addColumn<QByteArray>("to");
    QTest::addColumn<QString>("line");
    QTest::newRow("a node the file lacks") << QByteArray("\"node\": \"strategy\"") << QByteArray("\"node\": \"renamed\"")
                                           << "chase: --load-learning \"state.json\": tree 7, node \"renamed\": in the file, not in the document's trees";
    QTest::newRow("a tree the document lacks") << QByteArray("\"uid\": 7") << QByteArray("\"uid\": 99")
                                               << "chase: --load-learning \"state.json\": tree 99, node \"learn the hunt\": in the file, not in the document's trees";
    // Tree 7 already has a "turn or go on". After the edit the file has two nodes of that name and
    // the document one, so the second finds no partner and is reported as #2.
    QTest::newRow("a name the file has once more")
        << QByteArray("\"node\": \"strategy\"") << QByteArray("\"node\": \"turn or go on\"")
        << "chase: --load-learning \"state.json\": tree 7, node \"turn or go on\" (#2 of that name): in the file, not in the document's trees";
    QTest::newRow("no learning state") << QByteArray("\"version\": 1") << QByteArray("\"version\": 7")
                                       << "chase: --load-learning \"state.json\": not a learning state of version 1";
}

void tst_Workflow::learnedStateThatDoesNotFitIsRefused()
{
    QFETCH(QByteArray, from);
    QFETCH(QByteArray, to);
    QFETCH(QString, line);
    ChaseProcess chase(shippedDocument());
    QVERIFY2(chase.run(batch(1, {"--save-learning", "saved.json"}), 120000), chase.errorTail().constData());
    QByteArray state = chase.read("saved.json");
    // If the text were not found, the replacement would change nothing and the run below would
    // load a perfectly good state.
    QVERIFY(state.contains(from));
    state.replace(from, to);
    QFile file(chase.filePath("state.json"));
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(state);
    // Closing flushes the buffered bytes; the next process reads the file while this object still
    // exists.
    file.close();

    QVERIFY(chase.run(batch(1, {"--load-learning", "state.json"}), 60000));
    QCOMPARE(chase.exitCode(), 2);
    // Standard error holds the first run's too; the refusal is one line, the last.
    QVERIFY2(chase.standardError().endsWith(QLatin1Char('\n') + line + QLatin1Char('\n')), qPrintable(chase.standardError()));
    // The count spans both runs, so it also shows that the saving run printed nothing about
    // loading.
    QCOMPARE(chase.errorLinesWith("--load-learning"), 1);
}

void tst_Workflow::weightsUnderALearningNodeGetAWarning()
{
    ChaseProcess chase(shippedDocument());
    // One selector lies under a learning node and one does not, so the warning is tested both for
    // appearing and for staying away. The exit code 0 below shows that it does not stop the run.
    QVERIFY2(chase.run(batch(1, {"--param", "strategy.weights=[0.5,0.3,0.2]", "--param", "any way out.weights=[1,0,0,0]"}),
                       120000),
             chase.errorTail().constData());
    QCOMPARE(chase.exitCode(), 0);
    QCOMPARE(chase.errorLinesWith("warning: --param strategy.weights: the learning node \"learn the hunt\" (tree 7) recomputes"), 1);
    QVERIFY2(chase.standardError().contains("--load-learning FILE"), qPrintable(chase.standardError()));
    // A selector no learning node recomputes keeps what it was given.
    QCOMPARE(chase.errorLinesWith("any way out"), 0);
}

// The guard's cells in the trace, from its start cell, are one step apart,
// and as many as the game counted: the step time that ends a game ends at
// the step that ends it (a capture or a win at the player's, the cell limit
// at the guard's), so a guard's step in it came before the end and counts.
void tst_Workflow::traceFollowsTheGuardCellByCell()
{
    ChaseProcess chase(shippedDocument());
    // Seed 5 ends its eighth game at the cell limit, the others by captures.
    QVERIFY2(chase.run(batch(8, {"--trace"}), 120000), chase.errorTail().constData());
    QCOMPARE(chase.exitCode(), 0);
    const QMap<int, QList<QJsonObject>> games = tickLines(chase.read("run/trace.jsonl"));
    const QMap<int, QList<QByteArray>> results = resultRows(chase.read("run/results.csv"));
    // Both files must cover the same games, or the comparison by game number below would leave
    // some out.
    QCOMPARE(games.keys(), results.keys());
    QSet<QByteArray> outcomes;
    for (auto game = games.cbegin(); game != games.cend(); ++game) {
        const QList<QByteArray> row = results.value(game.key());
        outcomes << row.at(1);
        // The guard's start cell in the shipped maze, the one mazeWithGuardAt() clears. Starting
        // from it rather than from the first tick's cell counts a step made in tick 1.
        QPoint previous(6, 6);
        int moves = 0;
        for (int i = 0; i < game->size(); ++i) {
            // Ticks start again at 1 in each game and have no gaps; a missing tick could hide a
            // step from the count.
            QCOMPARE(game->at(i).value("tick").toInt(), i + 1);
            const QPoint cell = cellOf(game->at(i), "mr. brack 0");
            // A Manhattan length of at most 1 allows standing still or one straight step, but no
            // diagonal. If the guard were missing from the first tick, cellOf() would give (-1,
            // -1), 14 away from (6, 6).
            QVERIFY2((cell - previous).manhattanLength() <= 1, qPrintable(QStringLiteral("game %1 tick %2").arg(game.key()).arg(i + 1)));
            if (cell != previous)
                ++moves;
            previous = cell;
        }
        QCOMPARE(moves, row.at(2).toInt());
    }
    // The count has to hold for different endings, as the step time that ends a game is where it
    // could be off by one. Games that all ended alike would not show that.
    QVERIFY2(outcomes.size() >= 2, "the games should end in more than one way");
    // Requests come with their answers, nodes with their results.
    const QJsonObject first = games.first().first();
    QVERIFY(!first.value("requests").toArray().isEmpty());
    QVERIFY(first.value("requests").toArray().first().toObject().value("answer").isBool());
    QVERIFY(!first.value("trees").toArray().isEmpty());
}

void tst_Workflow::traceCanBeLimitedToGames()
{
    ChaseProcess chase(shippedDocument());
    // The later --out sends the full trace to "all", so the limited run, which writes to "run",
    // does not replace it.
    QVERIFY2(chase.run(batch(3, {"--out", "all", "--trace"}), 120000), chase.errorTail().constData());
    QVERIFY2(chase.run(batch(3, {"--trace", "2,3"}), 120000), chase.errorTail().constData());
    QCOMPARE(chase.exitCode(), 0);
    const QMap<int, QList<QJsonObject>> all = tickLines(chase.read("all/trace.jsonl"));
    const QMap<int, QList<QJsonObject>> some = tickLines(chase.read("run/trace.jsonl"));
    QCOMPARE(some.keys(), (QList<int>{2, 3}));
    // Whole tick objects are compared. Game 1 is still played in the limited run, so leaving it
    // out of the trace must not change what follows.
    QCOMPARE(some.value(2), all.value(2));
    QCOMPARE(some.value(3), all.value(3));

    // The arguments are spelt out because batch() would add --lockstep, the opposite of the --free
    // under test.
    QVERIFY(chase.run({"--headless", "--games", "1", "--seed", "1", "--free", "--trace"}, 30000));
    QCOMPARE(chase.exitCode(), 2);
    QVERIFY(chase.standardError().endsWith("chase: --trace: needs the deterministic engine (--lockstep, the default of a batch run; not --free): a trace is of a deterministic run\n"));
}

void tst_Workflow::chosenTreeIsTheOneThatRuns()
{
    ChaseProcess chase(shippedDocument());
    QVERIFY2(chase.run(batch(1, {"--tree", "guard=9", "--trace"}), 120000), chase.errorTail().constData());
    QCOMPARE(chase.exitCode(), 0);
    const QJsonObject summary = readJson(chase, "run/summary.json");
    // The guard's usual tree 7 must stand still while tree 9 runs in its place; tree 10 runs on
    // beside it.
    QVERIFY(runsOfTree(summary, 9) > 0);
    QCOMPARE(runsOfTree(summary, 7), 0);
    QVERIFY(runsOfTree(summary, 10) > 0);
    // Gathers the trees over all ticks of the game, since a single tick need not show each of
    // them. The set must then match exactly, so a stray run of tree 7 would fail.
    QSet<int> traced;
    for (const QJsonObject &tick : tickLines(chase.read("run/trace.jsonl")).value(1)) {
        for (const QJsonValue &tree : tick.value("trees").toArray())
            traced << tree.toObject().value("tree").toInt();
    }
    QCOMPARE(traced, (QSet<int>{9, 10}));
    // The document's warnings are of this run's figures: tree 7 is left
    // without one.
    const QJsonArray warnings = summary.value("document_warnings").toArray();
    QCOMPARE(warnings.size(), 2);
    QVERIFY2(warnings.at(1).toString().endsWith("warning: tree 7 \"guard hunts\" is run by no figure and referenced by no tree"),
             qPrintable(warnings.at(1).toString()));

    QVERIFY(chase.run(batch(1, {"--tree", "player=42"}), 30000));
    QCOMPARE(chase.exitCode(), 2);
    // Standard error still holds the first run's output, so only its end is compared.
    QVERIFY(chase.standardError().endsWith("chase: --tree player=42: no tree with uid 42 in \"test.osbt.xml\"\n"));
}

void tst_Workflow::parameterCanNameOneTree_data()
{
    QTest::addColumn<QString>("parameter");
    QTest::addColumn<QList<float>>("tree7");
    QTest::addColumn<QList<float>>("tree10");
    const QList<float> quarters{0.25f, 0.25f, 0.25f, 0.25f};
    // The prefix "10:" confines the parameter to that tree, and tree 7 keeps the document's 0.3,
    // 0.3, 0.3, 0.1. Without a prefix both trees change.
    QTest::newRow("in tree 10") << "10:turn or go on.weights=[0.25,0.25,0.25,0.25]" << QList<float>{0.3f, 0.3f, 0.3f, 0.1f}
                                << quarters;
    QTest::newRow("in every tree") << "turn or go on.weights=[0.25,0.25,0.25,0.25]" << quarters << quarters;
}

void tst_Workflow::parameterCanNameOneTree()
{
    QFETCH(QString, parameter);
    QFETCH(QList<float>, tree7);
    QFETCH(QList<float>, tree10);
    ChaseProcess chase(shippedDocument());
    QVERIFY2(chase.run(batch(1, {"--param", parameter}), 120000), chase.errorTail().constData());
    QCOMPARE(chase.exitCode(), 0);
    const QJsonObject summary = readJson(chase, "run/summary.json");
    QCOMPARE(selectorWeights(summary, 7, "turn or go on"), tree7);
    QCOMPARE(selectorWeights(summary, 10, "turn or go on"), tree10);
}

void tst_Workflow::mazeFileBuildsTheBoard()
{
    ChaseProcess chase(shippedDocument());
    // The file is named relative to the directory the program runs in, and the summary must repeat
    // the name as it was given.
    writeFile(chase, "near.txt", mazeWithGuardAt(7, 12));
    QVERIFY2(chase.run(batch(2, {"--maze", "near.txt", "--trace"}), 120000), chase.errorTail().constData());
    QCOMPARE(chase.exitCode(), 0);
    const QJsonObject summary = readJson(chase, "run/summary.json");
    // The guard now starts beside the player, and the published figure has to follow the maze that
    // was loaded, not the shipped one.
    QCOMPARE(summary.value("published").toObject().value("t_min").toInt(), 1);
    QCOMPARE(summary.value("maze").toString(), QStringLiteral("near.txt"));
    // The guard leaves from its new start cell.
    const QPoint first = cellOf(tickLines(chase.read("run/trace.jsonl")).value(1).first(), "mr. brack 0");
    // The first traced tick may already include a step, so the cell may be the start or one next
    // to it.
    QVERIFY2((first - QPoint(7, 12)).manhattanLength() <= 1, qPrintable(QStringLiteral("%1,%2").arg(first.x()).arg(first.y())));
}

void tst_Workflow::badMazeIsRefusedWithItsLine()
{
    ChaseProcess chase(shippedDocument());
    QByteArray maze = mazeWithGuardAt(7, 12);
    maze.replace("*..............", "*.....x........");
    writeFile(chase, "bad.txt", maze);
    QVERIFY(chase.run(batch(1, {"--maze", "bad.txt"}), 30000));
    QCOMPARE(chase.exitCode(), 2);
    // This is the program's first run in this directory, so all of standard error can be compared:
    // the refusal must be the only line.
    QCOMPARE(chase.standardError(), QStringLiteral("bad.txt:4: error: \"x\" in column 6 is none of # . * P G\n"));
    // The maze is checked before the output directory is made, so a refused run leaves nothing
    // behind.
    QVERIFY(!QFileInfo::exists(chase.filePath("run")));
}

// The DOT line of the first node labelled name.
QString dotLineOf(const QString &dot, const QString &name)
{
    // The label's opening quote and the line break escape after the name pin down the whole name,
    // so a longer name that contains it does not match. Without a match the result is empty, and
    // the callers' checks fail.
    for (const QString &line : dot.split(QLatin1Char('\n'))) {
        if (line.contains(QStringLiteral("[label=\"") + name + QStringLiteral("\\n")))
            return line;
    }
    return {};
}

void tst_Workflow::countsOnThePicture()
{
    ChaseProcess chase(shippedDocument());
    QVERIFY2(chase.run(batch(2), 120000), chase.errorTail().constData());
    QVERIFY2(chase.run({"--dump-trees", "trees.dot", "--counts", "run/summary.json"}, 30000), chase.errorTail().constData());
    QCOMPARE(chase.exitCode(), 0);
    const QString dot = QString::fromUtf8(chase.read("trees.dot"));

    // Starts at -1 so that a node missing from the summary fails the check below, as does one with
    // no runs.
    qint64 strategyRuns = -1;
    for (const QJsonValue &tree : readJson(chase, "run/summary.json").value("trees").toArray()) {
        for (const QJsonValue &node : tree.toObject().value("nodes").toArray()) {
            if (tree.toObject().value("tree").toInt() == 7 && node.toObject().value("name").toString() == "strategy")
                strategyRuns = node.toObject().value("runs").toInteger();
        }
    }
    QVERIFY(strategyRuns > 0);
    const QString strategy = dotLineOf(dot, "strategy");
    QVERIFY2(strategy.contains(QStringLiteral("runs %1, success ").arg(strategyRuns)), qPrintable(strategy));
    // The picture shows the document's weights, not those the run learned: 0.4, 0.3, 0.3 are the
    // values training starts from in frozenEvaluationKeepsTheTrainedWeights().
    QVERIFY2(strategy.contains("weights = 0.4, 0.3, 0.3") && strategy.contains("shape=box, style=filled"), qPrintable(strategy));
    QVERIFY2(dotLineOf(dot, "caught?").contains("shape=ellipse"), qPrintable(dotLineOf(dot, "caught?")));
    QVERIFY2(dotLineOf(dot, "whole game").contains("shape=hexagon"), qPrintable(dotLineOf(dot, "whole game")));
    QVERIFY2(dotLineOf(dot, "straight on").contains("style=\"rounded,filled\""), qPrintable(dotLineOf(dot, "straight on")));
    // Tree 9 runs for no figure: its nodes are grey.
    QVERIFY(dot.contains("runs 0\\nrepeat = -1\", shape=hexagon, style=filled, fillcolor=\"#dddddd\""));

    QProcess graphviz;
    // Graphviz itself parses the output, which catches broken quoting or syntax that the text
    // checks above would miss.
    graphviz.start("dot", {"-Tsvg", chase.filePath("trees.dot"), "-o", chase.filePath("trees.svg")});
    // waitForFinished() also returns false if the program could not be started, hence the question
    // in the message.
    QVERIFY2(graphviz.waitForFinished(30000), "graphviz's dot did not end (is graphviz installed?)");
    // Checked before the exit code, which means nothing after a crash.
    QCOMPARE(graphviz.exitStatus(), QProcess::NormalExit);
    QVERIFY2(graphviz.exitCode() == 0, graphviz.readAllStandardError().constData());
    QVERIFY(chase.read("trees.svg").contains("<svg"));
}

void tst_Workflow::countsOfAnotherDocumentAreRefused()
{
    ChaseProcess chase(shippedDocument());
    QVERIFY2(chase.run(batch(1), 120000), chase.errorTail().constData());
    // Only a name changes, so the trees keep their shape and node 3 still has the same type. The
    // counts are refused on the name alone, which keeps one document's figures off another's
    // picture.
    QByteArray renamed = shippedDocument();
    renamed.replace("name=\"strategy\"", "name=\"tactics\"");
    writeFile(chase, "other.osbt.xml", renamed);
    QVERIFY(chase.run({"--dump-trees", "-", "--document", "other.osbt.xml", "--counts", "run/summary.json"}, 30000));
    QCOMPARE(chase.exitCode(), 2);
    QVERIFY2(chase.standardError().contains("chase: --counts \"run/summary.json\": tree 7, node 3 is \"tactics\" (btProbSelectorNode) "
                                            "in the document, \"strategy\" (btProbSelectorNode) in the summary\n"),
             qPrintable(chase.standardError()));
    QVERIFY(chase.run({"--games", "1", "--counts", "run/summary.json"}, 30000));
    QCOMPARE(chase.exitCode(), 2);
    QVERIFY(chase.standardError().endsWith("chase: --counts: goes with --dump-trees only\n"));
}

// A results.csv row without its duration_ms, which the clock decides.
QList<QByteArray> withoutDuration(QList<QByteArray> row)
{
    // The row is taken by value, so the caller's copy keeps its duration. A row too short to have
    // one comes back unchanged.
    if (row.size() > 5)
        row.removeAt(5);
    return row;
}

// log.txt's rows, the header line left out.
QList<QByteArray> logRows(const QByteArray &log)
{
    // Trimming first keeps the final newline from adding an empty row. An empty log splits into
    // one empty piece, which goes as the header, so the result is empty.
    QList<QByteArray> rows = log.trimmed().split('\n');
    if (!rows.isEmpty())
        rows.removeFirst();
    return rows;
}

// trace.jsonl's lines of game, as written.
QList<QByteArray> traceOf(const QByteArray &trace, int game)
{
    QList<QByteArray> lines;
    for (const QByteArray &line : trace.split('\n')) {
        // Unlike tickLines() this keeps any line that carries the game's number, and as raw bytes.
        // An empty line reads as game 0 and matches no game, as they count from 1.
        if (QJsonDocument::fromJson(line).object().value("game").toInt() == game)
            lines << line;
    }
    return lines;
}

void tst_Workflow::replayedGameIsTheRecordedOne_data()
{
    QTest::addColumn<int>("game");
    QTest::newRow("the first game") << 1;
    QTest::newRow("a game after a capture") << 3;
    QTest::newRow("the last game") << 4;
}

void tst_Workflow::replayedGameIsTheRecordedOne()
{
    QFETCH(int, game);
    ChaseProcess chase(shippedDocument());
    QVERIFY2(chase.run(batch(4, {"--trace"}), 120000), chase.errorTail().constData());
    // Neither a seed nor --trace is given: the replay takes its settings from the recorded run,
    // and a trace is expected in "again" all the same.
    QVERIFY2(chase.run({"--replay", "run", "--game", QString::number(game), "--headless", "--out", "again", "--quiet"}, 120000),
             chase.errorTail().constData());
    QCOMPARE(chase.exitCode(), 0);

    const QMap<int, QList<QByteArray>> recorded = resultRows(chase.read("run/results.csv"));
    const QMap<int, QList<QByteArray>> replayed = resultRows(chase.read("again/results.csv"));
    // The replayed game keeps its recorded number instead of becoming game 1, and the games before
    // it leave no rows.
    QCOMPARE(replayed.keys(), QList<int>{game});
    QCOMPARE(withoutDuration(replayed.value(game)), withoutDuration(recorded.value(game)));
    // The lines must agree byte for byte, down to the order of keys and the form of numbers.
    QCOMPARE(chase.read("again/trace.jsonl").trimmed().split('\n'), traceOf(chase.read("run/trace.jsonl"), game));

    // The log's row of the game's capture, if it ended in one.
    int capturesBefore = 0;
    // The log has a row per capture, not per game, so the captures before this game give its row's
    // index. If games 1 and 2 ended in a capture and a win, a capture in game 3 would be at index
    // 1.
    for (int earlier = 1; earlier < game; ++earlier)
        capturesBefore += recorded.value(earlier).at(1) == "caught" ? 1 : 0;
    const QList<QByteArray> recordedLog = logRows(chase.read("run/log.txt"));
    const QList<QByteArray> replayedLog = logRows(chase.read("again/log.txt"));
    if (recorded.value(game).at(1) == "caught")
        QCOMPARE(replayedLog, QList<QByteArray>{recordedLog.value(capturesBefore)});
    else
        QVERIFY(replayedLog.isEmpty());
}

void tst_Workflow::replayInTheWindowPlaysTheRecordedGame()
{
    ChaseProcess chase(shippedDocument());
    QVERIFY2(chase.run(batch(3), 120000), chase.errorTail().constData());
    // Without --headless the window stays open after the game, so start() is used instead of
    // run(), which waits for the end.
    QVERIFY(chase.start({"--replay", "run", "--game", "2", "--out", "shown", "--speed", "max", "--quiet"}));
    // The row in the results file is the sign that the game is over; the signal must not come
    // earlier, or there would be nothing to compare.
    QTRY_VERIFY_WITH_TIMEOUT(resultRows(chase.read("shown/results.csv")).contains(2), 60000);
    QVERIFY(chase.signal(SIGTERM));
    QVERIFY(chase.waitForFinished(30000));
    QCOMPARE(chase.exitCode(), 0);
    // Read again after the process has ended, so that the comparison uses the finished file and
    // not one still being written.
    const QMap<int, QList<QByteArray>> replayed = resultRows(chase.read("shown/results.csv"));
    QCOMPARE(replayed.keys(), QList<int>{2});
    QCOMPARE(withoutDuration(replayed.value(2)), withoutDuration(resultRows(chase.read("run/results.csv")).value(2)));
}

// Three refusals share the output name "x", so the one check at the end shows that none of them
// created it.
void tst_Workflow::replayNeedsADeterministicRunOfTheSameDocument()
{
    ChaseProcess chase(shippedDocument());
    // Records a run that cannot be repeated. batch() does not fit here, as it asks for the
    // lockstep clock.
    QVERIFY2(chase.run({"--headless", "--quiet", "--free", "--seed", "1", "--speed", "max", "--max-steps", "100", "--games", "1",
                        "--no-screenshots", "--out", "free"},
                       120000),
             chase.errorTail().constData());
    QVERIFY(chase.run({"--replay", "free", "--game", "1", "--headless", "--out", "x"}, 30000));
    QCOMPARE(chase.exitCode(), 2);
    QVERIFY(chase.standardError().endsWith("chase: --replay \"free\": not a deterministic run (the lockstep clock kept throughout, not --free): its games cannot be played again\n"));

    QVERIFY2(chase.run(batch(2), 120000), chase.errorTail().constData());
    QVERIFY(chase.run({"--replay", "run", "--game", "3", "--headless", "--out", "x"}, 30000));
    QCOMPARE(chase.exitCode(), 2);
    QVERIFY(chase.standardError().endsWith("chase: --replay \"run\": the run recorded 2 games, there is no game 3\n"));

    QByteArray changed = shippedDocument();
    changed.replace("name=\"strategy\"", "name=\"tactics\"");
    // Overwrites the document the recorded run read, under the same name, so the replay can tell
    // the two apart only by content. This comes last, as the cases before it need the original.
    writeFile(chase, "test.osbt.xml", changed);
    QVERIFY(chase.run({"--replay", "run", "--game", "1", "--headless", "--out", "x"}, 30000));
    QCOMPARE(chase.exitCode(), 2);
    QVERIFY(chase.standardError().endsWith("chase: --replay \"run\": \"test.osbt.xml\" is not the document the run read (its SHA-256 differs)\n"));
    QVERIFY(!QFileInfo::exists(chase.filePath("x")));
}

QTEST_MAIN(tst_Workflow)
#include "tst_workflow_threaded.moc"
