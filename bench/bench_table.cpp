// Table layer against the bare engine: appending 20,000 records in one transaction, and walking
// them all reading five fields each. Both sides run in the same process on the same kind of
// file (encrypted, same cipher settings, same schema) with the same record contents.
#include "store/Table.h"
#include "store/TableSession.h"

#include "BenchRecords.h"

#include <QCoreApplication>
#include <QDir>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <chrono>
#include <cstdio>
#include <ctime>
#include <map>
#include <string>
#include <vector>

namespace {

// One password for every file, used to create it and to open it on both sides.
const QString Password = QStringLiteral("Bench#Pass-123");

using BenchRecords::Record;
using BenchRecords::RecordCount;
using BenchRecords::records;

// Fastest iteration of each benchmark, in seconds: the machine may be busy with other work, and
// the best run of each side is the fairest comparison of the two.
std::map<std::string, double> g_seconds;

// Hands out new encrypted files in one temporary directory; each fresh() names the next one
// t1.DAT, t2.DAT and so on and creates it through Table::createFile, so both sides start from the
// same empty schema.
struct Files {
    QTemporaryDir dir;
    int serial = 0;
    QString fresh()
    {
        const QString path = dir.filePath(QStringLiteral("t%1.DAT").arg(++serial));
        Table::createFile(path, Password);
        return path;
    }
};

// One Files for the whole run, so every file stays in the same directory until the program exits.
Files& files()
{
    static Files f;
    return f;
}

sqlite3* openRaw(const QString& path)
{
    sqlite3* db = nullptr;
    sqlite3_open_v2(
        path.toUtf8().constData(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX, nullptr);
    const QByteArray key = Password.toUtf8();
    sqlite3_key(db, key.constData(), int(key.size()));
    sqlite3_exec(db,
        "PRAGMA cipher_page_size = 4096; PRAGMA kdf_iter = 64000; PRAGMA cipher_use_hmac = ON;"
        "PRAGMA synchronous = NORMAL;",
        nullptr, nullptr, nullptr);
    return db;
}

// SQLITE_TRANSIENT makes SQLite copy the bytes, which is needed because u is freed when the
// function returns.
void bindText(sqlite3_stmt* st, int i, const QString& s)
{
    const QByteArray u = s.toUtf8();
    sqlite3_bind_text(st, i, u.constData(), int(u.size()), SQLITE_TRANSIENT);
}

// A new session and table on each call, so each append on the table side includes opening the file
// with the password.
void appendThroughTable(const QString& path)
{
    TableSession session;
    session.addPassword(Password);
    Table t;
    t.setSession(&session);
    t.setTableName(path);
    t.open();
    BenchRecords::appendThroughTable(t);
    t.close();
}

// The engine-only append: one BEGIN IMMEDIATE ... COMMIT around all records, with a statement
// prepared once and reset after each row.
void appendRaw(const QString& path)
{
    sqlite3* db = openRaw(path);
    sqlite3_exec(db, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr);
    sqlite3_stmt* st = nullptr;
    sqlite3_prepare_v2(db,
        "INSERT INTO questions (Q_EXAM_N, Q_SECT, Q_TEXT, Q_EXPL, Q_TYPE, Q1, Q2, Q3, Q4, Q5, "
        "Q6, A1, A2, A3, A4, A5, A6, Q_SIM, PICT1, PICT2, U_MEMO) "
        "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)",
        -1, &st, nullptr);
    for (const Record& r : records()) {
        sqlite3_bind_int64(st, 1, r.exam);
        sqlite3_bind_int64(st, 2, r.sect);
        bindText(st, 3, r.text);
        bindText(st, 4, r.expl);
        sqlite3_bind_int(st, 5, r.multiple ? 1 : 0);
        // Placeholders count from 1: choice k goes to 6 + k and its key to 12 + k, so k = 5 fills
        // 11 and 17.
        for (int k = 0; k < 6; ++k) {
            bindText(st, 6 + k, r.choices[size_t(k)]);
            sqlite3_bind_int(st, 12 + k, r.keys[size_t(k)] ? 1 : 0);
        }
        bindText(st, 18, r.sim);
        bindText(st, 19, r.pict1);
        bindText(st, 20, r.pict2);
        bindText(st, 21, r.memo);
        sqlite3_step(st);
        // Reset lets the same prepared statement run for the next record; every placeholder is
        // bound again for it anyway.
        sqlite3_reset(st);
    }
    sqlite3_finalize(st);
    sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
    sqlite3_close(db);
}

// Made once, on the first call, by appending the records through the table layer; both walk
// benchmarks read this one file, and BM_Walk's first call happens before timing.
const QString& walkFile()
{
    static const QString path = [] {
        const QString p = files().fresh();
        appendThroughTable(p);
        return p;
    }();
    return path;
}

// Keeps the fastest seconds under a name such as append table, for the lines main prints.
void record(benchmark::State& state, const std::string& name, double best)
{
    g_seconds[name] = best;
    state.counters["records"] = RecordCount;
}

// Updates best with this run's seconds when it is the first run (best still 0) or a faster one;
// e.g. runs of 0.12, 0.10 and 0.11 leave 0.10.
double lap(std::chrono::steady_clock::time_point t0, double& best)
{
    const double s = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    if (best == 0 || s < best)
        best = s;
    return s;
}

// Adding every value to the sum gives each read a use, so no read can be dropped as dead work.
qint64 walkTable(Table& t)
{
    qint64 sum = 0;
    for (t.first(); !t.eof(); t.next()) {
        sum += t.asInteger(QStringLiteral("Q_ID"));
        sum += t.asInteger(QStringLiteral("Q_SECT"));
        sum += t.asString(QStringLiteral("Q_TEXT")).size();
        sum += t.asBoolean(QStringLiteral("Q_TYPE"));
        sum += t.asBoolean(QStringLiteral("A1"));
    }
    return sum;
}

// Reads the same five columns in Q_ID order through one prepared statement.
qint64 walkRaw(sqlite3* db)
{
    qint64 sum = 0;
    sqlite3_stmt* st = nullptr;
    sqlite3_prepare_v2(db, "SELECT Q_ID, Q_SECT, Q_TEXT, Q_TYPE, A1 FROM questions ORDER BY Q_ID",
        -1, &st, nullptr);
    while (sqlite3_step(st) == SQLITE_ROW) {
        sum += sqlite3_column_int64(st, 0);
        sum += sqlite3_column_int64(st, 1);
        // The text pointer is read before the byte count, so the count belongs to the UTF-8 text
        // just returned.
        sum += QString::fromUtf8(
            reinterpret_cast<const char*>(sqlite3_column_text(st, 2)), sqlite3_column_bytes(st, 2))
                   .size();
        sum += sqlite3_column_int(st, 3) != 0;
        sum += sqlite3_column_int(st, 4) != 0;
    }
    sqlite3_finalize(st);
    return sum;
}

// Processor time of the calling thread only, from the POSIX per-thread clock.
double threadCpuSeconds()
{
    timespec ts {};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return double(ts.tv_sec) + double(ts.tv_nsec) * 1e-9;
}

std::map<std::string, double> g_cpuSeconds; // fastest run's processor time, for comparison

// Runs both sides in every iteration, in turns, so that other work on the machine falls on
// both alike; keeps the fastest run of each (wall clock, and processor time of this thread).
template <typename Table_, typename Raw_>
void paired(benchmark::State& state, const std::string& name, Table_ tableSide, Raw_ rawSide)
{
    double bestTable = 0;
    double bestRaw = 0;
    double cpuTable = 0;
    double cpuRaw = 0;
    int turn = 0;
    for (auto _ : state) {
        for (int side = 0; side < 2; ++side) {
            // turn changes which side goes first: iteration 0 runs table then raw, iteration 1 raw
            // then table, and so on.
            const bool table = (side + turn) % 2 == 0;
            const double c0 = threadCpuSeconds();
            const auto t0 = std::chrono::steady_clock::now();
            if (table)
                tableSide(state);
            else
                rawSide(state);
            // Best wall time and best processor time are kept apart, so the two minima can come
            // from different runs.
            lap(t0, table ? bestTable : bestRaw);
            const double cpu = threadCpuSeconds() - c0;
            double& bestCpu = table ? cpuTable : cpuRaw;
            if (bestCpu == 0 || cpu < bestCpu)
                bestCpu = cpu;
        }
        ++turn;
    }
    record(state, name + " table", bestTable);
    record(state, name + " raw", bestRaw);
    g_cpuSeconds[name + " table"] = cpuTable;
    g_cpuSeconds[name + " raw"] = cpuRaw;
    state.counters["table_ms"] = bestTable * 1e3;
    state.counters["raw_ms"] = bestRaw * 1e3;
    // Ratios of the best runs, shown in the library's table; e.g. 150 ms for table over 100 ms for
    // raw gives 1.5.
    state.counters["ratio"] = bestTable / bestRaw;
    state.counters["cpu_ratio"] = cpuTable / cpuRaw;
}

void BM_Append(benchmark::State& state)
{
    // Fresh files are made before each side runs, outside its timing.
    QString tablePath;
    QString rawPath;
    auto prepare = [&] {
        tablePath = files().fresh();
        rawPath = files().fresh();
    };
    // The first pair of files exists before paired starts.
    prepare();
    int sidesDone = 0;
    auto next = [&](benchmark::State& st) {
        // New files are made only after both sides of an iteration have run (sidesDone 2, 4, ...),
        // so each side writes into an empty file of its own.
        if (++sidesDone % 2 == 0) {
            st.PauseTiming();
            prepare();
            st.ResumeTiming();
        }
    };
    paired(
        state, "append",
        [&](benchmark::State& st) {
            appendThroughTable(tablePath);
            next(st);
        },
        [&](benchmark::State& st) {
            appendRaw(rawPath);
            next(st);
        });
}

// The walk on an open table / connection: first() to eof() with next(), five fields a record.
void BM_Walk(benchmark::State& state)
{
    // The table and the connection are opened once, before paired, so only the walks are measured.
    TableSession session;
    session.addPassword(Password);
    Table t;
    t.setSession(&session);
    t.setTableName(walkFile());
    t.open();
    sqlite3* db = openRaw(walkFile());
    qint64 sum = 0;
    paired(
        state, "walk", [&](benchmark::State&) { sum += walkTable(t); },
        [&](benchmark::State&) { sum += walkRaw(db); });
    sqlite3_close(db);
    benchmark::DoNotOptimize(sum);
}

// The same walk including opening and closing (key derivation, reading the key list).
void BM_OpenWalk(benchmark::State& state)
{
    // One session for all runs; each table-side run still opens and closes its own Table.
    TableSession session;
    session.addPassword(Password);
    qint64 sum = 0;
    paired(
        state, "open+walk",
        [&](benchmark::State&) {
            Table t;
            t.setSession(&session);
            t.setTableName(walkFile());
            t.open();
            sum += walkTable(t);
            t.close();
        },
        [&](benchmark::State&) {
            sqlite3* db = openRaw(walkFile());
            sum += walkRaw(db);
            sqlite3_close(db);
        });
    benchmark::DoNotOptimize(sum);
}

// Fixed iteration counts replace the library's own choice; each iteration runs both sides once.
BENCHMARK(BM_Append)->Unit(benchmark::kMillisecond)->Iterations(11);
BENCHMARK(BM_Walk)->Unit(benchmark::kMillisecond)->Iterations(21);
BENCHMARK(BM_OpenWalk)->Unit(benchmark::kMillisecond)->Iterations(9);

// Prints both best times and their ratio against limit, marking a ratio above it; a name missing
// from g_seconds, e.g. one filtered out, prints nothing.
void printRatio(const char* what, const std::string& mine, const std::string& raw, double limit)
{
    if (!g_seconds.count(mine) || !g_seconds.count(raw))
        return;
    // E.g. 130 ms over 100 ms gives 1.30, within a limit of 1.5.
    const double ratio = g_seconds[mine] / g_seconds[raw];
    const double cpuRatio = g_cpuSeconds[mine] / g_cpuSeconds[raw];
    std::printf("%s: table %.1f ms, raw %.1f ms (best runs), ratio %.2f (limit %.1f)%s; "
                "processor time ratio %.2f\n",
        what, g_seconds[mine] * 1e3, g_seconds[raw] * 1e3, ratio, limit,
        ratio <= limit ? "" : "  OVER THE LIMIT", cpuRatio);
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    // The ratios print after Shutdown, from what paired stored in the global maps.
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    printRatio("table append 20000 records in one transaction", "append table", "append raw", 1.5);
    printRatio("table walk 20000 records, five fields each", "walk table", "walk raw", 2.0);
    printRatio("table open + walk 20000 records, five fields each", "open+walk table",
        "open+walk raw", 2.0);
    // Always 0: a ratio over its limit is only printed.
    return 0;
}
