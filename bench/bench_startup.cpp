// Start-up: creating every window in its order and showing the main window, against creating and
// showing one empty widget in the same process.
#include "app/Forms.h"
#include "app/KorvaneApplication.h"
#include "app/MainUnit.h"
#include "store/ProgramDir.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

namespace {
// Mean nanoseconds per round, set by printRatio from its 20 rounds.
double g_emptyNs = 0;
double g_formsNs = 0;

void BM_EmptyWidget(benchmark::State& state)
{
    for (auto _ : state) {
        // Made and destroyed inside each iteration, so both its set-up and its tear-down are
        // timed.
        QWidget w;
        w.show();
        // Runs the events that show() queued, so the showing itself counts in the measured time.
        QCoreApplication::processEvents();
        benchmark::DoNotOptimize(w.isVisible());
    }
}

void BM_AllWindows(benchmark::State& state)
{
    for (auto _ : state) {
        Forms::create();
        forms().MainForm->show();
        QCoreApplication::processEvents();
        benchmark::DoNotOptimize(forms().MainForm->isVisible());
        // Tearing down every window is left untimed, so an iteration measures only creating and
        // showing; destroy must run before the next create.
        state.PauseTiming();
        Forms::destroy();
        QCoreApplication::processEvents();
        state.ResumeTiming();
    }
}

// One measured pass of each, printed as a ratio.
void printRatio()
{
    QElapsedTimer t;
    const int rounds = 20;
    qint64 empty = 0, all = 0;
    for (int i = 0; i < rounds; ++i) {
        // The braces destroy the widget before nsecsElapsed(), so the empty figure includes its
        // destruction, while Forms::destroy below falls outside both figures.
        t.start();
        {
            QWidget w;
            w.show();
            QCoreApplication::processEvents();
        }
        empty += t.nsecsElapsed();
        t.start();
        Forms::create();
        forms().MainForm->show();
        QCoreApplication::processEvents();
        all += t.nsecsElapsed();
        Forms::destroy();
        QCoreApplication::processEvents();
    }
    g_emptyNs = double(empty) / rounds;
    // E.g. 2 ms for the empty widget and 30 ms for all windows print a ratio of 15.0.
    g_formsNs = double(all) / rounds;
    std::printf("startup: empty widget %.3f ms, all windows + main window %.3f ms, ratio %.1f\n",
                g_emptyNs / 1e6, g_formsNs / 1e6, g_formsNs / g_emptyNs);
}
} // namespace

BENCHMARK(BM_EmptyWidget)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_AllWindows)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv)
{
    // Set before the application object exists, so no display is needed.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    KorvaneApplication app(argc, argv);
    // Standard locations switch to Qt's test directories while the benchmarks run.
    QStandardPaths::setTestModeEnabled(true);
    KorvaneApplication::setUpLook();
    QTemporaryDir dir; // start-up moves here; nothing is opened
    ProgramDir::setOverride(dir.path());
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    // The single measured pass runs after the library's benchmarks, in the same process and with
    // the same windows code.
    printRatio();
    benchmark::Shutdown();
    return 0;
}
