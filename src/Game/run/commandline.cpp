/*
 * Turns the program's arguments into a Result: a text and exit code to end with, a document to
 * check or dump, or the options of a run. parse() builds a fresh Parser, settles help, version,
 * the document actions and a replay in that order, and otherwise has readValues() fill RunOptions;
 * its helpers hand back an empty string or the reason for refusing. A replay sends the recorded
 * run's arguments through parse() again and then overrides part of the outcome. Parsing only
 * judges the output directory; prepareOutputDirectory() makes it later. applyBeforeApplication()
 * has to run before the application object exists, and the log filter and handler it installs are
 * process-wide.
 */
#include "commandline.h"

#include "recordedrun.h"

#include <QCommandLineParser>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLoggingCategory>
#include <QRegularExpression>
#include <QTemporaryFile>

#include <cerrno>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

#include "pace.h"

namespace CommandLine {

// Nothing inside text is escaped: the result is meant for messages, not for a shell or a file
// format.
QString quoted(const QString &text)
{
    return QLatin1Char('"') + text + QLatin1Char('"');
}

namespace {

// The prefix is seven characters long; replayedRun() cuts exactly those off again when it puts one
// error line inside another.
QString errorLine(const QString &text)
{
    return QStringLiteral("chase: ") + text;
}

// The exit code also picks the stream in report(): 0 sends text to standard output, anything else
// to standard error. The text is taken as it is, so an error needs its prefix already.
Result exitWith(const QString &text, int exitCode)
{
    Result result;
    result.action = Result::Exit;
    result.text = text;
    result.exitCode = exitCode;
    return result;
}

// For a bare reason without the "chase: " prefix. A text from outputError() has it already and
// goes to exitWith() instead, or it would be prefixed twice.
Result failWith(const QString &text)
{
    return exitWith(errorLine(text), 2);
}

// Declared ahead because Parser::helpText() calls it and the definition follows the struct.
QString helpEnding();

// The parser, its options and the values it read. Built anew for every
// parse, so that parse() keeps nothing between calls.
struct Parser
{
    QCommandLineParser parser;
    // An option whose last argument names a value, such as "FILE", takes one; the others are plain
    // switches. The members are handed to isSet() and value() later, so the names are spelled here
    // once, except where documentAction() and replayAction() compare names as text.
    QCommandLineOption help{{"h", "help"}, "Shows this help."};
    QCommandLineOption version{{"v", "version"}, "Shows the program's version."};
    QCommandLineOption document{"document", "The behaviour-tree document to read (default: test.osbt.xml in the working directory).", "FILE"};
    QCommandLineOption out{"out", "Where log.txt, the screenshots, results.csv and summary.json go; made if missing (default: the working directory).", "DIR"};
    QCommandLineOption force{"force", "Replaces the files of an earlier run in the output directory (without it such a directory is refused)."};
    QCommandLineOption headless{"headless", "Shows no window and needs no display; screenshots are still written."};
    QCommandLineOption noScreenshots{"no-screenshots", "Writes no game*.png."};
    QCommandLineOption games{"games", "Ends the run once N games have ended, as closing the window does.", "N"};
    QCommandLineOption speed{"speed", "Divides the step time by X (above 0; 1 is the normal pace); \"max\": a step ends as soon as the program is free.", "X"};
    QCommandLineOption seed{"seed", "Derives every random draw from S (0 to 4294967295); without it a seed is drawn from the clock and written with the results.", "S"};
    QCommandLineOption maxSteps{"max-steps", "Ends a game with outcome \"limit\" once the guard has entered T cells without a capture.", "T"};
    QCommandLineOption param{"param", "Sets PROPERTY to VALUE on every node named NODE in every tree, or in tree UID only; a list is written [A,B,...]; may be repeated.", "[UID:]NODE.PROPERTY=VALUE"};
    QCommandLineOption tree{"tree", "Runs tree UID for FIGURE (player: 10, guard: 7 by default); may be repeated.", "FIGURE=UID"};
    QCommandLineOption quiet{"quiet", "Writes no debug output; only the final line and errors."};
    QCommandLineOption verbose{"verbose", "Writes the debug lines to standard error, each line whole (by default they go to debug.log in --out)."};
    QCommandLineOption check{"check", "Checks the document (FILE, else --document's) for problems, one line each as FILE:LINE: error|warning: message, and ends: exit code 0 without errors, 1 with one, 2 when it cannot be read."};
    QCommandLineOption dumpTrees{"dump-trees", "Writes every tree of the document as Graphviz DOT to OUTPUT (\"-\": standard output) and ends.", "OUTPUT"};
    QCommandLineOption plots{"plots", "At the end writes interest.png and visits.png (needs no display)."};
    QCommandLineOption lockstep{"lockstep", "Game time waits for the trees, so that a seed gives the same games under any load; the default of a batch run (--games, --headless)."};
    QCommandLineOption free{"free", "Figures step on real time and trees run as the threads happen to run, as in the window; with --games or --headless instead of --lockstep."};
    QCommandLineOption loadLearning{"load-learning", "Starts from the learned state in FILE (written by --save-learning): every probabilistic selector's counts and weights, every learning node's state.", "FILE"};
    QCommandLineOption saveLearning{"save-learning", "At the end writes the learned state to FILE as JSON.", "FILE"};
    QCommandLineOption trace{"trace", "Writes trace.jsonl: per tick of a game, each figure's cell and heading, each request and its answer, each tree's nodes entered and their results; GAMES (as 5,17) limits it to those games. Needs the deterministic engine (not --free).", "GAMES"};
    QCommandLineOption replay{"replay", "Plays game N (--game) of the deterministic batch run in RUN_DIR again, from its summary.json: the games before it unseen, then game N in the window with a transport (pause, one tick, back to the start, speed), or with --headless --out DIR that game's rows of results.csv and log.txt and its trace.", "RUN_DIR"};
    QCommandLineOption game{"game", "With --replay: the game to play again, by its number in the run.", "N"};
    QCommandLineOption counts{"counts", "With --dump-trees: draws every node with its runs, success rate and parameters from a run's summary.json (FILE), shaped by kind and coloured by success rate.", "FILE"};
    QCommandLineOption maze{"maze", "Builds the board from the 15 x 15 text maze in FILE (# wall, . floor, * goal, P the player's start, G the guard's; see mazes/standard.txt); its problems are listed as FILE:LINE: error: message, exit code 2.", "FILE"};
    QCommandLineOption freezeLearning{"freeze-learning", "Learns nothing: the selectors count nothing and the learning nodes keep the weights (an evaluation)."};

    // An option has to be in the list below as well as declared above: the parser refuses an
    // argument it was not told of, and finds no value for such an option. The list's order is the
    // order of the help.
    Parser()
    {
        parser.setApplicationDescription(
            "Plays the chase maze game, whose figures are driven by behaviour trees.\n"
            "With --games, --headless and the others it plays batches of games and writes their results.");
        parser.addOptions({help, version, document, out, force, headless, noScreenshots, games, speed, seed, maxSteps,
                           param, quiet, verbose, check, dumpTrees, plots, lockstep, free, loadLearning,
                           saveLearning, freezeLearning, trace, maze, tree, counts, replay, game});
        parser.addPositionalArgument("FILE", "With --check: the document to check.", "[FILE]");
    }

    // section() from field 1 drops the first line of the parser's text, which the fixed usage line
    // replaces; the examples and exit codes are appended.
    QString helpText() const
    {
        // Without an application object the parser cannot know the
        // program's name for its first line.
        return QStringLiteral("Usage: chase [options]\n") + parser.helpText().section(QLatin1Char('\n'), 1) + helpEnding();
    }
};

// The help's last lines: examples and the exit codes.
QString helpEnding()
{
    // The exit codes listed here are a promise to scripts: failWith() relies on 2 for bad options,
    // so a change there has to be made here too.
    return QStringLiteral(
        "\nExamples:\n"
        "  chase\n"
        "      plays in a window, reading test.osbt.xml in the working directory\n"
        "  chase --headless --seed 1 --games 50 --speed max --out runs/a\n"
        "      plays 50 deterministic games without a window; results.csv, visits.csv,\n"
        "      summary.json, log.txt and debug.log go to runs/a (--free: in real time)\n"
        "  chase --check test.osbt.xml\n"
        "      lists the document's problems\n"
        "\nExit codes:\n"
        "  0  the run ended: the window was closed, the games were played, or SIGTERM or\n"
        "     SIGINT ended it; --check: the document has no error\n"
        "  1  a batch run's document has reading problems, or a result could not be\n"
        "     written; --check: the document has an error\n"
        "  2  bad options, or a document or output directory that cannot be used;\n"
        "     --check: the document cannot be read\n");
}

// Accepts 1 to 2147483647 and leaves *value alone otherwise, so a default stays in place. "0",
// "-3", "1.5" and "2147483648" are all refused; the last does not fit an int, which toInt()
// reports through ok.
bool readCount(const QString &text, int *value)
{
    bool ok = false;
    const int number = text.toInt(&ok, 10);
    if (!ok || number < 1)
        return false;
    *value = number;
    return true;
}

// The range named here is the one readCount() accepts; the two have to change together.
QString countError(const QString &option, const QString &text)
{
    return QStringLiteral("%1: expected a whole number from 1 to 2147483647, got %2").arg(option, quoted(text));
}

// Takes the whole range of 32 bits, 0 included, so no value is left to mean "no seed"; that is
// what seedGiven is for. *value is written only on success.
bool readSeed(const QString &text, quint32 *value)
{
    bool ok = false;
    // 4294967296 no longer fits and clears ok. The sign test below trims first, because the
    // conversion skips leading blanks and " -1" has to be caught like "-1".
    const uint number = text.toUInt(&ok, 10);
    // A minus sign would otherwise wrap round to a large seed.
    if (!ok || text.trimmed().startsWith(QLatin1Char('-')))
        return false;
    *value = number;
    return true;
}

// Not reproducible, and need not be: the seed is written with the results.
quint32 seedFromClock()
{
    const auto now = std::chrono::system_clock::now().time_since_epoch();
    const quint64 nanoseconds = quint64(std::chrono::duration_cast<std::chrono::nanoseconds>(now).count());
    // Folds the upper half into the lower before cutting to 32 bits, so both halves count. With 5
    // in the upper half and 3 in the lower, the result is 5 ^ 3 = 6.
    return quint32(nanoseconds ^ (nanoseconds >> 32));
}

// "UID:" at the start of name: the tree's uid, and name without it; -1
// when name names no tree.
int readTreeScope(QString *name)
{
    // Anchored at the start and digits only: "7:Door.speed" gives 7 and leaves "Door.speed", while
    // "a7:Door.speed" has no scope. The caller passes just the part before the "=", so a colon in
    // the value is never taken for one.
    static const QRegularExpression scope(QStringLiteral("^([0-9]+):"));
    const QRegularExpressionMatch match = scope.match(*name);
    if (!match.hasMatch())
        return -1;
    bool ok = false;
    // A number too large for an int is no uid: name then stays whole, digits and colon included,
    // and counts as the node's name.
    const int uid = match.captured(1).toInt(&ok);
    if (!ok)
        return -1;
    name->remove(0, match.capturedLength(0));
    return uid;
}

// A value in brackets is a list: held without them. An empty string, or
// the reason the value is no well-formed list.
QString readListValue(NodeParameter *parameter)
{
    // A reference, so the brackets are removed in the parameter itself. "[3,4]" becomes "3,4" with
    // list set, "[]" an empty list, and "3,4" without brackets stays a plain value. The items are
    // not split or checked here.
    QString &value = parameter->value;
    const bool opens = value.startsWith(QLatin1Char('['));
    const bool closes = value.endsWith(QLatin1Char(']'));
    if (!opens && !closes)
        return {};
    // One bracket without its partner, as in "[3,4", is refused instead of being passed on as a
    // plain value.
    if (!opens || !closes || value.size() < 2)
        return QStringLiteral("a list is written [A,B,...]");
    value = value.mid(1, value.size() - 2);
    // By now the outer pair is gone, so a bracket still found means a nested or second list, as in
    // "[1,[2]]". The value is already changed at this point; the caller drops the parameter when a
    // reason comes back.
    if (value.contains(QLatin1Char('[')) || value.contains(QLatin1Char(']')))
        return QStringLiteral("a list holds no brackets");
    parameter->list = true;
    return {};
}

// An empty string when text is [UID:]NODE.PROPERTY=VALUE, else the reason.
// The node's name ends at the last "." before the first "=": node names
// may hold dots, property names do not, and the value may hold anything.
QString readParameter(const QString &text, NodeParameter *parameter)
{
    // Take "7:a.b.speed=x=y": the first "=" ends the name "7:a.b.speed", the scope leaves tree 7
    // and "a.b.speed", and the last dot splits that into node "a.b" and property "speed". The
    // value is "x=y".
    const int equals = text.indexOf(QLatin1Char('='));
    if (equals < 0)
        return QStringLiteral("no \"=\"");
    QString name = text.left(equals);
    // The scope has to come off before the dot is looked for, as this call shortens name and the
    // positions below count in the shortened text.
    parameter->tree = readTreeScope(&name);
    const int dot = name.lastIndexOf(QLatin1Char('.'));
    if (dot < 0)
        return QStringLiteral("no \".\" before the \"=\"");
    // A dot at either end leaves one side empty: ".speed=1" has no node and "Door.=1" no property.
    // An empty value, as in "Door.speed=", passes.
    if (dot == 0)
        return QStringLiteral("no node name before the \".\"");
    if (dot == name.size() - 1)
        return QStringLiteral("no property name between the \".\" and the \"=\"");
    parameter->node = name.left(dot);
    parameter->property = name.mid(dot + 1);
    parameter->value = text.mid(equals + 1);
    return readListValue(parameter);
}

// Returns an empty string when the file can be opened for reading, else the reason. The contents
// are not looked at. It serves the document and the --load-learning file alike, so the callers put
// the option's name in front.
QString documentProblem(const QString &path)
{
    const QFileInfo info(path);
    if (!info.exists())
        return QStringLiteral("no such file");
    // Before any open: opening a FIFO for reading would block.
    if (!info.isFile())
        return QStringLiteral("not a regular file");
    // Opening is the real test of the rights; the file is closed again when the function returns.
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return QStringLiteral("cannot be read: ") + file.errorString();
    return {};
}

// Gives a complete error line, prefix included, because prepareOutputDirectory() returns it to its
// caller as it is.
QString outputError(const QString &path, const QString &reason)
{
    return errorLine(QStringLiteral("--out %1: %2").arg(quoted(path), reason));
}

// path itself when it exists, else its nearest ancestor that does.
QString nearestExisting(QString path)
{
    // With only /r present, "/r/a/b" goes to "/r/a" and then "/r". The root is its own parent,
    // which would keep the loop going forever without the test below. A relative path turns
    // absolute at its first step up.
    while (!QFileInfo::exists(path)) {
        const QString parent = QFileInfo(path).absolutePath();
        if (parent == path)
            break;
        path = parent;
    }
    return path;
}

// What stands in the way of making files in path, judged without making
// anything: an existing directory must be writable; a missing one needs
// its nearest existing ancestor to be a writable directory.
QString outputProblem(const QString &path)
{
    // An empty result is a forecast, not a guarantee: the directory can change before
    // prepareOutputDirectory() makes it and tries a file in it.
    const QFileInfo info(path);
    if (info.exists()) {
        if (!info.isDir())
            return QStringLiteral("not a directory");
        if (!info.isWritable())
            return QStringLiteral("not writable");
        return {};
    }
    // The search starts at the parent, since path itself is known to be missing. For
    // "notes.txt/a", where notes.txt is a file, it stops at that file and the directory test
    // refuses it.
    const QFileInfo ancestor(nearestExisting(info.absolutePath()));
    if (!ancestor.isDir())
        return QStringLiteral("cannot be made: %1 is not a directory").arg(quoted(ancestor.filePath()));
    if (!ancestor.isWritable())
        return QStringLiteral("cannot be made: %1 is not writable").arg(quoted(ancestor.filePath()));
    return {};
}

// FIGURE=UID into options; an empty string or the error line's text.
QString readFigureTree(const QString &text, RunOptions *options)
{
    // The text is cut at the first "=", so "guard=7" gives "guard" and 7, while "guard=7=8" leaves
    // "7=8", which is no number.
    const QString figure = text.section(QLatin1Char('='), 0, 0);
    const QString uidText = text.section(QLatin1Char('='), 1);
    bool ok = false;
    const int uid = uidText.toInt(&ok, 10);
    // The form is judged before the figure's name, so "cat=x" is reported for its form and "cat=7"
    // for the unknown figure. Uid 0 is allowed. When a figure is given twice, the later uid
    // replaces the earlier.
    if (!text.contains(QLatin1Char('=')) || !ok || uid < 0)
        return QStringLiteral("--tree: expected FIGURE=UID (player or guard, a tree's uid), got %1").arg(quoted(text));
    if (figure == QLatin1String("player"))
        options->playerTree = uid;
    else if (figure == QLatin1String("guard"))
        options->guardTree = uid;
    else
        return QStringLiteral("--tree %1: no figure %2 (player or guard)").arg(quoted(text), quoted(figure));
    return {};
}

// "--trace" alone traces every game: the parser wants a value, so a
// "--trace" not followed by a list of games is given "all".
QStringList withTraceValue(const QStringList &arguments)
{
    // Decides whether the next argument belongs to --trace. "--trace 5,17" stays as it is,
    // "--trace --out d" becomes "--trace=all --out d", and so does a --trace at the very end.
    // "--trace=5" is one argument and passes untouched.
    static const QRegularExpression games(QStringLiteral("^(all|[0-9]+(,[0-9]+)*)$"));
    QStringList given;
    for (int i = 0; i < arguments.size(); ++i) {
        // The end of the list is tested first, so that at(i + 1) is never asked for an argument
        // that does not exist.
        const bool bare = arguments.at(i) == QLatin1String("--trace")
                          && (i + 1 == arguments.size() || !games.match(arguments.at(i + 1)).hasMatch());
        given << (bare ? QStringLiteral("--trace=all") : arguments.at(i));
    }
    return given;
}

// Needs options->lockstep to be settled, which is why readEngine() reaches it last, through
// readLearningValues().
QString readTraceValues(const Parser &p, RunOptions *options)
{
    const QCommandLineParser &parser = p.parser;
    options->trace = parser.isSet(p.trace);
    if (!options->trace)
        return {};
    if (!options->lockstep)
        return QStringLiteral("--trace: needs the deterministic engine (--lockstep, the default of a batch run; not --free): a trace is of a deterministic run");
    // For "all" the list of games stays empty and only the trace flag is set; an empty traceGames
    // with trace on therefore stands for every game.
    const QString text = parser.value(p.trace);
    if (text == QLatin1String("all"))
        return {};
    // The numbers are checked here although withTraceValue() has a pattern for them: "--trace=5,x"
    // never meets that pattern, and "0" fits it but is no game's number.
    for (const QString &number : text.split(QLatin1Char(','))) {
        int game = 0;
        if (!readCount(number, &game))
            return QStringLiteral("--trace: expected game numbers from 1 as 5,17, got %1").arg(quoted(text));
        options->traceGames << game;
    }
    return {};
}

// Both file names are taken over as text. The one to load has to be readable now, so a mistyped
// name ends the program before games are played; the one to save is only required not to be empty.
QString readLearningValues(const Parser &p, RunOptions *options)
{
    const QCommandLineParser &parser = p.parser;
    if (parser.isSet(p.loadLearning)) {
        options->loadLearning = parser.value(p.loadLearning);
        const QString problem = documentProblem(options->loadLearning);
        if (!problem.isEmpty())
            return QStringLiteral("--load-learning %1: %2").arg(quoted(options->loadLearning), problem);
    }
    if (parser.isSet(p.saveLearning)) {
        options->saveLearning = parser.value(p.saveLearning);
        if (options->saveLearning.isEmpty())
            return QStringLiteral("--save-learning: expected a file, got \"\"");
    }
    options->freezeLearning = parser.isSet(p.freezeLearning);
    // The trace's check closes the chain of readers, so its reason becomes the result of the whole
    // chain.
    return readTraceValues(p, options);
}

// --speed's value into options; an empty string or the error line's text.
// A speed so small that a step would last more than an hour is no pace to
// play at (and its step time would not fit the timers).
QString readSpeed(const QString &text, RunOptions *options)
{
    // Tested before the conversion, as "max" is no number. options->speed then keeps its default
    // and maxSpeed alone tells the two apart.
    if (text == QLatin1String("max")) {
        options->maxSpeed = true;
        return {};
    }
    bool ok = false;
    const double speed = text.toDouble(&ok);
    if (!ok || !std::isfinite(speed) || speed <= 0)
        return QStringLiteral("--speed: expected a number above 0 or \"max\", got %1").arg(quoted(text));
    constexpr double longestStepMs = 3600.0 * 1000.0;
    // A step lasts normalStepMs / speed, so the least speed is the one that makes this an hour.
    // Were the normal step 360 ms, it would be 360 / 3600000 = 0.0001. The divisor is a double, so
    // the quotient is not cut to 0.
    const double least = Pace::normalStepMs / longestStepMs;
    if (speed < least)
        return QStringLiteral("--speed: %1 gives a step of more than an hour; expected at least %2")
            .arg(quoted(text))
            .arg(least, 0, 'g', 3);
    options->speed = speed;
    return {};
}

// A batch run is deterministic unless --free asks for real time; the
// window plays in real time unless --lockstep asks otherwise. Then the
// learning and trace options, which depend on it.
QString readEngine(const Parser &p, RunOptions *options)
{
    // "--games 50" alone gives lockstep, "--games 50 --free" real time; with neither --games nor
    // --headless it is real time unless --lockstep is given. Giving both is refused, so neither
    // silently wins.
    const bool lockstep = p.parser.isSet(p.lockstep);
    const bool free = p.parser.isSet(p.free);
    if (lockstep && free)
        return QStringLiteral("--lockstep and --free: give one of them");
    // Reads games and headless from options, not from the parser, so readValues() must have stored
    // them before it calls this function.
    const bool batch = options->games > 0 || options->headless;
    options->lockstep = lockstep || (batch && !free);
    // The trace asks which engine plays.
    return readLearningValues(p, options);
}

// Reads the parser's values into options; an empty string or the error
// line's text. Checks in the order of the help.
QString readValues(const Parser &p, RunOptions *options)
{
    // Stops at the first problem and leaves options half filled; parse() then throws them away. An
    // option not given leaves the default of RunOptions, except the switches, which are written
    // either way.
    const QCommandLineParser &parser = p.parser;
    if (parser.isSet(p.document))
        options->document = parser.value(p.document);
    if (parser.isSet(p.out)) {
        options->outputDirectory = parser.value(p.out);
        if (options->outputDirectory.isEmpty())
            return QStringLiteral("--out: expected a directory, got \"\"");
    }
    options->force = parser.isSet(p.force);
    options->headless = parser.isSet(p.headless);
    options->screenshots = !parser.isSet(p.noScreenshots);
    // readCount() runs only when the option is set, and writes straight into the field. Without
    // --games the field keeps its default, and readEngine() counts a value above 0 as a batch.
    if (parser.isSet(p.games) && !readCount(parser.value(p.games), &options->games))
        return countError("--games", parser.value(p.games));
    if (parser.isSet(p.speed)) {
        const QString problem = readSpeed(parser.value(p.speed), options);
        if (!problem.isEmpty())
            return problem;
    }
    // Kept apart from the seed itself, since 0 is a valid seed. parse() draws one from the clock
    // when this stays false.
    options->seedGiven = parser.isSet(p.seed);
    if (options->seedGiven && !readSeed(parser.value(p.seed), &options->seed))
        return QStringLiteral("--seed: expected a whole number from 0 to 4294967295, got %1").arg(quoted(parser.value(p.seed)));
    if (parser.isSet(p.maxSteps) && !readCount(parser.value(p.maxSteps), &options->maxSteps))
        return countError("--max-steps", parser.value(p.maxSteps));
    // Parameters are kept in the order given, repeated ones included; nothing is merged here.
    // Whether a node of that name exists can be told only once the document is read, which is the
    // job of unknownNodeError().
    for (const QString &text : parser.values(p.param)) {
        NodeParameter parameter;
        const QString reason = readParameter(text, &parameter);
        if (!reason.isEmpty())
            return QStringLiteral("--param: expected [UID:]NODE.PROPERTY=VALUE, got %1 (%2)").arg(quoted(text), reason);
        options->parameters << parameter;
    }
    for (const QString &text : parser.values(p.tree)) {
        const QString problem = readFigureTree(text, options);
        if (!problem.isEmpty())
            return problem;
    }
    options->quiet = parser.isSet(p.quiet);
    options->verbose = parser.isSet(p.verbose);
    if (options->quiet && options->verbose)
        return QStringLiteral("--quiet and --verbose: give one of them");
    options->plots = parser.isSet(p.plots);
    // Has to stay last: the engine depends on the games and headless values read above.
    return readEngine(p, options);
}

// The filter that was in place before quietFilter(), which calls it first; null until
// applyBeforeApplication() has installed the quiet one.
QLoggingCategory::CategoryFilter previousFilter = nullptr;
// Guards against a second installation. That would return quietFilter() and quietHandler()
// themselves as the previous ones, and each would then call itself without end.
bool quietInstalled = false;

QtMessageHandler previousHandler = nullptr;

// Quiet, the toolkit's own remarks (a platform that cannot do this or
// that) stay off standard error too; critical messages still pass.
void quietHandler(QtMsgType type, const QMessageLogContext &context, const QString &message)
{
    // Debug, info and warning messages are dropped whatever their category; critical and fatal
    // ones go on to the handler that was there before.
    if ((type == QtCriticalMsg || type == QtFatalMsg) && previousHandler)
        previousHandler(type, context, message);
}

// Qt calls this for the categories that exist when it is installed and again for each one created
// later, so it does not matter which come first.
void quietFilter(QLoggingCategory *category)
{
    // The earlier filter goes first, because it may switch debug output on by its own rules; what
    // is switched off below then has the last word.
    if (previousFilter)
        previousFilter(category);
    const char *name = category->categoryName();
    // The names are compared whole, so a category called "chase.x" would not be silenced here.
    if (qstrcmp(name, "bough") == 0 || qstrcmp(name, "chase") == 0) {
        category->setEnabled(QtDebugMsg, false);
        category->setEnabled(QtInfoMsg, false);
    }
}

// --check [FILE] and --dump-trees OUTPUT read the document and end; they
// take no option of a run. The document's problems are the action's to
// report, with its own exit codes.
Result documentAction(const Parser &p)
{
    // Reached when at least one of the two options is set, so with --check absent it has to be
    // --dump-trees.
    const QCommandLineParser &parser = p.parser;
    if (parser.isSet(p.check) && parser.isSet(p.dumpTrees))
        return failWith(QStringLiteral("--check and --dump-trees: give one of them"));
    const bool checking = parser.isSet(p.check);
    const QStringList files = parser.positionalArguments();
    // --check takes one positional argument and --dump-trees none, so the index names the first
    // one too many: for "--check a.xml b.xml" two is more than one, and at(1) is "b.xml".
    if (files.size() > (checking ? 1 : 0))
        return failWith(QStringLiteral("unexpected argument %1").arg(quoted(files.at(checking ? 1 : 0))));
    // optionNames() holds the options really given. Any outside the short list is refused by name
    // instead of being ignored, so a new option is refused here until it is added to the test.
    // --counts passes with --dump-trees alone.
    for (const QString &name : parser.optionNames()) {
        const bool countsOfDump = !checking && name == QLatin1String("counts");
        if (name != QLatin1String("check") && name != QLatin1String("dump-trees") && name != QLatin1String("document")
            && !countsOfDump)
            return failWith(QStringLiteral("--%1 is no option of %2").arg(name, checking ? QStringLiteral("--check") : QStringLiteral("--dump-trees")));
    }
    Result result;
    result.action = checking ? Result::Check : Result::DumpTrees;
    result.exitCode = 0;
    if (parser.isSet(p.document))
        result.options.document = parser.value(p.document);
    // A positional argument can only belong to --check at this point, as the count above has
    // already refused one for --dump-trees; that is why the message names --check.
    if (!files.isEmpty()) {
        if (parser.isSet(p.document))
            return failWith(QStringLiteral("--check: give the document as FILE or as --document, not both"));
        result.options.document = files.constFirst();
    }
    if (!checking) {
        // An empty target is refused because "-" is the way to ask for standard output. The counts
        // file is optional and stays empty when not given.
        result.dumpTarget = parser.value(p.dumpTrees);
        result.countsFile = parser.value(p.counts);
        if (result.dumpTarget.isEmpty())
            return failWith(QStringLiteral("--dump-trees: expected a file or \"-\", got \"\""));
    }
    return result;
}

// The recorded run's options, as its own command line gave them, taken
// over by what a replay of its game needs.
Result replayedRun(const QString &runDirectory, const RecordedRun &run)
{
    // The recorded line passes the same checks as a fresh one, so its document must still be
    // readable and its output directory usable. A line that does not lead to a run, such as one
    // with --help, is refused below; the inner "chase: " is cut off there because failWith() adds
    // its own.
    Result result = parse(run.arguments);
    if (result.action != Result::Run)
        return failWith(QStringLiteral("--replay %1: the run's command line: %2")
                            .arg(quoted(runDirectory), result.text.startsWith(QLatin1String("chase: ")) ? result.text.mid(7) : result.text));
    // The hash is taken after parsing, as the document's path comes from the recorded options.
    // Another document would lead to other games under the same seed.
    if (RecordedRun::sha256Of(result.options.document) != run.documentSha256)
        return failWith(QStringLiteral("--replay %1: %2 is not the document the run read (its SHA-256 differs)")
                            .arg(quoted(runDirectory), quoted(result.options.document)));
    // A run without --seed drew one and recorded it.
    if (run.hasSeed)
        result.options.seed = run.seed;
    return result;
}

// A replay's pace on screen: X times the normal one, or 0 for "max". The
// games themselves go by the run's own --speed.
bool readReplaySpeed(const QString &text, double *speed)
{
    // Unlike readSpeed() this sets no least pace. A given "0" is refused, which leaves 0 free to
    // stand for "max".
    bool ok = false;
    const double value = text.toDouble(&ok);
    if (text == QLatin1String("max"))
        *speed = 0;
    else if (ok && std::isfinite(value) && value > 0)
        *speed = value;
    else
        return false;
    return true;
}

// --replay RUN_DIR --game N [--headless --out DIR] [--speed X] [--quiet].
Result replayAction(const Parser &p, const QStringList &arguments)
{
    const QCommandLineParser &parser = p.parser;
    // A replay takes its settings from the recorded run, so an option that would change the games,
    // such as --seed or --param, is refused here rather than overridden silently.
    static const QStringList allowed{"replay", "game", "headless", "out", "speed", "quiet"};
    for (const QString &name : parser.optionNames()) {
        if (!allowed.contains(name))
            return failWith(QStringLiteral("--%1 is no option of --replay").arg(name));
    }
    const QString runDirectory = parser.value(p.replay);
    // readCount() ensures a number of at least 1, and the comparison with run.games below sets the
    // upper end.
    int game = 0;
    if (!parser.isSet(p.game) || !readCount(parser.value(p.game), &game))
        return failWith(QStringLiteral("--replay: needs --game N, the number of a game of the run"));
    const bool headless = parser.isSet(p.headless);
    // The window's replay can do without a directory, but headless the files are the replay's
    // whole result.
    if (headless && !parser.isSet(p.out))
        return failWith(QStringLiteral("--replay --headless: needs --out DIR for the game's results"));
    RecordedRun run;
    const QString unreadable = RecordedRun::read(runDirectory, &run);
    if (!unreadable.isEmpty())
        return failWith(QStringLiteral("--replay %1: %2").arg(quoted(runDirectory), unreadable));
    // Playing again relies on the same seed giving the same games, which does not hold for a run
    // on real time.
    if (!run.deterministic)
        return failWith(QStringLiteral("--replay %1: not a deterministic run (the lockstep clock kept throughout, not --free): its games cannot be played again").arg(quoted(runDirectory)));
    if (game > run.games)
        return failWith(QStringLiteral("--replay %1: the run recorded %2 games, there is no game %3").arg(quoted(runDirectory)).arg(run.games).arg(game));
    // A failed Result is passed on unchanged, since it already holds its own error line and exit
    // code.
    Result result = replayedRun(runDirectory, run);
    if (result.action != Result::Run)
        return result;
    RunOptions &options = result.options;
    // From here on the recorded options are narrowed to one game. What is not overridden, such as
    // the seed, the parameters and the trees, stays as recorded, because the game depends on it.
    options.replayGame = game;
    options.replayArguments = arguments;
    // Headless with --game 5 the run ends after game 5, the first four being played to reach the
    // same state; in the window 0 sets no such end.
    options.games = headless ? game : 0;
    options.headless = headless;
    // Quiet if either the recorded run or this command line asked for it.
    options.quiet = options.quiet || parser.isSet(p.quiet);
    options.screenshots = false;
    options.plots = false;
    // Cleared so that a replay does not overwrite the learned state the recorded run saved.
    options.saveLearning.clear();
    // Set directly, without readTraceValues(): the run is known to be deterministic by now. Just
    // the replayed game is listed, so the ones played before it are left out of the trace.
    options.trace = headless;
    options.traceGames = {game};
    // Empty: the window's replay keeps its rows in a directory of its own.
    options.outputDirectory = parser.value(p.out);
    // Goes into replaySpeed and leaves options.speed as the recorded run had it.
    if (parser.isSet(p.speed) && !readReplaySpeed(parser.value(p.speed), &options.replaySpeed))
        return failWith(QStringLiteral("--speed: expected a number above 0 or \"max\", got %1").arg(quoted(parser.value(p.speed))));
    // The directory judged here is the one given with --replay; the recorded run's own was judged
    // inside replayedRun().
    if (!options.outputDirectory.isEmpty()) {
        const QString outputReason = outputProblem(options.outputDirectory);
        if (!outputReason.isEmpty())
            return exitWith(outputError(options.outputDirectory, outputReason), 2);
    }
    return result;
}

} // namespace

// Help is looked at after the parser has accepted the arguments, so "--help --nonsense" is an
// error, while "--help --games x" still shows the help, as values are read later.
Result parse(const QStringList &arguments)
{
    Parser p;
    if (!p.parser.parse(withTraceValue(arguments)))
        return failWith(p.parser.errorText());
    if (p.parser.isSet(p.help))
        return exitWith(p.helpText(), 0);
    if (p.parser.isSet(p.version))
        return exitWith(QStringLiteral("chase " CHASE_VERSION "\n"), 0);
    // These actions and the replay leave here because they have their own lists of permitted
    // options; the checks below are for an ordinary run.
    if (p.parser.isSet(p.check) || p.parser.isSet(p.dumpTrees))
        return documentAction(p);
    if (p.parser.isSet(p.replay))
        return replayAction(p, arguments);
    // Replays have left already, so a --game seen here has no run to refer to. The same holds for
    // --counts below and --dump-trees.
    if (p.parser.isSet(p.game))
        return failWith(QStringLiteral("--game: goes with --replay only"));
    if (!p.parser.positionalArguments().isEmpty())
        return failWith(QStringLiteral("unexpected argument %1").arg(quoted(p.parser.positionalArguments().constFirst())));
    if (p.parser.isSet(p.counts))
        return failWith(QStringLiteral("--counts: goes with --dump-trees only"));

    Result result;
    result.action = Result::Run;
    RunOptions &options = result.options;
    const QString problem = readValues(p, &options);
    if (!problem.isEmpty())
        return failWith(problem);
    // Tells a bare "chase" from a call with options; the early return below depends on it.
    options.anyOption = !p.parser.optionNames().isEmpty();
    if (!options.seedGiven)
        options.seed = seedFromClock();
    // A plain start is not stopped here over its document or directory; neither has been examined
    // when this returns.
    if (!options.anyOption)
        return result;

    // Read after the other values, so a bad option is reported before the maze's problems. The
    // problems are whole lines of their own, hence exitWith() without the "chase: " prefix.
    if (p.parser.isSet(p.maze)) {
        options.mazeFile = p.parser.value(p.maze);
        QStringList problems;
        if (!MazeLayout::read(options.mazeFile, &options.maze, &problems))
            return exitWith(problems.join(QLatin1Char('\n')), 2);
    }
    const QString documentReason = documentProblem(options.document);
    if (!documentReason.isEmpty())
        return failWith(QStringLiteral("--document %1: %2").arg(quoted(options.document), documentReason));
    // Judged before anything is played, so a run does not find out at its end that its results
    // have nowhere to go.
    const QString outputReason = outputProblem(options.outputDirectory);
    if (!outputReason.isEmpty())
        return exitWith(outputError(options.outputDirectory, outputReason), 2);
    return result;
}

// Prints for an Exit result alone; for the other actions it just returns the code they carry.
int report(const Result &result)
{
    if (result.action == Result::Exit) {
        FILE *stream = result.exitCode == 0 ? stdout : stderr;
        QByteArray text = result.text.toLocal8Bit();
        // The help and version texts end with a newline already, the error lines do not; this
        // gives both exactly one at the end.
        if (!text.endsWith('\n'))
            text += '\n';
        std::fputs(text.constData(), stream);
        std::fflush(stream);
    }
    return result.exitCode;
}

// Qt reads these variables while the application object is being made, so setting them afterwards
// has no effect. A value the user has set is left alone.
void applyBeforeApplication(const RunOptions &options)
{
    if (options.headless && qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // Qt's own event loop wakes once for any number of posted events; the
    // GLib one writes to its wake-up descriptor at every post, which a
    // deterministic run without a window (a few posts a tick) pays for in
    // system calls.
    if (options.headless && options.lockstep && qEnvironmentVariableIsEmpty("QT_NO_GLIB"))
        qputenv("QT_NO_GLIB", "1");
    // The previous filter and handler are kept for the quiet ones to pass on to. A later call
    // without quiet does not restore them.
    if (options.quiet && !quietInstalled) {
        quietInstalled = true;
        previousFilter = QLoggingCategory::installFilter(quietFilter);
        previousHandler = qInstallMessageHandler(quietHandler);
    }
}

// Called with the names found in the document once that is read. It reports the first parameter
// whose node is missing, as a complete error line, or returns an empty string. The tree's uid and
// the property are not checked here.
QString unknownNodeError(const RunOptions &options, const QStringList &nodeNames)
{
    for (const NodeParameter &parameter : options.parameters) {
        if (!nodeNames.contains(parameter.node)) {
            return errorLine(QStringLiteral("--param %1: no node named %2 in %3")
                                 .arg(quoted(parameter.text()), quoted(parameter.node), quoted(options.document)));
        }
    }
    return {};
}

// Makes the directory with its missing parents and proves that a file can be made in it. Returns
// an empty string or a complete error line. On failure it removes the levels it made itself. It
// does not look for the files of an earlier run.
QString prepareOutputDirectory(const RunOptions &options)
{
    const QString &given = options.outputDirectory;
    // Made absolute and clean so that going up by absolutePath() meets the existing ancestor
    // exactly; a trailing slash would otherwise list the last level twice.
    const QString path = QDir::cleanPath(QFileInfo(given).absoluteFilePath());
    QStringList missing;
    const QString existing = nearestExisting(path);
    // For "/r/a/b" with only /r present this visits "/r/a/b" and "/r/a"; prepending turns them
    // round, so a parent is made before its child. Nothing is listed when the path exists.
    for (QString level = path; level != existing; level = QFileInfo(level).absolutePath())
        missing.prepend(level);

    QStringList made;
    // Goes backwards, deepest level first, because rmdir removes only empty directories. For the
    // same reason a level in which someone else has put a file meanwhile stays.
    auto removeMade = [&made] {
        for (auto level = made.crbegin(); level != made.crend(); ++level)
            QDir().rmdir(*level);
    };
    // The mode 0777 is narrowed by the process's umask, as usual for new directories.
    for (const QString &level : std::as_const(missing)) {
        // QDir::mkdir gives no reason when it fails. A level that another
        // run made meanwhile (runs started at once under one new folder)
        // is as good as one made here, but not this run's to remove.
        if (::mkdir(QFile::encodeName(level).constData(), 0777) != 0) {
            if (errno == EEXIST && QFileInfo(level).isDir())
                continue;
            // Taken before removeMade(), whose own system calls may change errno.
            const QString reason = qt_error_string(errno);
            removeMade();
            return outputError(given, QStringLiteral("cannot be made: ") + reason);
        }
        // Noted only after mkdir succeeded, so removeMade() never touches a directory that was
        // there before.
        made << level;
    }
    // Catches a path that exists as something else, such as a file: no level was missing then, and
    // the loop above had nothing to fail on.
    if (!QFileInfo(path).isDir())
        return outputError(given, QStringLiteral("not a directory"));
    // A real file is the surest test, since permission bits do not show a read-only file system,
    // for one. The X's become a unique name, so runs sharing the directory do not collide, and the
    // file is deleted when probe goes out of scope.
    QTemporaryFile probe(QDir(path).filePath(QStringLiteral(".chase-probe-XXXXXX")));
    if (!probe.open()) {
        // When the probe cannot be opened it leaves no file behind, so the directories made above
        // are still empty and can be removed.
        const QString reason = probe.errorString();
        removeMade();
        return outputError(given, QStringLiteral("not writable: ") + reason);
    }
    return {};
}

} // namespace CommandLine
