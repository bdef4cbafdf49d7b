/*
 * Lays out a one-page score report. Its header carries a logo, a title that shrinks to fit, the
 * print date, a framed total-score bar chart and a sections bar chart; its footer carries a
 * notice. build runs once, in the constructor. Callers fill the chart models and labels
 * afterwards, since the charts are painted from ppTeeChart1.model and ppTeeChart2.model only when
 * the report prints. render, print and printAccepted all print the same BandReport. print uses a
 * printer created on first use and kept, and printAccepted uses the printer it is given.
 */
#include "ScoreReport.h"

#include "toolkit/Fonts.h"

#include <QFontMetricsF>
#include <QPagedPaintDevice>
#include <QPainter>
#include <QPrinter>

namespace {

constexpr qreal MarginMm = 6.35;
// Screen charts count 96 pixels per inch, so one chart pixel becomes 1/96 inch on paper.
constexpr qreal ChartPixelsPerInch = 96;
// The smallest point size the title may shrink to before it is cut short.
constexpr qreal SmallestTitlePoints = 6;

const QColor clNavy(0, 0, 128);

QFont arial(qreal points, bool bold = false, bool italic = false)
{
    QFont font(QStringLiteral("Arial"));
    font.setPointSizeF(points);
    font.setBold(bold);
    font.setItalic(italic);
    return font;
}

// The paper copies of the charts: white, no title and no frame of their own, each chart pixel
// 1/96 inch on the page, so that they look like the charts on screen.
void paintChart(QPainter& painter, const QRectF& deviceRect, const BarChartModel& model)
{
    const QPaintDevice* device = painter.device();
    // The scale is the device's DPI over 96. A 1200 dpi printer gives 12.5, and a painter without
    // a device falls back to 1.
    const qreal dpi = device ? device->logicalDpiX() : ChartPixelsPerInch;
    paintBarChart(painter, deviceRect, model, dpi / ChartPixelsPerInch);
}

// Width of a text in millimetres on paper.
qreal textWidthMm(const QFont& font, const QString& text)
{
    const QFontMetricsF metrics(font);
    // horizontalAdvance is measured in pixels at the font's DPI, so multiplying by 25.4 and
    // dividing by that DPI gives millimetres. For example, 96 pixels at 96 dpi is 25.4 mm.
    return metrics.horizontalAdvance(text) * 25.4 / metrics.fontDpi();
}

} // namespace

ScoreReport::ScoreReport()
{
    build();
}

ScoreReport::~ScoreReport() = default;

QString ScoreReport::makerNotice()
{
    // Static, so the item printouts use the same footer text.
    return QStringLiteral("Vantrel practice exams - Copyright (C) 2026 Vantrel");
}

void ScoreReport::build()
{
    m_report.setPageSizeMm(QSizeF(216.000, 279.000));
    m_report.setMarginsMm(QMarginsF(MarginMm, MarginMm, MarginMm, MarginMm));
    m_report.setDocumentName(QStringLiteral("Score Report"));
    // The report is limited to one page.
    m_report.setPageLimit(1);

    // The chart copies: the bars come from grading, the look is the paper's own.
    BarChartModel& total = ppTeeChart1.model;
    total.axisMinimum = 0;
    // The total chart's axis runs from 0 to 1000 with labels every 100, matching the 1000-point
    // score scale.
    total.axisMaximum = 1000;
    total.labelStep = 100;
    total.barPercent = 90;
    total.axisFont = Fonts::pixelFont(QStringLiteral("Arial"), 13, true);
    total.background = Qt::white;
    total.border = false; // the report's rectangle frames it

    BarChartModel& sections = ppTeeChart2.model;
    sections.axisMinimum = 0;
    // The sections chart runs from 0 to 100 in steps of 10, matching whole-percent section
    // results.
    sections.axisMaximum = 100;
    sections.labelStep = 10;
    sections.barPercent = 80;
    sections.axisFont = Fonts::pixelFont(QStringLiteral("Arial"), 12);
    sections.background = Qt::white;
    sections.border = false;

    ReportBand& header = m_report.headerBand();
    header.height = 154.517;
    // The fixed header carries the whole report body, charts included.
    header.heightMode = ReportBand::Fixed;

    // The line runs from inside the logo box to the right; the white box painted over it makes
    // it start at the box's edge.
    ppLine1 = &header.addLine(QRectF(27.252, 13.229, 155.046, 0), 0.75);
    ppLine1->name = QStringLiteral("ppLine1");
    ppShape2 = &header.addRectangle(QRectF(14.552, 7.144, 29.104, 9.790));
    ppShape2->name = QStringLiteral("ppShape2");
    ppShape2->brush = Qt::white;
    ppLabel7 = &header.addLabel(QRectF(15.346, 8.996, 27.517, 6.350), QStringLiteral(" Vantrel "));
    ppLabel7->name = QStringLiteral("ppLabel7");
    ppLabel7->font = arial(16, true, true);
    ppLabel7->color = clNavy;
    ppLabel7->alignment = Qt::AlignHCenter;

    ppLabel1 = &header.addLabel(QRectF(114.300, 7.673, 67.998, 4.763));
    ppLabel1->name = QStringLiteral("ppLabel1");
    ppLabel1->font = arial(11, true);
    ppLabel1->alignment = Qt::AlignRight;
    ppLabel1->autoSize = true;
    // A long name must not run into the logo box: the title gets smaller until it fits between
    // the box and its right edge, and is cut short only when even the smallest size is too wide.
    ppLabel1->beforePrint = [this] {
        // The room runs from the logo box's right edge plus a 2 mm gap to the label's right edge:
        // 182.298 - (43.656 + 2) = 136.642 mm.
        const qreal roomMm = ppLabel1->rect.right() - (ppShape2->rect.right() + 2);
        QFont font = arial(11, true);
        const qreal widthMm = textWidthMm(font, ppLabel1->text);
        if (widthMm > roomMm)
            font.setPointSizeF(qMax(SmallestTitlePoints, font.pointSizeF() * roomMm / widthMm));
        ppLabel1->font = font;
        // Clears any shortened text left by an earlier print, so a title that now fits prints in
        // full.
        ppLabel1->textSource = nullptr;
        if (textWidthMm(font, ppLabel1->text) > roomMm) {
            const QFontMetricsF metrics(font);
            // The elision width converts the room from millimetres back to pixels at the font's
            // DPI. The shortened copy goes through textSource, which leaves ppLabel1->text whole
            // for the next print.
            const QString shortened = metrics.elidedText(
                ppLabel1->text, Qt::ElideRight, roomMm * metrics.fontDpi() / 25.4);
            ppLabel1->textSource = [shortened] { return shortened; };
        }
    };

    ppSystemVariable1 = &header.addSystemVariable(
        QRectF(163.195, 13.970, 19.473, 4.022), ReportSystemVariable::PrintDate);
    ppSystemVariable1->name = QStringLiteral("ppSystemVariable1");
    ppSystemVariable1->font = arial(10);
    ppSystemVariable1->alignment = Qt::AlignRight;
    ppSystemVariable1->autoSize = true;

    ppLabel5 = &header.addLabel(
        QRectF(76.465, 22.225, 48.948, 4.763), QStringLiteral("Examination Score Report"));
    ppLabel5->name = QStringLiteral("ppLabel5");
    ppLabel5->font = arial(11, true);
    ppLabel5->alignment = Qt::AlignHCenter;

    // The frame around the total chart. The chart element inside it is inset by about 1.3 mm on
    // the left and 1.6 mm at the top.
    ppShape1 = &header.addRectangle(QRectF(15.081, 33.338, 167.482, 34.131));
    ppShape1->name = QStringLiteral("ppShape1");
    ppTeeChart1Element = &header.addCustom(
        QRectF(16.404, 34.925, 165.365, 31.221), [this](QPainter& painter, const QRectF& rect) {
            paintChart(painter, rect, ppTeeChart1.model);
        });
    ppTeeChart1Element->name = QStringLiteral("ppTeeChart1");

    ppLabel4 = &header.addLabel(QRectF(51.329, 68.527, 96.309, 4.763));
    ppLabel4->name = QStringLiteral("ppLabel4");
    ppLabel4->font = arial(11, true);
    ppLabel4->alignment = Qt::AlignHCenter;

    // The caption sits on the line: its white box interrupts the line, blanks included.
    ppLine2 = &header.addLine(QRectF(15.081, 90.223, 167.482, 0), 0.75);
    ppLine2->name = QStringLiteral("ppLine2");
    ppLabel3
        = &header.addLabel(QRectF(16.933, 88.106, 16.404, 4.233), QStringLiteral(" Sections "));
    ppLabel3->name = QStringLiteral("ppLabel3");
    ppLabel3->font = arial(10, true);
    ppLabel3->alignment = Qt::AlignRight;
    ppLabel3->autoSize = true;
    ppLabel3->background = Qt::white;

    ppTeeChart2Element = &header.addCustom(
        QRectF(10.054, 92.604, 177.800, 44.979), [this](QPainter& painter, const QRectF& rect) {
            paintChart(painter, rect, ppTeeChart2.model);
        });
    ppTeeChart2Element->name = QStringLiteral("ppTeeChart2");

    ReportBand& detail = m_report.detailBand();
    detail.height = 16.140;
    detail.heightMode = ReportBand::Fixed;

    ReportBand& footer = m_report.footerBand();
    footer.height = 25.665;
    footer.heightMode = ReportBand::Fixed;
    ppLine3 = &footer.addLine(QRectF(10.054, 1.852, 172.509, 0), 0.75);
    ppLine3->name = QStringLiteral("ppLine3");
    // This footer label is created without text.
    ppLabel2 = &footer.addLabel(QRectF(10.054, 2.381, 14.288, 3.969));
    ppLabel2->name = QStringLiteral("ppLabel2");
    ppLabel2->font = arial(9);
    ppLabel6 = &footer.addLabel(QRectF(128.059, 2.381, 54.504, 3.969), makerNotice());
    ppLabel6->name = QStringLiteral("ppLabel6");
    ppLabel6->font = arial(9);
    ppLabel6->alignment = Qt::AlignRight;
    ppLabel6->autoSize = true;
}

int ScoreReport::render(QPagedPaintDevice* device)
{
    return m_report.print(device);
}

QString ScoreReport::defaultPdfPath()
{
    // The default path names "Score Report.pdf" through ReportPrinting::documentsPdfPath.
    return ReportPrinting::documentsPdfPath(QStringLiteral("Score Report.pdf"));
}

QPrinter& ScoreReport::printer()
{
    if (!m_printer)
        m_printer = std::make_unique<QPrinter>(QPrinter::HighResolution);
    return *m_printer;
}

bool ScoreReport::print(QWidget* parent)
{
    // The dialog offers "Score Report.pdf" when printing to a file.
    return ReportPrinting::print(
        m_report, printer(), parent, QStringLiteral("Score Report.pdf"), 1);
}

bool ScoreReport::printAccepted(QPrinter& target)
{
    // Prints on the printer passed in, not on the one this report keeps.
    return ReportPrinting::printAccepted(m_report, target);
}
