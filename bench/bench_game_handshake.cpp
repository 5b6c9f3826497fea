// The round trip of a refused move: a tree thread asks the figure to move
// into a wall, the GUI thread's event loop (otherwise idle) refuses, and
// the tree thread wakes with false. Reports the median and the 99th
// percentile of 10,000 calls; the default time column is their mean.
#include <QApplication>
#include <QDir>
#include <QLoggingCategory>
#include <QTemporaryDir>
#include <QTimer>
#include <algorithm>
#include <benchmark/benchmark.h>
#include <chrono>
#include <thread>
#include <vector>

#include "enemy.h"
#include "game.h"
#include "guard.h"

namespace {

Enemy *controller = nullptr;

void BM_RefusedMoveRoundTrip(benchmark::State &state)
{
    std::vector<double> micros;
    micros.reserve(size_t(state.max_iterations));
    for (auto _ : state) {
        const auto begin = std::chrono::steady_clock::now();
        const bool moved = controller->goUp();
        const auto end = std::chrono::steady_clock::now();
        benchmark::DoNotOptimize(moved);
        micros.push_back(std::chrono::duration<double, std::micro>(end - begin).count());
    }
    std::sort(micros.begin(), micros.end());
    const auto at = [&](double share) { return micros[std::min(micros.size() - 1, size_t(share * micros.size()))]; };
    state.counters["median_us"] = at(0.5);
    state.counters["p99_us"] = at(0.99);
    state.counters["max_us"] = micros.back();
}

BENCHMARK(BM_RefusedMoveRoundTrip)->Iterations(10000)->UseRealTime()->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // 10,000 refusals write 50,000 debug lines otherwise.
    QLoggingCategory::setFilterRules(QStringLiteral("chase.debug=false\nbough.debug=false"));
    QApplication application(argc, argv);
    benchmark::Initialize(&argc, argv);

    // No document in the working directory: the board alone, no runners.
    QTemporaryDir directory;
    QDir::setCurrent(directory.path());
    Game game(nullptr);
    // At the player's start the cell above is a wall: every goUp() is refused.
    auto *figure = new Guard(&game, QPoint(8, 12));
    Enemy enemy(figure, nullptr);
    controller = &enemy;

    // The controller's calls come from a thread of their own, as a tree's do;
    // this thread runs the event loop that answers them.
    std::thread treeThread([&application] {
        benchmark::RunSpecifiedBenchmarks();
        QMetaObject::invokeMethod(&application, &QCoreApplication::quit, Qt::QueuedConnection);
    });
    const int exitCode = application.exec();
    treeThread.join();
    benchmark::Shutdown();
    return exitCode;
}
