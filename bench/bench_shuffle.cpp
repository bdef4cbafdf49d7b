// The question order: the fast rejection shuffle against the plain one that scans B on every draw,
// for a whole exam (K = N). Prints the time ratio and checks that both give the same order.

#include "exam/Shuffle.h"

#include <benchmark/benchmark.h>
#include <cstdio>
#include <map>
#include <string>

namespace {

// Each timed iteration and the first order check start from this seed, so every run shuffles the
// same way.
constexpr quint32 Seed = 45296789u; // 12:34:56.789 UTC

// Builds the list 1, 2, ..., n (e.g. n = 3 gives {1, 2, 3}); the values are distinct, so any
// difference in order between the two shuffles shows in the comparison.
QList<qint64> recordNumbers(int n)
{
    QList<qint64> a;
    a.reserve(n);
    for (int i = 1; i <= n; ++i)
        a.append(i);
    return a;
}

void BM_ShuffleFast(benchmark::State& state)
{
    // Built once, outside the loop, so only the shuffle is timed.
    const QList<qint64> a = recordNumbers(int(state.range(0)));
    for (auto _ : state) {
        // A new source in each iteration restarts the same draw sequence, so every iteration does
        // the same work.
        RandomSource random(Seed);
        benchmark::DoNotOptimize(shuffle(a, int(a.size()), random));
    }
}
// The fast shuffle also runs at 100,000, where main prints only its own time.
BENCHMARK(BM_ShuffleFast)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMicrosecond);

void BM_ShuffleLiteral(benchmark::State& state)
{
    const QList<qint64> a = recordNumbers(int(state.range(0)));
    for (auto _ : state) {
        RandomSource random(Seed);
        benchmark::DoNotOptimize(shuffleLiteral(a, int(a.size()), random));
    }
}
// The plain shuffle stops at 10,000, so the ratio lines cover only 1000 and 10000.
BENCHMARK(BM_ShuffleLiteral)->Arg(1000)->Arg(10000)->Unit(benchmark::kMicrosecond);

// Keeps each run's wall and CPU time per iteration (ns) for the ratio lines after the table.
class RecordingReporter : public benchmark::ConsoleReporter {
public:
    // Wall time per iteration in nanoseconds, keyed by names such as BM_ShuffleFast/1000.
    std::map<std::string, double> nanos;
    // Processor time per iteration, filled from the same runs under the same names as nanos.
    std::map<std::string, double> cpuNanos;
    void ReportRuns(const std::vector<Run>& runs) override
    {
        for (const Run& run : runs) {
            // Only iteration runs are kept, not aggregates; e.g. 0.25 s accumulated over 500
            // iterations gives 0.25 * 1e9 / 500 = 500,000 ns.
            if (run.run_type == Run::RT_Iteration && run.iterations > 0)
                nanos[run.benchmark_name()]
                    = run.real_accumulated_time * 1e9 / double(run.iterations);
            if (run.run_type == Run::RT_Iteration && run.iterations > 0)
                cpuNanos[run.benchmark_name()]
                    = run.cpu_accumulated_time * 1e9 / double(run.iterations);
        }
        // Passes the runs on so the usual console table still prints.
        ConsoleReporter::ReportRuns(runs);
    }
};

// True when both shuffles return equal lists and both sources report the same seed() afterwards.
bool sameOrder(int n, quint32 seed)
{
    const QList<qint64> a = recordNumbers(n);
    RandomSource fast(seed);
    RandomSource literal(seed);
    // K is n, a whole exam, as in the timed benchmarks.
    return shuffle(a, n, fast) == shuffleLiteral(a, n, literal) && fast.seed() == literal.seed();
}

} // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    // A flag the library does not recognise ends the program with status 1 before anything runs.
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;

    bool identical = true;
    // Once one pair differs, the && skips the remaining shuffles and identical stays false.
    for (int n : { 1000, 10000 })
        for (quint32 seed : { Seed, 0u, 86399999u })
            identical = identical && sameOrder(n, seed);

    RecordingReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();

    std::printf("shuffle: identical output fast vs literal (N 1000, 10000; 3 seeds): %s\n",
        identical ? "yes" : "NO");
    for (int n : { 1000, 10000 }) {
        const std::string fastName = "BM_ShuffleFast/" + std::to_string(n);
        const std::string literalName = "BM_ShuffleLiteral/" + std::to_string(n);
        const auto fast = reporter.nanos.find(fastName);
        const auto literal = reporter.nanos.find(literalName);
        // A size whose benchmark did not run, e.g. one left out by a filter, prints nothing.
        if (fast == reporter.nanos.end() || literal == reporter.nanos.end())
            continue;
        // Both cpuNanos entries exist here, because the reporter fills cpuNanos under the same
        // condition as nanos.
        std::printf("shuffle K=N=%d: CPU time ratio literal/fast %.0fx\n", n,
            reporter.cpuNanos[literalName] / reporter.cpuNanos[fastName]);
        // Times are shown in microseconds; e.g. literal 12,000 us over fast 80 us gives 150x,
        // which meets the 10000 target.
        std::printf("shuffle K=N=%d: fast %.1f us, literal %.1f us, ratio literal/fast %.0fx%s\n",
            n, fast->second / 1000, literal->second / 1000, literal->second / fast->second,
            n == 10000 ? (literal->second / fast->second >= 100 ? " (target >= 100x: met)"
                                                                : " (target >= 100x: NOT met)")
                       : "");
    }
    const auto big = reporter.nanos.find("BM_ShuffleFast/100000");
    if (big != reporter.nanos.end())
        std::printf("shuffle K=N=100000: fast %.1f us\n", big->second / 1000);
    // The exit status follows only the order check; a missed 100x target still returns 0.
    return identical ? 0 : 1;
}
