// Laying out and painting the all-items report of a 1,000-item exam with long texts to a PDF,
// against painting the same texts with QPainter::drawText in one loop without bands (wrapped in
// the same widths and fonts, a new page when the next text does not fit), in the same run.

#include "app/KorvaneApplication.h"
#include "grading/ItemPrinting.h"

#include <QFont>
#include <QPainter>
#include <QPdfWriter>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

namespace {

constexpr int ItemCount = 1000;

// Prose of about `chars` characters from a fixed word list, so that every run wraps alike.
QString prose(int chars, int salt)
{
    // The list has 33 words. Because 7 and 33 share no factor, the index (i*7 + salt*3) % 33
    // passes through every word before it repeats; with salt 0 it goes 0, 7, 14, 21, 28, 2, and so
    // on.
    static const char* const words[] = { "the", "server", "administrator", "configures", "a",
        "redundant", "array", "of", "disks", "so", "that", "file", "shares", "remain", "available",
        "when", "one", "drive", "fails;", "which", "option", "gives", "network", "routing",
        "table,", "subnet", "mask", "and", "default", "gateway", "address", "(choose", "two)." };
    constexpr int count = int(sizeof(words) / sizeof(words[0]));
    QString out;
    out.reserve(chars + 16);
    // Words are added until the text reaches the length, and left() then cuts the last word. With
    // salt 0 and 10 characters, "the of available" becomes "the of ava". The reserve leaves room
    // for the longest word and its space.
    for (int i = 0; out.size() < chars; ++i) {
        if (!out.isEmpty())
            out += QLatin1Char(' ');
        out += QString::fromLatin1(words[(i * 7 + salt * 3) % count]);
    }
    return out.left(chars);
}

// Long items: a question of 400 to 900 characters, four to six choices of 80 to 300, an
// explanation of 600 to 1,200.
const std::vector<PrintedItem>& items()
{
    // Built once. main calls items() before the benchmarks, so building them is not timed in the
    // first run.
    static const std::vector<PrintedItem> all = [] {
        std::vector<PrintedItem> v;
        v.reserve(ItemCount);
        for (int i = 0; i < ItemCount; ++i) {
            PrintedItem item;
            item.number = 1000 + i;
            // The question is 400 + (i*37) % 500 characters long, so 400 to 899; item 1 has 437.
            item.question = prose(400 + (i * 37) % 500, i);
            // The item has 4, 5 or 6 choices; the slots past that number stay empty.
            const int choices = 4 + i % 3;
            for (int c = 0; c < 6; ++c) {
                item.choices[size_t(c)]
                    = c < choices ? prose(80 + (i * 13 + c * 41) % 220, i + c) : QString();
                // Exactly one choice is correct, the one at i % choices; for item 5 that is slot 5
                // of its six choices.
                item.correct[size_t(c)] = c == i % choices;
            }
            // The explanation is 600 to 1,199 characters long.
            item.explanation = prose(600 + (i * 53) % 600, i + 9);
            v.push_back(std::move(item));
        }
        return v;
    }();
    return all;
}

QFont arial(qreal points, bool bold = false, bool italic = false)
{
    QFont font(QStringLiteral("Arial"));
    font.setPointSizeF(points);
    font.setBold(bold);
    font.setItalic(italic);
    return font;
}

// Set by main for the duration of the benchmarks and cleared after them.
QTemporaryDir* g_dir = nullptr;

QString outputFile(const char* name)
{
    return g_dir->filePath(QString::fromLatin1(name));
}

void BM_AllItemsReport(benchmark::State& state)
{
    AllItemsReport report;
    report.ppLabel8->text = QStringLiteral("Korvane 4.0, Practice Exam A");
    report.ppLabel9->text = QStringLiteral("All Items in Practice Exam A");
    report.setItems(items());
    int pages = 0;
    for (auto _ : state) {
        // A new writer is made each iteration and writes over the same file. pages holds the count
        // from the last render.
        QPdfWriter writer(outputFile("report.pdf"));
        pages = report.render(&writer);
    }
    state.counters["pages"] = pages;
}
BENCHMARK(BM_AllItemsReport)->Unit(benchmark::kMillisecond)->Iterations(3);

// The same texts with drawText, one after the other, in the report's fonts and widths.
void BM_DrawTextLoop(benchmark::State& state)
{
    const QFont plain = arial(10);
    const QFont idFont = arial(10, true, true);
    const QFont italic = arial(10, false, true);
    int pages = 0;
    for (auto _ : state) {
        QPdfWriter writer(outputFile("loop.pdf"));
        // The page size and margins are set here, so that the loop's pages hold text the way the
        // report's do.
        writer.setPageSize(QPageSize(QPageSize::Letter));
        writer.setPageMargins(QMarginsF(6.35, 6.35, 6.35, 6.35), QPageLayout::Millimeter);
        QPainter painter(&writer);
        // Converts millimetres to the writer's device units; at 1,200 dpi one millimetre is about
        // 47.2 units.
        const qreal perMm = writer.logicalDpiY() / 25.4;
        const qreal bottom = writer.height();
        qreal y = 0;
        pages = 1;
        auto draw = [&](const QFont& font, qreal leftMm, qreal widthMm, const QString& text) {
            painter.setFont(font);
            // The box runs from y down by a full page height, so the text is never clipped. used
            // gets the height the wrapped text took, and y moves down by that height plus a gap of
            // 2 mm.
            QRectF box(leftMm * perMm, y, widthMm * perMm, bottom);
            QRectF used;
            painter.drawText(box, Qt::TextWordWrap | Qt::AlignLeft | Qt::AlignTop, text, &used);
            y += used.height() + 2 * perMm;
        };
        for (const PrintedItem& item : items()) {
            // A new page starts only when less than 60 mm are left before an item. An item is
            // never split, and a long one can run past the bottom.
            if (y > bottom - 60 * perMm) {
                writer.newPage();
                ++pages;
                y = 0;
            }
            draw(idFont, 8.467, 26.458, QStringLiteral("Item ID: %1 ").arg(item.number));
            draw(plain, 10.583, 182.563, item.question);
            for (int c = 0; c < 6; ++c) {
                if (!item.choices[size_t(c)].isEmpty())
                    draw(plain, 25.4, 164.571,
                        QString(QChar(u'a' + c)) + QStringLiteral(".  ") + item.choices[size_t(c)]);
            }
            draw(italic, 12.7, 182.034, item.explanation);
        }
    }
    state.counters["pages"] = pages;
}
BENCHMARK(BM_DrawTextLoop)->Unit(benchmark::kMillisecond)->Iterations(3);

// Keeps each run's CPU time per iteration (ns) for the ratio line after the table.
class RecordingReporter : public benchmark::ConsoleReporter {
public:
    // CPU time per iteration in ns: for example, 3 iterations totalling 1.5 s of CPU give 5e8.
    std::map<std::string, double> cpuNanos;
    void ReportRuns(const std::vector<Run>& runs) override
    {
        for (const Run& run : runs)
            if (run.run_type == Run::RT_Iteration && run.iterations > 0)
                cpuNanos[run.benchmark_name()]
                    = run.cpu_accumulated_time * 1e9 / double(run.iterations);
        // The base class still prints the usual table.
        ConsoleReporter::ReportRuns(runs);
    }
};

} // namespace

int main(int argc, char** argv)
{
    // An offscreen platform is used unless the environment already names one.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    KorvaneApplication app(argc, argv);
    QStandardPaths::setTestModeEnabled(true);
    KorvaneApplication::setUpLook();
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;

    QTemporaryDir dir;
    if (!dir.isValid()) {
        std::fprintf(stderr, "itemprinting: no temporary folder for the PDF files\n");
        return 1;
    }
    g_dir = &dir;
    items();
    RecordingReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    g_dir = nullptr;

    // Iterations(3) adds "/iterations:3" to the benchmark names. A name that did not run reads as
    // 0, and then the line is not printed.
    const double report = reporter.cpuNanos["BM_AllItemsReport/iterations:3"];
    const double loop = reporter.cpuNanos["BM_DrawTextLoop/iterations:3"];
    // For example, a report of 900 ms against a loop of 400 ms gives a ratio of 2.25, which meets
    // the target.
    if (report > 0 && loop > 0)
        std::printf("itemprinting: all-items report of %d long items %.0f ms, drawText loop %.0f "
                    "ms, ratio %.2f (target <= 3: %s)\n",
            ItemCount, report / 1e6, loop / 1e6, report / loop,
            report / loop <= 3 ? "met" : "NOT met");
    return 0;
}
