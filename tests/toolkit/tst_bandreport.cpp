#include "PdfText.h"
#include "TestSupport.h"
#include "store/AppError.h"
#include "toolkit/BandReport.h"
#include "toolkit/BarChart.h"

#include <QImage>
#include <QPaintDevice>
#include <QPainter>
#include <QPdfWriter>
#include <QPrinter>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

namespace {

constexpr qreal PointsPerMm = 72 / 25.4;
constexpr qreal OneMm = PointsPerMm; // tolerance of the position checks, in points
constexpr qreal Margin = 6.35;
constexpr qreal LetterHeightMm = 279.4;

using Word = TestSupport::PdfWord;
using TestSupport::runTool;

// The boxes of every place where the words of `phrase` follow each other on one page.
QList<Word> find(const QList<Word>& words, const QString& phrase)
{
    QList<Word> found;
    const QStringList parts = phrase.split(QLatin1Char(' '), Qt::SkipEmptyParts);
    for (int i = 0; i + parts.size() <= words.size(); ++i) {
        bool match = true;
        QRectF box;
        for (int k = 0; k < parts.size() && match; ++k) {
            const Word& w = words.at(i + k);
            match = w.text == parts.at(k) && w.page == words.at(i).page;
            box = box.isNull() ? w.box : box.united(w.box);
        }
        if (match)
            found.append({ words.at(i).page, box, phrase });
    }
    return found;
}

qreal mm(qreal millimetres)
{
    return millimetres * PointsPerMm;
}

QString pdfInfo(const QString& pdf)
{
    return runTool(QStringLiteral("pdfinfo"), { pdf });
}

int pageCount(const QString& pdf)
{
    const auto match = QRegularExpression(QStringLiteral(R"(Pages:\s+(\d+))")).match(pdfInfo(pdf));
    return match.hasMatch() ? match.captured(1).toInt() : -1;
}

QFont arial(qreal points, bool bold = false, bool italic = false)
{
    QFont font(QStringLiteral("Arial"));
    font.setPointSizeF(points);
    font.setBold(bold);
    font.setItalic(italic);
    return font;
}

// A one-page report laid out like the program's score report.
void buildScoreReport(BandReport& report, const BarChartModel& chart)
{
    report.setPageSizeMm(QSizeF(216, 279));
    report.setMarginsMm(QMarginsF(Margin, Margin, Margin, Margin));
    report.setDocumentName(QStringLiteral("Score Report"));
    report.setPageLimit(1);
    report.setPrintDateTime(QDateTime(QDate(2024, 3, 14), QTime(10, 30)));

    ReportBand& header = report.headerBand();
    header.height = 154.517;
    header.addRectangle(QRectF(14.552, 7.144, 29.104, 9.790));
    ReportLabel& logo
        = header.addLabel(QRectF(15.346, 8.996, 27.517, 6.350), QStringLiteral(" Vantrel "));
    logo.font = arial(16, true, true);
    logo.color = QColor(0, 0, 128);
    header.addLine(QRectF(27.252, 13.229, 155.046, 0), 0.75);
    ReportLabel& title = header.addLabel(
        QRectF(114.300, 7.673, 67.998, 4.763), QStringLiteral("Ann Smith,  Korvane 4.0,  Exam A"));
    title.font = arial(11, true);
    title.alignment = Qt::AlignRight;
    ReportSystemVariable& date = header.addSystemVariable(
        QRectF(163.195, 13.970, 19.473, 4.022), ReportSystemVariable::PrintDate);
    date.displayFormat = QStringLiteral("M/d/yyyy");
    date.alignment = Qt::AlignRight;
    ReportLabel& heading = header.addLabel(
        QRectF(76.465, 22.225, 48.948, 4.763), QStringLiteral("Examination Score Report"));
    heading.font = arial(11, true);
    heading.alignment = Qt::AlignHCenter;
    header.addRectangle(QRectF(15.081, 33.338, 167.482, 34.131));
    header.addCustom(
        QRectF(16.404, 34.925, 165.365, 31.221), [chart](QPainter& painter, const QRectF& rect) {
            paintBarChart(painter, rect, chart, painter.device()->logicalDpiX() / 96.0);
        });
    ReportLabel& score = header.addLabel(QRectF(51.329, 68.527, 96.309, 4.763),
        QStringLiteral("Passing Score: 850   Your Score: 850   Grade: Fail"));
    score.font = arial(11, true);
    score.alignment = Qt::AlignHCenter;
    // The section line first, its caption over it on white.
    header.addLine(QRectF(15.081, 90.223, 167.482, 0));
    ReportLabel& sections
        = header.addLabel(QRectF(16.933, 88.106, 16.404, 4.233), QStringLiteral(" Sections "));
    sections.font = arial(10, true);
    sections.alignment = Qt::AlignRight;
    sections.background = Qt::white;

    report.detailBand().height = 16.140;

    ReportBand& footer = report.footerBand();
    footer.height = 25.665;
    footer.addLine(QRectF(10.054, 1.852, 172.509, 0));
    ReportLabel& product
        = footer.addLabel(QRectF(10.054, 2.381, 14.288, 3.969), QStringLiteral("Korvane 4.0"));
    product.font = arial(9);
    ReportLabel& notice = footer.addLabel(
        QRectF(128.059, 2.381, 54.504, 3.969), QStringLiteral("Practice material by Vantrel"));
    notice.font = arial(9);
    notice.alignment = Qt::AlignRight;
}

BarChartModel scoreChart()
{
    BarChartModel chart;
    chart.axisMaximum = 1000;
    chart.labelStep = 100;
    chart.barPercent = 90;
    QFont font(QStringLiteral("Arial"));
    font.setPixelSize(13);
    font.setBold(true);
    chart.axisFont = font;
    chart.bars = { { QStringLiteral("Your score"), 850 - 1e-12, QColor(0, 128, 0) },
        { QStringLiteral("Required score"), 850, QColor(0, 0, 255) } };
    return chart;
}

// A report of `rows` detail rows of 20 mm under a 15 mm header and over a 12 mm footer.
void buildRowReport(BandReport& report, int rows, int* current)
{
    report.setPageSizeMm(QSizeF(215.9, 279.401));
    report.setMarginsMm(QMarginsF(Margin, Margin, Margin, Margin));
    report.headerBand().height = 15;
    report.headerBand().addLabel(QRectF(10, 2, 80, 5), QStringLiteral("Page header"));
    report.detailBand().height = 20;
    ReportLabel& row = report.detailBand().addLabel(QRectF(10, 3, 60, 5));
    row.textSource = [current] { return QStringLiteral("Row %1").arg(*current + 1); };
    report.footerBand().height = 12;
    ReportSystemVariable& page = report.footerBand().addSystemVariable(
        QRectF(150, 2, 40, 4), ReportSystemVariable::PageNumber);
    page.displayFormat = QStringLiteral("Page: #");
    page.alignment = Qt::AlignRight;
    ReportSystemVariable& of = report.footerBand().addSystemVariable(
        QRectF(10, 2, 40, 4), ReportSystemVariable::PageNumberOfCount);
    of.displayFormat = QStringLiteral("Sheet # of %");
    report.setDataSource([rows] { return rows; }, [current](int i) { *current = i; });
}

} // namespace

// The banded report layer, printed to PDF and read back.
class TestBandReport : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void scoreReportPageAndPositions();
    void printerDefaultPaperIsReplaced();
    void linesAndRectanglesLandOnTheirMillimetres();
    void memoGrowsAndPushesBelow();
    void detailRowsFlowOverPages_data();
    void detailRowsFlowOverPages();
    void hiddenRegionTakesNoRoom();
    void pageRangeOfTheDevice();
    void systemVariableTexts();
    void unwritableFileThrows();
    void tallBandGoesOnOverPages_data();
    void tallBandGoesOnOverPages();
    void bandMovesOffTheTitlePage();
    void checkBoxesShowTheirRow();
    void memoLineBreaks();
    void bottomOffsetOnceGrown();
    void progressAndCancel_data();
    void progressAndCancel();
    void noSecondPrintingAtOnce();
    void safeFileNames_data();
    void safeFileNames();

private:
    QTemporaryDir m_dir;
};

void TestBandReport::initTestCase()
{
    TestSupport::initTestEnvironment();
    QVERIFY(m_dir.isValid());
    QVERIFY2(!QStandardPaths::findExecutable(QStringLiteral("pdftotext")).isEmpty(),
        "the checks read the PDFs back with pdftotext and pdfinfo (poppler-utils)");
}

void TestBandReport::scoreReportPageAndPositions()
{
    BandReport report;
    buildScoreReport(report, scoreChart());
    const QString pdf = m_dir.filePath(QStringLiteral("score.pdf"));
    {
        QPdfWriter writer(pdf);
        QCOMPARE(report.print(&writer), 1);
    }
    const QString info = pdfInfo(pdf);
    QVERIFY2(info.contains(QRegularExpression(
                 QStringLiteral(R"(Page size:\s+612(\.\d+)? x 79[12](\.\d+)? pts)"))),
        qPrintable(info));
    QVERIFY2(info.contains(QRegularExpression(QStringLiteral(R"(Title:\s+Score Report)"))),
        qPrintable(info));
    QCOMPARE(pageCount(pdf), 1);

    const QString text = runTool(
        QStringLiteral("pdftotext"), { QStringLiteral("-layout"), pdf, QStringLiteral("-") });
    QVERIFY2(text.contains(QRegularExpression(
                 QStringLiteral(R"(Passing Score: 850\s+Your Score: 850\s+Grade: Fail)"))),
        qPrintable(text));
    for (const char* expected :
        { "Vantrel", "Examination Score Report", "3/14/2024", "Sections", "Korvane 4.0",
            "Practice material by Vantrel", "Your score", "Required score", "1000" })
        QVERIFY2(text.contains(QLatin1String(expected)), expected);

    const QList<Word> words = TestSupport::pdfWords(pdf);
    auto one = [&](const QString& phrase) {
        const QList<Word> found = find(words, phrase);
        return found.size() == 1 ? found.first().box : QRectF();
    };
    // Left-aligned, centred and right-aligned labels, each against its box in millimetres.
    const QRectF heading = one(QStringLiteral("Examination Score Report"));
    QVERIFY(!heading.isNull());
    QVERIFY(qAbs(heading.center().x() - mm(Margin + 76.465 + 48.948 / 2)) < OneMm);
    QVERIFY2(qAbs(heading.top() - mm(Margin + 22.225)) < OneMm,
        qPrintable(QString::number(heading.top() / PointsPerMm)));
    const QRectF title = one(QStringLiteral("Ann Smith, Korvane 4.0, Exam A"));
    QVERIFY(!title.isNull());
    QVERIFY(qAbs(title.right() - mm(Margin + 114.300 + 67.998)) < OneMm);
    QVERIFY(qAbs(title.top() - mm(Margin + 7.673)) < OneMm);
    const QRectF date = one(QStringLiteral("3/14/2024"));
    QVERIFY(qAbs(date.right() - mm(Margin + 163.195 + 19.473)) < OneMm);
    QVERIFY(qAbs(date.top() - mm(Margin + 13.970)) < OneMm);
    const QRectF score = one(QStringLiteral("Passing Score: 850 Your Score: 850 Grade: Fail"));
    QVERIFY(qAbs(score.center().x() - mm(Margin + 51.329 + 96.309 / 2)) < OneMm);
    QVERIFY(qAbs(score.top() - mm(Margin + 68.527)) < OneMm);
    // The footer sits at the bottom of the page.
    const QRectF product = one(QStringLiteral("Korvane 4.0"));
    QVERIFY(qAbs(product.left() - mm(Margin + 10.054)) < OneMm);
    QVERIFY2(qAbs(product.top() - mm(LetterHeightMm - Margin - 25.665 + 2.381)) < OneMm,
        qPrintable(QString::number(product.top() / PointsPerMm)));
    const QRectF notice = one(QStringLiteral("Practice material by Vantrel"));
    QVERIFY(qAbs(notice.right() - mm(Margin + 128.059 + 54.504)) < OneMm);
    // The chart's texts lie inside the chart's box.
    const QRectF chartBox(
        QPointF(mm(Margin + 16.404), mm(Margin + 34.925)), QSizeF(mm(165.365), mm(31.221)));
    for (const QString& phrase : { QStringLiteral("Your score"), QStringLiteral("Required score"),
             QStringLiteral("1000") }) {
        const QRectF box = one(phrase);
        QVERIFY2(chartBox.contains(box), qPrintable(phrase));
    }
    // Bars are drawn first lowest: "Your score" below "Required score".
    QVERIFY(
        one(QStringLiteral("Your score")).top() > one(QStringLiteral("Required score")).bottom());
}

void TestBandReport::printerDefaultPaperIsReplaced()
{
    // A print dialog leaves the printer's own default paper in place (A4 here); the report must
    // still come out on Letter with its text where it belongs.
    const QString pdf = m_dir.filePath(QStringLiteral("printer.pdf"));
    {
        QPrinter printer(QPrinter::HighResolution);
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(pdf);
        printer.setPageSize(QPageSize(QPageSize::A4));
        printer.setPageMargins(QMarginsF(20, 20, 20, 20), QPageLayout::Millimeter);
        BandReport report;
        buildScoreReport(report, scoreChart());
        QCOMPARE(report.print(&printer), 1);
        QCOMPARE(printer.pageLayout().pageSize().id(), QPageSize::Letter);
    }
    const QString info = pdfInfo(pdf);
    QVERIFY2(info.contains(QRegularExpression(
                 QStringLiteral(R"(Page size:\s+612(\.\d+)? x 792(\.\d+)? pts)"))),
        qPrintable(info));
    QVERIFY2(info.contains(QRegularExpression(QStringLiteral(R"(Title:\s+Score Report)"))),
        qPrintable(info));
    const QList<Word> heading
        = find(TestSupport::pdfWords(pdf), QStringLiteral("Examination Score Report"));
    QCOMPARE(heading.size(), 1);
    QVERIFY(qAbs(heading.first().box.top() - mm(Margin + 22.225)) < OneMm);
    QVERIFY(qAbs(heading.first().box.center().x() - mm(Margin + 76.465 + 48.948 / 2)) < OneMm);
}

void TestBandReport::linesAndRectanglesLandOnTheirMillimetres()
{
    BandReport report;
    report.setMarginsMm(QMarginsF(Margin, Margin, Margin, Margin));
    report.headerBand().height = 100;
    report.headerBand().addLine(QRectF(27.252, 13.229, 155.046, 0), 0.75);
    ReportShape& box = report.headerBand().addRectangle(QRectF(15.081, 33.338, 167.482, 34.131));
    box.penWeight = 1;
    ReportShape& filled = report.headerBand().addRectangle(QRectF(40, 80, 20, 10));
    filled.penWeight = 0;
    filled.brush = Qt::black;
    const QString pdf = m_dir.filePath(QStringLiteral("lines.pdf"));
    {
        QPdfWriter writer(pdf);
        report.print(&writer);
    }
    // 254 dpi: ten pixels a millimetre.
    const QString base = m_dir.filePath(QStringLiteral("lines"));
    runTool(QStringLiteral("pdftoppm"),
        { QStringLiteral("-r"), QStringLiteral("254"), QStringLiteral("-gray"),
            QStringLiteral("-png"), QStringLiteral("-singlefile"), pdf, base });
    const QImage page(base + QStringLiteral(".png"));
    QVERIFY(!page.isNull());
    auto dark = [&](qreal xMm, qreal yMm) {
        return qGray(page.pixel(qRound(xMm * 10), qRound(yMm * 10))) < 128;
    };
    auto darkNear = [&](qreal xMm, qreal yMm, bool vertical) {
        for (int d = -10; d <= 10; ++d) {
            if (vertical ? dark(xMm, yMm + d / 10.0) : dark(xMm + d / 10.0, yMm))
                return true;
        }
        return false;
    };
    // The line: dark at its middle near its millimetre, not beyond its ends.
    QVERIFY(darkNear(Margin + 27.252 + 80, Margin + 13.229, true));
    QVERIFY(darkNear(Margin + 27.252 + 1, Margin + 13.229, true));
    QVERIFY(!darkNear(Margin + 27.252 - 2, Margin + 13.229, true));
    QVERIFY(!darkNear(Margin + 27.252 + 155.046 + 2, Margin + 13.229, true));
    // The rectangle's four edges, and white inside it.
    QVERIFY(darkNear(Margin + 100, Margin + 33.338, true));
    QVERIFY(darkNear(Margin + 100, Margin + 33.338 + 34.131, true));
    QVERIFY(darkNear(Margin + 15.081, Margin + 50, false));
    QVERIFY(darkNear(Margin + 15.081 + 167.482, Margin + 50, false));
    QVERIFY(!dark(Margin + 100, Margin + 50));
    // The filled box covers its millimetres and no more than about one either side.
    QVERIFY(dark(Margin + 50, Margin + 85));
    QVERIFY(dark(Margin + 40.5, Margin + 80.5));
    QVERIFY(dark(Margin + 59.5, Margin + 89.5));
    QVERIFY(!dark(Margin + 39, Margin + 85));
    QVERIFY(!dark(Margin + 61, Margin + 85));
    QVERIFY(!dark(Margin + 50, Margin + 91));
}

void TestBandReport::memoGrowsAndPushesBelow()
{
    BandReport report;
    report.setMarginsMm(QMarginsF(Margin, Margin, Margin, Margin));
    ReportBand& header = report.headerBand();
    header.height = 20;
    QStringList lines;
    for (int i = 1; i <= 12; ++i)
        lines << QStringLiteral("Line%1").arg(i);
    ReportMemo& memo = header.addMemo(QRectF(10, 5, 60, 5), lines.join(QLatin1Char('\n')));
    ReportLabel& below = header.addLabel(QRectF(10, 12, 40, 5), QStringLiteral("Below"));
    below.shiftBelow = &memo;
    header.addLabel(QRectF(100, 12, 40, 5), QStringLiteral("Fixed"));
    report.detailBand().height = 10;
    report.detailBand().addLabel(QRectF(10, 1, 40, 5), QStringLiteral("Detail"));
    const QString pdf = m_dir.filePath(QStringLiteral("memo.pdf"));
    {
        QPdfWriter writer(pdf);
        report.print(&writer);
    }
    const QList<Word> words = TestSupport::pdfWords(pdf);
    const QList<Word> first = find(words, QStringLiteral("Line1"));
    const QList<Word> last = find(words, QStringLiteral("Line12"));
    const QList<Word> shifted = find(words, QStringLiteral("Below"));
    const QList<Word> fixed = find(words, QStringLiteral("Fixed"));
    const QList<Word> detail = find(words, QStringLiteral("Detail"));
    QVERIFY(first.size() == 1 && last.size() == 1 && shifted.size() == 1 && fixed.size() == 1
        && detail.size() == 1);
    QVERIFY(qAbs(first.first().box.top() - mm(Margin + 5)) < OneMm);
    // Twelve lines: the memo is twelve line pitches high, and "Below" keeps its 2 mm gap under it.
    const qreal pitch = (last.first().box.top() - first.first().box.top()) / 11;
    QVERIFY(pitch > mm(3));
    const qreal memoBottom = first.first().box.top() + 12 * pitch;
    QVERIFY2(qAbs(shifted.first().box.top() - (memoBottom + mm(2))) < OneMm,
        qPrintable(
            QStringLiteral("%1 vs %2").arg(shifted.first().box.top()).arg(memoBottom + mm(2))));
    // What is not tied to the memo stays put; the band grows and the detail follows it, keeping
    // the designed 3 mm under the lowest element.
    QVERIFY(qAbs(fixed.first().box.top() - mm(Margin + 12)) < OneMm);
    const qreal belowBottom = shifted.first().box.top() + mm(5);
    QVERIFY2(qAbs(detail.first().box.top() - (belowBottom + mm(3) + mm(1))) < OneMm,
        qPrintable(
            QStringLiteral("%1 vs %2").arg(detail.first().box.top()).arg(belowBottom + mm(4))));
}

void TestBandReport::detailRowsFlowOverPages_data()
{
    QTest::addColumn<int>("rows");
    QTest::addColumn<int>("limit");
    QTest::addColumn<int>("pages");
    QTest::addColumn<int>("printedRows");

    // 279.4 - 12.7 margins - 15 header - 12 footer leaves room for 11 rows of 20 mm.
    QTest::newRow("40 rows") << 40 << 0 << 4 << 40;
    QTest::newRow("exactly one page") << 11 << 0 << 1 << 11;
    QTest::newRow("one more") << 12 << 0 << 2 << 12;
    QTest::newRow("page limit 2") << 40 << 2 << 2 << 22;
    QTest::newRow("page limit 1") << 40 << 1 << 1 << 11;
    QTest::newRow("no rows") << 0 << 0 << 1 << 0;
}

void TestBandReport::detailRowsFlowOverPages()
{
    QFETCH(int, rows);
    QFETCH(int, limit);
    QFETCH(int, pages);
    QFETCH(int, printedRows);

    int current = -1;
    BandReport report;
    buildRowReport(report, rows, &current);
    report.setPageLimit(limit);
    const QString pdf = m_dir.filePath(QStringLiteral("rows-%1-%2.pdf").arg(rows).arg(limit));
    {
        QPdfWriter writer(pdf);
        QCOMPARE(report.print(&writer), pages);
    }
    QCOMPARE(pageCount(pdf), pages);
    const QList<Word> words = TestSupport::pdfWords(pdf);
    // Every printed row once, in order, none of the others.
    int lastPage = 1;
    qreal lastTop = -1;
    for (int row = 1; row <= rows; ++row) {
        const QList<Word> found = find(words, QStringLiteral("Row %1").arg(row));
        if (row > printedRows) {
            QVERIFY2(found.isEmpty(), qPrintable(QString::number(row)));
            continue;
        }
        QCOMPARE(found.size(), 1);
        const Word& w = found.first();
        QVERIFY(w.page > lastPage || (w.page == lastPage && w.box.top() > lastTop));
        QCOMPARE(w.page, (row - 1) / 11 + 1);
        // Rows follow the header, 20 mm apart.
        const int slot = (row - 1) % 11;
        QVERIFY(qAbs(w.box.top() - mm(Margin + 15 + slot * 20 + 3)) < OneMm);
        lastPage = w.page;
        lastTop = w.box.top();
    }
    // Header and footer on every page, the footer at the page's bottom.
    const QList<Word> headers = find(words, QStringLiteral("Page header"));
    QCOMPARE(headers.size(), pages);
    for (int page = 1; page <= pages; ++page) {
        const QList<Word> number = find(words, QStringLiteral("Page: %1").arg(page));
        QCOMPARE(number.size(), 1);
        QCOMPARE(number.first().page, page);
        QVERIFY(qAbs(number.first().box.top() - mm(LetterHeightMm - Margin - 12 + 2)) < OneMm);
        QVERIFY(qAbs(number.first().box.right() - mm(Margin + 190)) < OneMm);
        QCOMPARE(find(words, QStringLiteral("Sheet %1 of %2").arg(page).arg(pages)).size(), 1);
    }
}

void TestBandReport::hiddenRegionTakesNoRoom()
{
    // Each row: region A always, region B only for even rows, then a text placed below B. The
    // band follows its content, so rows without B are shorter.
    int current = 0;
    BandReport report;
    report.setMarginsMm(QMarginsF(Margin, Margin, Margin, Margin));
    ReportBand& detail = report.detailBand();
    detail.height = 30;
    detail.heightMode = ReportBand::Dynamic;
    ReportRegion& a = detail.addRegion(QRectF(5, 2, 150, 6));
    a.addLabel(QRectF(2, 1, 20, 4), QStringLiteral("a."));
    ReportRegion& b = detail.addRegion(QRectF(5, 8, 150, 10));
    b.shiftBelow = &a;
    b.frame = true;
    ReportMemo& choice = b.addMemo(QRectF(10, 1, 100, 4));
    choice.textSource = [&current] { return QStringLiteral("Choice%1").arg(current + 1); };
    choice.bottomOffset = 2;
    b.beforePrint = [&] { b.visible = current % 2 == 0; };
    ReportLabel& explanation = detail.addLabel(QRectF(5, 20, 100, 4));
    explanation.textSource = [&current] { return QStringLiteral("Expl%1").arg(current + 1); };
    explanation.shiftBelow = &b;
    report.setDataSource([] { return 4; }, [&current](int row) { current = row; });
    const QString pdf = m_dir.filePath(QStringLiteral("regions.pdf"));
    {
        QPdfWriter writer(pdf);
        report.print(&writer);
    }
    const QList<Word> words = TestSupport::pdfWords(pdf);
    auto top = [&](const QString& text) {
        const QList<Word> found = find(words, text);
        return found.size() == 1 ? found.first().box.top() : -1000.0;
    };
    QVERIFY(top(QStringLiteral("Choice1")) > 0);
    QCOMPARE(top(QStringLiteral("Choice2")), -1000.0);
    QVERIFY(top(QStringLiteral("Choice3")) > 0);
    // Row 1: B shown (designed 10 mm, 2 mm under A), so the explanation sits 2 mm under B's 10 mm.
    const qreal row1 = mm(Margin);
    QVERIFY(qAbs(top(QStringLiteral("Expl1")) - (row1 + mm(20))) < OneMm);
    // Row 1's band: 30 mm as designed (lowest element ends at 24, 6 mm kept below).
    const qreal row2 = row1 + mm(30);
    const QList<Word> letters = find(words, QStringLiteral("a."));
    QCOMPARE(letters.size(), 4);
    QVERIFY(qAbs(letters.first().box.top() - (row1 + mm(3))) < OneMm);
    QVERIFY(qAbs(letters.at(1).box.top() - (row2 + mm(3))) < OneMm);
    // Row 2: B hidden, the explanation moves up by B's 10 mm and the band is 10 mm shorter.
    QVERIFY(qAbs(top(QStringLiteral("Expl2")) - (row2 + mm(10))) < OneMm);
    const qreal row3 = row2 + mm(20);
    QVERIFY(qAbs(top(QStringLiteral("Choice3")) - (row3 + mm(9))) < OneMm);
    QVERIFY(qAbs(top(QStringLiteral("Expl3")) - (row3 + mm(20))) < OneMm);
}

void TestBandReport::pageRangeOfTheDevice()
{
    int current = -1;
    BandReport report;
    buildRowReport(report, 40, &current);
    const QString pdf = m_dir.filePath(QStringLiteral("range.pdf"));
    {
        QPdfWriter writer(pdf);
        QPageRanges ranges;
        ranges.addRange(2, 3);
        writer.setPageRanges(ranges);
        QCOMPARE(report.print(&writer), 2);
    }
    QCOMPARE(pageCount(pdf), 2);
    const QList<Word> words = TestSupport::pdfWords(pdf);
    QCOMPARE(find(words, QStringLiteral("Page: 1")).size(), 0);
    QCOMPARE(find(words, QStringLiteral("Page: 2")).size(), 1);
    QCOMPARE(find(words, QStringLiteral("Page: 3")).size(), 1);
    QCOMPARE(find(words, QStringLiteral("Row 12")).size(), 1);
    QCOMPARE(find(words, QStringLiteral("Row 11")).size(), 0);
    QCOMPARE(find(words, QStringLiteral("Sheet 2 of 4")).size(), 1);
}

void TestBandReport::systemVariableTexts()
{
    ReportSystemVariable variable;
    const QDateTime when(QDate(2024, 3, 14), QTime(10, 30));
    variable.kind = ReportSystemVariable::PrintDate;
    QCOMPARE(
        variable.textFor(when, 1, 1), QLocale().toString(QDate(2024, 3, 14), QLocale::ShortFormat));
    variable.displayFormat = QStringLiteral("yyyy-MM-dd");
    QCOMPARE(variable.textFor(when, 1, 1), QStringLiteral("2024-03-14"));
    variable.kind = ReportSystemVariable::PageNumber;
    variable.displayFormat = QStringLiteral("Page: #");
    QCOMPARE(variable.textFor(when, 7, 9), QStringLiteral("Page: 7"));
    variable.displayFormat.clear();
    QCOMPARE(variable.textFor(when, 7, 9), QStringLiteral("7"));
    variable.kind = ReportSystemVariable::PageCount;
    QCOMPARE(variable.textFor(when, 7, 9), QStringLiteral("9"));
    variable.kind = ReportSystemVariable::PageNumberOfCount;
    QCOMPARE(variable.textFor(when, 7, 9), QStringLiteral("Page 7 of 9"));
}

void TestBandReport::unwritableFileThrows()
{
    BandReport report;
    report.headerBand().height = 10;
    report.headerBand().addLabel(QRectF(0, 0, 50, 5), QStringLiteral("x"));
    QPdfWriter writer(m_dir.filePath(QStringLiteral("no-such-folder/report.pdf")));
    QTest::ignoreMessage(QtWarningMsg, "QPainter::begin(): Returned false");
    try {
        report.print(&writer);
        QFAIL("printing to a file that cannot be written must fail");
    } catch (const AppError& error) {
        QVERIFY(error.text().contains(QLatin1String("could not be printed")));
    }
}

namespace {

// Numbered words W0001 ..., so that every line of a long memo can be found again.
QString numberedWords(int first, int count)
{
    QStringList words;
    for (int i = first; i < first + count; ++i)
        words << QStringLiteral("W%1").arg(i, 4, 10, QLatin1Char('0'));
    return words.join(QLatin1Char(' '));
}

// A report of rows of one memo each under a 15 mm page header and over a 12 mm footer; the
// memo's text comes from `texts`.
void buildMemoReport(BandReport& report, const QStringList* texts, int* current)
{
    report.setPageSizeMm(QSizeF(215.9, 279.401));
    report.setMarginsMm(QMarginsF(Margin, Margin, Margin, Margin));
    report.headerBand().height = 15;
    report.headerBand().addLabel(QRectF(10, 2, 80, 5), QStringLiteral("Page header"));
    ReportBand& detail = report.detailBand();
    detail.height = 14;
    detail.heightMode = ReportBand::Dynamic;
    ReportLabel& id = detail.addLabel(QRectF(10, 1, 60, 5));
    id.textSource = [current] { return QStringLiteral("Row %1").arg(*current + 1); };
    ReportMemo& memo = detail.addMemo(QRectF(10, 7, 170, 5));
    memo.textSource = [texts, current] { return texts->at(*current); };
    report.footerBand().height = 12;
    ReportSystemVariable& page = report.footerBand().addSystemVariable(
        QRectF(150, 2, 40, 4), ReportSystemVariable::PageNumber);
    page.displayFormat = QStringLiteral("Page: #");
    report.setDataSource(
        [texts] { return int(texts->size()); }, [current](int row) { *current = row; });
}

} // namespace

// Rows taller than a page go on over the next pages, cut between lines: every word printed once,
// in order, never under the footer line. A tall row after another starts on a new page; rows
// that fit on a page are never cut; without keepTogether rows are cut at the bottom of the page
// wherever they fall, so that every page but the last is full.
void TestBandReport::tallBandGoesOnOverPages_data()
{
    QTest::addColumn<QStringList>("texts");
    QTest::addColumn<bool>("keepTogether");

    const QString tall = numberedWords(1, 1500); // about 400 mm of text
    QTest::newRow("tall first") << QStringList { tall, numberedWords(2001, 5) } << true;
    QTest::newRow("tall after a short row")
        << QStringList { numberedWords(3001, 5), tall, numberedWords(3101, 5) } << true;
    QStringList medium; // rows of about 60 mm: three fit on a page
    for (int i = 0; i < 8; ++i)
        medium << numberedWords(4001 + i * 200, 200);
    QTest::newRow("kept together") << medium << true;
    QTest::newRow("cut anywhere") << medium << false;
}

void TestBandReport::tallBandGoesOnOverPages()
{
    QFETCH(QStringList, texts);
    QFETCH(bool, keepTogether);

    int current = 0;
    BandReport report;
    buildMemoReport(report, &texts, &current);
    report.detailBand().keepTogether = keepTogether;
    const QString pdf = m_dir.filePath(QStringLiteral("tall-%1.pdf").arg(QTest::currentDataTag()));
    int pages = 0;
    {
        QPdfWriter writer(pdf);
        pages = report.print(&writer);
    }
    QVERIFY(pages >= 2);
    QCOMPARE(pageCount(pdf), pages);
    const QList<Word> words = TestSupport::pdfWords(pdf);

    // Every numbered word once, in reading order from page to page, between the page header and
    // the footer.
    const qreal bodyTop = mm(Margin + 15);
    const qreal footerTop = mm(LetterHeightMm - Margin - 12);
    QHash<QString, int> seen;
    QHash<int, qreal> lowest; // page -> bottom of its lowest word
    int page = 0;
    qreal top = -1, left = -1;
    for (const Word& w : words) {
        if (!w.text.startsWith(QLatin1Char('W')))
            continue;
        ++seen[w.text];
        QVERIFY2(w.page > page || (w.page == page && w.box.top() > top + 1)
                || (w.page == page && qAbs(w.box.top() - top) <= 1 && w.box.left() > left),
            qPrintable(w.text));
        QVERIFY2(w.box.bottom() < footerTop && w.box.top() > bodyTop - 1, qPrintable(w.text));
        lowest[w.page] = qMax(lowest.value(w.page), w.box.bottom());
        page = w.page;
        top = w.box.top();
        left = w.box.left();
    }
    int expected = 0;
    for (const QString& text : texts) {
        for (const QString& word : text.split(QLatin1Char(' '))) {
            QVERIFY2(seen.value(word) == 1, qPrintable(word));
            ++expected;
        }
    }
    QCOMPARE(seen.size(), expected);
    QCOMPARE(find(words, QStringLiteral("Page header")).size(), pages);

    for (int row = 0; row < texts.size(); ++row) {
        const QList<Word> label = find(words, QStringLiteral("Row %1").arg(row + 1));
        QCOMPARE(label.size(), 1);
        const Word first = find(words, texts[row].section(QLatin1Char(' '), 0, 0)).first();
        const Word last = find(words, texts[row].section(QLatin1Char(' '), -1)).first();
        const bool tall = texts[row].size() > 5000;
        if (keepTogether && !tall)
            QVERIFY2(first.page == last.page && label.first().page == last.page,
                qPrintable(QString::number(row + 1)));
        if (tall) {
            QVERIFY(last.page > first.page);
            // It starts at the top of its page (under the header) unless it is the first row.
            if (row > 0)
                QVERIFY(qAbs(label.first().box.top() - (bodyTop + mm(1))) < OneMm);
        }
    }
    // Every page but the last is used to its bottom when rows may be cut or are taller than a
    // page; a page that ends early has a kept-together row waiting for the next one.
    for (int p = 1; p < pages; ++p) {
        const bool full = footerTop - lowest.value(p) < mm(9);
        if (!keepTogether)
            QVERIFY2(full, qPrintable(QString::number(p)));
    }
    if (keepTogether && texts.first().size() > 5000) {
        QVERIFY(footerTop - lowest.value(1) < mm(9));
        // The continuation starts right under the next page's header.
        for (const Word& w : words) {
            if (w.page == 2 && w.text.startsWith(QLatin1Char('W'))) {
                QVERIFY2(qAbs(w.box.top() - bodyTop) < mm(1),
                    qPrintable(QString::number(w.box.top() / PointsPerMm)));
                break;
            }
        }
    }
}

// A row that does not fit under the title band but fits on a page starts on the next page
// rather than running over the footer.
void TestBandReport::bandMovesOffTheTitlePage()
{
    QStringList texts { numberedWords(1, 700) };
    int current = 0;
    BandReport report;
    buildMemoReport(report, &texts, &current);
    report.titleBand().height = 120;
    report.titleBand().addLabel(QRectF(10, 2, 80, 5), QStringLiteral("Title band"));
    const QString pdf = m_dir.filePath(QStringLiteral("title.pdf"));
    {
        QPdfWriter writer(pdf);
        QCOMPARE(report.print(&writer), 2);
    }
    const QList<Word> words = TestSupport::pdfWords(pdf);
    QCOMPARE(find(words, QStringLiteral("Title band")).first().page, 1);
    QCOMPARE(find(words, QStringLiteral("Row 1")).first().page, 2);
    QCOMPARE(find(words, QStringLiteral("W0700")).first().page, 2);
    QCOMPARE(find(words, QStringLiteral("Page header")).size(), 2);
}

// Check boxes bound to a row's flag: ticked or empty, the outline always.
void TestBandReport::checkBoxesShowTheirRow()
{
    const QList<bool> flags { true, false, true };
    int current = 0;
    BandReport report;
    report.setMarginsMm(QMarginsF(Margin, Margin, Margin, Margin));
    report.detailBand().height = 10;
    ReportCheckBox& box = report.detailBand().addCheckBox(QRectF(20, 2, 6, 6));
    box.boxSize = 4;
    box.checkedSource = [&] { return flags[current]; };
    ReportCheckBox& fixed = report.detailBand().addCheckBox(QRectF(40, 2, 6, 6));
    fixed.checked = true;
    fixed.alignment = Qt::AlignLeft | Qt::AlignTop;
    report.setDataSource([&] { return int(flags.size()); }, [&](int row) { current = row; });
    const QString pdf = m_dir.filePath(QStringLiteral("boxes.pdf"));
    {
        QPdfWriter writer(pdf);
        report.print(&writer);
    }
    const QString base = m_dir.filePath(QStringLiteral("boxes"));
    runTool(QStringLiteral("pdftoppm"),
        { QStringLiteral("-r"), QStringLiteral("254"), QStringLiteral("-gray"),
            QStringLiteral("-png"), QStringLiteral("-singlefile"), pdf, base });
    const QImage page(base + QStringLiteral(".png"));
    QVERIFY(!page.isNull());
    auto darkIn = [&](const QRectF& mmRect) {
        int dark = 0;
        for (int y = qRound(mmRect.top() * 10); y < qRound(mmRect.bottom() * 10); ++y)
            for (int x = qRound(mmRect.left() * 10); x < qRound(mmRect.right() * 10); ++x)
                dark += qGray(page.pixel(x, y)) < 128;
        return dark;
    };
    for (int row = 0; row < flags.size(); ++row) {
        const qreal top = Margin + row * 10;
        // The 4 mm square centred in the 6 mm element: 21..25 across, top+3..top+7 down.
        const QRectF square(Margin + 21, top + 3, 4, 4);
        const int inside = darkIn(square.adjusted(0.6, 0.6, -0.6, -0.6));
        QVERIFY2(flags[row] ? inside > 50 : inside == 0, qPrintable(QString::number(inside)));
        QVERIFY(darkIn(QRectF(square.left() - 0.2, square.top() + 1, 0.5, 2)) > 0); // left edge
        QVERIFY(darkIn(QRectF(square.right() - 0.3, square.top() + 1, 0.5, 2)) > 0); // right edge
        QVERIFY(darkIn(QRectF(square.left() - 1, square.top() - 1, 0.6, 0.6)) == 0); // outside
        // The top-left aligned one: 6 mm square from the element's corner, always ticked.
        QVERIFY(darkIn(QRectF(Margin + 41, top + 3, 4, 4)) > 50);
        QVERIFY(darkIn(QRectF(Margin + 39.5, top + 4, 0.4, 2)) == 0);
    }
}

// Line breaks of every kind start a new line; an empty line keeps its height.
void TestBandReport::memoLineBreaks()
{
    BandReport report;
    report.setMarginsMm(QMarginsF(Margin, Margin, Margin, Margin));
    report.headerBand().height = 10;
    report.headerBand().addMemo(
        QRectF(10, 5, 150, 5), QStringLiteral("One\r\nTwo\rThree\nFour\n\nSix\x2028Seven"));
    const QString pdf = m_dir.filePath(QStringLiteral("breaks.pdf"));
    {
        QPdfWriter writer(pdf);
        report.print(&writer);
    }
    const QList<Word> words = TestSupport::pdfWords(pdf);
    const QStringList lines { "One", "Two", "Three", "Four", "", "Six", "Seven" };
    const qreal first = find(words, QStringLiteral("One")).first().box.top();
    const qreal pitch = find(words, QStringLiteral("Two")).first().box.top() - first;
    QVERIFY(pitch > mm(3) && pitch < mm(5));
    for (int i = 0; i < lines.size(); ++i) {
        if (lines[i].isEmpty())
            continue;
        const QList<Word> found = find(words, lines[i]);
        QCOMPARE(found.size(), 1);
        QVERIFY2(
            qAbs(found.first().box.top() - (first + i * pitch)) < mm(0.3), qPrintable(lines[i]));
    }
}

// A stretching memo whose text fits keeps its designed height; once it needs more, it keeps its
// bottom offset below the text.
void TestBandReport::bottomOffsetOnceGrown()
{
    QStringList texts { QStringLiteral("Short"), numberedWords(1, 60) };
    int current = 0;
    BandReport report;
    report.setMarginsMm(QMarginsF(Margin, Margin, Margin, Margin));
    ReportBand& detail = report.detailBand();
    detail.height = 30;
    detail.heightMode = ReportBand::Dynamic;
    ReportMemo& memo = detail.addMemo(QRectF(10, 2, 100, 10));
    memo.bottomOffset = 6;
    memo.textSource = [&] { return texts[current]; };
    ReportLabel& below = detail.addLabel(QRectF(10, 14, 40, 5));
    below.shiftBelow = &memo;
    below.textSource = [&] { return QStringLiteral("Below%1").arg(current + 1); };
    report.setDataSource([&] { return int(texts.size()); }, [&](int row) { current = row; });
    const QString pdf = m_dir.filePath(QStringLiteral("offset.pdf"));
    {
        QPdfWriter writer(pdf);
        report.print(&writer);
    }
    const QList<Word> words = TestSupport::pdfWords(pdf);
    // Row 1: the designed place, 2 mm under the designed 10 mm.
    QVERIFY(
        qAbs(find(words, QStringLiteral("Below1")).first().box.top() - mm(Margin + 14)) < OneMm);
    // Row 2 starts 30 mm lower (the band follows its content: its lowest element ends at 19 and
    // the designed 11 mm below it are kept); its label sits the bottom offset plus the designed
    // 2 mm under the memo's last line.
    const Word first = find(words, QStringLiteral("W0001")).first();
    QVERIFY(qAbs(first.box.top() - mm(Margin + 30 + 2)) < OneMm);
    const Word last = find(words, QStringLiteral("W0060")).first();
    QVERIFY(last.box.top() > first.box.top() + mm(10)); // several lines
    const Word label = find(words, QStringLiteral("Below2")).first();
    QVERIFY2(qAbs(label.box.top() - (last.box.bottom() + mm(6 + 2))) < mm(1.5),
        qPrintable(QString::number((label.box.top() - last.box.bottom()) / PointsPerMm)));
}

// The progress handler hears of every row, with the page being filled; returning false stops
// the printing, which then reports that it was cancelled.
void TestBandReport::progressAndCancel_data()
{
    QTest::addColumn<bool>("showCount");
    QTest::addColumn<int>("cancelAt"); // 0: never
    QTest::newRow("page numbers only") << false << 0;
    QTest::newRow("page count shown: two passes") << true << 0;
    QTest::newRow("cancelled at row 15") << false << 15;
    QTest::newRow("cancelled while counting") << true << 5;
}

void TestBandReport::progressAndCancel()
{
    QFETCH(bool, showCount);
    QFETCH(int, cancelAt);
    int current = -1;
    BandReport report;
    buildRowReport(report, 40, &current);
    if (!showCount) {
        // "Sheet # of %" becomes a plain page number: one pass is enough.
        for (const auto& element : report.footerBand().elements()) {
            if (auto* variable = dynamic_cast<ReportSystemVariable*>(element.get()))
                variable->kind = ReportSystemVariable::PageNumber;
        }
    }
    QList<QPair<int, int>> calls; // done, page
    int total = -1;
    report.setProgressHandler([&](int done, int all, int page) {
        calls.append({ done, page });
        total = all;
        return cancelAt == 0 || done < cancelAt;
    });
    const QString pdf = m_dir.filePath(QStringLiteral("progress.pdf"));
    int pages = 0;
    {
        QPdfWriter writer(pdf);
        pages = report.print(&writer);
    }
    QCOMPARE(report.wasCancelled(), cancelAt > 0);
    if (cancelAt > 0) {
        QCOMPARE(pages, 0);
        QCOMPARE(calls.size(), cancelAt);
        return;
    }
    QCOMPARE(pages, 4);
    QCOMPARE(total, showCount ? 80 : 40);
    QCOMPARE(calls.size(), total);
    for (int i = 0; i < calls.size(); ++i) {
        QCOMPARE(calls[i].first, i + 1);
        QCOMPARE(calls[i].second, (i % 40) / 11 + 1); // 11 rows a page
    }
    // The same pages either way.
    QCOMPARE(find(TestSupport::pdfWords(pdf), QStringLiteral("Row 40")).first().page, 4);
}

// A report cannot be printed again while it is being printed (from an event handled meanwhile).
void TestBandReport::noSecondPrintingAtOnce()
{
    int current = -1;
    BandReport report;
    buildRowReport(report, 3, &current);
    QString nested;
    report.setProgressHandler([&](int, int, int) {
        if (nested.isEmpty()) {
            QPdfWriter again(m_dir.filePath(QStringLiteral("again.pdf")));
            try {
                report.print(&again);
                nested = QStringLiteral("printed");
            } catch (const AppError& error) {
                nested = error.text();
            }
        }
        return true;
    });
    QPdfWriter writer(m_dir.filePath(QStringLiteral("once.pdf")));
    QCOMPARE(report.print(&writer), 1);
    QVERIFY2(nested.contains(QStringLiteral("being printed already")), qPrintable(nested));
    // Once done it prints again.
    report.setProgressHandler(nullptr);
    QPdfWriter later(m_dir.filePath(QStringLiteral("later.pdf")));
    QCOMPARE(report.print(&later), 1);
}

void TestBandReport::safeFileNames_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("name");
    QTest::newRow("plain") << QStringLiteral("All Items in Practice Exam A")
                           << QStringLiteral("All Items in Practice Exam A");
    QTest::newRow("separators") << QStringLiteral("a/b\\c:d*e?f\"g<h>i|j")
                                << QStringLiteral("a b c d e f g h i j");
    QTest::newRow("controls and blanks") << QStringLiteral("  x\ty\n ") << QStringLiteral("x y");
    QTest::newRow("hidden or up") << QStringLiteral("../..") << QStringLiteral("Report");
    QTest::newRow("empty") << QString() << QStringLiteral("Report");
}

void TestBandReport::safeFileNames()
{
    QFETCH(QString, text);
    QFETCH(QString, name);
    QCOMPARE(ReportPrinting::safeFileName(text), name);
}

QTEST_MAIN(TestBandReport)
#include "tst_bandreport.moc"
