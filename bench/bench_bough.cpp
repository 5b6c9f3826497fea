// Running and reading trees with bough: time per visited node for flat and
// nested composites, time to read a 10,000-leaf document (the XML parse and
// the tree building apart), and heap bytes per node of the tree read.
//
// Run with the debug category silenced, as a game in production would:
//   QT_LOGGING_RULES="bough.debug=false" build/bench/bench_bough
//       --benchmark_repetitions=10 --benchmark_report_aggregates_only=true
// When QT_LOGGING_RULES is not set at all, the benchmark silences the
// category itself, so that the selector measures the silenced path.
#include <benchmark/benchmark.h>

#include <QDomDocument>
#include <QLoggingCategory>
#include <malloc.h>

#include "btbrain.h"
#include "btcharacter.h"
#include "btfactory.h"
#include "btnode.h"
#include "btnodetype.h"

// The leaves: the least a node type can do.
class benchSuccess : public btNodeType
{
    Q_OBJECT
public:
    Q_INVOKABLE benchSuccess() = default;
    bool run(btCharacter *) override { return true; }
};

class benchFailure : public btNodeType
{
    Q_OBJECT
public:
    Q_INVOKABLE benchFailure() = default;
    bool run(btCharacter *) override { return false; }
};

Registration<benchSuccess> benchSuccess_registration_(new benchSuccess());
Registration<benchFailure> benchFailure_registration_(new benchFailure());

namespace {

btNode *composite(const char *key, btNode *parent = nullptr)
{
    btNode *node = btFactory::instance()->newObject(QString::fromLatin1(key));
    if (parent)
        parent->appendChild(node);
    return node;
}

btNode *flat(const char *key, const char *leaf, int leaves)
{
    btNode *root = composite(key);
    for (int i = 0; i < leaves; ++i)
        root->appendChild(btFactory::instance()->newObject(QString::fromLatin1(leaf)));
    return root;
}

// Reports the time per node visited: the composite itself and each child.
void visits(benchmark::State &state, int nodes)
{
    state.counters["per_node"] = benchmark::Counter(nodes, benchmark::Counter::kIsIterationInvariantRate
                                                               | benchmark::Counter::kInvert);
}

void runFlat(benchmark::State &state, const char *key, const char *leaf, bool expected)
{
    const int leaves = 1000;
    std::unique_ptr<btNode> root(flat(key, leaf, leaves));
    btCharacter character;
    for (auto _ : state) {
        const bool result = root->runBehavior(&character);
        benchmark::DoNotOptimize(result);
        if (result != expected)
            state.SkipWithError("unexpected result");
    }
    visits(state, leaves + 1);
}

void BM_FlatSequenceOfSucceedingLeaves(benchmark::State &state)
{
    runFlat(state, "[sequence]", "benchSuccess", true);
}

// Every child fails, so every child is visited and every visit passes the
// selector's "could not run child: " line, which must cost nothing silenced.
void BM_FlatSelectorOfFailingLeaves(benchmark::State &state)
{
    runFlat(state, "[selector]", "benchFailure", false);
}

void BM_ChainOfNestedSequences(benchmark::State &state)
{
    const int depth = 200;
    std::unique_ptr<btNode> root(composite("[sequence]"));
    btNode *innermost = root.get();
    for (int level = 1; level < depth; ++level)
        innermost = composite("[sequence]", innermost);
    innermost->appendChild(btFactory::instance()->newObject(QStringLiteral("benchSuccess")));
    btCharacter character;
    for (auto _ : state) {
        const bool result = root->runBehavior(&character);
        benchmark::DoNotOptimize(result);
        if (!result)
            state.SkipWithError("unexpected result");
    }
    visits(state, depth + 1);
}

// 100 sequences of 100 leaves under one tree, one element per line.
const int sequences = 100;
const int leavesPerSequence = 100;
const int documentNodes = 1 + sequences + sequences * leavesPerSequence;

const QString &document()
{
    static const QString text = [] {
        QString xml;
        xml += QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<data name=\"bench\">\n<nodetypes>\n"
                              "  <nodetype classname=\"benchSuccess\" name=\"success\" category=\"action\"/>\n"
                              "  <nodetype classname=\"[sequence]\" name=\"sequence\" category=\"composite\"/>\n"
                              "</nodetypes>\n<behaviortrees>\n  <behaviortree uid=\"1\" name=\"wide\">\n");
        for (int s = 0; s < sequences; ++s) {
            xml += QStringLiteral("    <node nodetype=\"[sequence]\" name=\"sequence %1\">\n").arg(s);
            for (int l = 0; l < leavesPerSequence; ++l)
                xml += QStringLiteral("      <node nodetype=\"benchSuccess\" name=\"leaf %1.%2\"/>\n").arg(s).arg(l);
            xml += QStringLiteral("    </node>\n");
        }
        xml += QStringLiteral("  </behaviortree>\n</behaviortrees>\n</data>\n");
        return xml;
    }();
    return text;
}

void perDocument(benchmark::State &state)
{
    state.counters["per_document"] = benchmark::Counter(1, benchmark::Counter::kIsIterationInvariantRate
                                                               | benchmark::Counter::kInvert);
}

// QDomDocument::setContent alone, as the brain calls it; the parsed
// document is released outside the timed part.
void BM_DocumentParse(benchmark::State &state)
{
    const QString &text = document();
    for (auto _ : state) {
        auto *parsed = new QDomDocument();
        QString error;
        int line = 0;
        int column = 0;
        if (!parsed->setContent(text, &error, &line, &column))
            state.SkipWithError("not parsed");
        benchmark::DoNotOptimize(parsed);
        state.PauseTiming();
        delete parsed;
        state.ResumeTiming();
    }
    perDocument(state);
}

// Releasing the parsed document, which the brain does before it returns.
void BM_DocumentRelease(benchmark::State &state)
{
    const QString &text = document();
    for (auto _ : state) {
        state.PauseTiming();
        auto *parsed = new QDomDocument();
        parsed->setContent(text);
        state.ResumeTiming();
        delete parsed;
    }
    perDocument(state);
}

// The whole read: parse, build, release of the parsed document. Building
// the tree is this minus the other two. The brain is deleted outside the
// timed part.
void BM_DocumentRead(benchmark::State &state)
{
    const QString &text = document();
    for (auto _ : state) {
        auto *brain = new btBrain(text);
        benchmark::DoNotOptimize(brain);
        state.PauseTiming();
        if (brain->behaviorTreesCount() != 1 || brain->getBehaviorTree(1)->childCount() != sequences)
            state.SkipWithError("tree not read");
        delete brain;
        state.ResumeTiming();
    }
    perDocument(state);
}

size_t heapInUse()
{
    const struct mallinfo2 info = mallinfo2();
    return info.uordblks + info.hblkhd;
}

// Heap held by the tree once the brain has read the document and let the
// parsed document go: malloc's own count, so Qt's string and list buffers
// are in it as well as every object made with new.
void BM_HeapPerNode(benchmark::State &state)
{
    const QString &text = document();
    for (auto _ : state) {
        // A first read warms Qt's caches (meta-types, the logging category).
        delete new btBrain(text);
        malloc_trim(0);
        const size_t before = heapInUse();
        auto *brain = new btBrain(text);
        const size_t after = heapInUse();
        state.counters["bytes_per_node"] = double(after - before) / documentNodes;
        state.counters["nodes"] = documentNodes;
        delete brain;
    }
}

} // namespace

BENCHMARK(BM_FlatSequenceOfSucceedingLeaves);
BENCHMARK(BM_FlatSelectorOfFailingLeaves);
BENCHMARK(BM_ChainOfNestedSequences);
BENCHMARK(BM_DocumentParse)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DocumentRelease)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DocumentRead)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_HeapPerNode)->Iterations(1);

int main(int argc, char **argv)
{
    if (!qEnvironmentVariableIsSet("QT_LOGGING_RULES"))
        QLoggingCategory::setFilterRules(QStringLiteral("bough.debug=false"));
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

#include "bench_bough.moc"
