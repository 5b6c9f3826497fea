/*
 * Steers a replay through the shared TickDriver: the constructor sets its interval to 0 and
 * listens for gameEnded, and each result decides whether to go on, show the window or shut the
 * game down. The transport's buttons and speed box work on that same driver, while the chosen
 * speed is kept here until the replayed game is shown. Headless, no transport is built and its
 * pointers stay null, so gameEnded tests them before use.
 */
#include "replaycontrol.h"

#include <QAction>
#include <QComboBox>
#include <QCoreApplication>
#include <QLabel>
#include <QProcess>
#include <QToolBar>

#include "game.h"
#include "gameevents.h"
#include "mainwindow.h"
#include "pace.h"
#include "tickdriver.h"

ReplayControl::ReplayControl(const RunOptions &options, MainWindow *window)
    : QObject(window), options(options), window(window), game(window->scene()),
      ticks(game ? game->tickDriver() : nullptr), speed(options.replaySpeed)
{
    // Without a game there is no driver either, and the object stays idle with nothing connected.
    if (!ticks)
        return;
    ticks->setInterval(0);
    connect(game->events(), &GameEvents::gameEnded, this, &ReplayControl::gameEnded);
    if (options.headless)
        return;
    buildTransport();
    // Game 1 has no earlier game whose end could bring up the window.
    if (options.replayGame == 1)
        showGame();
}

QList<double> ReplayControl::speeds()
{
    return {0.25, 0.5, 1, 2, 4, 10, 0};
}

void ReplayControl::buildTransport()
{
    transport = new QToolBar(QStringLiteral("Replay"), window);
    transport->setObjectName(QStringLiteral("replayTransport"));
    pauseAction = transport->addAction(QStringLiteral("Pause"), this, &ReplayControl::togglePause);
    pauseAction->setObjectName(QStringLiteral("replayPause"));
    stepAction = transport->addAction(QStringLiteral("One tick"), this, &ReplayControl::stepOnce);
    stepAction->setObjectName(QStringLiteral("replayStep"));
    stepAction->setEnabled(false);
    transport->addAction(QStringLiteral("Back to the start"), this, &ReplayControl::restart)
        ->setObjectName(QStringLiteral("replayRestart"));
    speedChoice = new QComboBox(transport);
    speedChoice->setObjectName(QStringLiteral("replaySpeed"));
    for (const double each : speeds())
        speedChoice->addItem(each == 0 ? QStringLiteral("max") : QStringLiteral("× %1").arg(each), each);
    // A speed from the options that is not in the list, such as 3, gives -1 here; it is then added
    // as the last entry and selected.
    const int shown = speedChoice->findData(speed);
    if (shown < 0)
        speedChoice->addItem(QStringLiteral("× %1").arg(speed), speed);
    speedChoice->setCurrentIndex(shown < 0 ? speedChoice->count() - 1 : shown);
    connect(speedChoice, &QComboBox::activated, this, [this](int index) { setSpeed(speedChoice->itemData(index).toDouble()); });
    transport->addWidget(speedChoice);
    status = new QLabel(QStringLiteral("  game %1").arg(options.replayGame), transport);
    transport->addWidget(status);
    window->addToolBar(Qt::TopToolBarArea, transport);
}

void ReplayControl::gameEnded(const GameResult &result)
{
    // For game 3, the result of game 1 changes nothing, that of game 2 shows the window, and that
    // of game 3 passes the next test and ends the run.
    if (result.game == options.replayGame - 1 && !options.headless)
        showGame();
    if (result.game < options.replayGame)
        return;
    // The recorded game is over: nothing after it is the run's.
    game->shutdown();
    if (status)
        status->setText(QStringLiteral("  game %1 over: %2 after %3 guard steps")
                            .arg(result.game)
                            .arg(GameResult::outcomeName(result.outcome))
                            .arg(result.guardSteps));
    if (pauseAction) {
        pauseAction->setEnabled(false);
        stepAction->setEnabled(false);
        speedChoice->setEnabled(false);
    }
}

void ReplayControl::showGame()
{
    // Ends the zero interval under which the earlier games ran.
    setSpeed(speed);
    window->show();
}

void ReplayControl::setSpeed(double chosen)
{
    speed = chosen;
    // 0 is kept out of the division, and a very high speed is held at 1 ms so that it does not
    // round to 0, which means no wait at all.
    ticks->setInterval(speed == 0 ? 0 : qMax(1, qRound(Pace::normalStepMs / speed)));
}

void ReplayControl::togglePause()
{
    if (ticks->isPaused()) {
        ticks->resume();
        pauseAction->setText(QStringLiteral("Pause"));
    } else {
        ticks->pause();
        pauseAction->setText(QStringLiteral("Play"));
    }
    stepAction->setEnabled(ticks->isPaused());
}

void ReplayControl::stepOnce()
{
    if (ticks->isPaused())
        ticks->tickOnce();
}

void ReplayControl::restart()
{
    // The first argument is dropped because startDetached takes the program's path separately. The
    // new process outlives this one, so the window can close at once.
    QProcess::startDetached(QCoreApplication::applicationFilePath(), options.replayArguments.mid(1));
    window->close();
}
