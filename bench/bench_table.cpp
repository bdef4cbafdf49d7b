// Table layer against the bare engine: appending 20,000 records in one transaction, and walking
// them all reading five fields each. Both sides run in the same process on the same kind of
// file (encrypted, same cipher settings, same schema) with the same record contents.
#include "store/Table.h"
#include "store/TableSession.h"

#include <QCoreApplication>
#include <QDir>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <chrono>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

namespace {

constexpr int RecordCount = 20000;
const QString Password = QStringLiteral("Bench#Pass-123");

// One record's contents, made once so both sides write the same data.
struct Record {
    qint64 exam;
    qint64 sect;
    QString text;
    QString expl;
    bool multiple;
    QString choices[6];
    bool correct[6];
};

const std::vector<Record>& records()
{
    static const std::vector<Record> all = [] {
        std::vector<Record> v;
        v.reserve(RecordCount);
        for (int i = 0; i < RecordCount; ++i) {
            Record r;
            r.exam = i % 8;
            r.sect = i % 6 + 1;
            r.text
                = QStringLiteral("Question %1: which setting of the file server keeps the shared "
                                 "folders available while one of the disks is replaced?")
                      .arg(i);
            r.expl = QStringLiteral(
                "Explanation %1: a mirrored or parity volume keeps working with one "
                "disk missing; the replacement disk is rebuilt afterwards.")
                         .arg(i);
            r.multiple = i % 4 == 0;
            for (int k = 0; k < 6; ++k) {
                r.choices[k] = k < 4 ? QStringLiteral("Choice %1 of question %2").arg(k + 1).arg(i)
                                     : QString();
                r.correct[k] = k == i % 4;
            }
            v.push_back(r);
        }
        return v;
    }();
    return all;
}

std::map<std::string, double> g_seconds; // mean seconds per iteration of each benchmark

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

void bindText(sqlite3_stmt* st, int i, const QString& s)
{
    const QByteArray u = s.toUtf8();
    sqlite3_bind_text(st, i, u.constData(), int(u.size()), SQLITE_TRANSIENT);
}

void appendThroughTable(const QString& path)
{
    TableSession session;
    session.addPassword(Password);
    Table t;
    t.setSession(&session);
    t.setTableName(path);
    t.open();
    t.beginTransaction();
    static const QString choiceNames[6] = { QStringLiteral("Q1"), QStringLiteral("Q2"),
        QStringLiteral("Q3"), QStringLiteral("Q4"), QStringLiteral("Q5"), QStringLiteral("Q6") };
    static const QString keyNames[6] = { QStringLiteral("A1"), QStringLiteral("A2"),
        QStringLiteral("A3"), QStringLiteral("A4"), QStringLiteral("A5"), QStringLiteral("A6") };
    for (const Record& r : records()) {
        t.append();
        t.setValue(QStringLiteral("Q_EXAM_N"), r.exam);
        t.setValue(QStringLiteral("Q_SECT"), r.sect);
        t.setValue(QStringLiteral("Q_TEXT"), r.text);
        t.setValue(QStringLiteral("Q_EXPL"), r.expl);
        t.setValue(QStringLiteral("Q_TYPE"), r.multiple);
        for (int k = 0; k < 6; ++k) {
            t.setValue(choiceNames[k], r.choices[k]);
            t.setValue(keyNames[k], r.correct[k]);
        }
        t.post();
    }
    t.commit();
    t.close();
}

void appendRaw(const QString& path)
{
    sqlite3* db = openRaw(path);
    sqlite3_exec(db, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr);
    sqlite3_stmt* st = nullptr;
    sqlite3_prepare_v2(db,
        "INSERT INTO questions (Q_EXAM_N, Q_SECT, Q_TEXT, Q_EXPL, Q_TYPE, Q1, Q2, Q3, Q4, Q5, "
        "Q6, A1, A2, A3, A4, A5, A6) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)",
        -1, &st, nullptr);
    for (const Record& r : records()) {
        sqlite3_bind_int64(st, 1, r.exam);
        sqlite3_bind_int64(st, 2, r.sect);
        bindText(st, 3, r.text);
        bindText(st, 4, r.expl);
        sqlite3_bind_int(st, 5, r.multiple ? 1 : 0);
        for (int k = 0; k < 6; ++k) {
            bindText(st, 6 + k, r.choices[k]);
            sqlite3_bind_int(st, 12 + k, r.correct[k] ? 1 : 0);
        }
        sqlite3_step(st);
        sqlite3_reset(st);
    }
    sqlite3_finalize(st);
    sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
    sqlite3_close(db);
}

const QString& walkFile()
{
    static const QString path = [] {
        const QString p = files().fresh();
        appendThroughTable(p);
        return p;
    }();
    return path;
}

void record(benchmark::State& state, const std::string& name, double seconds)
{
    g_seconds[name] = seconds / double(state.iterations());
    state.counters["records"] = RecordCount;
}

void BM_AppendTable(benchmark::State& state)
{
    double total = 0;
    for (auto _ : state) {
        state.PauseTiming();
        const QString path = files().fresh();
        state.ResumeTiming();
        const auto t0 = std::chrono::steady_clock::now();
        appendThroughTable(path);
        total += std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    }
    record(state, "append table", total);
}

void BM_AppendRaw(benchmark::State& state)
{
    double total = 0;
    for (auto _ : state) {
        state.PauseTiming();
        const QString path = files().fresh();
        state.ResumeTiming();
        const auto t0 = std::chrono::steady_clock::now();
        appendRaw(path);
        total += std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    }
    record(state, "append raw", total);
}

// The walk on an open table / connection: first() to eof() with next(), five fields a record.
void BM_WalkTable(benchmark::State& state)
{
    TableSession session;
    session.addPassword(Password);
    Table t;
    t.setSession(&session);
    t.setTableName(walkFile());
    t.open();
    double total = 0;
    qint64 sum = 0;
    for (auto _ : state) {
        const auto t0 = std::chrono::steady_clock::now();
        for (t.first(); !t.eof(); t.next()) {
            sum += t.asInteger(QStringLiteral("Q_ID"));
            sum += t.asInteger(QStringLiteral("Q_SECT"));
            sum += t.asString(QStringLiteral("Q_TEXT")).size();
            sum += t.asBoolean(QStringLiteral("Q_TYPE"));
            sum += t.asBoolean(QStringLiteral("A1"));
        }
        total += std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    }
    benchmark::DoNotOptimize(sum);
    record(state, "walk table", total);
}

void BM_WalkRaw(benchmark::State& state)
{
    sqlite3* db = openRaw(walkFile());
    double total = 0;
    qint64 sum = 0;
    for (auto _ : state) {
        const auto t0 = std::chrono::steady_clock::now();
        sqlite3_stmt* st = nullptr;
        sqlite3_prepare_v2(db,
            "SELECT Q_ID, Q_SECT, Q_TEXT, Q_TYPE, A1 FROM questions ORDER BY Q_ID", -1, &st,
            nullptr);
        while (sqlite3_step(st) == SQLITE_ROW) {
            sum += sqlite3_column_int64(st, 0);
            sum += sqlite3_column_int64(st, 1);
            sum += QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, 2)),
                sqlite3_column_bytes(st, 2))
                       .size();
            sum += sqlite3_column_int(st, 3) != 0;
            sum += sqlite3_column_int(st, 4) != 0;
        }
        sqlite3_finalize(st);
        total += std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    }
    sqlite3_close(db);
    benchmark::DoNotOptimize(sum);
    record(state, "walk raw", total);
}

// The same walks including opening and closing (key derivation, reading the key list).
void BM_OpenWalkTable(benchmark::State& state)
{
    TableSession session;
    session.addPassword(Password);
    double total = 0;
    qint64 sum = 0;
    for (auto _ : state) {
        const auto t0 = std::chrono::steady_clock::now();
        Table t;
        t.setSession(&session);
        t.setTableName(walkFile());
        t.open();
        for (t.first(); !t.eof(); t.next()) {
            sum += t.asInteger(QStringLiteral("Q_ID"));
            sum += t.asInteger(QStringLiteral("Q_SECT"));
            sum += t.asString(QStringLiteral("Q_TEXT")).size();
            sum += t.asBoolean(QStringLiteral("Q_TYPE"));
            sum += t.asBoolean(QStringLiteral("A1"));
        }
        t.close();
        total += std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    }
    benchmark::DoNotOptimize(sum);
    record(state, "open+walk table", total);
}

void BM_OpenWalkRaw(benchmark::State& state)
{
    double total = 0;
    qint64 sum = 0;
    for (auto _ : state) {
        const auto t0 = std::chrono::steady_clock::now();
        sqlite3* db = openRaw(walkFile());
        sqlite3_stmt* st = nullptr;
        sqlite3_prepare_v2(db,
            "SELECT Q_ID, Q_SECT, Q_TEXT, Q_TYPE, A1 FROM questions ORDER BY Q_ID", -1, &st,
            nullptr);
        while (sqlite3_step(st) == SQLITE_ROW) {
            sum += sqlite3_column_int64(st, 0);
            sum += sqlite3_column_int64(st, 1);
            sum += QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, 2)),
                sqlite3_column_bytes(st, 2))
                       .size();
            sum += sqlite3_column_int(st, 3) != 0;
            sum += sqlite3_column_int(st, 4) != 0;
        }
        sqlite3_finalize(st);
        sqlite3_close(db);
        total += std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    }
    benchmark::DoNotOptimize(sum);
    record(state, "open+walk raw", total);
}

BENCHMARK(BM_AppendRaw)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_AppendTable)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_WalkRaw)->Unit(benchmark::kMillisecond)->Iterations(10);
BENCHMARK(BM_WalkTable)->Unit(benchmark::kMillisecond)->Iterations(10);
BENCHMARK(BM_OpenWalkRaw)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_OpenWalkTable)->Unit(benchmark::kMillisecond)->Iterations(5);

void printRatio(const char* what, const std::string& mine, const std::string& raw, double limit)
{
    if (!g_seconds.count(mine) || !g_seconds.count(raw))
        return;
    const double ratio = g_seconds[mine] / g_seconds[raw];
    std::printf("%s: table %.1f ms, raw %.1f ms, ratio %.2f (limit %.1f)%s\n", what,
        g_seconds[mine] * 1e3, g_seconds[raw] * 1e3, ratio, limit,
        ratio <= limit ? "" : "  OVER THE LIMIT");
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    printRatio("table append 20000 records in one transaction", "append table", "append raw", 1.5);
    printRatio("table walk 20000 records, five fields each", "walk table", "walk raw", 2.0);
    printRatio("table open + walk 20000 records, five fields each", "open+walk table",
        "open+walk raw", 2.0);
    return 0;
}
