// CPU per guard step of deterministic games without a window, played in
// this process as `chase --headless --speed max` plays them: the shipped
// document, seed 1, the fiber engine, no screenshots. Each iteration plays
// the argument's number of games in a fresh scene. The counters are the
// process's CPU time per guard step and per game, over all iterations.
#include <QApplication>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QLoggingCategory>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <ctime>

#include "game.h"
#include "gameevents.h"
#include "gameresult.h"
#include "headlessrun.h"
#include "pace.h"
#include "threadrandom.h"

namespace {

// Plays games games; returns the guard steps they took.
qint64 playGames(int games)
{
    ThreadRandom::setRunSeed(1);
    RunOptions options;
    options.screenshots = false;
    options.maxSteps = 1000;
    HeadlessRun run(options);
    qint64 steps = 0;
    int ended = 0;
    QEventLoop loop;
    QObject::connect(run.scene()->events(), &GameEvents::gameEnded, &loop, [&](const GameResult &result) {
        steps += result.guardSteps;
        if (++ended == games)
            loop.quit();
    });
    loop.exec();
    return steps;
}

void BM_DeterministicGames(benchmark::State &state)
{
    const int games = int(state.range(0));
    qint64 steps = 0;
    qint64 played = 0;
    const std::clock_t begin = std::clock();
    for (auto _ : state) {
        steps += playGames(games);
        played += games;
    }
    const double cpuMicros = double(std::clock() - begin) * 1e6 / CLOCKS_PER_SEC;
    state.counters["guard_steps"] = double(steps);
    state.counters["us_cpu_per_guard_step"] = steps > 0 ? cpuMicros / double(steps) : 0.0;
    state.counters["us_cpu_per_game"] = played > 0 ? cpuMicros / double(played) : 0.0;
}

BENCHMARK(BM_DeterministicGames)->Arg(200)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime();

} // namespace

int main(int argc, char **argv)
{
    // As chase sets them up for a deterministic batch run without a window.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    if (qEnvironmentVariableIsEmpty("QT_NO_GLIB"))
        qputenv("QT_NO_GLIB", "1");
    QLoggingCategory::setFilterRules(QStringLiteral("chase.debug=false\nbough.debug=false"));
    QApplication application(argc, argv);
    benchmark::Initialize(&argc, argv);
    Pace::setLockstep(true);
    Pace::setMaximum();

    // The scene reads test.osbt.xml and writes its log in the working
    // directory.
    QTemporaryDir directory;
    if (!QFile::copy(QStringLiteral(CHASE_SOURCE_DIR "/test.osbt.xml"), directory.filePath("test.osbt.xml")))
        return 1;
    QDir::setCurrent(directory.path());
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
