#include <QApplication>

#include <memory>

#include "batchrun.h"
#include "closeonsignal.h"
#include "commandline.h"
#include "mainwindow.h"
#include "pace.h"
#include "threadrandom.h"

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
    const RunOptions &options = command.options;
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
            CommandLine::report({CommandLine::Result::Exit, options, QStringLiteral("chase: ") + batch->errorString(), 2});
            return 2;
        }
    }
    MainWindow window(options);
    closer.setWindow(&window);
    if (batch)
        batch->attach(window.scene(), &window);
    window.show();
    const int exitCode = application.exec();
    if (!batch)
        return exitCode;
    // Every runner has been joined by now (closing the window did it); the
    // game in progress, if any, has been recorded as reset.
    batch->finish();
    return exitCode != 0 ? exitCode : batch->exitCode();
}
