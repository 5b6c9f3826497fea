#include <QApplication>
#include <QCoreApplication>
#include <QTemporaryDir>
#include <QTextStream>

#include <csignal>
#include <cstdio>
#include <memory>

#include "batchrun.h"
#include "closeonsignal.h"
#include "commandline.h"
#include "debugoutput.h"
#include "documentcheck.h"
#include "game.h"
#include "headlessrun.h"
#include "mainwindow.h"
#include "pace.h"
#include "plots.h"
#include "replaycontrol.h"
#include "tickdriver.h"
#include "threadrandom.h"

namespace {

// --check and --dump-trees: read the document, write what was asked, end.
int documentAction(const CommandLine::Result &command, int argc, char *argv[])
{
    QCoreApplication application(argc, argv);
    QTextStream out(stdout);
    QTextStream errors(stderr);
    const QString &document = command.options.document;
    if (command.action == CommandLine::Result::Check)
        return DocumentCheck::check(document, out);
    return DocumentCheck::dumpTrees(document, command.dumpTarget, out, errors, command.countsFile);
}

// The run's options set before the application object exists: the
// platform, where the debug lines go (the output directory exists by now),
// the seed and the pace.
void applyPace(const RunOptions &options)
{
    CommandLine::applyBeforeApplication(options);
    QString debugProblem;
    if (!DebugOutput::install(options, &debugProblem))
        std::fputs(qPrintable(QStringLiteral("chase: cannot write %1\n").arg(debugProblem)), stderr);
    ThreadRandom::setRunSeed(options.seed);
    Pace::setLockstep(options.lockstep);
    if (options.maxSpeed)
        Pace::setMaximum();
    else
        Pace::setSpeed(options.speed);
}

// The batch run's results.csv; null, with the line written, when it cannot
// be made.
std::unique_ptr<BatchRun> openBatch(const RunOptions &options, const QStringList &arguments,
                                    const BatchRun::Document &document)
{
    auto batch = std::make_unique<BatchRun>(options, arguments, document);
    if (batch->open()) {
        batch->setPlotWriter(qOverload<const QString &, const QList<GameInterest> &, Scenario *, const QString &, const MazeLayout &, QString *>(&Plots::write));
        return batch;
    }
    CommandLine::report({CommandLine::Result::Exit, options, QStringLiteral("chase: ") + batch->errorString(), 2, QString(), QString()});
    return nullptr;
}

// Plays until the window closes, or the batch run or a signal ends it.
int runInWindow(const RunOptions &options, CheckedDocument checked, CloseOnSignal &closer, BatchRun *batch)
{
    MainWindow window(options, std::move(checked));
    closer.setWindow(&window);
    if (batch)
        batch->attach(window.scene(), [&window] { window.close(); });
    // A replay shows the window once its game begins.
    std::unique_ptr<ReplayControl> replay;
    if (options.replayGame > 0)
        replay = std::make_unique<ReplayControl>(options, &window);
    else
        window.show();
    const int exitCode = QApplication::exec();
    // Every runner has been joined by now (closing the window did it); the
    // game in progress, if any, has been recorded as reset.
    if (batch)
        batch->finish();
    return exitCode;
}

// Plays without any widget until the batch run or a signal ends it.
int runHeadless(const RunOptions &options, CheckedDocument checked, CloseOnSignal &closer, BatchRun *batch)
{
    HeadlessRun run(options, std::move(checked));
    closer.setEnding([&run] { run.end(); });
    // A replay's games go as fast as the trees let them, whatever the pace.
    if (options.replayGame > 0 && run.scene()->tickDriver())
        run.scene()->tickDriver()->setInterval(0);
    if (batch)
        batch->attach(run.scene(), [&run] { run.end(); });
    const int exitCode = QApplication::exec();
    if (batch)
        batch->finish();
    return exitCode;
}

} // namespace

int main(int argc, char *argv[])
{
    // A reader of standard error that goes away (a pipe into head) must not
    // end the run: the write fails and the run goes on.
    std::signal(SIGPIPE, SIG_IGN);
    // Read before the application object exists: a headless run chooses
    // its platform first. Without options the program runs as it always
    // has: nothing is checked, no results are written.
    QStringList arguments;
    for (int i = 0; i < argc; ++i)
        arguments << QString::fromLocal8Bit(argv[i]);
    const CommandLine::Result command = CommandLine::parse(arguments);
    if (command.action == CommandLine::Result::Exit)
        return CommandLine::report(command);
    if (command.action != CommandLine::Result::Run)
        return documentAction(command, argc, argv);
    // Before anything is read or written: a signal from here on ends the
    // run as the window's close button does, once the event loop runs.
    CloseOnSignal::install();
    RunOptions options = command.options;
    // A replay in the window keeps the rows of its game where it does not
    // mix with the recorded run's.
    QTemporaryDir replayDirectory;
    if (options.replayGame > 0 && options.outputDirectory.isEmpty())
        options.outputDirectory = replayDirectory.path();
    BatchRun::Document document;
    if (options.anyOption) {
        if (const int exitCode = BatchRun::check(options, &document))
            return exitCode;
        // Checked, hashed and played: the same bytes.
        options.documentRead = true;
    }
    applyPace(options);

    QApplication application(argc, argv);
    CloseOnSignal closer;
    std::unique_ptr<BatchRun> batch;
    if (options.anyOption) {
        batch = openBatch(options, arguments, document);
        if (!batch)
            return 2;
    }
    // The scene plays the brain the check read: the document is parsed once.
    CheckedDocument checked = std::move(document.checked);
    const int exitCode = options.headless ? runHeadless(options, std::move(checked), closer, batch.get())
                                          : runInWindow(options, std::move(checked), closer, batch.get());
    if (!batch)
        return exitCode;
    DebugOutput::finish();
    return exitCode != 0 ? exitCode : batch->exitCode();
}
