// Assembling an exam from a bank of 20,000 questions (all of them, K = N) into the current exam
// set, against appending the same 20,000 records to an encrypted file in one transaction through
// the bare engine. Both run in the same process on the same kind of file; the assembly runs once
// without and once with the progress window. The time reported per iteration is the assembly's
// without the window; the ratios follow the table. (The shuffle on its own: bench_shuffle.)
#include "exam/Assembly.h"
#include "exam/ProgressUnit.h"
#include "store/Table.h"
#include "store/TableSession.h"

#include "BenchRecords.h"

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

// The same records, as UTF-8, in a random order of their own.
struct RawRecord {
    qint64 exam;
    qint64 sect;
    QByteArray text;
    QByteArray expl;
    bool multiple;
    std::array<QByteArray, 6> choices;
    std::array<bool, 6> keys;
    QByteArray sim, pict1, pict2, memo;
    qint64 qid;
};

const std::vector<RawRecord>& rawRecords()
{
    static const std::vector<RawRecord> all = [] {
        std::vector<RawRecord> v;
        qint64 qid = 0;
        for (const Record& r : records()) {
            RawRecord w { r.exam, r.sect, r.text.toUtf8(), r.expl.toUtf8(), r.multiple, {}, r.keys,
                r.sim.toUtf8(), r.pict1.toUtf8(), r.pict2.toUtf8(), r.memo.toUtf8(), ++qid };
            for (size_t k = 0; k < 6; ++k)
                w.choices[k] = r.choices[k].toUtf8();
            v.push_back(w);
        }
        std::shuffle(v.begin(), v.end(), std::mt19937(12345));
        return v;
    }();
    return all;
}

void bindText(sqlite3_stmt* st, int i, const QByteArray& s)
{
    sqlite3_bind_text(st, i, s.constData(), int(s.size()), SQLITE_STATIC);
}

bool check(sqlite3* db, int rc, int wanted = SQLITE_OK)
{
    if (rc != wanted)
        std::fprintf(stderr, "engine: %s\n", sqlite3_errmsg(db));
    return rc == wanted;
}

// Opens the file with its key and the same settings as the table layer (cipher parameters, WAL,
// exclusive use), empties it and appends every record in one transaction.
bool appendRaw(const QString& path)
{
    sqlite3* db = nullptr;
    sqlite3_open_v2(path.toUtf8().constData(), &db, SQLITE_OPEN_READWRITE, nullptr);
    const QByteArray key = Password.toUtf8();
    sqlite3_key(db, key.constData(), int(key.size()));
    bool ok = check(db,
        sqlite3_exec(db,
            "PRAGMA cipher_page_size = 4096; PRAGMA kdf_iter = 64000; PRAGMA cipher_use_hmac = ON;"
            "PRAGMA locking_mode = EXCLUSIVE; PRAGMA journal_mode = WAL; PRAGMA synchronous = "
            "NORMAL;"
            "DELETE FROM questions;",
            nullptr, nullptr, nullptr));
    ok = ok && check(db, sqlite3_exec(db, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr));
    sqlite3_stmt* st = nullptr;
    ok = ok
        && check(db,
            sqlite3_prepare_v2(db,
                "INSERT INTO questions (Q_EXAM_N, Q_SECT, Q_TEXT, Q_EXPL, Q_TYPE, Q1, Q2, Q3, Q4, "
                "Q5, "
                "Q6, A1, A2, A3, A4, A5, A6, Q_SIM, PICT1, PICT2, Q_OR_NUMBER, U_MEMO) VALUES (?, "
                "?, ?, ?, "
                "?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)",
                -1, &st, nullptr));
    for (const RawRecord& r : rawRecords()) {
        if (!ok)
            break;
        sqlite3_bind_int64(st, 1, r.exam);
        sqlite3_bind_int64(st, 2, r.sect);
        bindText(st, 3, r.text);
        bindText(st, 4, r.expl);
        sqlite3_bind_int(st, 5, r.multiple ? 1 : 0);
        for (size_t k = 0; k < 6; ++k) {
            bindText(st, 6 + int(k), r.choices[k]);
            sqlite3_bind_int(st, 12 + int(k), r.keys[k] ? 1 : 0);
        }
        bindText(st, 18, r.sim);
        bindText(st, 19, r.pict1);
        bindText(st, 20, r.pict2);
        sqlite3_bind_int64(st, 21, r.qid);
        bindText(st, 22, r.memo);
        ok = check(db, sqlite3_step(st), SQLITE_DONE);
        sqlite3_reset(st);
    }
    sqlite3_finalize(st);
    ok = ok && check(db, sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr));
    sqlite3_close(db);
    return ok;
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
    rawRecords();
    bool ok = assembler.run(nullptr) && appendRaw(rawPath); // untimed first runs
    for (auto _ : state) {
        timed("assembly", [&] { ok = assembler.run(nullptr) && ok; });
        timed("assembly with progress window", [&] { ok = assembler.run(&window) && ok; });
        timed("raw append", [&] { ok = appendRaw(rawPath) && ok; });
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
