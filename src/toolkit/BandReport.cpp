/*
 * Lays out and prints a banded report (title, page header, detail rows, page footer) onto a paged
 * device such as a printer or PDF writer, and runs the print dialog around it.
 * ReportRenderContext::layout places each band's elements in millimetres from the band's top left:
 * it resolves texts and check states, moves elements below the ones they follow, and stretches
 * memos and regions; bandHeight then derives the band's height from that placement. ReportPageFlow
 * walks the bands page by page and cuts a band taller than the rest of the page between memo lines
 * and elements. It paints each part through the context, which converts millimetres to device
 * units and skips what lies outside the current slice. BandReport::print runs a counting pass
 * without a painter when a page count is shown, then the painting pass; ReportPrinting adds the
 * dialog, a progress window and error messages.
 */
#include "BandReport.h"

#include "store/AppError.h"
#include "toolkit/MessageBoxes.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFontMetricsF>
#include <QLocale>
#include <QPagedPaintDevice>
#include <QPainter>
#include <QPdfWriter>
#include <QPrintDialog>
#include <QPrinter>
#include <QPrinterInfo>
#include <QProgressDialog>
#include <QStandardPaths>
#include <QTextLayout>
#include <QTextOption>
#include <algorithm>
#include <cmath>
#include <limits>

// A memo's text laid out for one device and width: one layout per paragraph, its lines placed
// one under the other from 0 (device units). Kept from the measuring to the painting of a band.
struct ReportTextLines {
    // Lines are positioned with one running y across all paragraphs, so a line's y() is its offset
    // from the memo's top, not from its paragraph's top.
    std::vector<std::unique_ptr<QTextLayout>> paragraphs;
    qreal height = 0;
};

// Where one element landed in one printing of its band: millimetres from the band's top left.
struct ReportPlaced {
    // Null only in a default-built value; layout always sets it to the element it placed.
    const ReportElement* element = nullptr;
    QRectF mm;
    // False for an invisible element, which layout still keeps with a zero height so that later
    // shift references and bandHeight can find it.
    bool shown = true;
    bool checked = false; // a check box's state for this printing
    QString text; // the text as resolved for this printing
    // Shared, so copies of a placement (as ReportSystemVariable::paint makes) reuse the same
    // layouts; set only when layout stretched the memo.
    std::shared_ptr<const ReportTextLines> lines; // a memo's laid-out text
    // Laid out from the region's top left, so their rectangles are in the band's coordinates like
    // every other element's.
    std::vector<ReportPlaced> children; // a region's elements
};

// Device, page and band the report is working on, and the layout pass over a band's elements.
struct ReportRenderContext {
    // Also the device the text metrics are taken from, so measured widths match what is painted.
    QPaintDevice* device = nullptr;
    // Null during the counting pass, which only places bands and counts pages.
    QPainter* painter = nullptr;
    qreal dpiX = 72;
    qreal dpiY = 72;
    QPointF bandOrigin; // mm from the paper's top left
    QDateTime printed;
    int page = 1;
    // Zero until the counting pass has run; BandReport::print sets it from that pass.
    int pages = 1;
    // The part of the band painted on this page, in mm from the band's top: all of it unless the
    // band is cut across pages. An element is painted on the page where its top lies; a memo's
    // lines each on the page where their own top lies.
    qreal sliceTop = -std::numeric_limits<qreal>::infinity();
    qreal sliceBottom = std::numeric_limits<qreal>::infinity();

    // 25.4 mm to the inch: at 300 dpi, 10 mm becomes 10 * 300 / 25.4 = 118.1 device units.
    qreal mmToX(qreal mm) const { return mm * dpiX / 25.4; }
    qreal mmToY(qreal mm) const { return mm * dpiY / 25.4; }
    qreal yToMm(qreal px) const { return px * 25.4 / dpiY; }
    qreal xToMm(qreal px) const { return px * 25.4 / dpiX; }
    // A point is 1/72 inch; the vertical resolution serves both axes, so 1 pt at 600 dpi is 8.33
    // units.
    qreal pointsToDevice(qreal points) const { return points * dpiY / 72; }
    QRectF toDevice(const QRectF& mm) const
    {
        // Adds bandOrigin, so element rectangles kept relative to the band land on the paper where
        // the flow placed the band.
        return QRectF(mmToX(bandOrigin.x() + mm.left()), mmToY(bandOrigin.y() + mm.top()),
            mmToX(mm.width()), mmToY(mm.height()));
    }
    bool inSlice(qreal topMm) const
    {
        // Half-open [sliceTop, sliceBottom) with both ends nudged up by 1e-6, so an element whose
        // top lies exactly on a cut is painted once, on the lower page: with a slice [0, 50), a
        // top of 50 fails here and passes in the next slice [50, ...).
        return topMm >= sliceTop - 1e-6 && topMm < sliceBottom - 1e-6;
    }

    // Recursive for regions; placement follows the container's order, which shift references rely
    // on.
    std::vector<ReportPlaced> layout(const ReportContainer& container, const QPointF& originMm);
    void paint(const std::vector<ReportPlaced>& placed);
};

namespace {

// Paragraphs of a text: line breaks of any kind start a new one.
QStringList paragraphsOf(QString text)
{
    // CRLF first: replacing '\r' alone first would turn it into two breaks and an empty paragraph
    // between them.
    text.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    text.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    text.replace(QChar::LineSeparator, QLatin1Char('\n'));
    text.replace(QChar::ParagraphSeparator, QLatin1Char('\n'));
    // Empty parts are kept, so a blank line becomes an empty paragraph of its own.
    return text.split(QLatin1Char('\n'));
}

// Lays out each paragraph at widthPx in device units, stacking the lines from y = 0; the total
// goes into height.
std::shared_ptr<ReportTextLines> layOutText(const ReportRenderContext& context,
    const ReportTextElement& memo, const QString& text, qreal widthPx)
{
    auto lines = std::make_shared<ReportTextLines>();
    // The memo's horizontal alignment with the lines always starting at the top.
    QTextOption option(memo.alignment | Qt::AlignTop);
    // Breaks at word boundaries, and inside a word only when that word alone is wider than the
    // line.
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    // At least one device unit, so a zero or negative width still gives lines rather than none.
    const qreal width = qMax<qreal>(1, widthPx);
    qreal y = 0;
    for (const QString& paragraph : paragraphsOf(text)) {
        auto layout = std::make_unique<QTextLayout>(paragraph, memo.font, context.device);
        layout->setTextOption(option);
        layout->setCacheEnabled(true); // painted soon after: keep the shaped glyphs
        layout->beginLayout();
        for (QTextLine line = layout->createLine(); line.isValid(); line = layout->createLine()) {
            line.setLineWidth(width);
            line.setPosition(QPointF(0, y));
            y += line.height();
        }
        layout->endLayout();
        lines->paragraphs.push_back(std::move(layout));
    }
    lines->height = y;
    return lines;
}

// An empty format takes the fallback, and every '#' becomes the number: "- # -" with 3 gives "- 3
// -".
QString numbered(QString format, const QString& fallback, int number)
{
    if (format.isEmpty())
        format = fallback;
    return format.replace(QLatin1Char('#'), QString::number(number));
}

} // namespace

// Each element is placed in container order, so shiftBelow finds its reference only if that
// reference was placed earlier in this same container; otherwise the designed top stands.
std::vector<ReportPlaced> ReportRenderContext::layout(
    const ReportContainer& container, const QPointF& originMm)
{
    std::vector<ReportPlaced> out;
    out.reserve(container.elements().size());
    for (const auto& owned : container.elements()) {
        const ReportElement* element = owned.get();
        // Runs before rect, visibility and text are read, so whatever the callback changes applies
        // to this printing.
        if (element->beforePrint)
            element->beforePrint();

        qreal top = originMm.y() + element->rect.top();
        // Keeps the designed gap under the reference as placed: reference designed bottom 20, this
        // element's designed top 22, reference placed bottom 35 gives a top of 35 + 2 = 37. A
        // hidden reference has zero height, so its bottom is its top.
        if (element->shiftBelow) {
            const auto reference = std::find_if(out.cbegin(), out.cend(),
                [&](const ReportPlaced& p) { return p.element == element->shiftBelow; });
            if (reference != out.cend())
                top = reference->mm.bottom()
                    + (element->rect.top() - element->shiftBelow->rect.bottom());
        }

        ReportPlaced placed;
        placed.element = element;
        placed.mm = QRectF(originMm.x() + element->rect.left(), top, element->rect.width(),
            element->rect.height());
        // Zero height so that elements shifted below a hidden one move up into its place.
        if (!element->visible) {
            placed.shown = false;
            placed.mm.setHeight(0);
            out.push_back(std::move(placed));
            continue;
        }
        if (const auto* text = dynamic_cast<const ReportTextElement*>(element))
            placed.text = text->currentText();
        if (const auto* box = dynamic_cast<const ReportCheckBox*>(element))
            placed.checked = box->currentChecked();
        // Auto-sized labels take the width of their text as measured on the device; a system
        // variable measures the text for the current page, with pages still 0 during the counting
        // pass.
        if (const auto* label = dynamic_cast<const ReportLabel*>(element);
            label && label->autoSize) {
            const QString text = dynamic_cast<const ReportSystemVariable*>(element)
                ? static_cast<const ReportSystemVariable*>(element)->textFor(printed, page, pages)
                : placed.text;
            const qreal width = xToMm(QFontMetricsF(label->font, device).horizontalAdvance(text));
            // Right-aligned keeps the right edge: rect 10..60 mm with text 20 mm wide gives
            // 40..60. Centred trims both sides equally: 50 mm wide and text 20 mm wide loses 15 mm
            // on each side.
            if (label->alignment & Qt::AlignRight)
                placed.mm.setLeft(placed.mm.right() - width);
            else if (label->alignment & Qt::AlignHCenter)
                placed.mm.adjust(
                    (placed.mm.width() - width) / 2, 0, -(placed.mm.width() - width) / 2, 0);
            else
                placed.mm.setWidth(width);
        }

        // A stretching element that needs more than its designed height takes what it needs and
        // keeps its bottom offset below that.
        auto stretched = [element](qreal content) {
            return content > element->rect.height() + 1e-6 ? content + element->bottomOffset
                                                           : element->rect.height();
        };
        if (const auto* region = dynamic_cast<const ReportRegion*>(element)) {
            placed.children = layout(*region, placed.mm.topLeft());
            // Starts at the region's top, so a region with no shown children has content 0 and
            // keeps its designed height when stretching.
            qreal bottom = placed.mm.top();
            for (const ReportPlaced& child : placed.children) {
                if (child.shown)
                    bottom = qMax(bottom, child.mm.bottom());
            }
            if (element->stretch)
                placed.mm.setHeight(stretched(bottom - placed.mm.top()));
        } else if (element->stretch) {
            // The virtual call lets a memo lay out its text and store the lines in placed for
            // painting and cutting.
            placed.mm.setHeight(stretched(element->contentHeight(*this, placed)));
        }
        out.push_back(std::move(placed));
    }
    return out;
}

void ReportRenderContext::paint(const std::vector<ReportPlaced>& placed)
{
    for (const ReportPlaced& p : placed) {
        if (!p.shown)
            continue;
        // Memos and regions decide line by line and element by element themselves.
        const bool sliced = dynamic_cast<const ReportMemo*>(p.element)
            || dynamic_cast<const ReportRegion*>(p.element);
        // Other elements are painted only on the page whose slice holds their top.
        if (!sliced && !inSlice(p.mm.top()))
            continue;
        // Saved and restored so pens, fonts, clips and render hints an element sets do not reach
        // the next element.
        painter->save();
        p.element->paint(*this, p);
        painter->restore();
    }
}

// ---- elements

ReportElement::~ReportElement() = default;

// The designed height, so a stretching element without its own measure never grows.
qreal ReportElement::contentHeight(ReportRenderContext&, ReportPlaced&) const
{
    return rect.height();
}

void ReportLabel::paint(ReportRenderContext& context, const ReportPlaced& placed) const
{
    QPainter& painter = *context.painter;
    if (background.isValid())
        painter.fillRect(context.toDevice(placed.mm), background);
    painter.setFont(font);
    painter.setPen(color);
    // Horizontal alignment from the element, vertical always top; clip off lets text run past the
    // rectangle.
    int flags = static_cast<int>(alignment & Qt::AlignHorizontal_Mask) | Qt::AlignTop;
    flags |= wordWrap ? Qt::TextWordWrap : Qt::TextSingleLine;
    if (!clip)
        flags |= Qt::TextDontClip;
    painter.drawText(context.toDevice(placed.mm), flags, placed.text);
}

// Lays out at the box width in device units and keeps the lines in placed, so paint and
// collectSpans reuse the same line breaks; the result is converted back to mm.
qreal ReportMemo::contentHeight(ReportRenderContext& context, ReportPlaced& placed) const
{
    placed.lines = layOutText(context, *this, placed.text, context.mmToX(placed.mm.width()));
    return context.yToMm(placed.lines->height);
}

void ReportMemo::paint(ReportRenderContext& context, const ReportPlaced& placed) const
{
    const QRectF box = context.toDevice(placed.mm);
    QPainter& painter = *context.painter;
    // The background goes only on the page holding the memo's top, even when its lines continue on
    // later pages.
    if (background.isValid() && context.inSlice(placed.mm.top()))
        painter.fillRect(box, background);
    const std::shared_ptr<const ReportTextLines> lines
        = placed.lines ? placed.lines : layOutText(context, *this, placed.text, box.width());
    // A stretching memo is not clipped: its box was grown to hold all its lines.
    if (!stretch)
        painter.setClipRect(box, Qt::IntersectClip); // a fixed memo shows what fits in its box
    painter.setPen(color);
    painter.setFont(font);
    for (const auto& paragraph : lines->paragraphs) {
        for (int i = 0; i < paragraph->lineCount(); ++i) {
            const QTextLine line = paragraph->lineAt(i);
            if (!context.inSlice(placed.mm.top() + context.yToMm(line.y())))
                continue;
            // Line positions start at 0, so the box's top left places them on the paper.
            line.draw(&painter, box.topLeft());
        }
    }
}

// An empty displayFormat gives the locale's short date or date-time; page formats default to the
// bare number.
QString ReportSystemVariable::textFor(const QDateTime& printed, int page, int pages) const
{
    switch (kind) {
    case PrintDate:
        return displayFormat.isEmpty() ? QLocale().toString(printed.date(), QLocale::ShortFormat)
                                       : printed.date().toString(displayFormat);
    case PrintDateTime:
        return displayFormat.isEmpty() ? QLocale().toString(printed, QLocale::ShortFormat)
                                       : printed.toString(displayFormat);
    case PageNumber:
        return numbered(displayFormat, QStringLiteral("#"), page);
    case PageCount:
        return numbered(displayFormat, QStringLiteral("#"), pages);
    case PageNumberOfCount: {
        // '%' takes the count, then '#' the page: the default with page 2 of 5 gives "Page 2 of
        // 5".
        QString format = displayFormat.isEmpty() ? QStringLiteral("Page # of %") : displayFormat;
        return format.replace(QLatin1Char('%'), QString::number(pages))
            .replace(QLatin1Char('#'), QString::number(page));
    }
    }
    // Reached only for a kind the switch does not list.
    return {};
}

void ReportSystemVariable::paint(ReportRenderContext& context, const ReportPlaced& placed) const
{
    // A copy, so the placement stays const while its text is resolved with the page being painted.
    ReportPlaced resolved = placed;
    resolved.text = textFor(context.printed, context.page, context.pages);
    ReportLabel::paint(context, resolved);
}

void ReportLine::paint(ReportRenderContext& context, const ReportPlaced& placed) const
{
    const QRectF box = context.toDevice(placed.mm);
    // At least one device unit, so a zero weight still draws a hairline.
    const qreal width = qMax<qreal>(1, context.pointsToDevice(weight));
    QPen pen(color, width);
    pen.setCapStyle(Qt::FlatCap);
    context.painter->setPen(pen);
    // The stroke is centred half its width inside the top (or left) edge: 2 pt at 300 dpi is 8.33
    // units, drawn at top + 4.17.
    if (orientation == Qt::Horizontal)
        context.painter->drawLine(QPointF(box.left(), box.top() + width / 2),
            QPointF(box.right(), box.top() + width / 2));
    else
        context.painter->drawLine(QPointF(box.left() + width / 2, box.top()),
            QPointF(box.left() + width / 2, box.bottom()));
}

void ReportShape::paint(ReportRenderContext& context, const ReportPlaced& placed) const
{
    const QRectF box = context.toDevice(placed.mm);
    QPainter& painter = *context.painter;
    // An invalid brush colour leaves the inside unfilled; a penWeight of 0 draws no border.
    if (brush.isValid())
        painter.fillRect(box, brush);
    if (penWeight > 0) {
        const qreal width = context.pointsToDevice(penWeight);
        QPen pen(penColor, width);
        pen.setJoinStyle(Qt::MiterJoin);
        painter.setPen(pen);
        painter.setBrush(Qt::NoBrush);
        // Inset by half the pen width so the outer edge of the border lies on the box.
        painter.drawRect(box.adjusted(width / 2, width / 2, -width / 2, -width / 2));
    }
}

// A square of side boxSize, or the smaller side of the element when boxSize is not positive,
// centred unless the alignment names an edge: an element 30 x 6 mm with AlignLeft gives a 6 mm
// square at its left.
QRectF ReportCheckBox::boxIn(const QRectF& elementMm) const
{
    const qreal side = boxSize > 0 ? boxSize : qMin(elementMm.width(), elementMm.height());
    qreal left = elementMm.center().x() - side / 2;
    if (alignment & Qt::AlignLeft)
        left = elementMm.left();
    else if (alignment & Qt::AlignRight)
        left = elementMm.right() - side;
    qreal top = elementMm.center().y() - side / 2;
    if (alignment & Qt::AlignTop)
        top = elementMm.top();
    else if (alignment & Qt::AlignBottom)
        top = elementMm.bottom() - side;
    return QRectF(left, top, side, side);
}

void ReportCheckBox::paint(ReportRenderContext& context, const ReportPlaced& placed) const
{
    const QRectF box = context.toDevice(boxIn(placed.mm));
    QPainter& painter = *context.painter;
    // At least one device unit, like the border of a line.
    const qreal width = qMax<qreal>(1, context.pointsToDevice(penWeight));
    QPen pen(color, width);
    pen.setJoinStyle(Qt::MiterJoin);
    painter.setPen(pen);
    painter.setBrush(Qt::NoBrush);
    painter.drawRect(box.adjusted(width / 2, width / 2, -width / 2, -width / 2));
    if (!placed.checked)
        return;
    // The tick: a short stroke down to the lower third and a long one up to the top right.
    QPen tick(color, width * 2);
    tick.setCapStyle(Qt::RoundCap);
    tick.setJoinStyle(Qt::RoundJoin);
    painter.setPen(tick);
    painter.setRenderHint(QPainter::Antialiasing);
    const QPointF points[] = {
        box.topLeft() + QPointF(box.width() * 0.2, box.height() * 0.52),
        box.topLeft() + QPointF(box.width() * 0.42, box.height() * 0.76),
        box.topLeft() + QPointF(box.width() * 0.8, box.height() * 0.24),
    };
    painter.drawPolyline(points, 3);
}

void ReportCustom::paint(ReportRenderContext& context, const ReportPlaced& placed) const
{
    // Receives the painter already saved by context.paint and the element's rectangle in device
    // units; nothing is painted without a function.
    if (paintFunction)
        paintFunction(*context.painter, context.toDevice(placed.mm));
}

void ReportRegion::paint(ReportRenderContext& context, const ReportPlaced& placed) const
{
    // The frame goes only on the page holding the region's top; each child is checked against the
    // slice on its own.
    if (frame && frameWeight > 0 && context.inSlice(placed.mm.top())) {
        const QRectF box = context.toDevice(placed.mm);
        const qreal width = context.pointsToDevice(frameWeight);
        context.painter->setPen(QPen(Qt::black, width));
        context.painter->setBrush(Qt::NoBrush);
        context.painter->drawRect(box.adjusted(width / 2, width / 2, -width / 2, -width / 2));
    }
    context.paint(placed.children);
}

// ---- containers

ReportContainer::ReportContainer() = default;
ReportContainer::~ReportContainer() = default;

// Sets the designed rectangle and keeps ownership; the element lives on the heap, so the returned
// reference stays valid as more elements are added.
template <typename T> T& ReportContainer::add(std::unique_ptr<T> element, const QRectF& rectMm)
{
    element->rect = rectMm;
    T& result = *element;
    m_elements.push_back(std::move(element));
    return result;
}

ReportLabel& ReportContainer::addLabel(const QRectF& rectMm, const QString& text)
{
    auto label = std::make_unique<ReportLabel>();
    label->text = text;
    return add(std::move(label), rectMm);
}

ReportMemo& ReportContainer::addMemo(const QRectF& rectMm, const QString& text)
{
    auto memo = std::make_unique<ReportMemo>();
    memo->text = text;
    return add(std::move(memo), rectMm);
}

// The weight is in points; paint converts it to device units.
ReportLine& ReportContainer::addLine(const QRectF& rectMm, qreal weightPoints)
{
    auto line = std::make_unique<ReportLine>();
    line->weight = weightPoints;
    return add(std::move(line), rectMm);
}

ReportShape& ReportContainer::addRectangle(const QRectF& rectMm)
{
    return add(std::make_unique<ReportShape>(), rectMm);
}

ReportCustom& ReportContainer::addCustom(
    const QRectF& rectMm, std::function<void(QPainter&, const QRectF&)> paintFunction)
{
    auto custom = std::make_unique<ReportCustom>();
    custom->paintFunction = std::move(paintFunction);
    return add(std::move(custom), rectMm);
}

ReportSystemVariable& ReportContainer::addSystemVariable(
    const QRectF& rectMm, ReportSystemVariable::Kind kind)
{
    auto variable = std::make_unique<ReportSystemVariable>();
    variable->kind = kind;
    return add(std::move(variable), rectMm);
}

ReportCheckBox& ReportContainer::addCheckBox(const QRectF& rectMm)
{
    return add(std::make_unique<ReportCheckBox>(), rectMm);
}

ReportRegion& ReportContainer::addRegion(const QRectF& rectMm)
{
    return add(std::make_unique<ReportRegion>(), rectMm);
}

// ---- the report

namespace {

// Tolerance in mm for comparing heights and cut positions.
constexpr qreal Epsilon = 1e-6; // mm
// A slice bound of this value means no cut on that side.
constexpr qreal Unbounded = std::numeric_limits<qreal>::infinity();

// Fixed bands and bands with no elements keep the designed height. Otherwise the designed space
// under the lowest designed element stays under the lowest printed one: height 30, designed lowest
// 25, printed lowest 40 give 45. Grow never goes below 30; any other mode gives the content
// height, 15 when the printed lowest is only 10.
qreal bandHeight(const ReportBand& band, const std::vector<ReportPlaced>& placed)
{
    if (band.heightMode == ReportBand::Fixed || placed.empty())
        return band.height;
    qreal designedLowest = 0;
    qreal printedLowest = 0;
    for (const ReportPlaced& p : placed) {
        designedLowest = qMax(designedLowest, p.element->rect.bottom());
        if (p.shown)
            printedLowest = qMax(printedLowest, p.mm.bottom());
    }
    const qreal content = printedLowest + qMax<qreal>(0, band.height - designedLowest);
    return band.heightMode == ReportBand::Grow ? qMax(band.height, content) : content;
}

// A stretch of a band (mm from its top) that must not be cut: one line of a memo, or any other
// element with a height.
using Span = std::pair<qreal, qreal>;

// Regions add their children's spans, not their own; a memo with stored lines adds one span per
// line, so it can be cut between lines; any other shown element adds its whole rectangle, and
// zero-height ones add nothing.
void collectSpans(const std::vector<ReportPlaced>& placed, const ReportRenderContext& context,
    std::vector<Span>& out)
{
    for (const ReportPlaced& p : placed) {
        if (!p.shown)
            continue;
        if (dynamic_cast<const ReportRegion*>(p.element)) {
            collectSpans(p.children, context, out);
        } else if (p.lines) {
            for (const auto& paragraph : p.lines->paragraphs) {
                for (int i = 0; i < paragraph->lineCount(); ++i) {
                    const QTextLine line = paragraph->lineAt(i);
                    const qreal top = p.mm.top() + context.yToMm(line.y());
                    out.emplace_back(top, top + context.yToMm(line.height()));
                }
            }
        } else if (p.mm.height() > Epsilon) {
            out.emplace_back(p.mm.top(), p.mm.bottom());
        }
    }
}

// The lowest place at or above `limit` where the band can be cut without cutting through a line
// or an element; a negative value when there is none below `from`.
qreal cleanCut(const std::vector<Span>& spans, qreal from, qreal limit)
{
    // Raises the cut to the top of every span it passes through, repeating until none does: spans
    // (0,10), (8,20) and (20,30) with limit 25 give 20; with limit 15 the cut moves to 8, then to
    // 0.
    qreal cut = limit;
    for (bool moved = true; moved;) {
        moved = false;
        for (const Span& span : spans) {
            if (span.first < cut - Epsilon && span.second > cut + Epsilon) {
                cut = span.first;
                moved = true;
            }
        }
    }
    // A cut at or above from would leave nothing on this page.
    return cut > from + Epsilon ? cut : -1;
}

bool contentBelow(const std::vector<Span>& spans, qreal y)
{
    return std::any_of(
        spans.cbegin(), spans.cend(), [y](const Span& span) { return span.second > y + Epsilon; });
}

// Looks into regions too; a plain page number needs no count.
bool showsPageCountIn(const ReportContainer& container)
{
    for (const auto& element : container.elements()) {
        if (const auto* variable = dynamic_cast<const ReportSystemVariable*>(element.get())) {
            if (variable->kind == ReportSystemVariable::PageCount
                || variable->kind == ReportSystemVariable::PageNumberOfCount)
                return true;
        }
        if (const auto* region = dynamic_cast<const ReportRegion*>(element.get());
            region && showsPageCountIn(*region))
            return true;
    }
    return false;
}

} // namespace

// One pass over the report: bands placed page after page, each page painted as it is filled
// (unless the pass only counts the pages), its footer painted when the next one starts.
class ReportPageFlow {
public:
    ReportPageFlow(BandReport& report, ReportRenderContext& context, QPagedPaintDevice* device,
        int rows, int progressDone, int progressTotal)
        : m_report(report)
        , m_context(context)
        , m_device(device)
        , m_rows(rows)
        , m_progressDone(progressDone)
        , m_progressTotal(progressTotal)
    {
        // The whole paper in mm; print sets the device to full-page mode, so coordinates start at
        // the paper's corner.
        const QSizeF paper = device->pageLayout().fullRect(QPageLayout::Millimeter).size();
        m_paperHeight = paper.height();
        m_pageTop = report.m_margins.top();
        // Room is reserved at the bottom for the footer only when it is visible.
        m_footerTop = m_paperHeight - report.m_margins.bottom()
            - (report.m_footer->visible ? report.m_footer->height : 0);
        // Empty means every page is painted.
        m_ranges = device->pageRanges();
    }

    void run()
    {
        // Without the header: on the first page it follows the title.
        startPage(false);
        ReportBand& title = *m_report.m_title;
        prepare(title, -1);
        if (title.visible)
            put(title, layOut(title), false);
        // The header of the first page comes after the title.
        ReportBand& header = *m_report.m_header;
        if (!m_stopped) {
            prepare(header, -1);
            if (header.visible) {
                const bool fresh = m_pageFresh;
                const Laid laid = layOut(header);
                m_headerHeight = laid.height;
                put(header, laid, false);
                // Keeps the page fresh, so a keep-together band that does not fit under the header
                // alone is cut rather than moved to a page that would start with the header again.
                m_pageFresh = fresh; // a page with only the header on it is still fresh
            }
        }
        ReportBand& detail = *m_report.m_detail;
        for (int row = 0; row < m_rows && !m_stopped; ++row) {
            // Without a data source rows is 1 and setRow is never called, so the detail band
            // prints once as designed.
            prepare(detail, m_report.m_rowCount ? row : -1);
            if (detail.visible)
                put(detail, layOut(detail), true);
            // done counts rows across both passes; a false answer from the handler ends the pass
            // as cancelled.
            if (m_report.m_progress
                && !m_report.m_progress(m_progressDone + row + 1, m_progressTotal, pageCount)) {
                cancelled = true;
                return;
            }
        }
        // The last page gets its footer here; newPage gave the others theirs.
        if (m_pageOpen)
            finishPage();
    }

    // Counts every page laid out; painted counts only those in the chosen range.
    int pageCount = 0;
    int painted = 0;
    bool cancelled = false;

private:
    struct Laid {
        std::vector<ReportPlaced> placed;
        qreal height = 0;
    };

    void prepare(const ReportBand& band, int row)
    {
        // The row is set before the band's callback, so the callback sees the current row.
        if (row >= 0 && m_report.m_setRow)
            m_report.m_setRow(row);
        if (band.beforePrint)
            band.beforePrint();
    }

    Laid layOut(const ReportBand& band)
    {
        Laid laid;
        // Placed from the band's own origin; paintAt sets where it lands on the paper.
        laid.placed = m_context.layout(band, QPointF());
        laid.height = bandHeight(band, laid.placed);
        return laid;
    }

    bool painting() const
    {
        // pageCount is 1-based, matching page ranges.
        return m_context.painter && (m_ranges.isEmpty() || m_ranges.contains(pageCount));
    }

    void startPage(bool withHeader)
    {
        ++pageCount;
        m_context.page = pageCount;
        if (painting()) {
            // painter.begin already opened the first painted page, so only later painted pages
            // need newPage.
            if (painted > 0 && !m_device->newPage()) {
                m_context.painter->end();
                throw AppError(QStringLiteral(
                    "The report could not be printed: a new page could not be started."));
            }
            ++painted;
        }
        m_pageOpen = true;
        m_y = m_pageTop;
        m_pageHasDetail = false;
        // Detail pages repeat the header, laid out again so its callback and page variables see
        // the new page; m_headerHeight follows its height.
        if (withHeader) {
            ReportBand& header = *m_report.m_header;
            prepare(header, -1);
            if (header.visible) {
                const Laid laid = layOut(header);
                m_headerHeight = laid.height;
                paintAt(laid, m_y, -Unbounded, Unbounded);
                m_y += laid.height;
            }
        }
        m_pageFresh = true;
    }

    void finishPage()
    {
        ReportBand& footer = *m_report.m_footer;
        if (footer.visible) {
            prepare(footer, -1);
            // Always at m_footerTop, however little of the page is filled.
            paintAt(layOut(footer), m_footerTop, -Unbounded, Unbounded);
        }
        m_pageOpen = false;
    }

    // The next page, its header included when details go on; false at the page limit.
    bool newPage(bool detailFlow)
    {
        finishPage();
        // Pages already started count toward the limit; m_stopped then ends the loops in run.
        if (m_report.m_pageLimit > 0 && pageCount >= m_report.m_pageLimit) {
            m_stopped = true;
            return false;
        }
        startPage(detailFlow);
        return true;
    }

    qreal room() const { return m_footerTop - m_y; }

    void put(const ReportBand& band, const Laid& laid, bool detailFlow)
    {
        const qreal height = laid.height;
        if (height > room() + Epsilon) {
            // The room a new page offers after its header. With footerTop 260, pageTop 20 and a 15
            // mm header, that is 225 mm for a detail band.
            const qreal freshRoom = m_footerTop - m_pageTop - (detailFlow ? m_headerHeight : 0);
            // A keep-together band starts over on a new page when it fits on a fresh one or this
            // page already has details; a band that only meets the title or header on its page
            // stays and is cut there.
            const bool startOver = band.keepTogether && !m_pageFresh
                && (height <= freshRoom + Epsilon || m_pageHasDetail);
            // At the page limit nothing of the band is painted.
            if (startOver && !newPage(detailFlow))
                return;
        }
        if (height <= room() + Epsilon) {
            paintAt(laid, m_y, -Unbounded, Unbounded);
            m_y += height;
        } else if (!putInParts(laid, detailFlow)) {
            return;
        }
        m_pageFresh = false;
        if (detailFlow)
            m_pageHasDetail = true;
    }

    // A band taller than the rest of the page: as much as fits here, cut between lines, the rest
    // on the next pages. False at the page limit.
    bool putInParts(const Laid& laid, bool detailFlow)
    {
        std::vector<Span> spans;
        collectSpans(laid.placed, m_context, spans);
        qreal from = 0;
        for (;;) {
            const qreal space = room();
            // The rest fits: its top is placed at m_y - from so band position from lands on m_y;
            // m_y 40 and from 120 put the band's origin at -80 mm.
            if (laid.height - from <= space + Epsilon) {
                paintAt(laid, m_y - from, from > 0 ? from : -Unbounded, Unbounded);
                m_y += laid.height - from;
                return true;
            }
            qreal to = cleanCut(spans, from, from + space);
            if (to < 0) {
                // Not even the first span fits in what is left: try again on a new page.
                if (!m_pageFresh) {
                    // Not even the first line fits in what is left of this page.
                    if (!newPage(detailFlow))
                        return false;
                    continue;
                }
                // On a fresh page with no clean cut, the band is cut through at the page's room,
                // at least 1 mm so each round moves on.
                to = from + qMax<qreal>(space, 1); // nothing fits whole on a page: cut through
            }
            paintAt(laid, m_y - from, from > 0 ? from : -Unbounded, to);
            m_y += to - from;
            from = to;
            m_pageFresh = false;
            // Only blank space is left, so no new page is started for it.
            if (!contentBelow(spans, from))
                return true; // only blank space was left
            if (!newPage(detailFlow))
                return false;
        }
    }

    // Paints the part [from, to) of a band whose top lies at `top` mm on the paper.
    void paintAt(const Laid& laid, qreal top, qreal from, qreal to)
    {
        // The counting pass stops here, having only advanced the page state.
        if (!painting())
            return;
        m_context.bandOrigin = QPointF(m_report.m_margins.left(), top);
        m_context.sliceTop = from;
        m_context.sliceBottom = to;
        QPainter& painter = *m_context.painter;
        // A finite bound on either side means the band is cut.
        const bool cut = std::isfinite(from) || std::isfinite(to);
        if (cut) {
            // What was cut through stays on its own page.
            painter.save();
            // Clips in paper mm to the band's part; an unbounded side reaches the paper's top or
            // bottom edge, and the clip runs 1000 mm across from the left edge.
            const qreal clipTop = std::isfinite(from) ? top + from : 0;
            const qreal clipBottom = std::isfinite(to) ? top + to : m_paperHeight;
            painter.setClipRect(QRectF(0, m_context.mmToY(clipTop), m_context.mmToX(1000),
                                    m_context.mmToY(clipBottom - clipTop)),
                Qt::IntersectClip);
        }
        m_context.paint(laid.placed);
        if (cut)
            painter.restore();
        // Reset so later painting is not limited by this slice.
        m_context.sliceTop = -Unbounded;
        m_context.sliceBottom = Unbounded;
    }

    BandReport& m_report;
    ReportRenderContext& m_context;
    QPagedPaintDevice* m_device;
    const int m_rows;
    const int m_progressDone;
    const int m_progressTotal;
    QPageRanges m_ranges;
    // Set in the constructor from the device's paper.
    qreal m_paperHeight = 0;
    qreal m_pageTop = 0;
    qreal m_footerTop = 0;
    // The height of the last header laid out; put uses it to size a fresh page's room.
    qreal m_headerHeight = 0;
    // Where the next band goes, in mm from the paper's top.
    qreal m_y = 0;
    // Tells run whether the last page still needs its footer.
    bool m_pageOpen = false;
    bool m_pageFresh = true; // nothing but the page header on the page yet
    bool m_pageHasDetail = false;
    bool m_stopped = false; // the page limit was reached
};

// Letter paper by default; all four bands always exist, so the flow dereferences them without
// checks.
BandReport::BandReport()
    : m_pageSize(QPageSize::Letter)
    , m_title(std::make_unique<ReportBand>())
    , m_header(std::make_unique<ReportBand>())
    , m_detail(std::make_unique<ReportBand>())
    , m_footer(std::make_unique<ReportBand>())
{
}

BandReport::~BandReport() = default;

void BandReport::setPageSizeMm(const QSizeF& size)
{
    // FuzzyMatch lets a size close to a standard paper take that paper's identity.
    m_pageSize = QPageSize(size, QPageSize::Millimeter, QString(), QPageSize::FuzzyMatch);
}

// rowCount gives the number of detail rows; setRow is called before each detail row is laid out.
void BandReport::setDataSource(std::function<int()> rowCount, std::function<void(int)> setRow)
{
    m_rowCount = std::move(rowCount);
    m_setRow = std::move(setRow);
}

void BandReport::clearDataSource()
{
    m_rowCount = nullptr;
    m_setRow = nullptr;
}

// Portrait and full-page mode: the margins are applied by the page flow, not by the device.
QPageLayout BandReport::pageLayout() const
{
    QPageLayout layout(m_pageSize, QPageLayout::Portrait, m_margins, QPageLayout::Millimeter);
    layout.setMode(QPageLayout::FullPageMode);
    return layout;
}

void BandReport::applyPageLayout(QPagedPaintDevice* device) const
{
    if (auto* printer = dynamic_cast<QPrinter*>(device)) {
        printer->setDocName(m_documentName);
        // Full page, so the painter's origin is the paper's corner, as the flow expects.
        printer->setFullPage(true);
    } else if (auto* writer = dynamic_cast<QPdfWriter*>(device)) {
        writer->setTitle(m_documentName);
    }
    // Falls back to size, orientation and margins one by one when the whole layout is refused.
    if (!device->setPageLayout(pageLayout())) {
        // A printer may refuse the layout as a whole; take what it accepts piece by piece.
        device->setPageSize(m_pageSize);
        device->setPageOrientation(QPageLayout::Portrait);
        device->setPageMargins(m_margins, QPageLayout::Millimeter);
    }
}

bool BandReport::showsPageCount() const
{
    for (const ReportBand* band :
        { m_title.get(), m_header.get(), m_detail.get(), m_footer.get() }) {
        if (showsPageCountIn(*band))
            return true;
    }
    return false;
}

// Returns the number of pages painted, 0 when cancelled or when nothing falls in the chosen range;
// failures are thrown as AppError.
int BandReport::print(QPagedPaintDevice* device)
{
    if (!device)
        throw AppError(QStringLiteral("The report could not be printed: there is no printer."));
    // Printing again while a print runs (for instance from events the progress handler processes)
    // is refused.
    if (m_printing)
        throw AppError(
            QStringLiteral("The report could not be printed: it is being printed already."));
    m_printing = true;
    m_cancelled = false;
    // Clears m_printing on every way out, thrown errors included.
    const struct Done {
        bool& printing;
        ~Done() { printing = false; }
    } done { m_printing };
    applyPageLayout(device);

    ReportRenderContext context;
    context.device = device;
    context.dpiX = device->logicalDpiX();
    context.dpiY = device->logicalDpiY();
    // One time for both passes, so every page shows the same print date.
    context.printed = m_printDateTime.isValid() ? m_printDateTime : QDateTime::currentDateTime();
    context.pages = 0;

    // A negative row count prints no details; no data source prints the detail band once.
    const int rows = m_rowCount ? qMax(0, m_rowCount()) : 1;
    // The number of pages is known only after a first pass; only a report that shows it pays
    // for that pass.
    const bool twice = showsPageCount();
    // Progress counts rows over both passes: 50 rows counted first give a total of 100, and the
    // painting pass reports 51 to 100.
    const int steps = twice ? 2 * rows : rows;
    if (twice) {
        // No painter yet: this pass only counts pages.
        ReportPageFlow count(*this, context, device, rows, 0, steps);
        count.run();
        if (count.cancelled) {
            m_cancelled = true;
            return 0;
        }
        context.pages = count.pageCount;
    }

    QPainter painter;
    if (!painter.begin(device))
        throw AppError(QStringLiteral(
            "The report could not be printed: the printer or file could not be opened."));
    context.painter = &painter;
    ReportPageFlow flow(*this, context, device, rows, twice ? rows : 0, steps);
    try {
        flow.run();
    } catch (...) {
        if (painter.isActive())
            painter.end();
        throw;
    }
    if (flow.cancelled) {
        m_cancelled = true;
        if (auto* printer = dynamic_cast<QPrinter*>(device))
            printer->abort();
        painter.end();
        return 0;
    }
    if (flow.painted == 0) {
        // Nothing in the chosen range: end the job without a page.
        painter.end();
        return 0;
    }
    if (!painter.end())
        throw AppError(QStringLiteral("The report could not be printed."));
    return flow.painted;
}

// ---- printing through the print dialog

namespace ReportPrinting {

QString documentsPdfPath(const QString& fileName)
{
    // The Documents folder, or the home folder when that is unknown or missing.
    QString folder = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    if (folder.isEmpty() || !QDir(folder).exists())
        folder = QDir::homePath();
    return QDir(folder).filePath(fileName);
}

QString safeFileName(const QString& text)
{
    QString out = text;
    for (QChar& c : out) {
        // Control characters and characters not allowed in file names become spaces; simplified
        // then collapses runs of spaces.
        if (c.category() == QChar::Other_Control || QStringLiteral("/\\:*?\"<>|").contains(c))
            c = QLatin1Char(' ');
    }
    out = out.simplified();
    // No hidden file, no way up.
    while (out.startsWith(QLatin1Char('.')))
        out = out.mid(1).trimmed();
    return out.isEmpty() ? QStringLiteral("Report") : out;
}

bool askPrinter(BandReport& report, QPrinter& printer, QWidget* parent, const QString& pdfFileName,
    int lastPage)
{
    // The report's paper and name before the dialog, so that it offers the right paper and a
    // file name for printing to a file.
    report.applyPageLayout(&printer);
    // With no printer installed and no file chosen, the dialog starts with a PDF in the Documents
    // folder.
    if (printer.outputFileName().isEmpty() && QPrinterInfo::availablePrinterNames().isEmpty())
        printer.setOutputFileName(documentsPdfPath(pdfFileName));
    QPrintDialog dialog(&printer, parent);
    // Page ranges up to the known last page, or up to 9999 when it is not known.
    dialog.setMinMax(1, lastPage > 0 ? lastPage : 9999);
    // Printing to a file stays offered; selection and current page are not.
    dialog.setOption(QAbstractPrintDialog::PrintToFile, true);
    dialog.setOption(QAbstractPrintDialog::PrintSelection, false);
    dialog.setOption(QAbstractPrintDialog::PrintCurrentPage, false);
    return dialog.exec() == QDialog::Accepted;
}

bool printAccepted(BandReport& report, QPrinter& printer, QWidget* parent)
{
    // A long report shows how far it got and can be cancelled; the events that come meanwhile
    // (the exam clock, repainting) are handled between rows.
    QProgressDialog progress(parent);
    progress.setWindowTitle(QStringLiteral("Printing"));
    progress.setLabelText(QStringLiteral("Printing page 1"));
    progress.setCancelButtonText(QStringLiteral("Cancel"));
    // No auto-close or auto-reset, so the window stays and wasCanceled keeps its answer until the
    // function returns.
    progress.setWindowModality(Qt::ApplicationModal);
    progress.setAutoClose(false);
    progress.setAutoReset(false);
    progress.setMinimumDuration(500);
    progress.setValue(0);
    QElapsedTimer sinceUpdate;
    sinceUpdate.start();
    int shownPage = 1;
    // Captures the locals by reference; Unhook removes the handler on every way out, before they
    // go out of scope.
    report.setProgressHandler([&](int done, int total, int page) {
        // At every new page and otherwise every 40 ms.
        if (page != shownPage || sinceUpdate.elapsed() >= 40) {
            sinceUpdate.restart();
            if (page != shownPage) {
                shownPage = page;
                progress.setLabelText(QStringLiteral("Printing page %1").arg(page));
            }
            progress.setMaximum(total);
            progress.setValue(done);
            // Until the progress window shows (and blocks the other windows), the user's input
            // waits; timers and painting are served at once.
            QCoreApplication::processEvents(
                progress.isVisible() ? QEventLoop::AllEvents : QEventLoop::ExcludeUserInputEvents);
        }
        // Returning false cancels the pass in progress.
        return !progress.wasCanceled();
    });
    const struct Unhook {
        BandReport& report;
        ~Unhook() { report.setProgressHandler(nullptr); }
    } unhook { report };

    try {
        // The report's paper, margins and name are applied again after the dialog, just before
        // printing.
        report.applyPageLayout(&printer);
        const int pages = report.print(&printer);
        if (report.wasCancelled()) {
            // A half-written file is worth nothing.
            if (printer.outputFormat() == QPrinter::PdfFormat
                && !printer.outputFileName().isEmpty())
                QFile::remove(printer.outputFileName());
            return false;
        }
        if (printer.printerState() == QPrinter::Error)
            throw AppError(
                QStringLiteral("The report could not be printed: the printer reported an error."));
        return pages > 0;
    } catch (const AppError& error) {
        // Hides the progress window before the error message shows.
        progress.reset();
        MessageBoxes::showError(error.text());
        return false;
    }
}

// The dialog first; printing starts only when it is accepted.
bool print(BandReport& report, QPrinter& printer, QWidget* parent, const QString& pdfFileName,
    int lastPage)
{
    if (!askPrinter(report, printer, parent, pdfFileName, lastPage))
        return false;
    return printAccepted(report, printer, parent);
}

} // namespace ReportPrinting
