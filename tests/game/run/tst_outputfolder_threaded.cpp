// The output directory of runs started together: making it whoever makes
// its parents first. (Two runs on one directory: tst_batchrun_threaded.)
#include <QtTest>

#include <atomic>
#include <thread>
#include <vector>

#include "commandline.h"

class tst_OutputFolder : public QObject
{
    Q_OBJECT
private slots:
    void runsStartedAtOnceUnderOneNewFolderAllMakeTheirs();
};

// Eight runs of a sweep make sweep/a/b/seedN at the same moment, every
// level of it new; each must get its directory, many times over.
void tst_OutputFolder::runsStartedAtOnceUnderOneNewFolderAllMakeTheirs()
{
    constexpr int runs = 8;
    constexpr int rounds = 40;
    for (int round = 0; round < rounds; ++round) {
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        std::vector<QString> problems(runs);
        std::atomic<int> ready{0};
        std::vector<std::thread> threads;
        for (int run = 0; run < runs; ++run) {
            threads.emplace_back([&, run] {
                RunOptions options;
                options.outputDirectory = dir.filePath(QStringLiteral("sweep/a/b/seed%1").arg(run));
                // All start together, as far as threads can.
                ++ready;
                while (ready.load() < runs)
                    std::this_thread::yield();
                problems[run] = CommandLine::prepareOutputDirectory(options);
            });
        }
        for (std::thread &thread : threads)
            thread.join();
        for (int run = 0; run < runs; ++run) {
            QVERIFY2(problems[run].isEmpty(), qPrintable(QStringLiteral("round %1: %2").arg(round).arg(problems[run])));
            QVERIFY(QFileInfo(dir.filePath(QStringLiteral("sweep/a/b/seed%1").arg(run))).isDir());
        }
    }
}

QTEST_MAIN(tst_OutputFolder)
#include "tst_outputfolder_threaded.moc"
