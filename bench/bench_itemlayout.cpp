// Showing an item on the test window's real controls (off screen), against the bare wrapped-text
// measurements of the same texts at the same widths and fonts, in the same run. Also the layout of
// an item with a 10,000-character question, which must stay well within one frame (16 ms).

#include "app/KorvaneApplication.h"
#include "exam/ItemLayout.h"
#include "exam/TestUnit.h"
#include "store/ProgramDir.h"
#include "store/Table.h"

#include <QDir>
#include <QFile>
#include <QLabel>
#include <QScrollArea>
#include <QScrollBar>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>
#include <cstdio>
#include <map>
#include <memory>
#include <string>

namespace {

// Prose of about `chars` characters from a fixed word list, so that every run wraps alike.
QString prose(int chars, int salt)
{
    static const char* const words[] = { "the", "server", "administrator", "configures", "a",
        "redundant", "array", "of", "disks", "so", "that", "file", "shares", "remain", "available",
        "when", "one", "drive", "fails;", "which", "option", "gives", "network", "routing",
        "table,", "subnet", "mask", "and", "default", "gateway", "address", "(choose", "two)." };
    constexpr int count = int(sizeof(words) / sizeof(words[0]));
    QString out;
    out.reserve(chars + 16);
    for (int i = 0; out.size() < chars; ++i) {
        if (!out.isEmpty())
            out += QLatin1Char(' ');
        out += QString::fromLatin1(words[(i * 7 + salt * 3) % count]);
    }
    return out.left(chars);
}

struct BenchItem {
    QString question;
    std::array<QString, 6> choices;
    QString explanation;
};

BenchItem bigItem(int questionChars)
{
    BenchItem item;
    item.question = prose(questionChars, 1);
    for (int i = 0; i < 6; ++i)
        item.choices[size_t(i)] = prose(400, 10 + i);
    item.explanation = prose(1500, 30);
    return item;
}

// The test window with a one-item exam set in a temporary program folder.
class Fixture {
public:
    Fixture()
    {
        QStandardPaths::setTestModeEnabled(true);
        const QDir runtime(QCoreApplication::applicationDirPath() + QStringLiteral("/../bin"));
        for (const char* name : { "korvane.DAT", "ces.DAT", "korvaneusr.DAT", "korvane.ini" })
            QFile::copy(runtime.filePath(QString::fromLatin1(name)),
                m_dir.filePath(QString::fromLatin1(name)));
        ProgramDir::setOverride(m_dir.path());
        QDir::setCurrent(m_dir.path());
        TTestForm::setSettingsFile(m_dir.filePath(QStringLiteral("settings.ini")));
        form = std::make_unique<TTestForm>();
        form->setWindowState(Qt::WindowNoState);
        form->resize(1032, 700);
        form->show();
        QCoreApplication::processEvents();
    }

    bool valid() const { return form && QFile::exists(m_dir.filePath(QStringLiteral("ces.DAT"))); }

    // Writes the item as the one record of the exam set and shows it as an exam would.
    void load(const BenchItem& item)
    {
        Table* ces = form->dtCurrentSet;
        form->SessionMode = NoExam;
        ces->close();
        ces->setExclusive(true);
        ces->open();
        ces->emptyTable();
        ces->append();
        ces->setValue(QStringLiteral("Q_TEXT"), item.question);
        for (int i = 0; i < 6; ++i)
            ces->setValue(QStringLiteral("Q%1").arg(i + 1), item.choices[size_t(i)]);
        ces->setValue(QStringLiteral("A2"), true);
        ces->setValue(QStringLiteral("Q_EXPL"), item.explanation);
        ces->setValue(QStringLiteral("PICT1"), QStringLiteral("net.bmp"));
        ces->post();
        form->ItemCount = 1;
        form->FirstItemNo = 1;
        form->InitItemStates();
        form->SessionMode = ExamRunning;
        form->ExamControls();
        ces->first();
        QCoreApplication::processEvents();
    }

    // The texts and widths that a pass measures: the question at the visible width, the six
    // choices at area - 110, the explanation at area - 38.
    void measureOnce(const BenchItem& item) const
    {
        const FontMetricsMeasurer m;
        const int area = form->ScrollBox1->width();
        const int client = form->ScrollBox1->viewport()->width();
        const QFont answers = form->ItemArea->findChild<QLabel*>(QStringLiteral("ALabel1"))->font();
        benchmark::DoNotOptimize(m.wrappedSize(item.question, client - 16, form->QText->font()));
        for (const QString& c : item.choices)
            benchmark::DoNotOptimize(m.wrappedSize(c, area - 110, answers));
        benchmark::DoNotOptimize(m.wrappedSize(item.explanation, area - 38, form->ExpText->font()));
    }

    std::unique_ptr<TTestForm> form;

private:
    QTemporaryDir m_dir;
};

Fixture* g_fixture = nullptr;

void BM_ShowItem(benchmark::State& state)
{
    const BenchItem item = bigItem(int(state.range(0)));
    g_fixture->load(item);
    for (auto _ : state)
        g_fixture->form->ShowItem();
}
BENCHMARK(BM_ShowItem)->Arg(2000)->Arg(10000)->Unit(benchmark::kMicrosecond);

void BM_MeasureTexts(benchmark::State& state)
{
    const BenchItem item = bigItem(int(state.range(0)));
    g_fixture->load(item);
    for (auto _ : state)
        g_fixture->measureOnce(item);
}
BENCHMARK(BM_MeasureTexts)->Arg(2000)->Arg(10000)->Unit(benchmark::kMicrosecond);

// A whole move as the user sees it: the notification (header, layout, answer key) and the
// events that follow, painting included.
void BM_MoveAndPaint(benchmark::State& state)
{
    const BenchItem item = bigItem(int(state.range(0)));
    g_fixture->load(item);
    for (auto _ : state) {
        g_fixture->form->dtCurrentSet->first();
        g_fixture->form->ItemArea->repaint();
        QCoreApplication::processEvents();
    }
}
BENCHMARK(BM_MoveAndPaint)->Arg(2000)->Unit(benchmark::kMicrosecond);

// Keeps each run's CPU time per iteration (ns) for the ratio lines after the table.
class RecordingReporter : public benchmark::ConsoleReporter {
public:
    std::map<std::string, double> cpuNanos;
    void ReportRuns(const std::vector<Run>& runs) override
    {
        for (const Run& run : runs)
            if (run.run_type == Run::RT_Iteration && run.iterations > 0)
                cpuNanos[run.benchmark_name()]
                    = run.cpu_accumulated_time * 1e9 / double(run.iterations);
        ConsoleReporter::ReportRuns(runs);
    }
};

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    KorvaneApplication app(argc, argv);
    app.setAttribute(Qt::AA_Use96Dpi, true);
    KorvaneApplication::setUpLook();
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;

    Fixture fixture;
    if (!fixture.valid()) {
        std::fprintf(stderr, "itemlayout: the program's tables were not found beside the bench\n");
        return 1;
    }
    g_fixture = &fixture;
    RecordingReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();

    const double show = reporter.cpuNanos["BM_ShowItem/2000"];
    const double bare = reporter.cpuNanos["BM_MeasureTexts/2000"];
    if (show > 0 && bare > 0)
        std::printf("itemlayout: ShowItem %.0f us, bare measurements %.0f us, ratio %.2f "
                    "(target <= 3: %s)\n",
            show / 1000, bare / 1000, show / bare, show / bare <= 3 ? "met" : "NOT met");
    const double big = reporter.cpuNanos["BM_ShowItem/10000"];
    const double bigBare = reporter.cpuNanos["BM_MeasureTexts/10000"];
    if (big > 0)
        std::printf("itemlayout: ShowItem with a 10,000-character question %.2f ms, ratio %.2f "
                    "(one frame is 16 ms: %s)\n",
            big / 1e6, bigBare > 0 ? big / bigBare : 0.0, big / 1e6 < 16 ? "within" : "NOT within");
    const double move = reporter.cpuNanos["BM_MoveAndPaint/2000"];
    if (move > 0)
        std::printf(
            "itemlayout: a move with header, answer key and painting %.2f ms\n", move / 1e6);
    g_fixture = nullptr;
    return 0;
}
