/*
 * Carries a run of games from its command line to its result files. check() tries the document and
 * the options on a brain of its own and gives an exit code before anything is played. After open()
 * has opened the two tables, attach() ties the run to a scene, whose every ended game goes through
 * record() into the tables, the summary and the interest history. finish() then gathers what is
 * known only at the end and writes the summary. Errors during the run do not stop it:
 * reportError() counts them, and exitCode() turns the count into the result.
 */
#include "batchrun.h"

#include <QLoggingCategory>
#include <QWidget>

#include <cstdio>

#include "btbrain.h"
#include "commandline.h"
#include "documentfile.h"
#include "enemy.h"
#include "game.h"
#include "gametrace.h"
#include "learningstate.h"
#include "nodeparameters.h"
#include "plots.h"
#include "scenario.h"
#include "scenarioset.h"

BatchRun::BatchRun(const RunOptions &options, const QStringList &arguments, const QByteArray &document,
                   QObject *parent)
    : QObject(parent), options(options), table(options.outputPath(QStringLiteral("results.csv"))),
      weights(options.outputPath(QStringLiteral("weights.csv"))),
      interest(InterestHistory::parametersFor(options))
{
    summary.setArguments(arguments);
    summary.setDocument(options.document, document);
    summary.setSeed(options.seed, options.seedGiven);
    summary.setGamesRequested(options.games);
    if (!options.mazeFile.isEmpty())
        summary.setExtra(QStringLiteral("maze"), options.mazeFile);
    // Unbuffered, so that a progress line shows at once, even before its newline.
    errorOutput.open(stderr, QIODevice::WriteOnly | QIODevice::Unbuffered);
}

namespace {

// What the library's reader says while a document is read, whatever the
// logging rules: the problems of a document, each naming its line. (Node
// types may remark on what they were given, a selector without weights
// for one; that is no problem of the document.)
QStringList *collected = nullptr;
// A filter is a plain function without data of its own, so the one it replaces has to be kept
// here. It is still null while installFilter() runs the new filter over the categories already
// known, because the old one is only assigned from the return value; hence the test in
// everyReaderLine().
QLoggingCategory::CategoryFilter previousFilter = nullptr;

// Stands in for the whole process's message handler: messages of other categories that arrive
// meanwhile are dropped, not passed on.
void collect(QtMsgType, const QMessageLogContext &context, const QString &message)
{
    const char *category = context.category ? context.category : "";
    if (collected && qstrcmp(category, "bough") == 0)
        collected->append(message);
}

void everyReaderLine(QLoggingCategory *category)
{
    if (previousFilter)
        previousFilter(category);
    const char *name = category->categoryName();
    if (qstrcmp(name, "bough") == 0)
        category->setEnabled(QtDebugMsg, true);
}

// Builds the brain with handler and filter swapped, and returns the lines caught. Both swaps are
// process-wide and rest on the globals above, so two calls must not overlap.
QStringList readingProblems(const QString &text, std::unique_ptr<btBrain> *brain)
{
    QStringList lines;
    collected = &lines;
    const QtMessageHandler previousHandler = qInstallMessageHandler(collect);
    previousFilter = QLoggingCategory::installFilter(everyReaderLine);
    brain->reset(new btBrain(text));
    // Undone in the reverse order. The pointer to lines has to be cleared before the return, since
    // lines is local to this call.
    QLoggingCategory::installFilter(previousFilter);
    previousFilter = nullptr;
    qInstallMessageHandler(previousHandler);
    collected = nullptr;
    return lines;
}

// For check(), whose exit code already tells of the failure; once a run is under way,
// reportError() is used, which also counts.
void printError(const QString &line)
{
    std::fputs((line + QLatin1Char('\n')).toLocal8Bit().constData(), stderr);
}

QString quoted(const QString &text)
{
    return QLatin1Char('"') + text + QLatin1Char('"');
}

} // namespace

// Returns 0 when the run may start, 2 for an option or file that cannot be used, and 1 for a
// document with reading problems. The brain made here serves the trial only and goes away on
// return.
int BatchRun::check(const RunOptions &options, QByteArray *document)
{
    const DocumentFile::Result read = DocumentFile::read(options.document);
    if (read.outcome != DocumentFile::Outcome::Read) {
        printError(QStringLiteral("chase: --document %1: %2").arg(quoted(options.document), read.reason));
        return 2;
    }
    // The raw bytes, at most maxBytes of them, beside the decoded text in read.text; *document
    // keeps its old value if this open fails.
    QFile file(options.document);
    if (file.open(QIODevice::ReadOnly))
        *document = file.read(DocumentFile::maxBytes);

    std::unique_ptr<btBrain> brain;
    const QStringList problems = readingProblems(read.text, &brain);
    // The first parameter that cannot be applied ends the check; the ones before it stay applied,
    // so the steps below see the brain with all parameters in place.
    for (const NodeParameter &parameter : options.parameters) {
        const QString reason = NodeParameters::apply(brain.get(), parameter);
        if (!reason.isEmpty()) {
            printError(QStringLiteral("chase: --param %1: %2 in %3").arg(quoted(parameter.text()), reason, quoted(options.document)));
            return 2;
        }
    }
    if (const int exitCode = checkFigureTrees(options, brain.get()))
        return exitCode;
    if (const int exitCode = checkLearning(options, brain.get()))
        return exitCode;
    // Only a run with a fixed number of games insists on a clean reading; with games at 0 the
    // problems are passed over here. Coming after the option checks, this leaves a bad option its
    // exit code 2 even when the document has problems too.
    if (options.games > 0 && !problems.isEmpty()) {
        for (const QString &problem : problems)
            printError(QStringLiteral("chase: %1: %2").arg(options.document, problem));
        printError(QStringLiteral("chase: %1: %2 reading problem%3; a batch run needs a document without any")
                       .arg(options.document)
                       .arg(problems.size())
                       .arg(problems.size() == 1 ? QString() : QStringLiteral("s")));
        return 1;
    }
    // Left to the end, so that a run refused above never gets as far as preparing its output
    // directory.
    const QString outputProblem = CommandLine::prepareOutputDirectory(options);
    if (!outputProblem.isEmpty()) {
        printError(outputProblem);
        return 2;
    }
    return 0;
}

int BatchRun::checkFigureTrees(const RunOptions &options, btBrain *brain)
{
    const QList<QPair<QString, int>> chosen{{QStringLiteral("player"), options.playerTree},
                                            {QStringLiteral("guard"), options.guardTree}};
    for (const auto &[figure, uid] : chosen) {
        // A negative uid means that no tree was chosen for the figure; 0 is looked up like any
        // other.
        if (uid >= 0 && !brain->getBehaviorTree(uid)) {
            printError(QStringLiteral("chase: --tree %1=%2: no tree with uid %2 in %3").arg(figure).arg(uid).arg(quoted(options.document)));
            return 2;
        }
    }
    return 0;
}

int BatchRun::checkLearning(const RunOptions &options, btBrain *brain)
{
    // These are warnings: they are printed but leave the exit code alone.
    for (const QString &line : LearningState::overriddenWeightWarnings(brain, options.parameters, options.freezeLearning))
        printError(line);
    if (options.loadLearning.isEmpty())
        return 0;
    // Loading into the trial brain shows an unusable file before the first game instead of in the
    // middle of the run.
    const QString problem = LearningState::load(brain, options.loadLearning);
    if (problem.isEmpty())
        return 0;
    printError(QStringLiteral("chase: --load-learning %1: %2").arg(quoted(options.loadLearning), problem));
    return 2;
}

BatchRun::~BatchRun() = default;

// The weights table is not tried when the results table fails, so errorString() looks at the
// results table first.
bool BatchRun::open()
{
    return table.open() && weights.open();
}

QString BatchRun::errorString() const
{
    return table.errorString().isEmpty() ? weights.errorString() : table.errorString();
}

// To be called once the tables are open and before the first game ends, since a game that ended
// earlier would not reach record(). The wall time in the summary counts from here.
void BatchRun::attach(Game *scene, QWidget *shown)
{
    game = scene;
    window = shown;
    terminal = ProgressLine::styleOf(2) == ProgressLine::Style::Terminal;
    progress = std::make_unique<ProgressLine>(&errorOutput, terminal ? ProgressLine::Style::Terminal : ProgressLine::Style::Plain,
                                              options.games, options.quiet);
    wallClock.start();
    connect(scene, &Game::gameEnded, this, &BatchRun::record);
    if (options.trace) {
        trace = new GameTrace(scene, options.outputPath(QStringLiteral("trace.jsonl")), options.traceGames, this);
        // A trace that cannot be opened costs the run its exit code 0, but the games go on.
        if (!trace->open())
            reportError(QStringLiteral("chase: --trace: ") + trace->errorString());
    }
}

// Takes in one ended game. Results that come after finish() are ignored, as the summary is already
// closed by then.
void BatchRun::record(const GameResult &result)
{
    if (finished)
        return;
    // Counted before the replay test, so games played only to reach the replay use up the
    // requested number too. With replayGame 3 and games 3, game 2 is counted and shown but gets no
    // row, and game 3 closes the window.
    ++recorded;
    // A replay's games before its own were played only to reach it.
    if (result.game < options.replayGame) {
        if (progress)
            progress->add(result);
        return;
    }
    // A row that cannot be written is reported for its own game, and the game still enters the
    // summary.
    if (!table.append(result))
        reportError(QStringLiteral("chase: game %1: %2").arg(result.game).arg(table.errorString()));
    // Every runner of the game has ended: the weights stand still.
    if (game && !weights.append(result.game, NodeParameters::selectorWeights(game->trees())))
        reportError(QStringLiteral("chase: game %1: %2").arg(result.game).arg(weights.errorString()));
    summary.add(result);
    interest.add(result);
    if (progress)
        progress->add(result);
    // With games at 0 there is no last game, and the run lasts until something else ends it.
    if (options.games > 0 && recorded >= options.games && window)
        window->close();
}

// Only the first call does anything. It needs the runners joined and the scene still alive,
// because the interest figures, weights and counts are read from the scene.
void BatchRun::finish()
{
    if (finished)
        return;
    finished = true;
    // The clock is not valid if attach() was never called; the time is then 0.
    summary.setWallTimeMs(wallClock.isValid() ? wallClock.elapsed() : 0);
    if (game && game->ss) {
        ScenarioSet *set = game->ss;
        summary.setFinalInterest({set->calculateInterest(), set->calculateChallengeLevel(),
                                  set->calculateBehavioralDiversity(), set->calculateSpatialDiversity()});
    }
    if (game) {
        summary.setSelectorWeights(NodeParameters::selectorWeights(game->trees()));
        // Every runner has been joined: the counts stand still.
        summary.setTreeCounts(NodeParameters::treeCounts(game->trees()));
        saveLearning();
    }
    // Log rows held back by a full disk get one more try; those still
    // held back are lost with the run.
    if (game && !game->writePendingLog())
        reportError(QStringLiteral("chase: %1 line(s) of %2 could not be written")
                        .arg(game->pendingLogLines())
                        .arg(options.outputPath(QStringLiteral("log.txt"))));
    if (options.lockstep)
        summary.setExtra(QStringLiteral("deterministic"), Enemy::lockstepKept());
    if (options.plots) {
        Scenario visits;
        interest.addVisitsTo(&visits);
        QString problem;
        if (!Plots::write(options.outputDirectory, interest.games(), &visits, &problem))
            reportError(QStringLiteral("chase: --plots: ") + problem);
    }
    if (trace && !trace->ok())
        reportError(QStringLiteral("chase: --trace: ") + trace->errorString());
    if (progress)
        progress->finish();
    summary.setExtra(QStringLiteral("published"), PublishedInterest::toJson(interest.published(), interest.parameters()));
    // Written last, when every setExtra() above has been made. Should this fail, only the exit
    // code and the error line tell of it.
    if (!summary.write(options.outputPath(QStringLiteral("summary.json"))))
        reportError(QStringLiteral("chase: ") + summary.errorString());
}

// Saves from the trees the games were played with, so it has to wait until no runner changes them;
// without a file name it does nothing.
void BatchRun::saveLearning()
{
    if (options.saveLearning.isEmpty() || !game)
        return;
    const QString problem = LearningState::save(game->trees(), options.saveLearning);
    if (!problem.isEmpty())
        reportError(QStringLiteral("chase: --save-learning %1: %2").arg(quoted(options.saveLearning), problem));
}

// One reported error is enough for 1, and later successes do not take it back. Ask after finish(),
// which can still add errors.
int BatchRun::exitCode() const
{
    return failures > 0 ? 1 : 0;
}

void BatchRun::reportError(const QString &line)
{
    ++failures;
    // On a line of its own, also when the progress line stands unfinished.
    errorOutput.write(((terminal ? QStringLiteral("\n") : QString()) + line + QLatin1Char('\n')).toLocal8Bit());
}
