/*
 * Checks how the arguments of chase become a RunOptions or a message with an exit code, and how
 * such options are then applied. CommandLine::parse() gets the argument list of each table row,
 * and the rows compare its action, text, exit code and options; the remaining tests pass options
 * on to the functions that check node names, make the output directory or set up the process. The
 * tests share one temporary working directory, which initTestCase() fills and enters, so relative
 * names in the rows resolve there. Tests that must leave the disk alone list that directory before
 * and after the call.
 */
#include <QtTest>

#include <fcntl.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

#include "btglobal.h"
#include "chaselog.h"
#include "commandline.h"

// Every field, so that two option sets compare as one readable string.
// The seed counts only when it was given: otherwise it comes from the clock.
static QString describe(const RunOptions &options)
{
    // Each parameter becomes one bracketed group, so order and duplicates show in the comparison:
    // node "a.b", property "c" and value "1.5=x" start a group reading [a.b|c|1.5=x|.
    QStringList parameters;
    for (const NodeParameter &parameter : options.parameters)
        parameters << QStringLiteral("[%1|%2|%3|%4|%5]")
                          .arg(parameter.node, parameter.property, parameter.value)
                          .arg(parameter.tree)
                          .arg(parameter.list);
    // Each arg() call fills the lowest-numbered markers still left, so the calls must stay in the
    // order of the numbers. The later pieces are formatted on their own and start again at %1.
    // Traced games appear as count/first, so {5, 17} reads 2/5 and an empty list reads 0/0.
    return QStringLiteral("document=%1 out=%2 headless=%3 screenshots=%4 games=%5 speed=%6 max=%7 seed=%8 "
                          "maxSteps=%9 params=%10 quiet=%11 any=%12")
        .arg(options.document, options.outputDirectory)
        .arg(options.headless)
        .arg(options.screenshots)
        .arg(options.games)
        .arg(options.speed)
        .arg(options.maxSpeed)
        .arg(options.seedGiven ? QString::number(options.seed) : QStringLiteral("clock"))
        .arg(options.maxSteps)
        .arg(parameters.join(QString()))
        .arg(options.quiet)
        .arg(options.anyOption)
        + QStringLiteral(" plots=%1 lockstep=%2 force=%3").arg(options.plots).arg(options.lockstep).arg(options.force)
        + QStringLiteral(" trees=%1,%2 trace=%3:%4 learning=%5|%6|%7 maze=%8")
              .arg(options.playerTree)
              .arg(options.guardTree)
              .arg(options.trace)
              .arg(QString::number(options.traceGames.size()) + QLatin1Char('/') + QString::number(options.traceGames.value(0)))
              .arg(options.loadLearning, options.saveLearning)
              .arg(options.freezeLearning)
              .arg(options.mazeFile);
}

// Every path below root, so that a test can show that nothing was made.
static QStringList listing(const QString &root)
{
    QStringList paths;
    // Hidden and System are needed to see dot files and special files; without System the FIFO
    // would be missing from the list. Subdirectories makes the iterator descend, so a new nested
    // directory shows up too.
    QDirIterator it(root, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
    while (it.hasNext())
        paths << it.next();
    // The iterator promises no order, so two lists of the same tree compare equal only once
    // sorted.
    paths.sort();
    return paths;
}

// Qt Test runs the private slots in the order they are declared, with initTestCase() first and
// cleanupTestCase() last. A slot whose name ends in _data fills the table for the slot of the same
// name, which then runs once per row.
class tst_CommandLine : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void parse_data();
    void parse();
    void helpAndVersion_data();
    void helpAndVersion();
    void documentActions_data();
    void documentActions();
    void withoutOptionsNothingIsChecked();
    void fifoDocumentIsRefusedWithoutOpeningIt();
    void unknownNode_data();
    void unknownNode();
    void preparesTheOutputDirectory();
    void failedPreparationLeavesNothingBehind();
    void headlessAndQuiet();

private:
    // Owns the directory on disk and deletes it when the test object is destroyed, after
    // cleanupTestCase() has run.
    QTemporaryDir work;
    // The directory the program was started in, kept so that cleanupTestCase() can go back to it.
    QString previousDirectory;
};

// The working directory holds the default document, another document, a
// directory, a plain file, a FIFO and a read-only directory.
void tst_CommandLine::initTestCase()
{
    QVERIFY(work.isValid());
    // Has to be read before setCurrent() below, or it would hold the temporary directory itself.
    previousDirectory = QDir::currentPath();
    QVERIFY(QDir::setCurrent(work.path()));
    // The names are relative, so the files land in the directory just entered. Rows that name no
    // document depend on test.osbt.xml being here.
    for (const char *name : {"test.osbt.xml", "other.osbt.xml", "afile"}) {
        QFile file(name);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("<x/>");
    }
    QVERIFY(QDir().mkdir("adir"));
    QVERIFY(QDir().mkdir("readonly"));
    // Without the write bit nothing can be made inside, yet reading and entering still work, so
    // listing() can go through it.
    QVERIFY(QFile::setPermissions("readonly", QFile::ReadOwner | QFile::ExeOwner));
    // mkfifo() makes the entry without opening it, so nothing waits here for a second process.
    QCOMPARE(::mkfifo("fifo", 0600), 0);
}

// Undoes what initTestCase() changed, in time for the removal of the temporary directory.
void tst_CommandLine::cleanupTestCase()
{
    // Entries can be removed only from a directory that is writable, so the write bit comes back
    // before the tree is deleted. The full path makes this independent of the current directory.
    QFile::setPermissions(work.filePath("readonly"), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    // Leaves the temporary directory before it is deleted, so the process does not end up in a
    // directory that is gone.
    QDir::setCurrent(previousDirectory);
}

// A row holds either an empty error and the options expected, or the exact message expected. The
// helpers below build both kinds and put the program name in front, as parse() takes a whole
// argument list.
void tst_CommandLine::parse_data()
{
    QTest::addColumn<QStringList>("arguments");
    // "%DIR%" stands for the working directory.
    QTest::addColumn<QString>("error");
    QTest::addColumn<RunOptions>("expected");
    // Permission checks mean nothing to root.
    QTest::addColumn<bool>("needsPermissions");

    // Starts from the defaults with anyOption set, so a row spells out only what its arguments
    // change. A field changed by accident still shows, because describe() prints the other fields
    // too.
    auto options = [](auto change) {
        RunOptions options;
        options.anyOption = true;
        change(options);
        return options;
    };
    // The empty error is what tells parse() below to expect a run.
    auto good = [](const char *name, QStringList arguments, RunOptions expected) {
        QTest::newRow(name) << (QStringList{"chase"} + arguments) << QString() << expected << false;
    };
    // The default RunOptions only fills the column; the options are not compared when an error is
    // expected.
    auto bad = [](const char *name, QStringList arguments, const QString &error, bool needsPermissions = false) {
        QTest::newRow(name) << (QStringList{"chase"} + arguments) << error << RunOptions() << needsPermissions;
    };

    // Uses plain RunOptions() and not the helper, because anyOption must stay false here.
    good("no options", {}, RunOptions());
    // No --lockstep is given, yet it is expected: --headless and --games each turn it on, as later
    // rows show one at a time.
    good("every option", {"--document", "other.osbt.xml", "--out", "adir", "--headless", "--no-screenshots", "--games", "200",
                          "--speed", "2.5", "--seed", "42", "--max-steps", "500", "--param", "guard chase.count=3",
                          "--quiet"},
         options([](RunOptions &o) {
             o.document = "other.osbt.xml";
             o.outputDirectory = "adir";
             o.headless = true;
             o.screenshots = false;
             o.games = 200;
             o.speed = 2.5;
             o.seed = 42;
             o.seedGiven = true;
             o.maxSteps = 500;
             o.parameters = {{"guard chase", "count", "3"}};
             o.quiet = true;
             o.lockstep = true;
         }));
    good("plots", {"--plots"}, options([](RunOptions &o) { o.plots = true; }));
    // Covers the spelling with = and the largest seed, 4294967295, which is 2^32 - 1 and needs an
    // unsigned 32-bit field.
    good("values after =", {"--games=7", "--speed=0.25", "--seed=4294967295"}, options([](RunOptions &o) {
             o.games = 7;
             o.speed = 0.25;
             o.seed = 4294967295u;
             o.seedGiven = true;
             o.lockstep = true;
         }));
    good("speed max", {"--speed", "max"}, options([](RunOptions &o) { o.maxSpeed = true; }));
    good("force", {"--force"}, options([](RunOptions &o) { o.force = true; }));
    // 40 ms a step at speed 1: a step of exactly an hour.
    good("the least speed", {"--speed", "1.1111111111111112e-05"}, options([](RunOptions &o) { o.speed = 40.0 / 3600000.0; }));
    // Zero is a seed like the others: seedGiven, not the value, tells it from a seed taken from
    // the clock.
    good("seed 0", {"--seed", "0"}, options([](RunOptions &o) { o.seedGiven = true; }));
    // 2147483647 is 2^31 - 1, the top of a signed 32-bit int; one more is refused in the row
    // "games too large".
    good("largest count", {"--games", "2147483647"}, options([](RunOptions &o) {
             o.games = 2147483647;
             o.lockstep = true;
         }));
    good("headless is deterministic without a seed", {"--headless"}, options([](RunOptions &o) {
             o.headless = true;
             o.lockstep = true;
         }));
    // --free keeps lockstep off where --games alone would turn it on.
    good("free batch", {"--games", "3", "--free"}, options([](RunOptions &o) { o.games = 3; }));
    good("the window plays in real time", {"--speed", "10"}, options([](RunOptions &o) { o.speed = 10; }));
    good("lockstep in the window", {"--lockstep"}, options([](RunOptions &o) { o.lockstep = true; }));
    good("lockstep in a batch, as before", {"--games", "3", "--lockstep"}, options([](RunOptions &o) {
             o.games = 3;
             o.lockstep = true;
         }));
    // In a.b.c=1.5=x the first = ends the name a.b.c, whose last dot parts node a.b from property
    // c; the rest, 1.5=x, is the value. An empty value is allowed, and a repeated parameter is
    // kept twice, in the order given.
    good("params in order, split at the last dot before the first =",
         {"--param", "a.b.c=1.5=x", "--param", "n.p=", "--param", "n.p=2"}, options([](RunOptions &o) {
             o.parameters = {{"a.b", "c", "1.5=x"}, {"n", "p", ""}, {"n", "p", "2"}};
         }));
    // The number before the colon goes to the tree field and the brackets are dropped, with the
    // list flag recording them. So [] gives an empty value that still differs from a plain empty
    // one.
    good("a param in one tree, a list in brackets", {"--param", "10:turn or go on.weights=[0.5,0.5]", "--param", "7:x.y=[]"},
         options([](RunOptions &o) {
             o.parameters = {{"turn or go on", "weights", "0.5,0.5", 10, true}, {"x", "y", "", 7, true}};
         }));
    // Only a number before the colon is taken as a tree; "a" is none, so the node is named a:b.
    good("a colon that names no tree stays in the name", {"--param", "a:b.c=1"},
         options([](RunOptions &o) { o.parameters = {{"a:b", "c", "1"}}; }));
    good("trees for both figures", {"--tree", "player=9", "--tree", "guard=10"}, options([](RunOptions &o) {
             o.playerTree = 9;
             o.guardTree = 10;
         }));
    // --trace may stand without a value; the trace flag with an empty list of games then means
    // every game.
    good("every game traced", {"--lockstep", "--seed", "1", "--trace"}, options([](RunOptions &o) {
             o.lockstep = true;
             o.seed = 1;
             o.seedGiven = true;
             o.trace = true;
         }));
    good("some games traced", {"--lockstep", "--seed", "1", "--trace", "5,17"}, options([](RunOptions &o) {
             o.lockstep = true;
             o.seed = 1;
             o.seedGiven = true;
             o.trace = true;
             o.traceGames = {5, 17};
         }));
    good("learning saved and frozen", {"--save-learning", "s.json", "--freeze-learning"}, options([](RunOptions &o) {
             o.saveLearning = "s.json";
             o.freezeLearning = true;
         }));
    // parse() accepts a path whose levels do not exist yet and leaves making them to
    // prepareOutputDirectory().
    good("missing output directory that can be made", {"--out", "new/deeper"},
         options([](RunOptions &o) { o.outputDirectory = "new/deeper"; }));

    bad("unknown option", {"--bogus"}, "chase: Unknown option 'bogus'.");
    bad("missing value", {"--games"}, "chase: Missing value after '--games'.");
    bad("value for a flag", {"--headless=yes"}, "chase: Unexpected value after '--headless'.");
    bad("stray argument", {"--quiet", "extra"}, "chase: unexpected argument \"extra\"");
    bad("games not a number", {"--games", "abc"}, "chase: --games: expected a whole number from 1 to 2147483647, got \"abc\"");
    bad("games 0", {"--games", "0"}, "chase: --games: expected a whole number from 1 to 2147483647, got \"0\"");
    bad("games negative", {"--games=-3"}, "chase: --games: expected a whole number from 1 to 2147483647, got \"-3\"");
    bad("games too large", {"--games", "2147483648"}, "chase: --games: expected a whole number from 1 to 2147483647, got \"2147483648\"");
    bad("games a fraction", {"--games", "1.5"}, "chase: --games: expected a whole number from 1 to 2147483647, got \"1.5\"");
    bad("max-steps 0", {"--max-steps", "0"}, "chase: --max-steps: expected a whole number from 1 to 2147483647, got \"0\"");
    bad("speed 0", {"--speed", "0"}, "chase: --speed: expected a number above 0 or \"max\", got \"0\"");
    bad("speed negative", {"--speed=-2"}, "chase: --speed: expected a number above 0 or \"max\", got \"-2\"");
    bad("speed a word", {"--speed", "fast"}, "chase: --speed: expected a number above 0 or \"max\", got \"fast\"");
    bad("speed infinite", {"--speed", "inf"}, "chase: --speed: expected a number above 0 or \"max\", got \"inf\"");
    // 40 / 1.1e-05 is about 3636364 ms, just over the 3600000 ms of an hour.
    bad("speed of a step over an hour", {"--speed", "1.1e-05"},
        "chase: --speed: \"1.1e-05\" gives a step of more than an hour; expected at least 1.11e-05");
    // Dividing 40 by so small a number overflows a double to infinity; the row expects the same
    // message as for an ordinary step that is too long.
    bad("speed of the least double", {"--speed", "4.9e-324"},
        "chase: --speed: \"4.9e-324\" gives a step of more than an hour; expected at least 1.11e-05");
    // A nan compares false with every number, so a test for values of 0 or less does not catch it.
    bad("speed nan", {"--speed", "nan"}, "chase: --speed: expected a number above 0 or \"max\", got \"nan\"");
    bad("seed negative", {"--seed=-1"}, "chase: --seed: expected a whole number from 0 to 4294967295, got \"-1\"");
    bad("seed too large", {"--seed", "4294967296"}, "chase: --seed: expected a whole number from 0 to 4294967295, got \"4294967296\"");
    bad("seed in hex", {"--seed", "0x10"}, "chase: --seed: expected a whole number from 0 to 4294967295, got \"0x10\"");
    bad("param without =", {"--param", "guard.count"}, "chase: --param: expected [UID:]NODE.PROPERTY=VALUE, got \"guard.count\" (no \"=\")");
    bad("param without a dot", {"--param", "count=3"}, "chase: --param: expected [UID:]NODE.PROPERTY=VALUE, got \"count=3\" (no \".\" before the \"=\")");
    // The dot of 3.5 belongs to the value, since only the text before the first = is searched for
    // one.
    bad("param dot only after =", {"--param", "count=3.5"}, "chase: --param: expected [UID:]NODE.PROPERTY=VALUE, got \"count=3.5\" (no \".\" before the \"=\")");
    bad("param without a node", {"--param", ".count=3"}, "chase: --param: expected [UID:]NODE.PROPERTY=VALUE, got \".count=3\" (no node name before the \".\")");
    bad("param without a property", {"--param", "guard.=3"}, "chase: --param: expected [UID:]NODE.PROPERTY=VALUE, got \"guard.=3\" (no property name between the \".\" and the \"=\")");
    bad("second param bad", {"--param", "a.b=1", "--param", "oops"}, "chase: --param: expected [UID:]NODE.PROPERTY=VALUE, got \"oops\" (no \"=\")");
    bad("list not closed", {"--param", "a.w=[1,2"}, "chase: --param: expected [UID:]NODE.PROPERTY=VALUE, got \"a.w=[1,2\" (a list is written [A,B,...])");
    bad("list in a list", {"--param", "a.w=[[1],2]"}, "chase: --param: expected [UID:]NODE.PROPERTY=VALUE, got \"a.w=[[1],2]\" (a list holds no brackets)");
    bad("tree of no figure", {"--tree", "dog=7"}, "chase: --tree \"dog=7\": no figure \"dog\" (player or guard)");
    bad("tree without a uid", {"--tree", "guard=seven"}, "chase: --tree: expected FIGURE=UID (player or guard, a tree's uid), got \"guard=seven\"");
    // Nothing here asks for a batch run or a headless one, so the engine is not in lockstep and
    // the trace is refused.
    bad("trace without lockstep", {"--trace"}, "chase: --trace: needs the deterministic engine (--lockstep, the default of a batch run; not --free): a trace is of a deterministic run");
    bad("trace of a free run", {"--games", "2", "--free", "--trace"}, "chase: --trace: needs the deterministic engine (--lockstep, the default of a batch run; not --free): a trace is of a deterministic run");
    bad("replay of a free engine", {"--replay", "run", "--game", "1", "--free"}, "chase: --free is no option of --replay");
    bad("trace of game 0", {"--lockstep", "--seed", "1", "--trace", "0,3"}, "chase: --trace: expected game numbers from 1 as 5,17, got \"0,3\"");
    bad("learning from a missing file", {"--load-learning", "none.json"}, "chase: --load-learning \"none.json\": no such file");
    bad("lockstep and free", {"--games", "3", "--lockstep", "--free"}, "chase: --lockstep and --free: give one of them");
    bad("out empty", {"--out="}, "chase: --out: expected a directory, got \"\"");
    bad("missing document", {"--document", "none.xml"}, "chase: --document \"none.xml\": no such file");
    bad("document is a directory", {"--document", "adir"}, "chase: --document \"adir\": not a regular file");
    bad("quiet and verbose", {"--quiet", "--verbose"}, "chase: --quiet and --verbose: give one of them");
    // The device exists, so this row shows that existence alone is not enough.
    bad("document is a device", {"--document", "/dev/null"}, "chase: --document \"/dev/null\": not a regular file");
    // The word after --document is taken as its value even when it looks like an option, so the
    // complaint is about a file of that name.
    bad("an option as the document's value", {"--document", "--quiet"}, "chase: --document \"--quiet\": no such file");
    // Two things are wrong at once in this row and the next; the message shows which check comes
    // first: numbers, then the document, then the output.
    bad("number checked before the document", {"--document", "none.xml", "--games", "0", "--out", "new"},
        "chase: --games: expected a whole number from 1 to 2147483647, got \"0\"");
    bad("document checked before the output", {"--document", "none.xml", "--out", "afile"}, "chase: --document \"none.xml\": no such file");
    bad("output is a file", {"--out", "afile"}, "chase: --out \"afile\": not a directory");
    // The message names the existing part of the path that stops the rest from being made, as an
    // absolute path, which is why the row needs %DIR%.
    bad("a file in the output's way", {"--out", "afile/sub/deeper"}, "chase: --out \"afile/sub/deeper\": cannot be made: \"%DIR%/afile\" is not a directory");
    // The last argument sets needsPermissions, so the row is skipped for root.
    bad("read-only output", {"--out", "readonly"}, "chase: --out \"readonly\": not writable", true);
    bad("output under a read-only parent", {"--out", "readonly/new"}, "chase: --out \"readonly/new\": cannot be made: \"%DIR%/readonly\" is not writable", true);
}

// Runs one row and compares the complete outcome, then checks that the directory is as it was.
void tst_CommandLine::parse()
{
    QFETCH(QStringList, arguments);
    QFETCH(QString, error);
    QFETCH(RunOptions, expected);
    QFETCH(bool, needsPermissions);
    if (needsPermissions && ::geteuid() == 0)
        QSKIP("root may write anywhere");

    const QStringList before = listing(work.path());
    const CommandLine::Result result = CommandLine::parse(arguments);
    if (error.isEmpty()) {
        QCOMPARE(result.action, CommandLine::Result::Run);
        QCOMPARE(result.text, QString());
        QCOMPARE(result.exitCode, 0);
        // Comparing the descriptions makes a failure print both option sets as text.
        QCOMPARE(describe(result.options), describe(expected));
    } else {
        QCOMPARE(result.action, CommandLine::Result::Exit);
        // The temporary directory has a new name in each run, so the placeholder can be filled in
        // only now.
        QCOMPARE(result.text, QString(error).replace("%DIR%", QDir::currentPath()));
        QCOMPARE(result.exitCode, 2);
    }
    // Parsing makes nothing, whether it succeeds or not.
    QCOMPARE(listing(work.path()), before);
}

// For the help rows "start" is just the beginning of the text; for the version rows it is the
// whole of it.
void tst_CommandLine::helpAndVersion_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QString>("start");
    QTest::newRow("--help") << QStringList{"chase", "--help"} << "Usage: chase [options]\nPlays the chase maze game";
    QTest::newRow("-h") << QStringList{"chase", "-h"} << "Usage: chase [options]\n";
    // --help wins over the bad --games value, so asking for help succeeds even on a faulty command
    // line.
    QTest::newRow("help before bad values") << QStringList{"chase", "--games", "0", "--help"} << "Usage: chase [options]\n";
    QTest::newRow("--version") << QStringList{"chase", "--version"} << "chase 1.0.0\n";
    QTest::newRow("-v") << QStringList{"chase", "-v"} << "chase 1.0.0\n";
}

// Both requests end the program with exit code 0, unlike the errors in parse(), which give 2.
void tst_CommandLine::helpAndVersion()
{
    QFETCH(QStringList, arguments);
    QFETCH(QString, start);
    const CommandLine::Result result = CommandLine::parse(arguments);
    QCOMPARE(result.action, CommandLine::Result::Exit);
    QCOMPARE(result.exitCode, 0);
    QVERIFY2(result.text.startsWith(start), qPrintable(result.text));
    if (start.startsWith("Usage")) {
        for (const char *option : {"--document <FILE>", "--out <DIR>", "--headless", "--no-screenshots", "--games <N>",
                                   "--speed <X>", "--seed <S>", "--max-steps <T>", "--param <[UID:]NODE.PROPERTY=VALUE>", "--tree <FIGURE=UID>", "--maze <FILE>", "--trace <GAMES>", "--save-learning <FILE>", "--load-learning <FILE>", "--freeze-learning",
                                   "--quiet", "--verbose", "--check", "--dump-trees <OUTPUT>", "--plots", "--lockstep", "--free", "--force", "--version"})
            QVERIFY2(result.text.contains(option), option);
        // The help ends with examples and then the exit codes.
        const QString ending = result.text.section("\nExamples:\n", 1);
        // "ending" is what follows the Examples heading. Without that heading section() returns an
        // empty string and this check fails.
        QVERIFY2(ending.contains("  chase --headless "), qPrintable(result.text));
        // Cut from "ending" and not from the whole text, so the exit codes are found only if they
        // come after the examples.
        const QString codes = ending.section("\nExit codes:\n", 1);
        // The heading's own newline was cut off with it, so one is put back in front for the first
        // code to match the same pattern as the others.
        for (const char *code : {"\n  0  ", "\n  1  ", "\n  2  "})
            QVERIFY2(("\n" + codes).contains(code), qPrintable(codes));
    } else {
        QCOMPARE(result.text, start);
    }
}

// The action is stored as an int so that the table needs no column of the enum's type. A row with
// an error leaves document and target empty, as they are not compared then.
void tst_CommandLine::documentActions_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<int>("action");
    QTest::addColumn<QString>("document");
    QTest::addColumn<QString>("target");
    QTest::addColumn<QString>("error");
    const int check = CommandLine::Result::Check;
    const int dump = CommandLine::Result::DumpTrees;
    const int exit = CommandLine::Result::Exit;
    QTest::newRow("check the default document") << QStringList{"--check"} << check << "test.osbt.xml" << "" << "";
    QTest::newRow("check a file") << QStringList{"--check", "other.osbt.xml"} << check << "other.osbt.xml" << "" << "";
    QTest::newRow("file before the option") << QStringList{"other.osbt.xml", "--check"} << check << "other.osbt.xml" << "" << "";
    QTest::newRow("check --document") << QStringList{"--check", "--document", "other.osbt.xml"} << check << "other.osbt.xml" << "" << "";
    // A missing file is the check's to report, with its exit code 2.
    QTest::newRow("check a missing file") << QStringList{"--check", "none.xml"} << check << "none.xml" << "" << "";
    QTest::newRow("dump to standard output") << QStringList{"--dump-trees", "-"} << dump << "test.osbt.xml" << "-" << "";
    QTest::newRow("dump another document") << QStringList{"--dump-trees", "trees.dot", "--document", "other.osbt.xml"} << dump
                                           << "other.osbt.xml" << "trees.dot" << "";
    QTest::newRow("both") << QStringList{"--check", "--dump-trees", "-"} << exit << "" << ""
                          << "chase: --check and --dump-trees: give one of them";
    // a.xml does not exist either, but the surplus argument is what gets reported.
    QTest::newRow("two files") << QStringList{"--check", "a.xml", "b.xml"} << exit << "" << "" << "chase: unexpected argument \"b.xml\"";
    QTest::newRow("file and --document") << QStringList{"--check", "a.xml", "--document", "b.xml"} << exit << "" << ""
                                         << "chase: --check: give the document as FILE or as --document, not both";
    // A bare file name is accepted with --check only; with --dump-trees the document has to come
    // through --document.
    QTest::newRow("dump takes no file") << QStringList{"--dump-trees", "-", "a.xml"} << exit << "" << "" << "chase: unexpected argument \"a.xml\"";
    QTest::newRow("dump to nothing") << QStringList{"--dump-trees="} << exit << "" << "" << "chase: --dump-trees: expected a file or \"-\", got \"\"";
    QTest::newRow("a run's option with check") << QStringList{"--check", "--games", "3"} << exit << "" << ""
                                               << "chase: --games is no option of --check";
    QTest::newRow("a run's option with dump") << QStringList{"--quiet", "--dump-trees", "-"} << exit << "" << ""
                                              << "chase: --quiet is no option of --dump-trees";
}

// --check and --dump-trees end the program after reading the document;
// they take only the document, never a run's options.
void tst_CommandLine::documentActions()
{
    QFETCH(QStringList, arguments);
    QFETCH(int, action);
    QFETCH(QString, document);
    QFETCH(QString, target);
    QFETCH(QString, error);
    arguments.prepend(QStringLiteral("chase"));
    const QStringList before = listing(work.path());
    const CommandLine::Result result = CommandLine::parse(arguments);
    QCOMPARE(int(result.action), action);
    QCOMPARE(result.text, error);
    // The exit code needs no column: it follows from whether the row expects an error.
    QCOMPARE(result.exitCode, error.isEmpty() ? 0 : 2);
    if (error.isEmpty()) {
        QCOMPARE(result.options.document, document);
        QCOMPARE(result.dumpTarget, target);
    }
    QCOMPARE(listing(work.path()), before);
}

// Started without options the program behaves as it always has: a missing
// document leaves a debug line and an empty board, not an error. With any
// option the default document is checked like a named one.
void tst_CommandLine::withoutOptionsNothingIsChecked()
{
    // Has no test.osbt.xml in it, unlike the shared directory, so the default document is missing.
    QTemporaryDir empty;
    QVERIFY(empty.isValid());
    QVERIFY(QDir::setCurrent(empty.path()));
    const CommandLine::Result plain = CommandLine::parse({"chase"});
    const CommandLine::Result quiet = CommandLine::parse({"chase", "--quiet"});
    // Goes back before the first comparison: a failing check returns from the function at once and
    // would leave the later tests in a directory about to be deleted.
    QVERIFY(QDir::setCurrent(work.path()));

    QCOMPARE(plain.action, CommandLine::Result::Run);
    // anyOption is what separates the two calls: false for the bare program name, while --quiet
    // alone is enough to have the document checked.
    QVERIFY(!plain.options.anyOption);
    QCOMPARE(quiet.action, CommandLine::Result::Exit);
    QCOMPARE(quiet.text, QString("chase: --document \"test.osbt.xml\": no such file"));
    QCOMPARE(quiet.exitCode, 2);
}

// Opening a FIFO for reading waits for a writer: the check must see what it
// is without opening it. Should parse() open it after all, the test opens
// the writing end once its bound has passed, so that it fails, not hangs.
void tst_CommandLine::fifoDocumentIsRefusedWithoutOpeningIt()
{
    // Atomic because two threads use it. The result needs no lock: the other thread writes it
    // before setting done, and it is read here only after join().
    std::atomic<bool> done{false};
    CommandLine::Result result;
    std::thread parsing([&] {
        result = CommandLine::parse({"chase", "--document", "fifo"});
        done = true;
    });
    // Ten seconds, polled every 10 ms, so a parse() that returns at once costs the test next to no
    // time.
    QDeadlineTimer bound(10000);
    while (!done && !bound.hasExpired())
        QThread::msleep(10);
    // Saved before the rescue below, since afterwards parse() would finish as well and hide that
    // it had blocked.
    const bool returnedInTime = done;
    if (!returnedInTime) {
        // With O_NONBLOCK this open fails at once if nobody is reading, so it cannot hang itself.
        // If parse() is waiting for a writer, it lets that open go on, and closing gives the
        // reader an end of file.
        const int writer = ::open("fifo", O_WRONLY | O_NONBLOCK);
        if (writer >= 0)
            ::close(writer);
    }
    // Must come before the checks: a failing one returns, and destroying a thread that is still
    // joinable terminates the program.
    parsing.join();
    QVERIFY2(returnedInTime, "parse() blocked on the FIFO");
    QCOMPARE(result.text, QString("chase: --document \"fifo\": not a regular file"));
    QCOMPARE(result.exitCode, 2);
}

// "nodes" stands in for the names found in the document, so no document has to be read here.
void tst_CommandLine::unknownNode_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QStringList>("nodes");
    QTest::addColumn<QString>("error");
    QTest::newRow("no parameters") << QStringList{} << QStringList{"a"} << QString();
    QTest::newRow("every node found") << QStringList{"--param", "a.p=1", "--param", "b.q=2"} << QStringList{"b", "a"} << QString();
    // Node a is known and both x and y are not; the message quotes the x parameter as it was typed
    // and does not mention y.
    QTest::newRow("the first of two unknown")
        << QStringList{"--param", "a.p=1", "--param", "x.q=2", "--param", "y.r=3"} << QStringList{"a"}
        << "chase: --param \"x.q=2\": no node named \"x\" in \"test.osbt.xml\"";
    // "Guard" differs from "guard" by case and is only the beginning of "Guard chase", so neither
    // counts as a match.
    QTest::newRow("names match whole and by case")
        << QStringList{"--param", "Guard.p=1"} << QStringList{"guard", "Guard chase"}
        << "chase: --param \"Guard.p=1\": no node named \"Guard\" in \"test.osbt.xml\"";
}

void tst_CommandLine::unknownNode()
{
    QFETCH(QStringList, arguments);
    QFETCH(QStringList, nodes);
    QFETCH(QString, error);
    const CommandLine::Result result = CommandLine::parse(QStringList{"chase"} + arguments);
    // An unknown node is no error to parse(), which is not given the names; unknownNodeError()
    // checks them in a step of its own.
    QCOMPARE(result.action, CommandLine::Result::Run);
    QCOMPARE(CommandLine::unknownNodeError(result.options, nodes), error);
}

// Follows the two steps of a run: parse() accepts the path, then prepareOutputDirectory() makes
// both of its levels. An empty string returned means success.
void tst_CommandLine::preparesTheOutputDirectory()
{
    const CommandLine::Result made = CommandLine::parse({"chase", "--out", "made/twice"});
    QCOMPARE(made.action, CommandLine::Result::Run);
    QCOMPARE(CommandLine::prepareOutputDirectory(made.options), QString());
    QVERIFY(QFileInfo(work.filePath("made/twice")).isDir());
    // The probe is gone again.
    QCOMPARE(QDir(work.filePath("made/twice")).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot), QStringList());
    // An existing directory is fine too.
    QCOMPARE(CommandLine::prepareOutputDirectory(made.options), QString());
    // Takes both levels away again, so the shared directory is left as the other tests expect it.
    QVERIFY(QDir(work.filePath("made")).removeRecursively());
}

// A level that cannot be made (here a name too long for the file system)
// takes the levels made before it along.
void tst_CommandLine::failedPreparationLeavesNothingBehind()
{
    const QStringList before = listing(work.path());
    RunOptions options;
    // "fresh" can be made, but the 300 characters below it go over the 255 that common file
    // systems allow for a name. The failure thus comes after a directory was already made, which
    // has to be removed again.
    options.outputDirectory = "fresh/" + QString(300, 'x');
    const QString error = CommandLine::prepareOutputDirectory(options);
    QCOMPARE(error, "chase: --out \"" + options.outputDirectory + "\": cannot be made: File name too long");
    QCOMPARE(listing(work.path()), before);

    options.outputDirectory = "afile";
    QCOMPARE(CommandLine::prepareOutputDirectory(options), QString("chase: --out \"afile\": not a directory"));

    // Write permissions do not stop root, so the refusal can be seen only as another user.
    if (::geteuid() != 0) {
        options.outputDirectory = "readonly";
        // Only the beginning is compared, because a further reason follows the colon.
        QVERIFY(CommandLine::prepareOutputDirectory(options).startsWith("chase: --out \"readonly\": not writable: "));
        QCOMPARE(listing(work.path()), before);
    }
}

// applyBeforeApplication() works on state of the whole process, the environment and the logging
// categories. The categories stay silenced afterwards, which touches no other test as this slot is
// declared last.
void tst_CommandLine::headlessAndQuiet()
{
    const QByteArray platform = qgetenv("QT_QPA_PLATFORM");
    RunOptions options;
    options.headless = true;
    // With the variable unset --headless picks "offscreen"; the second call shows that a platform
    // already chosen is kept.
    qunsetenv("QT_QPA_PLATFORM");
    CommandLine::applyBeforeApplication(options);
    QCOMPARE(qgetenv("QT_QPA_PLATFORM"), QByteArray("offscreen"));
    qputenv("QT_QPA_PLATFORM", "minimal");
    CommandLine::applyBeforeApplication(options);
    QCOMPARE(qgetenv("QT_QPA_PLATFORM"), QByteArray("minimal"));
    qputenv("QT_QPA_PLATFORM", platform);

    // A category outside the program's own two, to show that --quiet does not silence the others.
    QLoggingCategory other("other");
    // Debug output has to be on beforehand, or the checks after --quiet would prove nothing.
    QVERIFY(lcChase().isDebugEnabled());
    QVERIFY(lcBough().isDebugEnabled());
    options.quiet = true;
    CommandLine::applyBeforeApplication(options);
    QVERIFY(!lcChase().isDebugEnabled());
    QVERIFY(!lcBough().isDebugEnabled());
    // --quiet drops debug messages only; warnings still come through.
    QVERIFY(lcChase().isWarningEnabled());
    QVERIFY(other.isDebugEnabled());
    // The rules cannot turn them on again.
    QLoggingCategory::setFilterRules("chase.debug=true\nbough.debug=true");
    QVERIFY(!lcChase().isDebugEnabled());
    QVERIFY(!lcBough().isDebugEnabled());
}

// Runs the tests under a QCoreApplication, which loads no platform plugin, so no display is needed
// and changing QT_QPA_PLATFORM does not affect this program.
QTEST_GUILESS_MAIN(tst_CommandLine)
#include "tst_commandline.moc"
