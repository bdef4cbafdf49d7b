#pragma once

#include <QColor>
#include <QDateTime>
#include <QFont>
#include <QMarginsF>
#include <QPageLayout>
#include <QPageSize>
#include <QRectF>
#include <QString>
#include <functional>
#include <memory>
#include <vector>

class QPagedPaintDevice;
class QPainter;
class QPrinter;
class QWidget;
class ReportLabel;
class ReportMemo;
class ReportLine;
class ReportShape;
class ReportCustom;
class ReportCheckBox;
class ReportSystemVariable;
class ReportRegion;
struct ReportRenderContext;
struct ReportPlaced;

// Something placed on a report band. Sizes and places are in millimetres from the top left of the
// band or region that holds it. Elements are painted in the order they were added.
class ReportElement {
public:
    virtual ~ReportElement();

    QString name;
    QRectF rect; // left, top, width, height as designed, in mm
    bool visible = true;
    // Called each time the element is about to be laid out for a printing of its band (more than
    // once per printed band, so it must only look, not count); it may hide the element or give it
    // a text.
    std::function<void()> beforePrint;
    // When set, the element keeps its designed distance to this element's printed bottom instead
    // of its designed top: it moves down when that one grows and up when that one is hidden.
    // The other element must come earlier in the same band or region.
    const ReportElement* shiftBelow = nullptr;
    bool stretch = false; // grows downwards with its content
    // mm kept below the content of a stretching element once the content needs more than the
    // designed height (content that fits keeps the designed height, as designed).
    qreal bottomOffset = 0;

protected:
    friend struct ReportRenderContext;
    // Height in mm that the content needs at the element's width; only asked when stretching.
    virtual qreal contentHeight(ReportRenderContext& context, ReportPlaced& placed) const;
    virtual void paint(ReportRenderContext& context, const ReportPlaced& placed) const = 0;
};

// Common part of the elements that show a text.
class ReportTextElement : public ReportElement {
public:
    QString text;
    std::function<QString()> textSource; // when set, asked for the text at each printing
    QFont font = QFont(QStringLiteral("Arial"), 10); // point sizes are sizes on paper
    QColor color = Qt::black;
    Qt::Alignment alignment = Qt::AlignLeft; // AlignLeft, AlignHCenter or AlignRight
    // Invalid: transparent. A filled box hides what earlier elements drew under it, such as a
    // line running behind a caption.
    QColor background;

    QString currentText() const { return textSource ? textSource() : text; }
};

// One line of text in a fixed box, top-aligned. With autoSize the box takes the text's width
// (keeping its left edge for left-aligned text, its right edge for right-aligned text).
class ReportLabel : public ReportTextElement {
public:
    bool autoSize = false;
    bool wordWrap = false;
    bool clip = false; // cut off what does not fit in the box

protected:
    void paint(ReportRenderContext& context, const ReportPlaced& placed) const override;
};

// Text of several lines, wrapped at word boundaries; by default it grows downwards with the text,
// making its band taller and pushing down what is placed below it. Line breaks in the text start
// new lines. A band cut across two pages is cut between two lines of a memo, never through one.
class ReportMemo : public ReportTextElement {
public:
    ReportMemo() { stretch = true; }

protected:
    qreal contentHeight(ReportRenderContext& context, ReportPlaced& placed) const override;
    void paint(ReportRenderContext& context, const ReportPlaced& placed) const override;
};

// A text filled in while printing: the date of printing or the page number.
class ReportSystemVariable : public ReportLabel {
public:
    enum Kind {
        PrintDate, // the date of printing; displayFormat is a QDate format, else the short date
        PrintDateTime, // date and time of printing; displayFormat is a QDateTime format
        PageNumber, // displayFormat with '#' standing for the number, e.g. "Page: #"
        PageCount, // the number of pages of the report, same format rule
        PageNumberOfCount, // "Page 2 of 5" unless displayFormat gives "#" and "%" for the two
    };
    Kind kind = PrintDate;
    QString displayFormat;

    QString textFor(const QDateTime& printed, int page, int pages) const;

protected:
    void paint(ReportRenderContext& context, const ReportPlaced& placed) const override;
};

class ReportLine : public ReportElement {
public:
    qreal weight = 0.75; // points
    QColor color = Qt::black;
    Qt::Orientation orientation = Qt::Horizontal;

protected:
    void paint(ReportRenderContext& context, const ReportPlaced& placed) const override;
};

// A rectangle; its outer edge lies on the designed box.
class ReportShape : public ReportElement {
public:
    qreal penWeight = 0.75; // points; 0 for no outline
    QColor penColor = Qt::black;
    QColor brush; // invalid: not filled

protected:
    void paint(ReportRenderContext& context, const ReportPlaced& placed) const override;
};

// A check box on paper: a square outline, with a tick when checked. With checkedSource set it
// shows what the source says at each printing (a boolean field of the current row, say).
class ReportCheckBox : public ReportElement {
public:
    bool checked = false;
    std::function<bool()> checkedSource;
    qreal boxSize = 0; // mm; 0: the element's smaller side
    Qt::Alignment alignment = Qt::AlignCenter; // where the square sits in the element
    qreal penWeight = 0.75; // points
    QColor color = Qt::black;

    bool currentChecked() const { return checkedSource ? checkedSource() : checked; }
    // The square as placed in an element box (both in mm).
    QRectF boxIn(const QRectF& elementMm) const;

protected:
    void paint(ReportRenderContext& context, const ReportPlaced& placed) const override;
};

// An element painted by the program: the callback gets the painter and the element's box in
// device units (for a chart, say). The painter's device tells the resolution.
class ReportCustom : public ReportElement {
public:
    std::function<void(QPainter&, const QRectF&)> paintFunction;

protected:
    void paint(ReportRenderContext& context, const ReportPlaced& placed) const override;
};

// Holder of elements: a band or a region. Elements keep their address for the report's life.
class ReportContainer {
public:
    ReportContainer();
    virtual ~ReportContainer();
    ReportContainer(const ReportContainer&) = delete;
    ReportContainer& operator=(const ReportContainer&) = delete;

    ReportLabel& addLabel(const QRectF& rectMm, const QString& text = {});
    ReportMemo& addMemo(const QRectF& rectMm, const QString& text = {});
    // A horizontal line along the top of its box (or a vertical one down its left side).
    ReportLine& addLine(const QRectF& rectMm, qreal weightPoints = 0.75);
    ReportShape& addRectangle(const QRectF& rectMm);
    ReportCustom& addCustom(
        const QRectF& rectMm, std::function<void(QPainter&, const QRectF&)> paintFunction);
    ReportSystemVariable& addSystemVariable(const QRectF& rectMm, ReportSystemVariable::Kind kind);
    ReportCheckBox& addCheckBox(const QRectF& rectMm);
    ReportRegion& addRegion(const QRectF& rectMm);

    const std::vector<std::unique_ptr<ReportElement>>& elements() const { return m_elements; }

private:
    template <typename T> T& add(std::unique_ptr<T> element, const QRectF& rectMm);
    std::vector<std::unique_ptr<ReportElement>> m_elements;
};

// A group of elements that moves, grows and hides as one. A hidden region takes no room: what is
// placed below it (shiftBelow) moves up. Its elements are placed from the region's top left.
class ReportRegion : public ReportElement, public ReportContainer {
public:
    ReportRegion() { stretch = true; }
    bool frame = false;
    qreal frameWeight = 0.75; // points

protected:
    void paint(ReportRenderContext& context, const ReportPlaced& placed) const override;
};

// A horizontal strip of the page.
class ReportBand : public ReportContainer {
public:
    enum HeightMode {
        Fixed, // always the designed height
        Grow, // the designed height, taller when its content grows
        Dynamic, // follows its content both ways: hidden regions make it shorter
    };
    qreal height = 0; // mm as designed
    HeightMode heightMode = Grow;
    bool visible = true;
    // A band that does not fit in the rest of the page starts on the next page, unless it is
    // taller than a whole page: then it starts where it is (or on a new page when that one
    // already holds a detail band) and continues on the next pages, cut between lines. Without
    // keepTogether a band is cut at the bottom of the page wherever it falls.
    bool keepTogether = true;
    std::function<void()> beforePrint; // like the elements' one: may hide the band
};

// A banded report: a title band on the first page, a header band at the top of every page (after
// the title on the first), the detail band once per data row (once when there is no data
// source), a footer band at the bottom of every page. Paints on a printer or a PDF writer,
// setting their page layout itself. Pages are laid out and painted one after the other, so a long
// report never holds more than a page of laid-out text; only a report that shows the number of
// pages is laid out twice.
class BandReport {
public:
    BandReport();
    ~BandReport();
    BandReport(const BandReport&) = delete;
    BandReport& operator=(const BandReport&) = delete;

    // Paper size; sizes within a point or two of a standard paper take that paper (216 x 279 mm
    // is Letter), so that a printer picks the right tray.
    void setPageSize(const QPageSize& size) { m_pageSize = size; }
    void setPageSizeMm(const QSizeF& size);
    QPageSize pageSize() const { return m_pageSize; }
    void setMarginsMm(const QMarginsF& margins) { m_margins = margins; }
    QMarginsF marginsMm() const { return m_margins; }
    void setDocumentName(const QString& name) { m_documentName = name; }
    QString documentName() const { return m_documentName; }
    void setPageLimit(int pages) { m_pageLimit = pages; } // 0: no limit
    int pageLimit() const { return m_pageLimit; }
    // The time of printing shown by the date variables; when not set, the time print() starts.
    void setPrintDateTime(const QDateTime& when) { m_printDateTime = when; }

    ReportBand& titleBand() { return *m_title; }
    ReportBand& headerBand() { return *m_header; }
    ReportBand& detailBand() { return *m_detail; }
    ReportBand& footerBand() { return *m_footer; }

    // Rows for the detail band: rowCount() rows; setRow(i) makes row i current before the band's
    // elements are asked for their texts.
    void setDataSource(std::function<int()> rowCount, std::function<void(int)> setRow);
    void clearDataSource();

    // Told after each detail row: rows done, rows in all (counted over both passes when the
    // report is laid out twice) and the page being filled. Returning false cancels the printing:
    // print() then stops, aborts a printer's job and reports wasCancelled().
    using ProgressHandler = std::function<bool(int done, int total, int page)>;
    void setProgressHandler(ProgressHandler handler) { m_progress = std::move(handler); }
    bool wasCancelled() const { return m_cancelled; }

    // The report's page layout: paper, orientation portrait, margins; in full-page mode, so that
    // millimetres are counted from the paper's corner whatever margins a printer insists on.
    QPageLayout pageLayout() const;
    // Puts the report's page layout and document name on the device. A print dialog replaces the
    // paper with the printer's default, so print() does this again itself.
    void applyPageLayout(QPagedPaintDevice* device) const;

    // Lays the report out and paints it; returns the number of pages painted. Honours the page
    // limit and a page range chosen on the device. Throws AppError when the device cannot be
    // painted on (for example a file that cannot be written), or when the report is already being
    // printed.
    int print(QPagedPaintDevice* device);

private:
    friend class ReportPageFlow;
    bool showsPageCount() const;

    QPageSize m_pageSize;
    QMarginsF m_margins;
    QString m_documentName;
    int m_pageLimit = 0;
    QDateTime m_printDateTime;
    std::unique_ptr<ReportBand> m_title, m_header, m_detail, m_footer;
    std::function<int()> m_rowCount;
    std::function<void(int)> m_setRow;
    ProgressHandler m_progress;
    bool m_cancelled = false;
    bool m_printing = false;
};

// How every printout of the program reaches paper: the print dialog on a printer that the caller
// keeps for the whole run (so that the user's choice of printer and copies stays), with "Print to
// File (PDF)" among the printers; the report's own paper and margins put back after the dialog
// (which puts the printer's default paper in their place); a progress window with a Cancel button
// while a long report is painted; any failure shown in the error box.
namespace ReportPrinting {

// Shows the print dialog for the report. Without any printer the dialog can only print to a file:
// then it offers `pdfFileName` in the user's documents folder rather than a bare folder.
// `lastPage` bounds the pages the user can pick (0: no bound). True when the user accepted.
bool askPrinter(BandReport& report, QPrinter& printer, QWidget* parent, const QString& pdfFileName,
    int lastPage = 0);
// Paints the report on an accepted printer. Returns true when pages were sent; false when
// nothing was printed, the user cancelled (a half-written PDF file is removed) or it failed (the
// error box has told the user).
bool printAccepted(BandReport& report, QPrinter& printer, QWidget* parent = nullptr);
// Both: the dialog, then the printing unless the dialog was cancelled.
bool print(BandReport& report, QPrinter& printer, QWidget* parent, const QString& pdfFileName,
    int lastPage = 0);
// `fileName` in the user's documents folder (the home folder when there is none).
QString documentsPdfPath(const QString& fileName);
// A file name made from a text: characters that no file name may hold become blanks.
QString safeFileName(const QString& text);

} // namespace ReportPrinting
