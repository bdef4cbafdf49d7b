// The progress window's data for 1,000 attempts of 100 items (100,000 answered items): reading
// the attempts table and working out what the window shows (history, score and section charts,
// weakest sections), against reading the same rows raw through the sqlite3 API on a keyed
// connection, in the same process and in turns; once on an open file and once opening the file
// each time. And opening the progress window itself over that history.
#include "BestTimes.h"
#include "app/KorvaneApplication.h"
#include "progress/AttemptsStore.h"
#include "progress/ProgressHistoryUnit.h"
#include "progress/ProgressStats.h"
#include "store/CipherDb.h"
#include "store/TableDir.h"
#include "store/TableSession.h"

#include <QCoreApplication>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTreeWidget>

#include <benchmark/benchmark.h>

#include <sqlite3.h>

#include <chrono>
#include <cstdio>
#include <map>
#include <string>

namespace {

const QString Password = QStringLiteral("Bench#Pass-123");
constexpr int AttemptCount = 1000;
constexpr int ItemsPerAttempt = 100;

QString path()
{
    return AttemptsStore::defaultPath();
}

// What the window works out of the attempts; a sum so that nothing is left unused.
qint64 windowData(AttemptsStore& store)
{
    const std::vector<Attempt> attempts = store.load();
    const ProgressSummary summary = summarize(attempts);
    const LineChartModel scores = scoreChartModel(attempts, summary);
    const LineChartModel sections = sectionChartModel(attempts, summary);
    const QString weak = weakestSectionsText(summary);
    const QString line = historySummaryText(attempts, summary);
    qint64 sum = qint64(attempts.size()) + weak.size() + line.size();
    for (const Attempt& a : attempts)
        sum += qint64(a.answers.size());
    return sum + scores.lines[0].values.size() + sections.lines.size();
}

sqlite3* openRaw()
{
    sqlite3* db = nullptr;
    // As the store opens it: one thread, no locking around each call.
    sqlite3_open_v2(
        path().toUtf8().constData(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX, nullptr);
    CipherDb::applyKey(db, Password, path());
    return db;
}

// Every column of every row of both tables, stepped through and read in one transaction.
qint64 rawRows(sqlite3* db)
{
    qint64 sum = 0;
    sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr);
    sqlite3_stmt* st = nullptr;
    sqlite3_prepare_v2(db,
        "SELECT ATT_ID, TAKEN_AT, EXAMINEE, EXAM_TITLE, SOURCE, ITEMS, CORRECT, SCORE, "
        "SHOWN_SCORE, PASSED, SECONDS_USED, SECONDS_LIMIT FROM attempts ORDER BY ATT_ID",
        -1, &st, nullptr);
    while (sqlite3_step(st) == SQLITE_ROW) {
        sum += sqlite3_column_int64(st, 0);
        for (int c = 1; c <= 3; ++c) {
            sqlite3_column_text(st, c);
            sum += sqlite3_column_bytes(st, c);
        }
        for (int c = 4; c <= 11; ++c)
            sum += sqlite3_column_int64(st, c);
    }
    sqlite3_finalize(st);
    sqlite3_prepare_v2(db,
        "SELECT ATT_ID, Q_OR_NUMBER, SECTION, CHOSEN, CORRECT, MARKED FROM answers "
        "ORDER BY ATT_ID, ITEM_NO",
        -1, &st, nullptr);
    while (sqlite3_step(st) == SQLITE_ROW) {
        for (int c = 0; c < 6; ++c)
            sum += sqlite3_column_int64(st, c);
    }
    sqlite3_finalize(st);
    sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
    return sum;
}

// On an open file: the store keeps its connection, the raw side its own.
void BM_OpenFile(benchmark::State& state)
{
    AttemptsStore store;
    sqlite3* db = openRaw();
    windowData(store); // opens the store's connection
    qint64 sum = 0;
    int turn = 0;
    for (auto _ : state) {
        for (int side = 0; side < 2; ++side) {
            const auto t0 = std::chrono::steady_clock::now();
            if ((side + turn) % 2 == 0) {
                sum += windowData(store);
                keep("window data", since(t0));
            } else {
                sum += rawRows(db);
                keep("raw rows", since(t0));
            }
        }
        ++turn;
    }
    sqlite3_close(db);
    benchmark::DoNotOptimize(sum);
}

// Opening the file (the key derived from the password) each time on both sides.
void BM_Fresh(benchmark::State& state)
{
    qint64 sum = 0;
    int turn = 0;
    for (auto _ : state) {
        for (int side = 0; side < 2; ++side) {
            const auto t0 = std::chrono::steady_clock::now();
            if ((side + turn) % 2 == 0) {
                AttemptsStore store;
                sum += windowData(store);
                keep("window data, opened", since(t0));
            } else {
                sqlite3* db = openRaw();
                sum += rawRows(db);
                sqlite3_close(db);
                keep("raw rows, opened", since(t0));
            }
        }
        ++turn;
    }
    benchmark::DoNotOptimize(sum);
}

// The window as "My Progress" opens it: the table read, the window filled, shown and drawn.
void BM_Window(benchmark::State& state)
{
    QWidget owner;
    ProgressHistoryForm* form = ProgressHistoryForm::of(&owner);
    for (auto _ : state) {
        const auto t0 = std::chrono::steady_clock::now();
        form->reload();
        form->show();
        form->repaint();
        QCoreApplication::processEvents();
        keep("open window", since(t0));
        state.PauseTiming();
        if (form->AttemptList->topLevelItemCount() != AttemptCount)
            state.SkipWithError("the window does not list every attempt");
        form->hide();
        QCoreApplication::processEvents();
        state.ResumeTiming();
    }
}

void printRatios()
{
    const double data = g_best["window data"], raw = g_best["raw rows"];
    const double dataO = g_best["window data, opened"], rawO = g_best["raw rows, opened"];
    std::printf("progress data, %d attempts of %d items: %.1f ms, raw rows %.1f ms, ratio %.2f\n",
        AttemptCount, ItemsPerAttempt, data * 1e3, raw * 1e3, data / raw);
    std::printf("progress data with opening the file: %.1f ms, raw rows %.1f ms, ratio %.2f\n",
        dataO * 1e3, rawO * 1e3, dataO / rawO);
    std::printf("progress window opened over %d attempts: %.1f ms\n", AttemptCount,
        g_best["open window"] * 1e3);
}

} // namespace

BENCHMARK(BM_OpenFile)->Unit(benchmark::kMillisecond)->Iterations(15);
BENCHMARK(BM_Fresh)->Unit(benchmark::kMillisecond)->Iterations(9);
BENCHMARK(BM_Window)->Unit(benchmark::kMillisecond)->Iterations(7);

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    KorvaneApplication app(argc, argv);
    QStandardPaths::setTestModeEnabled(true);
    KorvaneApplication::setUpLook();

    QTemporaryDir dir;
    TableDir::setOverride(dir.path());
    TableSession::instance().addPassword(Password);
    {
        // A history of 1,000 exams of 100 items over the six sections, a month apart by minutes.
        AttemptsStore store;
        const QDateTime start(QDate(2024, 1, 1), QTime(8, 0));
        for (int n = 0; n < AttemptCount; ++n) {
            Attempt a;
            a.takenAt = start.addSecs(qint64(n) * 2600);
            a.examinee = QStringLiteral("Robin Meyer");
            a.examTitle = QStringLiteral("Practice Exam %1").arg(QChar(u'A' + n % 7));
            a.items = ItemsPerAttempt;
            for (int i = 0; i < ItemsPerAttempt; ++i) {
                AnsweredItem item;
                item.orNumber = (n * 37 + i * 11) % 700 + 1;
                item.section = 1 + (i + n) % 6;
                item.correct = (i * 7 + n) % 10 < 7 + (n / 300);
                item.marked = (i + n) % 13 == 0;
                item.chosen = quint8(1u << (i % 4));
                a.correct += item.correct ? 1 : 0;
                a.answers.push_back(item);
            }
            a.score = 1000.0 / a.items * a.correct;
            a.shownScore = qRound(a.score);
            a.passed = a.score >= 850;
            a.secondsUsed = 3000 + n % 1200;
            a.secondsLimit = 5400;
            store.append(a);
        }
    }

    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    printRatios();
    benchmark::Shutdown();
    TableDir::setOverride(QString());
    return 0;
}
