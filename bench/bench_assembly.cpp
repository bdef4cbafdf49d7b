// Assembling an exam from a bank of 20,000 questions (all of them, K = N) into the current exam
// set, against appending the same 20,000 records to an encrypted file in one transaction through
// the bare engine. Both run in the same process on the same kind of file; the assembly runs once
// without and once with the progress window. The time reported per iteration is the assembly's
// without the window; the ratios follow the table. (The shuffle on its own: bench_shuffle.)
#include "exam/Assembly.h"
#include "exam/ProgressUnit.h"
#include "store/Table.h"
#include "store/TableKeys.h"
#include "store/TableSession.h"

#include "BenchRecords.h"
#include "RawAppend.h"

#include <QApplication>
#include <QFile>
#include <QProgressBar>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <map>
#include <memory>
#include <random>
#include <string>
#include <vector>

namespace {

const QString Password = QStringLiteral("Bench#Pass-456");
const QTime SeedTime(12, 34, 56, 789);

using BenchRecords::Record;
using BenchRecords::RecordCount;
using BenchRecords::records;

struct Folder {
    QTemporaryDir dir;
    QString bankPath;
    QString cesPath;
    QString rawPath;
    // The raw file's key, derived once: the reference writes records and derives nothing, as the
    // table layer does once it has opened a file.
    QByteArray rawKey;
    TableSession session;
    Folder()
    {
        session.addPassword(Password);
        bankPath = dir.filePath(QStringLiteral("korvane.DAT"));
        cesPath = dir.filePath(QStringLiteral("ces.DAT"));
        rawPath = dir.filePath(QStringLiteral("raw.DAT"));
        Table::createFile(bankPath, Password);
        Table::createFile(cesPath, Password);
        Table::createFile(rawPath, Password);
        rawKey = TableKeys::derive(Password, TableKeys::fileSalt(rawPath), 64000);
        Table bank;
        bank.setSession(&session);
        bank.setTableName(bankPath);
        bank.open();
        BenchRecords::appendThroughTable(bank);
        bank.close();
    }
};

Folder& folder()
{
    static Folder f;
    return f;
}

// Wall and CPU seconds of every timed iteration of each benchmark. The machine may be shared,
// so the figures are given as the fastest and the median run of each side, and in CPU time too.
std::map<std::string, std::vector<double>> g_seconds;
std::map<std::string, std::vector<double>> g_cpuSeconds;

double cpuNow()
{
    timespec ts {};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts);
    return double(ts.tv_sec) + double(ts.tv_nsec) * 1e-9;
}

// Times one run of f.
template <typename F> void timed(const std::string& name, F f)
{
    const double cpu0 = cpuNow();
    const auto t0 = std::chrono::steady_clock::now();
    f();
    const double seconds
        = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    g_cpuSeconds[name].push_back(cpuNow() - cpu0);
    g_seconds[name].push_back(seconds);
}

double fastest(const std::vector<double>& v)
{
    return *std::min_element(v.begin(), v.end());
}

double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    const size_t n = v.size();
    return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

// The exam set written as the test window does it: the bank open under its filter, the current
// exam set closed; the assembly opens, empties and fills it, and the end of the exam closes it.
class Assembler {
public:
    Assembler()
    {
        Folder& f = folder();
        m_bank.setSession(&f.session);
        m_bank.setTableName(f.bankPath);
        m_bank.setFilter(QStringLiteral("Q_EXAM_N<>0"));
        m_bank.setFiltered(true);
        m_bank.open();
        m_ces.setSession(&f.session);
        m_ces.setTableName(f.cesPath);
    }
    bool run(AssemblyProgress* progress)
    {
        const AssemblyResult result = AssembleShuffled(m_bank, m_ces,
            { .random = m_random, .progress = progress, .utcTimeOfDay = [] { return SeedTime; } });
        m_ces.close();
        return result.ItemCount == RecordCount;
    }

private:
    Table m_bank;
    Table m_ces;
    RandomSource m_random;
};

// The three sides run in turns, so that a busy moment of a shared machine or a warming cache
// does not favour one of them. Every timed run first empties a full set of 20,000 records.
void BM_AssemblyAndRawInTurns(benchmark::State& state)
{
    Assembler assembler;
    TProgressForm window;
    const QString rawPath = folder().rawPath;
    const QByteArray rawKey = folder().rawKey;
    RawAppend::rawRecords();
    bool ok = assembler.run(nullptr) && RawAppend::appendRaw(rawPath, rawKey); // untimed first runs
    for (auto _ : state) {
        timed("assembly", [&] { ok = assembler.run(nullptr) && ok; });
        timed("assembly with progress window", [&] { ok = assembler.run(&window) && ok; });
        timed("raw append", [&] { ok = RawAppend::appendRaw(rawPath, rawKey) && ok; });
        state.SetIterationTime(g_seconds["assembly"].back());
    }
    if (!ok || window.position() != RecordCount - 1)
        state.SkipWithError("an exam set was not written completely");
    state.counters["raw append ms"] = median(g_seconds["raw append"]) * 1000;
    state.counters["with progress window ms"]
        = median(g_seconds["assembly with progress window"]) * 1000;
}
BENCHMARK(BM_AssemblyAndRawInTurns)->Unit(benchmark::kMillisecond)->Iterations(7)->UseManualTime();

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    folder(); // the bank is made before any timing
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();

    const auto raw = g_seconds.find("raw append");
    for (const char* name : { "assembly", "assembly with progress window" }) {
        const auto it = g_seconds.find(name);
        if (it == g_seconds.end() || raw == g_seconds.end())
            continue;
        const double ratio = fastest(it->second) / fastest(raw->second);
        std::printf("%s of %d records (K = N): fastest %.1f ms, median %.1f ms; raw append fastest "
                    "%.1f ms, median %.1f ms; ratio of the fastest %.2f, of the medians %.2f%s\n",
            name, RecordCount, fastest(it->second) * 1000, median(it->second) * 1000,
            fastest(raw->second) * 1000, median(raw->second) * 1000, ratio,
            median(it->second) / median(raw->second),
            ratio <= 2 ? " (target <= 2: met)" : " (target <= 2: NOT met)");
        std::printf("%s: CPU time fastest %.1f ms against raw %.1f ms, ratio %.2f\n", name,
            fastest(g_cpuSeconds[name]) * 1000, fastest(g_cpuSeconds["raw append"]) * 1000,
            fastest(g_cpuSeconds[name]) / fastest(g_cpuSeconds["raw append"]));
    }
    return 0;
}
