// Importing a file of 5,000 items, which must take no more than a few seconds: reading the file
// in each format (what the preview waits for), and writing the items into a user set of its own
// in one transaction (what Import waits for). Also exporting the set in each format.
#include "interchange/Interchange.h"
#include "interchange/UserSetTransfer.h"
#include "store/Table.h"
#include "store/TableSession.h"

#include "BenchRecords.h"
#include "BestTimes.h"

#include <QCoreApplication>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <map>
#include <string>

using namespace Interchange;

namespace {

// The number of items read, written and exported; items() takes this many records from
// BenchRecords, and BM_Read and BM_Write compare their counts against it.
constexpr int ItemCount = 5000;
// Every table file is created with this password, and main adds it to the session so that the
// tables newTable opens can be read.
const QString Password = QStringLiteral("Bench#Pass-123");

// These point at objects that live on main's stack; they are set before any benchmark runs and
// stay valid until main returns.
QTemporaryDir* g_dir = nullptr;
TableSession* g_session = nullptr;
// Counts the tables made so far, so that each new table gets a file name of its own.
int g_tables = 0;

// Items with the texts of real ones, from the records the other benchmarks write.
const QList<Item>& items()
{
    // Built on the first call and reused after it. Empty choice slots are skipped, so the choices
    // and correct lists stay the same length: a record with four filled slots gives four choices
    // and four keys.
    static const QList<Item> all = [] {
        QList<Item> out;
        for (int i = 0; i < ItemCount; ++i) {
            const BenchRecords::Record& r = BenchRecords::records()[size_t(i)];
            Item item;
            item.question = r.text;
            item.explanation = r.expl;
            item.multiple = r.multiple;
            item.section = int(r.sect);
            for (int k = 0; k < 6; ++k) {
                if (r.choices[size_t(k)].isEmpty())
                    continue;
                item.choices << r.choices[size_t(k)];
                item.correct << r.keys[size_t(k)];
            }
            out << item;
        }
        return out;
    }();
    return all;
}

std::unique_ptr<Table> newTable()
{
    // The counter is incremented before it is used, so the first file is set1.DAT, the next
    // set2.DAT.
    const QString path = g_dir->filePath(QStringLiteral("set%1.DAT").arg(++g_tables));
    Table::createFile(path, Password);
    auto t = std::make_unique<Table>();
    t->setSession(g_session);
    t->setTableName(path);
    t->open();
    return t;
}

const std::pair<const char*, Format> Formats[] = { { "CSV", Format::Csv }, { "GIFT", Format::Gift },
    { "Moodle XML", Format::MoodleXml }, { "QTI 2.1", Format::Qti }, { "Aiken", Format::Aiken } };

void BM_Read(benchmark::State& state)
{
    const auto& [name, format] = Formats[state.range(0)];
    // The file is written once, before the loop, so that only readData is timed.
    const QByteArray file = writeData(items(), format);
    for (auto _ : state) {
        const auto t0 = std::chrono::steady_clock::now();
        // Each format's time is kept under "read " plus its name, which is the key printFigures
        // looks up.
        const ReadResult r = readData(file); // recognised from the content, as the preview does
        keep(std::string("read ") + name, since(t0));
        // A read that accepts fewer items than were written marks the run as failed.
        if (r.acceptedCount() != ItemCount)
            state.SkipWithError("not every item was read");
    }
    state.SetLabel(name);
}

void BM_Write(benchmark::State& state)
{
    for (auto _ : state) {
        // Making the table is kept out of the timing, and every iteration writes into an empty set
        // of its own.
        state.PauseTiming();
        auto t = newTable();
        state.ResumeTiming();
        const auto t0 = std::chrono::steady_clock::now();
        // The callback returns true for every call it gets.
        const AppendOutcome outcome = appendToUserSet(*t, items(), 1, [](int) { return true; });
        keep("write", since(t0));
        if (outcome.written != ItemCount)
            state.SkipWithError("not every item was written");
    }
}

void BM_Export(benchmark::State& state)
{
    const auto& [name, format] = Formats[state.range(0)];
    // The set is filled once; each iteration reads all of it back and writes it in the format.
    auto t = newTable();
    appendToUserSet(*t, items(), 1);
    for (auto _ : state) {
        const auto t0 = std::chrono::steady_clock::now();
        const QByteArray file = writeData(readUserSet(*t), format);
        keep(std::string("export ") + name, since(t0));
        benchmark::DoNotOptimize(file.size());
    }
    state.SetLabel(name);
}

void printFigures()
{
    // There is one write figure for every format, because the write does not depend on the format.
    // For example, read 0.12 s + write 0.80 s gives an import of 0.92 s.
    const double write = g_best["write"];
    for (const auto& [name, format] : Formats) {
        // Only the name is needed here.
        Q_UNUSED(format);
        const double read = g_best[std::string("read ") + name];
        std::printf("import of %d items, %s: read %.0f ms + write %.0f ms = %.2f s; export %.0f "
                    "ms\n",
            ItemCount, name, read * 1e3, write * 1e3, read + write,
            g_best[std::string("export ") + name] * 1e3);
    }
}

} // namespace

// The iterations are fixed: five reads for each of the five formats, five writes, and three
// exports per format.
BENCHMARK(BM_Read)->DenseRange(0, 4)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_Write)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_Export)->DenseRange(0, 4)->Unit(benchmark::kMillisecond)->Iterations(3);

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QTemporaryDir dir;
    TableSession session;
    session.addPassword(Password);
    g_dir = &dir;
    g_session = &session;
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    // This runs after the benchmarks, so every time it reads has already been kept.
    printFigures();
    return 0;
}
