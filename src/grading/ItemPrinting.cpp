/*
 * Builds band-report layouts for printing exam items: a single-item page whose texts the test
 * window fills, and an all-items report with one detail block per item read from a table. Each
 * report creates its bands and elements once, in its constructor, and keeps pointers to them so
 * callers can set texts afterwards. The all-items elements pull their texts through textSource
 * lambdas from currentItem(). That item follows m_row, which the report's data source sets row by
 * row. Printing goes through ReportPrinting on a printer each report creates on first use and then
 * keeps, after offerPdfFile has pointed any file output at the given name.
 */
#include "ItemPrinting.h"

#include "grading/ScoreReport.h"
#include "store/Table.h"

#include <QDir>
#include <QFileInfo>
#include <QPrinter>

namespace {

// The margin on every side: 6.35 mm, a quarter inch.
constexpr qreal MarginMm = 6.35;
const QColor clNavy(0, 0, 128);
const QString ProductName = QStringLiteral("Korvane 4.0");

QFont arial(qreal points, bool bold = false, bool italic = false)
{
    QFont font(QStringLiteral("Arial"));
    font.setPointSizeF(points);
    font.setBold(bold);
    font.setItalic(italic);
    return font;
}

// Sets the element's name and returns its address, so build can name an element and store its
// pointer in one expression.
template <typename T> T* named(T& element, const QString& name)
{
    element.name = name;
    return &element;
}

// The logo: a white box over the start of the line, " Vantrel " centred in it.
void addLogo(ReportBand& band, const QRectF& box, const QRectF& label, ReportShape** shape,
    ReportLabel** text, const QString& shapeName, const QString& labelName)
{
    *shape = named(band.addRectangle(box), shapeName);
    (*shape)->brush = Qt::white;
    *text = named(band.addLabel(label, QStringLiteral(" Vantrel ")), labelName);
    (*text)->font = arial(16, true, true);
    (*text)->color = clNavy;
    (*text)->alignment = Qt::AlignHCenter;
}

std::unique_ptr<QPrinter> newPrinter()
{
    // Both reports use a high-resolution printer.
    return std::make_unique<QPrinter>(QPrinter::HighResolution);
}

} // namespace

// Traced for choices a, b and c filled and d to f empty: "a.  x", "", "b.  y", "", "c.  z", then
// five empty lines (one after c, one for each of d, e and f, one before the explanation), then the
// explanation.
QString ItemChoiceLines(const std::array<QString, 6>& choices, const QString& explanation)
{
    QStringList lines;
    auto choice = [&](int n) {
        // The letter is 'a' plus the index, so indexes 0 to 5 give a to f.
        return QString(QChar(u'a' + n)) + QStringLiteral(".  ") + choices[size_t(n)];
    };
    lines << choice(0) << QString() << choice(1) << QString();
    // Only the choice line depends on its text. The empty line after each of c to f is always
    // added, so each empty choice moves the explanation up by exactly one line.
    for (int n = 2; n < 6; ++n) {
        if (!choices[size_t(n)].isEmpty())
            lines << choice(n);
        lines << QString();
    }
    lines << QString() << explanation;
    return lines.join(QLatin1Char('\n'));
}

void offerPdfFile(QPrinter& printer, const QString& fileName)
{
    // An empty output name means no file output is set up, and the printer is left as it is.
    if (printer.outputFileName().isEmpty())
        return; // the print dialog's own choice, or the documents folder without printers
    // Keeps the folder of the previous output file and replaces only the name. For example,
    // "Reports/Old.pdf" with "Item.pdf" becomes "Reports/Item.pdf".
    printer.setOutputFileName(QFileInfo(printer.outputFileName()).dir().filePath(fileName));
}

// ---- the single-item page

SingleItemReport::SingleItemReport()
{
    // Building in the constructor makes every element pointer valid as soon as the object exists.
    build();
}

SingleItemReport::~SingleItemReport() = default;

void SingleItemReport::build()
{
    m_report.setPageSize(QPageSize(QPageSize::Letter));
    m_report.setMarginsMm(QMarginsF(MarginMm, MarginMm, MarginMm, MarginMm));
    m_report.setDocumentName(QStringLiteral("Report"));
    // Normally one page; an item too long for one page goes on over the next pages rather than
    // being cut off, so there is no page limit.

    ReportBand& title = m_report.titleBand();
    title.height = 35.719;
    // Grow lets the title band get taller when the question memo in it needs more lines.
    title.heightMode = ReportBand::Grow;
    // The logo is added after this line, so its white box (10.054 to 40.746 mm) covers the line's
    // first 12.7 mm, from 28.046 mm.
    ppLine1
        = named(title.addLine(QRectF(28.046, 19.315, 152.929, 0), 0.75), QStringLiteral("ppLine1"));
    addLogo(title, QRectF(10.054, 12.965, 30.692, 8.731), QRectF(11.906, 14.023, 27.517, 6.350),
        &ppShape1, &ppLabel2, QStringLiteral("ppShape1"), QStringLiteral("ppLabel2"));
    // Right-aligned and auto-sized, so the exam title the test window sets ends at the right edge,
    // 180.975 mm.
    ppLabel4
        = named(title.addLabel(QRectF(135.467, 14.023, 45.508, 5.027)), QStringLiteral("ppLabel4"));
    ppLabel4->font = arial(12, true);
    ppLabel4->alignment = Qt::AlignRight;
    ppLabel4->autoSize = true;
    ppLabel1
        = named(title.addLabel(QRectF(150.548, 19.844, 30.427, 4.233)), QStringLiteral("ppLabel1"));
    ppLabel1->font = arial(10, true);
    ppLabel1->alignment = Qt::AlignRight;
    ppLabel1->autoSize = true;
    ppMemo1
        = named(title.addMemo(QRectF(12.700, 29.104, 168.275, 5.027)), QStringLiteral("ppMemo1"));
    ppMemo1->font = arial(10);

    ReportBand& header = m_report.headerBand();
    header.height = 32.015;
    // This band carries ppMemo2, the choices and the explanation as one text, so it grows with
    // them.
    header.heightMode = ReportBand::Grow;
    ppLine2 = named(header.addLine(QRectF(12.700, 1.323, 168.275, 0)), QStringLiteral("ppLine2"));
    ppMemo2
        = named(header.addMemo(QRectF(12.700, 4.233, 168.275, 23.548)), QStringLiteral("ppMemo2"));
    ppMemo2->font = arial(10);

    // The detail band is empty: left out, it cannot start a page of its own.
    ReportBand& detail = m_report.detailBand();
    detail.height = 7.144;
    detail.heightMode = ReportBand::Fixed;
    // The band keeps its fixed height of 7.144 mm but is not printed.
    detail.visible = false;

    ReportBand& footer = m_report.footerBand();
    footer.height = 32.015;
    footer.heightMode = ReportBand::Fixed;
    ppLine4 = named(footer.addLine(QRectF(10.054, 1.323, 169.863, 0)), QStringLiteral("ppLine4"));
    // This footer label is given the product name when it is built.
    ppLabel5 = named(footer.addLabel(QRectF(10.054, 1.852, 15.875, 4.233), ProductName),
        QStringLiteral("ppLabel5"));
    ppLabel5->font = arial(10);
    ppLabel5->autoSize = true;
    // Right-aligned in its box so that the notice stays on the paper.
    ppLabel3
        = named(footer.addLabel(QRectF(123.031, 1.852, 57.150, 4.233), ScoreReport::makerNotice()),
            QStringLiteral("ppLabel3"));
    ppLabel3->font = arial(10);
    ppLabel3->alignment = Qt::AlignRight;
    ppLabel3->autoSize = true;
}

QPrinter& SingleItemReport::printer()
{
    // The printer is created on first use and kept for the object's life, so settings chosen in
    // the print dialog carry over to the next print.
    if (!m_printer)
        m_printer = newPrinter();
    return *m_printer;
}

bool SingleItemReport::print(QWidget* parent, const QString& pdfFileName)
{
    // The file name is offered before the dialog opens, so a print to file proposes it in the last
    // used folder.
    offerPdfFile(printer(), pdfFileName);
    return ReportPrinting::print(m_report, printer(), parent, pdfFileName);
}

// ---- the all-items report

AllItemsReport::AllItemsReport()
{
    build();
}

AllItemsReport::~AllItemsReport() = default;

void AllItemsReport::build()
{
    // The Letter size is given in millimetres here, not as a named page size.
    m_report.setPageSizeMm(QSizeF(215.900, 279.401));
    m_report.setMarginsMm(QMarginsF(MarginMm, MarginMm, MarginMm, MarginMm));
    m_report.setDocumentName(QStringLiteral("Report1"));

    ReportBand& title = m_report.titleBand();
    title.height = 20.373;
    // A fixed title band: the title texts here are single labels, not memos.
    title.heightMode = ReportBand::Fixed;
    ppLine6 = named(title.addLine(QRectF(26.723, 11.906, 164.571, 0)), QStringLiteral("ppLine6"));
    addLogo(title, QRectF(8.731, 5.292, 30.692, 8.731), QRectF(10.583, 6.350, 27.517, 6.350),
        &ppShape2, &ppLabel7, QStringLiteral("ppShape2"), QStringLiteral("ppLabel7"));
    ppLabel8
        = named(title.addLabel(QRectF(148.961, 6.350, 42.333, 5.027)), QStringLiteral("ppLabel8"));
    ppLabel8->font = arial(12, true);
    ppLabel8->alignment = Qt::AlignRight;
    ppLabel8->autoSize = true;
    ppLabel9
        = named(title.addLabel(QRectF(163.777, 12.700, 27.252, 4.233)), QStringLiteral("ppLabel9"));
    ppLabel9->font = arial(10, true);
    ppLabel9->alignment = Qt::AlignRight;
    ppLabel9->autoSize = true;

    // A zero-height header: this report has no header content.
    m_report.headerBand().height = 0;
    m_report.headerBand().heightMode = ReportBand::Fixed;

    ReportBand& detail = m_report.detailBand();
    detail.height = 75.936;
    // Grows with long texts and shrinks by the regions left out.
    detail.heightMode = ReportBand::Dynamic;
    detail.keepTogether = true;

    // The item's number sits on the line: its white box interrupts the line.
    ppLine5 = named(detail.addLine(QRectF(8.467, 3.704, 182.034, 0)), QStringLiteral("ppLine5"));
    ppDBText1
        = named(detail.addLabel(QRectF(8.467, 0.794, 26.458, 4.233)), QStringLiteral("ppDBText1"));
    ppDBText1->font = arial(10, true, true);
    ppDBText1->autoSize = true;
    ppDBText1->background = Qt::white;
    // Evaluated for each row, so every block shows its own item's number. The trailing blank
    // widens the white box over the line.
    ppDBText1->textSource
        = [this] { return QStringLiteral("Item ID: %1 ").arg(currentItem().number); };

    ppDBMemo1 = named(
        detail.addMemo(QRectF(10.583, 6.879, 182.563, 10.848)), QStringLiteral("ppDBMemo1"));
    ppDBMemo1->font = arial(10);
    // bottomOffset is set on the question memo as well as on each choice text and the explanation.
    ppDBMemo1->bottomOffset = 3.810;
    ppDBMemo1->textSource = [this] { return currentItem().question; };

    constexpr qreal RegionLeft = 6.350;
    constexpr qreal RegionWidth = 184.150;
    // Six region slots, one per choice a to f. Their tops are mostly 6.35 mm apart, with heights
    // between 6.085 and 6.615 mm.
    constexpr std::array<qreal, 6> RegionTops { 17.727, 24.077, 30.427, 36.777, 43.127, 49.477 };
    constexpr std::array<qreal, 6> RegionHeights { 6.085, 6.085, 6.615, 6.350, 6.350, 6.085 };
    constexpr qreal ChildTop = 0.794;
    // Each region shifts below the element before it: region a below the question, each later
    // region below the previous region. A hidden or grown element therefore moves everything after
    // it.
    const ReportElement* above = ppDBMemo1;
    for (int n = 0; n < 6; ++n) {
        ReportRegion& region = detail.addRegion(
            QRectF(RegionLeft, RegionTops[size_t(n)], RegionWidth, RegionHeights[size_t(n)]));
        // Names run ppRegion2 to ppRegion7, one above the choice's index plus one.
        region.name = QStringLiteral("ppRegion%1").arg(n + 2);
        region.shiftBelow = above;
        above = &region;
        regions[size_t(n)] = &region;
        // The elements of a region are placed from its left edge.
        ReportCheckBox& box
            = region.addCheckBox(QRectF(14.817 - RegionLeft, ChildTop, 4.763, 5.292));
        box.name = QStringLiteral("ppCB%1").arg(n + 1);
        // A square from the top of the letter's line down to its baseline.
        box.boxSize = 3.2;
        box.alignment = Qt::AlignHCenter | Qt::AlignTop;
        // n is captured by value, so each box reads its own answer key A1 to A6 from the current
        // item.
        box.checkedSource = [this, n] { return currentItem().correct[size_t(n)]; };
        ppCB[size_t(n)] = &box;
        ReportLabel& letter
            = region.addLabel(QRectF(20.108 - RegionLeft, ChildTop, n == 5 ? 1.852 : 2.910, 4.233),
                QString(QChar(u'a' + n)) + QLatin1Char('.'));
        letter.name = QStringLiteral("ppL%1").arg(n + 1);
        letter.font = arial(10);
        ppL[size_t(n)] = &letter;
        ReportMemo& text = region.addMemo(QRectF(25.400 - RegionLeft, ChildTop, 164.571, 4.233));
        text.name = QStringLiteral("ppDBT%1").arg(n + 1);
        text.font = arial(10);
        text.bottomOffset = 2.540;
        text.textSource = [this, n] { return currentItem().choices[size_t(n)]; };
        ppDBT[size_t(n)] = &text;
    }
    // Only choices c to f get a before-print hook. Regions a and b always print, even when their
    // text is empty.
    regions[2]->beforePrint = [this] { ppRegion4Print(); };
    regions[3]->beforePrint = [this] { ppRegion5Print(); };
    regions[4]->beforePrint = [this] { ppRegion6Print(); };
    regions[5]->beforePrint = [this] { ppRegion7Print(); };

    ppDBMemo8 = named(
        detail.addMemo(QRectF(12.700, 60.854, 182.034, 10.848)), QStringLiteral("ppDBMemo8"));
    ppDBMemo8->font = arial(10, false, true);
    ppDBMemo8->bottomOffset = 5.080;
    // The explanation closes the chain: it shifts below region f, so it follows the last choice
    // actually printed.
    ppDBMemo8->shiftBelow = regions[5];
    ppDBMemo8->textSource = [this] { return currentItem().explanation; };

    ReportBand& footer = m_report.footerBand();
    footer.height = 19.579;
    footer.heightMode = ReportBand::Fixed;
    ppLine3 = named(footer.addLine(QRectF(7.938, 0.794, 182.563, 0)), QStringLiteral("ppLine3"));
    ppLabel6
        = named(footer.addLabel(QRectF(8.467, 1.588, 34.660, 3.704), ScoreReport::makerNotice()),
            QStringLiteral("ppLabel6"));
    ppLabel6->font = arial(8);
    ppLabel6->autoSize = true;
    // The page number is shown through the "Page: #" format, right-aligned at the footer's end.
    ppSystemVariable1 = named(footer.addSystemVariable(QRectF(179.917, 1.588, 9.525, 3.704),
                                  ReportSystemVariable::PageNumber),
        QStringLiteral("ppSystemVariable1"));
    ppSystemVariable1->displayFormat = QStringLiteral("Page: #");
    ppSystemVariable1->font = arial(8);
    ppSystemVariable1->alignment = Qt::AlignRight;
    ppSystemVariable1->autoSize = true;

    // The row count comes from m_items, and the row callback stores the row that currentItem()
    // reads. With no items set, the count is zero and no detail blocks are laid out.
    m_report.setDataSource(
        [this] { return int(m_items.size()); }, [this](int row) { m_row = row; });
}

// Walks the table from first to eof, which leaves it past the last record. The reserve treats a
// negative record count as zero.
std::vector<PrintedItem> AllItemsReport::readItems(Table& table)
{
    static const std::array<QString, 6> choiceFields { QStringLiteral("Q1"), QStringLiteral("Q2"),
        QStringLiteral("Q3"), QStringLiteral("Q4"), QStringLiteral("Q5"), QStringLiteral("Q6") };
    static const std::array<QString, 6> keyFields { QStringLiteral("A1"), QStringLiteral("A2"),
        QStringLiteral("A3"), QStringLiteral("A4"), QStringLiteral("A5"), QStringLiteral("A6") };
    std::vector<PrintedItem> items;
    items.reserve(size_t(qMax(0, table.recordCount())));
    for (table.first(); !table.eof(); table.next()) {
        PrintedItem item;
        item.number = table.asInteger(QStringLiteral("Q_OR_NUMBER"));
        item.question = table.asString(QStringLiteral("Q_TEXT"));
        // Field names and array slots match by index: Q1 and A1 fill slot 0 for choice a.
        for (size_t n = 0; n < 6; ++n) {
            item.choices[n] = table.asString(choiceFields[n]);
            item.correct[n] = table.asBoolean(keyFields[n]);
        }
        item.explanation = table.asString(QStringLiteral("Q_EXPL"));
        items.push_back(std::move(item));
    }
    return items;
}

void AllItemsReport::setItems(std::vector<PrintedItem> items)
{
    m_items = std::move(items);
    // Resetting the row makes currentItem() point at the first new item, or at the empty default
    // when the list is empty.
    m_row = 0;
}

const PrintedItem& AllItemsReport::currentItem() const
{
    // Any row outside the list yields this default: number 0, empty texts and no ticks.
    static const PrintedItem none;
    return m_row >= 0 && m_row < int(m_items.size()) ? m_items[size_t(m_row)] : none;
}

void AllItemsReport::hideEmptyChoice(int choice)
{
    // The choice number is 1-based, so 3 maps to region and memo index 2. The region prints only
    // when the choice memo's current text is non-empty.
    regions[size_t(choice - 1)]->visible = !ppDBT[size_t(choice - 1)]->currentText().isEmpty();
}

void AllItemsReport::ppRegion4Print()
{
    hideEmptyChoice(3);
}

void AllItemsReport::ppRegion5Print()
{
    hideEmptyChoice(4);
}

void AllItemsReport::ppRegion6Print()
{
    hideEmptyChoice(5);
}

void AllItemsReport::ppRegion7Print()
{
    hideEmptyChoice(6);
}

QPrinter& AllItemsReport::printer()
{
    // The printer is created on first use and reused, so the printer accepted in askPrinter is the
    // one printAccepted prints on.
    if (!m_printer)
        m_printer = newPrinter();
    return *m_printer;
}

bool AllItemsReport::askPrinter(QWidget* parent, const QString& pdfFileName)
{
    // Only the dialog runs here. The pages are printed by a later printAccepted call on the same
    // printer.
    offerPdfFile(printer(), pdfFileName);
    return ReportPrinting::askPrinter(m_report, printer(), parent, pdfFileName);
}

bool AllItemsReport::printAccepted(QWidget* parent)
{
    return ReportPrinting::printAccepted(m_report, printer(), parent);
}
