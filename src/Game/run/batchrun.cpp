/*
 * Carries a run with options from its first checks to its exit code. The static check() reads the
 * document into one brain, changes that brain by the options and hands it over only if nothing was
 * refused. After that an object gathers the run's conditions, open() creates the tables, attach()
 * ties it to a scene, record() takes each ended game and finish() writes what is known only at the
 * end. Problems found by check() become its return value, while later ones go through
 * reportError(), which counts them for exitCode() and lets the run go on.
 */
#include "batchrun.h"

#include <QFileInfo>
#include <QJsonArray>
#include <QJsonObject>

#include <cstdio>

#include "btbrain.h"
#include "commandline.h"
#include "documentcheck.h"
#include "documentfile.h"
#include "enemy.h"
#include "game.h"
#include "gameevents.h"
#include "gametrace.h"
#include "learningstate.h"
#include "nodeparameters.h"
#include "interesthistory.h"
#include "outputfolder.h"
#include "runconditions.h"
#include "scenario.h"
#include "scenarioset.h"

// Fills in the part of the summary that is known before a game is played. Standard error is opened
// here and not in attach(), so reportError() already has its output if something fails in between.
BatchRun::BatchRun(const RunOptions &options, const QStringList &arguments, const Document &document,
                   QObject *parent)
    : QObject(parent), options(options), table(options.outputPath(QStringLiteral("results.csv"))),
      weights(options.outputPath(QStringLiteral("weights.csv"))),
      visits(options.outputPath(QStringLiteral("visits.csv")))
{
    summary.setArguments(arguments);
    summary.setDocument(options.document, document.bytes);
    if (!document.warnings.isEmpty())
        summary.setExtra(QStringLiteral("document_warnings"), QJsonArray::fromStringList(document.warnings));
    summary.setSeed(options.seed, options.seedGiven);
    summary.setGamesRequested(options.games);
    if (!options.mazeFile.isEmpty())
        summary.setExtra(QStringLiteral("maze"), options.mazeFile);
    recordConditions();
    errorOutput.open(stderr, QIODevice::WriteOnly | QIODevice::Unbuffered);
}

namespace {

// For the static checks, which run without an object: it writes the line but counts no failure, so
// the caller must return the exit code itself.
void printError(const QString &line)
{
    std::fputs((line + QLatin1Char('\n')).toLocal8Bit().constData(), stderr);
}

// A batch run's problems are those --check finds; errors stop it.
int refusedForErrors(const RunOptions &options, const QList<btReadingProblem> &problems)
{
    // Warnings are printed here too, but only errors are counted. One error and two warnings print
    // three lines, then the closing line with "1 error", and give 1; two warnings alone print two
    // lines and give 0.
    int errors = 0;
    for (const btReadingProblem &problem : problems) {
        printError(problem.format(options.document));
        errors += problem.severity == btReadingProblem::Error ? 1 : 0;
    }
    if (errors == 0)
        return 0;
    printError(QStringLiteral("chase: %1: %2 error%3; a batch run needs a document without errors")
                   .arg(options.document)
                   .arg(errors)
                   .arg(errors == 1 ? QString() : QStringLiteral("s")));
    return 1;
}

// Only collects the lines for the summary; refusedForErrors() has already printed them.
QStringList warningsOf(const RunOptions &options, const QList<btReadingProblem> &problems)
{
    QStringList warnings;
    for (const btReadingProblem &problem : problems) {
        if (problem.severity == btReadingProblem::Warning)
            warnings << problem.format(options.document);
    }
    return warnings;
}

// As chase-summary labels a run: its parameters, its document's file name
// and its seed.
QString runLabel(const RunOptions &options)
{
    // Two parameters and seed 7 give "A.x=1 B.y=2 doc.xml seed 7": the parameters keep their order
    // in the options, and the document loses its directory.
    QStringList parts;
    for (const NodeParameter &parameter : options.parameters)
        parts << parameter.node + QLatin1Char('.') + parameter.property + QLatin1Char('=') + parameter.value;
    parts << QFileInfo(options.document).fileName() << QStringLiteral("seed %1").arg(options.seed);
    return parts.join(QLatin1Char(' '));
}

} // namespace

// The order matters: parameters and learned state go into the brain before its problems are looked
// for, so the brain judged is the one that will be played. The output directory comes last, so a
// run refused for its input leaves no directory behind. The brain stays local until the end and is
// destroyed on an early return, though the document's bytes may be set by then.
int BatchRun::check(const RunOptions &options, Document *document)
{
    const DocumentFile::Result read = DocumentFile::read(options.document);
    if (read.outcome != DocumentFile::Outcome::Read) {
        printError(QStringLiteral("chase: --document %1: %2").arg(CommandLine::quoted(options.document), read.reason));
        return 2;
    }
    document->bytes = read.bytes;

    std::unique_ptr<btBrain> brain = DocumentCheck::readQuietly(read.text.isNull() ? QStringLiteral("") : read.text,
                                                                &document->checked.heldLines);
    for (const NodeParameter &parameter : options.parameters) {
        const QString reason = NodeParameters::apply(brain.get(), parameter);
        if (!reason.isEmpty()) {
            printError(QStringLiteral("chase: --param %1: %2 in %3")
                           .arg(CommandLine::quoted(parameter.text()), reason, CommandLine::quoted(options.document)));
            return 2;
        }
    }
    if (const int exitCode = checkFigureTrees(options, brain.get()))
        return exitCode;
    if (const int exitCode = checkLearning(options, brain.get()))
        return exitCode;
    // Without a bound on the games this step is skipped: errors in the document do not stop such a
    // run here, and its list of warnings stays empty.
    if (options.games > 0) {
        const QList<btReadingProblem> problems =
            DocumentCheck::problemsOf(*brain, Game::figureTreeUids(options.playerTree, options.guardTree));
        if (const int exitCode = refusedForErrors(options, problems))
            return exitCode;
        document->warnings = warningsOf(options, problems);
    }
    // The directory is claimed only once it could be prepared, so the line printed names the first
    // obstacle.
    QString outputProblem = CommandLine::prepareOutputDirectory(options);
    if (outputProblem.isEmpty())
        outputProblem = OutputFolder::claim(options);
    if (!outputProblem.isEmpty()) {
        printError(outputProblem);
        return 2;
    }
    // An empty document gives the scene nothing to play, as it gives no text.
    if (read.text.isNull())
        document->checked = CheckedDocument();
    else
        document->checked.brain = std::move(brain);
    return 0;
}

int BatchRun::checkFigureTrees(const RunOptions &options, btBrain *brain)
{
    const QList<QPair<QString, int>> chosen{{QStringLiteral("player"), options.playerTree},
                                            {QStringLiteral("guard"), options.guardTree}};
    for (const auto &[figure, uid] : chosen) {
        // A negative uid means that no tree was chosen for this figure. The text uses %2 twice and
        // one arg() fills both places: guard and 7 give "--tree guard=7: no tree with uid 7".
        if (uid >= 0 && !brain->getBehaviorTree(uid)) {
            printError(QStringLiteral("chase: --tree %1=%2: no tree with uid %2 in %3").arg(figure).arg(uid).arg(CommandLine::quoted(options.document)));
            return 2;
        }
    }
    return 0;
}

int BatchRun::checkLearning(const RunOptions &options, btBrain *brain)
{
    // These warnings are printed even when no learned state is loaded, and they leave the exit
    // code alone.
    for (const QString &line : LearningState::overriddenWeightWarnings(brain, options.parameters, options.freezeLearning))
        printError(line);
    if (options.loadLearning.isEmpty())
        return 0;
    const QString problem = LearningState::load(brain, options.loadLearning);
    if (problem.isEmpty())
        return 0;
    printError(QStringLiteral("chase: --load-learning %1: %2").arg(CommandLine::quoted(options.loadLearning), problem));
    return 2;
}

BatchRun::~BatchRun() = default;

void BatchRun::recordConditions()
{
    // The parts are merged into one object first, so for a key that occurs twice the later part
    // wins. The load is sampled now but kept aside, because finish() writes it together with the
    // load at the end.
    QJsonObject conditions = RunConditions::play(options);
    for (const QJsonObject &part : {RunConditions::build(), RunConditions::cores()}) {
        for (auto member = part.constBegin(); member != part.constEnd(); ++member)
            conditions.insert(member.key(), member.value());
    }
    for (auto member = conditions.constBegin(); member != conditions.constEnd(); ++member)
        summary.setExtra(member.key(), member.value());
    loadAtStart = RunConditions::loadAverage();
}

bool BatchRun::open()
{
    // Stops at the first table that cannot be opened, leaving the ones after it unopened;
    // errorString() asks them in the same order.
    return table.open() && weights.open() && visits.open();
}

QString BatchRun::errorString() const
{
    for (const QString &problem : {table.errorString(), weights.errorString(), visits.errorString()}) {
        if (!problem.isEmpty())
            return problem;
    }
    return {};
}

void BatchRun::setPlotWriter(PlotWriter writer)
{
    plotWriter = std::move(writer);
}

void BatchRun::attach(Game *scene, std::function<void()> end)
{
    // Must come before the first game ends, since games are heard of only through the connection
    // made here. The wall clock also starts here, so the time spent in check() is not part of the
    // run's time. A trace that cannot be opened counts as a failure, but the games are still
    // played.
    game = scene;
    endRun = std::move(end);
    // With --verbose the debug lines share the terminal: a line rewritten
    // in place would be glued to them.
    terminal = !options.verbose && ProgressLine::styleOf(2) == ProgressLine::Style::Terminal;
    progress = std::make_unique<ProgressLine>(&errorOutput, terminal ? ProgressLine::Style::Terminal : ProgressLine::Style::Plain,
                                              options.games, options.quiet);
    wallClock.start();
    connect(scene->events(), &GameEvents::gameEnded, this, &BatchRun::record);
    if (options.trace) {
        trace = new GameTrace(scene, options.outputPath(QStringLiteral("trace.jsonl")), options.traceGames, this);
        if (!trace->open())
            reportError(QStringLiteral("chase: --trace: ") + trace->errorString());
    }
    connect(scene->events(), &GameEvents::screenshotNotSaved, this, [this](const QString &fileName, const QString &reason) {
        reportError(QStringLiteral("chase: could not write %1: %2").arg(fileName, reason));
    });
}

void BatchRun::record(const GameResult &result)
{
    if (finished)
        return;
    // Counted before the replay test, so the games played only to reach the replayed one use up
    // the bound as well. With replayGame 5 and a bound of 5, games 1 to 4 raise the count and
    // return; game 5 makes it 5, is written and ends the run.
    ++recorded;
    // A replay's games before its own were played only to reach it.
    if (result.game < options.replayGame) {
        if (progress)
            progress->add(result);
        return;
    }
    if (!table.append(result))
        reportError(QStringLiteral("chase: game %1: %2").arg(result.game).arg(table.errorString()));
    // Every runner of the game has ended: the weights stand still.
    if (game && !weights.append(result.game, NodeParameters::selectorWeights(game->trees())))
        reportError(QStringLiteral("chase: game %1: %2").arg(result.game).arg(weights.errorString()));
    if (!visits.append(result))
        reportError(QStringLiteral("chase: game %1: %2").arg(result.game).arg(visits.errorString()));
    // The summary takes the game even when one of its rows could not be written.
    summary.add(result);
    if (progress)
        progress->add(result);
    // Comes last because endRun stops the game: by now the tables and the summary hold this
    // result. A bound of 0 never ends the run from here.
    if (options.games > 0 && recorded >= options.games && endRun)
        endRun();
}

void BatchRun::finish()
{
    if (finished)
        return;
    // Set before anything else, so that a second call does nothing and a game that ends from now
    // on is no longer recorded.
    finished = true;
    // The clock is valid only after attach(); a run that never got a scene reports 0.
    summary.setWallTimeMs(wallClock.isValid() ? wallClock.elapsed() : 0);
    summary.setExtra(QStringLiteral("load_average"),
                     QJsonObject{{"start", loadAtStart}, {"end", RunConditions::loadAverage()}});
    if (game && game->ss) {
        // Over the captures' records, as log.txt's last row and the last
        // game's row of results.csv give them.
        const GameResult now = game->currentResult();
        summary.setFinalInterest({now.interest, now.challenge, now.behaviorDiversity, now.spatialDiversity});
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
        summary.setExtra(QStringLiteral("deterministic"), !game || game->lockstepKept());
    if (options.plots && game && plotWriter) {
        // A temporary record for the totals of the run, which hides the table of the same name
        // inside this block. It is gone after the call, so the plot writer must not keep the
        // pointer.
        Scenario visits;
        game->interestHistory().addVisitsTo(&visits);
        QString problem;
        if (!plotWriter(options.outputDirectory, game->interestHistory().games(), &visits, runLabel(options), options.maze, &problem))
            reportError(QStringLiteral("chase: --plots: ") + problem);
    }
    if (trace && !trace->ok())
        reportError(QStringLiteral("chase: --trace: ") + trace->errorString());
    if (progress)
        progress->finish();
    if (game) {
        const InterestHistory &interest = game->interestHistory();
        summary.setExtra(QStringLiteral("published"), PublishedInterest::toJson(interest.published(), interest.parameters()));
    }
    // Written after the other steps have added their entries. A failure here still raises the exit
    // code, so exitCode() has to be read after finish().
    if (!summary.write(options.outputPath(QStringLiteral("summary.json"))))
        reportError(QStringLiteral("chase: ") + summary.errorString());
}

// Called from finish(), when the weights no longer change. A state that cannot be saved gives exit
// code 1 at the end, whereas one that cannot be loaded stops the run beforehand with 2.
void BatchRun::saveLearning()
{
    if (options.saveLearning.isEmpty() || !game)
        return;
    const QString problem = LearningState::save(game->trees(), options.saveLearning);
    if (!problem.isEmpty())
        reportError(QStringLiteral("chase: --save-learning %1: %2").arg(CommandLine::quoted(options.saveLearning), problem));
}

int BatchRun::exitCode() const
{
    return failures > 0 ? 1 : 0;
}

void BatchRun::reportError(const QString &line)
{
    // Counted before the write, so the exit code tells of the failure even if standard error takes
    // no text.
    ++failures;
    // On a line of its own, also when the progress line stands unfinished.
    errorOutput.write(((terminal ? QStringLiteral("\n") : QString()) + line + QLatin1Char('\n')).toLocal8Bit());
}
