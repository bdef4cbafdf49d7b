#include "BandReport.h"

#include "store/AppError.h"

#include <QAbstractTextDocumentLayout>
#include <QFontMetricsF>
#include <QLocale>
#include <QPagedPaintDevice>
#include <QPainter>
#include <QPdfWriter>
#include <QPrinter>
#include <QTextDocument>
#include <QTextOption>
#include <algorithm>

// Where one element landed in one printing of its band: millimetres from the band's top left.
struct ReportPlaced {
    const ReportElement* element = nullptr;
    QRectF mm;
    bool shown = true;
    QString text; // the text as resolved for this printing
    std::vector<ReportPlaced> children; // a region's elements
};

// Device, page and band the report is working on, and the layout pass over a band's elements.
struct ReportRenderContext {
    QPaintDevice* device = nullptr;
    QPainter* painter = nullptr;
    qreal dpiX = 72;
    qreal dpiY = 72;
    QPointF bandOrigin; // mm from the paper's top left
    QDateTime printed;
    int page = 1;
    int pages = 1;

    qreal mmToX(qreal mm) const { return mm * dpiX / 25.4; }
    qreal mmToY(qreal mm) const { return mm * dpiY / 25.4; }
    qreal yToMm(qreal px) const { return px * 25.4 / dpiY; }
    qreal xToMm(qreal px) const { return px * 25.4 / dpiX; }
    qreal pointsToDevice(qreal points) const { return points * dpiY / 72; }
    QRectF toDevice(const QRectF& mm) const
    {
        return QRectF(mmToX(bandOrigin.x() + mm.left()), mmToY(bandOrigin.y() + mm.top()),
            mmToX(mm.width()), mmToY(mm.height()));
    }

    std::vector<ReportPlaced> layout(const ReportContainer& container, const QPointF& originMm);
    void paint(const std::vector<ReportPlaced>& placed);
};

namespace {

std::unique_ptr<QTextDocument> memoDocument(const ReportRenderContext& context,
    const ReportTextElement& memo, const QString& text, qreal widthPx)
{
    auto document = std::make_unique<QTextDocument>();
    document->documentLayout()->setPaintDevice(context.device);
    document->setDocumentMargin(0);
    document->setDefaultFont(memo.font);
    QTextOption option(memo.alignment | Qt::AlignTop);
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    document->setDefaultTextOption(option);
    document->setPlainText(text);
    document->setTextWidth(qMax<qreal>(1, widthPx));
    return document;
}

QString numbered(QString format, const QString& fallback, int number)
{
    if (format.isEmpty())
        format = fallback;
    return format.replace(QLatin1Char('#'), QString::number(number));
}

} // namespace

std::vector<ReportPlaced> ReportRenderContext::layout(
    const ReportContainer& container, const QPointF& originMm)
{
    std::vector<ReportPlaced> out;
    out.reserve(container.elements().size());
    for (const auto& owned : container.elements()) {
        const ReportElement* element = owned.get();
        if (element->beforePrint)
            element->beforePrint();

        qreal top = originMm.y() + element->rect.top();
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
        if (!element->visible) {
            placed.shown = false;
            placed.mm.setHeight(0);
            out.push_back(std::move(placed));
            continue;
        }
        if (const auto* text = dynamic_cast<const ReportTextElement*>(element))
            placed.text = text->currentText();
        if (const auto* label = dynamic_cast<const ReportLabel*>(element);
            label && label->autoSize) {
            const QString text = dynamic_cast<const ReportSystemVariable*>(element)
                ? static_cast<const ReportSystemVariable*>(element)->textFor(printed, page, pages)
                : placed.text;
            const qreal width = xToMm(QFontMetricsF(label->font, device).horizontalAdvance(text));
            if (label->alignment & Qt::AlignRight)
                placed.mm.setLeft(placed.mm.right() - width);
            else if (label->alignment & Qt::AlignHCenter)
                placed.mm.adjust(
                    (placed.mm.width() - width) / 2, 0, -(placed.mm.width() - width) / 2, 0);
            else
                placed.mm.setWidth(width);
        }

        if (const auto* region = dynamic_cast<const ReportRegion*>(element)) {
            placed.children = layout(*region, placed.mm.topLeft());
            qreal bottom = placed.mm.top();
            for (const ReportPlaced& child : placed.children) {
                if (child.shown)
                    bottom = qMax(bottom, child.mm.bottom());
            }
            if (element->stretch)
                placed.mm.setHeight(
                    qMax(element->rect.height(), bottom - placed.mm.top() + element->bottomOffset));
        } else if (element->stretch) {
            placed.mm.setHeight(qMax(element->rect.height(),
                element->contentHeight(*this, placed) + element->bottomOffset));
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
        painter->save();
        p.element->paint(*this, p);
        painter->restore();
    }
}

// ---- elements

ReportElement::~ReportElement() = default;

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
    int flags = static_cast<int>(alignment & Qt::AlignHorizontal_Mask) | Qt::AlignTop;
    flags |= wordWrap ? Qt::TextWordWrap : Qt::TextSingleLine;
    if (!clip)
        flags |= Qt::TextDontClip;
    painter.drawText(context.toDevice(placed.mm), flags, placed.text);
}

qreal ReportMemo::contentHeight(ReportRenderContext& context, ReportPlaced& placed) const
{
    const auto document
        = memoDocument(context, *this, placed.text, context.mmToX(placed.mm.width()));
    return context.yToMm(document->size().height());
}

void ReportMemo::paint(ReportRenderContext& context, const ReportPlaced& placed) const
{
    const QRectF box = context.toDevice(placed.mm);
    const auto document = memoDocument(context, *this, placed.text, box.width());
    QPainter& painter = *context.painter;
    if (background.isValid())
        painter.fillRect(box, background);
    painter.translate(box.topLeft());
    QAbstractTextDocumentLayout::PaintContext paintContext;
    paintContext.palette.setColor(QPalette::Text, color);
    paintContext.clip = QRectF(0, 0, box.width(), box.height());
    painter.setClipRect(paintContext.clip, Qt::IntersectClip);
    document->documentLayout()->draw(&painter, paintContext);
}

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
        QString format = displayFormat.isEmpty() ? QStringLiteral("Page # of %") : displayFormat;
        return format.replace(QLatin1Char('%'), QString::number(pages))
            .replace(QLatin1Char('#'), QString::number(page));
    }
    }
    return {};
}

void ReportSystemVariable::paint(ReportRenderContext& context, const ReportPlaced& placed) const
{
    ReportPlaced resolved = placed;
    resolved.text = textFor(context.printed, context.page, context.pages);
    ReportLabel::paint(context, resolved);
}

void ReportLine::paint(ReportRenderContext& context, const ReportPlaced& placed) const
{
    const QRectF box = context.toDevice(placed.mm);
    const qreal width = qMax<qreal>(1, context.pointsToDevice(weight));
    QPen pen(color, width);
    pen.setCapStyle(Qt::FlatCap);
    context.painter->setPen(pen);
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
    if (brush.isValid())
        painter.fillRect(box, brush);
    if (penWeight > 0) {
        const qreal width = context.pointsToDevice(penWeight);
        QPen pen(penColor, width);
        pen.setJoinStyle(Qt::MiterJoin);
        painter.setPen(pen);
        painter.setBrush(Qt::NoBrush);
        painter.drawRect(box.adjusted(width / 2, width / 2, -width / 2, -width / 2));
    }
}

void ReportCustom::paint(ReportRenderContext& context, const ReportPlaced& placed) const
{
    if (paintFunction)
        paintFunction(*context.painter, context.toDevice(placed.mm));
}

void ReportRegion::paint(ReportRenderContext& context, const ReportPlaced& placed) const
{
    if (frame && frameWeight > 0) {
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

ReportRegion& ReportContainer::addRegion(const QRectF& rectMm)
{
    return add(std::make_unique<ReportRegion>(), rectMm);
}

// ---- the report

namespace {

struct BandInstance {
    const ReportBand* band = nullptr;
    int row = -1; // data row of a detail band
    qreal top = 0; // mm from the paper's top
};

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

} // namespace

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
    m_pageSize = QPageSize(size, QPageSize::Millimeter, QString(), QPageSize::FuzzyMatch);
}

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
        printer->setFullPage(true);
    } else if (auto* writer = dynamic_cast<QPdfWriter*>(device)) {
        writer->setTitle(m_documentName);
    }
    if (!device->setPageLayout(pageLayout())) {
        // A printer may refuse the layout as a whole; take what it accepts piece by piece.
        device->setPageSize(m_pageSize);
        device->setPageOrientation(QPageLayout::Portrait);
        device->setPageMargins(m_margins, QPageLayout::Millimeter);
    }
}

int BandReport::print(QPagedPaintDevice* device)
{
    if (!device)
        throw AppError(QStringLiteral("The report could not be printed: there is no printer."));
    applyPageLayout(device);

    ReportRenderContext context;
    context.device = device;
    context.dpiX = device->logicalDpiX();
    context.dpiY = device->logicalDpiY();
    context.printed = m_printDateTime.isValid() ? m_printDateTime : QDateTime::currentDateTime();

    const QSizeF paper = device->pageLayout().fullRect(QPageLayout::Millimeter).size();
    const qreal pageTop = m_margins.top();
    const qreal footerTop
        = paper.height() - m_margins.bottom() - (m_footer->visible ? m_footer->height : 0);

    auto prepare = [&](const BandInstance& instance) {
        if (instance.row >= 0 && m_setRow)
            m_setRow(instance.row);
        if (instance.band->beforePrint)
            instance.band->beforePrint();
    };
    auto measure = [&](const BandInstance& instance) {
        context.bandOrigin = QPointF(m_margins.left(), instance.top);
        return bandHeight(*instance.band, context.layout(*instance.band, QPointF()));
    };

    // Pass 1: which band goes where on which page.
    std::vector<std::vector<BandInstance>> pages;
    qreal y = pageTop;
    bool pageHasDetail = false;
    auto startPage = [&] {
        pages.emplace_back();
        y = pageTop;
        pageHasDetail = false;
        context.page = static_cast<int>(pages.size());
        for (const ReportBand* band : { m_title.get(), m_header.get() }) {
            if (band == m_title.get() && pages.size() > 1)
                continue;
            BandInstance instance { band, -1, y };
            prepare(instance);
            if (!band->visible)
                continue;
            pages.back().push_back(instance);
            y += measure(instance);
        }
    };
    startPage();
    const int rows = m_rowCount ? qMax(0, m_rowCount()) : 1;
    for (int row = 0; row < rows; ++row) {
        BandInstance instance { m_detail.get(), m_rowCount ? row : -1, y };
        prepare(instance);
        if (!m_detail->visible)
            continue;
        qreal height = measure(instance);
        if (pageHasDetail && y + height > footerTop + 1e-6) {
            if (m_pageLimit > 0 && static_cast<int>(pages.size()) >= m_pageLimit)
                break;
            startPage();
            instance.top = y;
            prepare(instance);
            height = measure(instance);
        }
        pages.back().push_back(instance);
        y += height;
        pageHasDetail = true;
    }
    if (m_footer->visible) {
        for (auto& page : pages)
            page.push_back({ m_footer.get(), -1, footerTop });
    }

    // Pass 2: paint the pages that were asked for.
    QPainter painter;
    if (!painter.begin(device))
        throw AppError(QStringLiteral(
            "The report could not be printed: the printer or file could not be opened."));
    context.painter = &painter;
    context.pages = static_cast<int>(pages.size());
    const QPageRanges ranges = device->pageRanges();
    int painted = 0;
    for (int index = 0; index < static_cast<int>(pages.size()); ++index) {
        const int number = index + 1;
        if (!ranges.isEmpty() && !ranges.contains(number))
            continue;
        if (painted > 0 && !device->newPage()) {
            painter.end();
            throw AppError(QStringLiteral(
                "The report could not be printed: a new page could not be started."));
        }
        ++painted;
        context.page = number;
        for (const BandInstance& instance : pages[index]) {
            prepare(instance);
            context.bandOrigin = QPointF(m_margins.left(), instance.top);
            const std::vector<ReportPlaced> placed = context.layout(*instance.band, QPointF());
            context.paint(placed);
        }
    }
    if (painted == 0) {
        // Nothing in the chosen range: end the job without a page.
        painter.end();
        return 0;
    }
    if (!painter.end())
        throw AppError(QStringLiteral("The report could not be printed."));
    return painted;
}
