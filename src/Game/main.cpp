#include <QApplication>
#include <QCoreApplication>
#include <QTemporaryDir>
#include <QTextStream>

#include <memory>

#include "batchrun.h"
#include "closeonsignal.h"
#include "commandline.h"
#include "documentcheck.h"
#include "mainwindow.h"
#include "pace.h"
#include "replaycontrol.h"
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

} // namespace

int main(int argc, char *argv[])
{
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
    RunOptions options = command.options;
    // A replay in the window keeps the rows of its game where it does not
    // mix with the recorded run's.
    QTemporaryDir replayDirectory;
    if (options.replayGame > 0 && options.outputDirectory.isEmpty())
        options.outputDirectory = replayDirectory.path();
    QByteArray document;
    if (options.anyOption) {
        if (const int exitCode = BatchRun::check(options, &document))
            return exitCode;
    }
    CommandLine::applyBeforeApplication(options);
    ThreadRandom::setRunSeed(options.seed);
    Pace::setLockstep(options.lockstep);
    if (options.maxSpeed)
        Pace::setMaximum();
    else
        Pace::setSpeed(options.speed);

    QApplication application(argc, argv);
    // SIGTERM and SIGINT close the window as its close button does; the
    // handlers are in place before the window reads the document.
    CloseOnSignal closer;
    std::unique_ptr<BatchRun> batch;
    if (options.anyOption) {
        batch = std::make_unique<BatchRun>(options, arguments, document);
        if (!batch->open()) {
            CommandLine::report({CommandLine::Result::Exit, options, QStringLiteral("chase: ") + batch->errorString(), 2, QString(), QString()});
            return 2;
        }
    }
    MainWindow window(options);
    closer.setWindow(&window);
    if (batch)
        batch->attach(window.scene(), &window);
    std::unique_ptr<ReplayControl> replay;
    if (options.replayGame > 0)
        replay = std::make_unique<ReplayControl>(options, &window);
    // A replay in the window shows it once its game begins.
    if (options.replayGame == 0 || options.headless)
        window.show();
    const int exitCode = application.exec();
    if (!batch)
        return exitCode;
    // Every runner has been joined by now (closing the window did it); the
    // game in progress, if any, has been recorded as reset.
    batch->finish();
    return exitCode != 0 ? exitCode : batch->exitCode();
}
