// libFuzzer target for the record files of a scenario set. Each input is
// written to a file and handed to ScenarioSet::load. A file it refuses must
// leave the set as it was. A file it takes must give records whose counters
// agree with their counts; the set's measures are computed (the sanitizers
// check the arithmetic), and the set must survive save and load unchanged:
// the same weights bit for bit, the same counts, the same figures, and a
// second save that writes the very bytes of the first.
// A broken invariant aborts, so libFuzzer records the input as a crash.
#include <QByteArray>
#include <QFile>
#include <QList>
#include <QString>
#include <QTemporaryDir>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "board.h"
#include "scenario.h"
#include "scenarioset.h"

namespace {

[[noreturn]] void fail(const char *what)
{
    std::fprintf(stderr, "fuzz_records: %s\n", what);
    std::abort();
}

bool sameBits(float a, float b)
{
    return std::memcmp(&a, &b, sizeof a) == 0;
}

QTemporaryDir *workDirectory = nullptr;

QString workFile(const char *name)
{
    return workDirectory->filePath(QString::fromLatin1(name));
}

void writeFile(const QString &fileName, const uint8_t *data, size_t size)
{
    QFile file(fileName);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)
        || file.write(reinterpret_cast<const char *>(data), qint64(size)) != qint64(size))
        fail("cannot write the input to the work directory");
}

QByteArray readFile(const QString &fileName)
{
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly))
        fail("cannot read a saved file back");
    return file.readAll();
}

bool sameWeights(ScenarioSet &a, ScenarioSet &b)
{
    return sameBits(a.wchallenge(), b.wchallenge()) && sameBits(a.wbehavior(), b.wbehavior())
        && sameBits(a.wspatial(), b.wspatial());
}

// Every figure the game log and the panel show, in the log's order.
QList<float> figures(ScenarioSet &set)
{
    return {set.calcAverageKillTime(),         set.calculateInterest(),
            set.calculateChallengeLevel(),     set.calculateBehavioralDiversity(),
            set.calculateSpatialDiversity(),   set.calcMaximumDeviation(),
            set.calcStandardDeviation(),       float(set.findMaxKillTime()),
            float(set.findMinKillTime())};
}

void checkRecord(Scenario *record)
{
    qint64 total = 0;
    for (int x = 0; x < Board::size; ++x) {
        for (int y = 0; y < Board::size; ++y) {
            if (record->board[x][y] < 0)
                fail("a negative count");
            total += record->board[x][y];
        }
    }
    if (total != record->getKillTime() || total != record->getVisits())
        fail("a record whose counters are not the sum of its counts");
    const float spatial = record->calculateSpatialDiversity();
    if (!(spatial >= 0.0f && spatial <= 1.001f))
        fail("a spatial diversity outside [0, 1]");
}

void dropMessages(QtMsgType type, const QMessageLogContext &, const QString &message)
{
    if (type == QtFatalMsg) {
        std::fprintf(stderr, "%s\n", qPrintable(message));
        std::abort();
    }
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    // The measures write debug lines; they are formatted and dropped.
    qInstallMessageHandler(dropMessages);
    workDirectory = new QTemporaryDir;
    if (!workDirectory->isValid())
        fail("no work directory");
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QString input = workFile("input.txt");
    writeFile(input, data, size);

    ScenarioSet set;
    Scenario before;
    set.addScenario(&before);
    set.setWBehavior(0.25f);
    if (!set.load(input)) {
        if (set.scenarioList() != QList<Scenario *>{&before} || !sameBits(set.wbehavior(), 0.25f)
            || !sameBits(set.wchallenge(), 0.333f) || !sameBits(set.wspatial(), 0.333f))
            fail("a refused file changed the set");
        return 0;
    }

    const QList<Scenario *> records = set.scenarioList();
    for (Scenario *record : records)
        checkRecord(record);
    const QList<float> loadedFigures = figures(set);

    const QString first = workFile("first.txt");
    if (!set.save(first))
        fail("a loaded set cannot be saved");
    ScenarioSet again;
    if (!again.load(first))
        fail("a saved file does not load");
    if (!sameWeights(set, again))
        fail("the weights changed on the way through a file");
    const QList<Scenario *> reloaded = again.scenarioList();
    if (reloaded.size() != records.size())
        fail("the number of records changed on the way through a file");
    for (int i = 0; i < records.size(); ++i) {
        if (std::memcmp(records.at(i)->board, reloaded.at(i)->board, sizeof records.at(i)->board) != 0
            || records.at(i)->getKillTime() != reloaded.at(i)->getKillTime())
            fail("a record changed on the way through a file");
    }
    const QList<float> reloadedFigures = figures(again);
    for (int i = 0; i < loadedFigures.size(); ++i) {
        if (!sameBits(loadedFigures.at(i), reloadedFigures.at(i)))
            fail("a figure changed on the way through a file");
    }

    const QString second = workFile("second.txt");
    if (!again.save(second))
        fail("a reloaded set cannot be saved");
    if (readFile(first) != readFile(second))
        fail("saving a reloaded set writes other bytes");
    return 0;
}
