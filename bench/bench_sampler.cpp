// The test sampler with a large user set of its own (20,000 items): opening it (list of sections,
// the user set opened on its first item through the data module, every bound control, the item
// tree, the first page drawn) and moving to the last item with the navigator, each against
// reading the same records through a Table alone in the same process: opening the table and
// reading the fields the sampler shows of its first record, and moving to its last record and
// reading them there.
#include "app/Forms.h"
#include "app/KorvaneApplication.h"
#include "sampler/ItemTree.h"
#include "sampler/Rep1Unit.h"
#include "sampler/SamplerUnit.h"
#include "store/ProgramDir.h"
#include "store/Table.h"
#include "store/TableSession.h"
#include "toolkit/DbControls.h"
#include "toolkit/MessageBoxes.h"

#include "BenchRecords.h"
#include "BestTimes.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QToolButton>

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <map>
#include <string>

namespace {

const QString Password = QStringLiteral("Bench#Pass-123");

// The fields the sampler shows of its current item.
const char* const ShownFields[] = { "Q_ID", "Q_SECT", "Q_TYPE", "Q_TEXT", "Q_EXPL", "Q1", "Q2",
    "Q3", "Q4", "Q5", "Q6", "A1", "A2", "A3", "A4", "A5", "A6" };

qint64 readShown(const Table& t)
{
    qint64 sum = 0;
    for (const char* field : ShownFields)
        sum += t.asString(QLatin1String(field)).size();
    return sum;
}

TSamplerForm* sampler()
{
    return forms().SamplerForm;
}

// Shows the sampler's first page over the user set, as the main window's button does short of
// the modal loop, and lets it draw.
void openSampler()
{
    sampler()->OpenUserSet();
    sampler()->show();
    sampler()->repaint();
    QCoreApplication::processEvents();
}

void closeSampler()
{
    ScriptedMessageBoxes boxes;
    boxes.answer(MessageBoxes::Ok);
    sampler()->close();
    QCoreApplication::processEvents();
}

// Opening: the sampler against the table alone, in turns.
void BM_Open(benchmark::State& state)
{
    qint64 sum = 0;
    int turn = 0;
    for (auto _ : state) {
        for (int side = 0; side < 2; ++side) {
            if ((side + turn) % 2 == 0) {
                const auto t0 = std::chrono::steady_clock::now();
                openSampler();
                keep("open sampler", since(t0));
                state.PauseTiming();
                if (sampler()->TreeModel()->rowCount() != BenchRecords::RecordCount)
                    state.SkipWithError("the tree does not hold every item");
                closeSampler();
                state.ResumeTiming();
            } else {
                const auto t0 = std::chrono::steady_clock::now();
                Table t;
                t.setTableName(QStringLiteral("korvaneusr.DAT"));
                t.open();
                sum += readShown(t);
                t.close();
                keep("open table", since(t0));
            }
        }
        ++turn;
    }
    benchmark::DoNotOptimize(sum);
}

// Moving to the last item: the navigator's Last button against Table::last(), in turns; both
// go back to the first item outside the timing.
void BM_Last(benchmark::State& state)
{
    openSampler();
    QToolButton* last = sampler()->DBNavigator1->button(DbNavigator::Last);
    Table t;
    t.setTableName(QStringLiteral("korvaneusr.DAT"));
    qint64 sum = 0;
    int turn = 0;
    for (auto _ : state) {
        for (int side = 0; side < 2; ++side) {
            if ((side + turn) % 2 == 0) {
                const auto t0 = std::chrono::steady_clock::now();
                last->click();
                sampler()->repaint();
                QCoreApplication::processEvents();
                keep("last sampler", since(t0));
                state.PauseTiming();
                if (forms().DM->dtUserSet->recNo() != BenchRecords::RecordCount)
                    state.SkipWithError("the sampler is not on the last item");
                forms().DM->dtUserSet->first();
                QCoreApplication::processEvents();
                state.ResumeTiming();
            } else {
                // The sampler holds the file while it is open; the table alone reads it after.
                state.PauseTiming();
                closeSampler();
                t.open();
                sum += readShown(t);
                state.ResumeTiming();
                const auto t0 = std::chrono::steady_clock::now();
                t.last();
                sum += readShown(t);
                keep("last table", since(t0));
                state.PauseTiming();
                t.close();
                openSampler();
                state.ResumeTiming();
            }
        }
        ++turn;
    }
    closeSampler();
    benchmark::DoNotOptimize(sum);
}

void printRatios()
{
    const double openS = g_best["open sampler"], openT = g_best["open table"];
    const double lastS = g_best["last sampler"], lastT = g_best["last table"];
    std::printf("sampler, %d items: open %.1f ms, table alone %.1f ms, ratio %.1f\n",
        BenchRecords::RecordCount, openS * 1e3, openT * 1e3, openS / openT);
    std::printf("sampler, %d items: last item %.2f ms, table alone %.2f ms, ratio %.1f\n",
        BenchRecords::RecordCount, lastS * 1e3, lastT * 1e3, lastS / lastT);
}

} // namespace

BENCHMARK(BM_Open)->Unit(benchmark::kMillisecond)->Iterations(11);
BENCHMARK(BM_Last)->Unit(benchmark::kMillisecond)->Iterations(15);

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    KorvaneApplication app(argc, argv);
    QStandardPaths::setTestModeEnabled(true);
    KorvaneApplication::setUpLook();

    // A program folder of its own: the deployment settings with the password, and a user set of
    // 20,000 items.
    QTemporaryDir dir;
    ProgramDir::setOverride(dir.path());
    QFile ini(dir.filePath(QStringLiteral("korvane.ini")));
    if (!ini.open(QIODevice::WriteOnly))
        return 1;
    ini.write("[Data]\nPassword=" + Password.toUtf8() + "\n");
    ini.close();
    Forms::create(); // moves to the program folder and adds the password to the session
    Table::createFile(QDir::current().filePath(QStringLiteral("korvaneusr.DAT")), Password);
    {
        Table t;
        t.setTableName(QStringLiteral("korvaneusr.DAT"));
        t.open();
        BenchRecords::appendThroughTable(t);
        t.close();
    }
    sampler()->resize(646, 481);

    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    printRatios();
    benchmark::Shutdown();
    Forms::destroy();
    return 0;
}
