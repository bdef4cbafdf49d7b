/*
 * Shows the graded-exam history in a modal dialog and prints it as a paged report. Both views
 * start from a vector of attempts and the ProgressSummary that summarize computes from it. The
 * chart builders turn these into one score line and six section lines. The dialog lists attempts
 * newest first, each row carrying its attempt id. ProgressReport lays out its bands once in build
 * and refills them on each setHistory. Delete and clear go through a fresh AttemptsStore and then
 * reload, which reads the file again and rebuilds every widget; export and print use the loaded
 * vector as it stands.
 */
#include "ProgressHistoryUnit.h"

#include "grading/Grading.h"
#include "grading/ItemPrinting.h"
#include "progress/AttemptsStore.h"
#include "progress/HistoryCsv.h"
#include "store/AppError.h"
#include "store/SectionNames.h"
#include "store/TableDir.h"
#include "toolkit/Fonts.h"
#include "toolkit/MessageBoxes.h"
#include "toolkit/OutlinedLabel.h"
#include "toolkit/Panel.h"

#include <QFileDialog>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPainter>
#include <QPrinter>
#include <QPushButton>
#include <QShortcut>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <cmath>
#include <limits>

namespace {

constexpr int TitleHeight = 33;
constexpr int ButtonsHeight = 40;
constexpr qreal MarginMm = 6.35;
// Screen resolution assumed for chart sizes; also the fallback when the painter has no device.
constexpr qreal ChartPixelsPerInch = 96;

const QColor TitleStripColor(0x3B, 0x62, 0x9C);
const QColor clNavy(0, 0, 128);
const QColor ScoreColor(0, 128, 0); // as the "Your score" bar
const QColor PassColor(0, 0, 255); // as the "Required score" bar
// One colour per section, told apart also when printed.
const QColor SectionColors[6] = { QColor(0, 0, 128), QColor(0, 128, 0), QColor(192, 0, 0),
    QColor(128, 0, 128), QColor(0, 128, 128), QColor(210, 105, 0) };

QFont msSansSerif(int pixels, bool bold = false)
{
    return Fonts::pixelFont(QStringLiteral("MS Sans Serif"), pixels, bold);
}

QFont arial(qreal points, bool bold = false, bool italic = false)
{
    QFont font(QStringLiteral("Arial"));
    font.setPointSizeF(points);
    font.setBold(bold);
    font.setItalic(italic);
    return font;
}

// The same minute-precision local format is used in the list rows, the report rows and the delete
// question.
QString listDate(const QDateTime& when)
{
    return when.toLocalTime().toString(QStringLiteral("yyyy-MM-dd HH:mm"));
}

QString gradeText(bool passed)
{
    return passed ? QStringLiteral("Pass") : QStringLiteral("Fail");
}

// The model builders set content only; this adds fonts, colours and the empty-history text, so it
// must run after each rebuild.
void styleChart(LineChartModel& model, const QFont& titleFont, const QFont& axisFont)
{
    model.titleFont = titleFont;
    model.titleColor = clNavy;
    model.axisFont = axisFont;
    model.background = Qt::white;
    model.emptyText = QStringLiteral("No exam has been graded yet.");
}

// Charts on paper: each chart pixel 1/96 inch, so that they look like the ones on screen.
void paintChartOnPaper(QPainter& painter, const QRectF& deviceRect, const LineChartModel& model)
{
    const QPaintDevice* device = painter.device();
    // The scale is device dpi over 96: on a 600 dpi printer each chart pixel spans 6.25 device
    // pixels, so a 13-pixel title prints as tall as on a 96 dpi screen.
    const qreal dpi = device ? device->logicalDpiX() : ChartPixelsPerInch;
    paintLineChart(painter, deviceRect, model, dpi / ChartPixelsPerInch);
}

} // namespace

QStringList attemptCategories(const std::vector<Attempt>& attempts, const ProgressSummary& summary)
{
    QStringList out;
    out.reserve(qsizetype(summary.chronological.size()));
    // Labels follow summary.chronological, oldest first; two attempts on the same day get the same
    // label.
    for (int index : summary.chronological)
        out << attempts[size_t(index)].takenAt.toLocalTime().toString(QStringLiteral("d MMM"));
    return out;
}

LineChartModel scoreChartModel(const std::vector<Attempt>& attempts, const ProgressSummary& summary)
{
    LineChartModel model;
    model.title = QStringLiteral("Total score");
    // The axis runs from 0 to ScoreScale with a label every 100, plus a horizontal mark at
    // PassingScore.
    model.axisMinimum = 0;
    model.axisMaximum = ScoreScale;
    model.labelStep = 100;
    model.categories = attemptCategories(attempts, summary);
    model.lines << ChartLine { QStringLiteral("Score"), summary.scores, ScoreColor };
    model.marks << ChartMark { QStringLiteral("Passing score %1").arg(PassingScore),
        double(PassingScore), PassColor };
    return model;
}

LineChartModel sectionChartModel(
    const std::vector<Attempt>& attempts, const ProgressSummary& summary)
{
    LineChartModel model;
    model.title = QStringLiteral("Correct answers by section");
    model.axisMinimum = 0;
    model.axisMaximum = PercentScale;
    model.labelStep = 20;
    model.valueSuffix = QStringLiteral(" %");
    model.legend = true;
    model.categories = attemptCategories(attempts, summary);
    // Sections are numbered 1 to 6 but indexed from 0 in overall, sectionPercents and
    // SectionColors.
    for (int section = 1; section <= 6; ++section) {
        const SectionShare& share = summary.overall[size_t(section - 1)];
        // The legend carries the overall share, e.g. "<name> (72 %)", or "<name> (none)" for a
        // section with no items.
        const QString overall = share.hasItems() ? QStringLiteral("%1 %").arg(share.wholePercent())
                                                 : QStringLiteral("none");
        model.lines << ChartLine { QStringLiteral("%1 (%2)").arg(
                                       SectionNames::name(section), overall),
            summary.sectionPercents[size_t(section - 1)], SectionColors[section - 1], 1.5 };
    }
    return model;
}

// ---------------------------------------------------------------------------------------------
// The printed page.

ProgressReport::ProgressReport()
{
    build();
}

ProgressReport::~ProgressReport() = default;

void ProgressReport::build()
{
    m_report.setPageSizeMm(QSizeF(216.000, 279.000));
    m_report.setMarginsMm(QMarginsF(MarginMm, MarginMm, MarginMm, MarginMm));
    m_report.setDocumentName(QStringLiteral("Progress Report"));

    // Pixel sizes, scaled at print time by paintChartOnPaper; setHistory copies these fonts back
    // onto the rebuilt models.
    const QFont chartTitle = Fonts::pixelFont(QStringLiteral("Arial"), 13, true);
    const QFont chartAxis = Fonts::pixelFont(QStringLiteral("Arial"), 11);
    styleChart(scoreChart, chartTitle, chartAxis);
    styleChart(sectionChart, chartTitle, chartAxis);

    // Title band: the logo box as on the score report, the charts and the sections.
    ReportBand& title = m_report.titleBand();
    title.height = 186;
    ReportLine& line = title.addLine(QRectF(27.252, 13.229, 155.046, 0), 0.75);
    line.name = QStringLiteral("ppLine1");
    ReportShape& logo = title.addRectangle(QRectF(14.552, 7.144, 29.104, 9.790));
    logo.brush = Qt::white;
    ReportLabel& vantrel
        = title.addLabel(QRectF(15.346, 8.996, 27.517, 6.350), QStringLiteral(" Vantrel "));
    vantrel.font = arial(16, true, true);
    vantrel.color = clNavy;
    vantrel.alignment = Qt::AlignHCenter;
    ReportSystemVariable& date = title.addSystemVariable(
        QRectF(163.195, 13.970, 19.473, 4.022), ReportSystemVariable::PrintDate);
    date.font = arial(10);
    date.alignment = Qt::AlignRight;
    date.autoSize = true;
    ReportLabel& heading
        = title.addLabel(QRectF(56, 21.5, 104, 6), QStringLiteral("Progress Report"));
    heading.font = arial(14, true);
    heading.alignment = Qt::AlignHCenter;
    // SummaryLabel, WeakMemo and ShareMemos point into bands owned by m_report, and setHistory
    // writes their texts through these pointers, so build must run first.
    SummaryLabel = &title.addLabel(QRectF(15, 29.5, 168, 5));
    SummaryLabel->name = QStringLiteral("SummaryLabel");
    SummaryLabel->font = arial(10);
    SummaryLabel->alignment = Qt::AlignHCenter;

    title.addRectangle(QRectF(15, 37, 168, 58));
    // The lambda captures this and reads scoreChart when the page is painted, so the page shows
    // whatever setHistory stored last.
    ReportCustom& scores = title.addCustom(
        QRectF(15.8, 37.8, 166.4, 56.4), [this](QPainter& painter, const QRectF& rect) {
            paintChartOnPaper(painter, rect, scoreChart);
        });
    scores.name = QStringLiteral("ScoreChart");
    title.addRectangle(QRectF(15, 98, 168, 64));
    ReportCustom& sections = title.addCustom(
        QRectF(15.8, 98.8, 166.4, 62.4), [this](QPainter& painter, const QRectF& rect) {
            paintChartOnPaper(painter, rect, sectionChart);
        });
    sections.name = QStringLiteral("SectionChart");

    WeakMemo = &title.addMemo(QRectF(15, 165, 168, 5));
    WeakMemo->name = QStringLiteral("WeakMemo");
    WeakMemo->font = arial(10, true);
    // Two memos 86 mm apart; setHistory gives the left one sections 1 to 3 and the right one
    // sections 4 to 6.
    for (int k = 0; k < 2; ++k) {
        ReportMemo* memo = &title.addMemo(QRectF(15 + k * 86, 171, 82, 13));
        memo->name = QStringLiteral("ShareMemo%1").arg(k + 1);
        memo->font = arial(9);
        memo->shiftBelow = WeakMemo;
        ShareMemos[size_t(k)] = memo;
    }

    // Header band on every page: the captions of the attempt rows.
    ReportBand& header = m_report.headerBand();
    header.height = 9;
    header.heightMode = ReportBand::Fixed;
    struct Column {
        const char* caption;
        QRectF rect;
        Qt::Alignment alignment;
    };
    // The detail cells reuse these rectangles, so captions and values line up column by column.
    const Column columns[] = {
        { "Date", QRectF(15, 2, 32, 4.5), Qt::AlignLeft },
        { "Name", QRectF(49, 2, 40, 4.5), Qt::AlignLeft },
        { "Exam", QRectF(91, 2, 40, 4.5), Qt::AlignLeft },
        { "Score", QRectF(133, 2, 14, 4.5), Qt::AlignRight },
        { "Grade", QRectF(151, 2, 12, 4.5), Qt::AlignLeft },
        { "Time used", QRectF(165, 2, 18, 4.5), Qt::AlignRight },
    };
    for (const Column& c : columns) {
        ReportLabel& label = header.addLabel(c.rect, QString::fromLatin1(c.caption));
        label.font = arial(9, true);
        label.alignment = c.alignment;
    }
    header.addLine(QRectF(15, 7.5, 168, 0), 0.5);

    // Detail band: one attempt.
    ReportBand& detail = m_report.detailBand();
    detail.height = 5;
    detail.heightMode = ReportBand::Fixed;
    // Six text sources in the same order as columns; the loop below pairs them by index k.
    const std::function<QString(const Attempt&)> texts[] = {
        [](const Attempt& a) { return listDate(a.takenAt); },
        [](const Attempt& a) { return a.examinee; },
        [](const Attempt& a) { return a.examTitle; },
        [](const Attempt& a) { return QString::number(a.shownScore); },
        [](const Attempt& a) { return gradeText(a.passed); },
        [](const Attempt& a) { return durationText(a.secondsUsed); },
    };
    for (int k = 0; k < 6; ++k) {
        // Each cell takes its column's rectangle moved 1.2 mm up, so its top goes from 2 to 0.8
        // within the 5 mm band.
        ReportLabel& cell = detail.addLabel(columns[k].rect.translated(0, -1.2));
        cell.font = arial(9);
        cell.alignment = columns[k].alignment;
        cell.clip = true;
        // The text is computed when the cell is printed, through rowAttempt, which reads m_row as
        // the data source last set it.
        cell.textSource = [this, text = texts[k]] { return text(rowAttempt()); };
    }
    // The first lambda gives the row count; the second only records the row index for rowAttempt.
    m_report.setDataSource([this] { return int(m_rows.size()); }, [this](int row) { m_row = row; });

    // Footer band.
    ReportBand& footer = m_report.footerBand();
    footer.height = 12;
    footer.heightMode = ReportBand::Fixed;
    footer.addLine(QRectF(10.054, 1.852, 172.509, 0), 0.75);
    ReportLabel& product
        = footer.addLabel(QRectF(10.054, 2.381, 40, 3.969), QStringLiteral("Korvane 4.0"));
    product.font = arial(9);
    ReportSystemVariable& page = footer.addSystemVariable(
        QRectF(128.059, 2.381, 54.504, 3.969), ReportSystemVariable::PageNumberOfCount);
    page.font = arial(9);
    page.alignment = Qt::AlignRight;
    page.autoSize = true;
}

const Attempt& ProgressReport::rowAttempt() const
{
    // A default Attempt stands in for any index outside m_rows, so a cell never reads past the
    // vectors.
    static const Attempt none;
    if (m_row < 0 || size_t(m_row) >= m_rows.size())
        return none;
    // m_rows holds indexes into m_attempts, newest first.
    return m_attempts[size_t(m_rows[size_t(m_row)])];
}

void ProgressReport::setHistory(
    const std::vector<Attempt>& attempts, const ProgressSummary& summary)
{
    // Copied into the report, so the printed rows do not depend on the caller's vector afterwards.
    m_attempts = attempts;
    m_rows = newestFirst(summary);
    m_row = 0;
    // The fonts are saved before the models are replaced, because the new models come without
    // build's styling.
    const QFont chartTitle = scoreChart.titleFont;
    const QFont chartAxis = scoreChart.axisFont;
    scoreChart = scoreChartModel(attempts, summary);
    sectionChart = sectionChartModel(attempts, summary);
    styleChart(scoreChart, chartTitle, chartAxis);
    styleChart(sectionChart, chartTitle, chartAxis);
    SummaryLabel->text = historySummaryText(attempts, summary);
    WeakMemo->text = weakestSectionsText(summary);
    for (int k = 0; k < 2; ++k) {
        QStringList lines;
        // k = 0 gives sections 1 to 3 and k = 1 gives sections 4 to 6, one line per section.
        for (int section = 1 + 3 * k; section <= 3 + 3 * k; ++section)
            lines << sectionShareText(section, summary.overall[size_t(section - 1)]);
        ShareMemos[size_t(k)]->text = lines.join(QLatin1Char('\n'));
    }
}

QPrinter& ProgressReport::printer()
{
    // Made on first use and kept, so the settings chosen for one printout carry over to the next.
    if (!m_printer)
        m_printer = std::make_unique<QPrinter>(QPrinter::HighResolution);
    return *m_printer;
}

bool ProgressReport::print(QWidget* parent)
{
    // After a printout to a file, this one is offered in the same folder under its own name.
    offerPdfFile(printer(), QStringLiteral("Progress Report.pdf"));
    return ReportPrinting::print(
        m_report, printer(), parent, QStringLiteral("Progress Report.pdf"));
}

// ---------------------------------------------------------------------------------------------
// The window.

ProgressHistoryForm::ProgressHistoryForm(QWidget* parent)
    : QDialog(parent)
    , Report(std::make_unique<ProgressReport>())
{
    // The object name is what of() uses to find an existing dialog among the owner's children.
    setObjectName(QStringLiteral("ProgressHistoryForm"));
    setWindowTitle(QStringLiteral("My Progress"));
    setModal(true);
    setFont(msSansSerif(11));
    setMinimumSize(760, 520);
    resize(940, 620);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    Panel1 = new Panel(this);
    Panel1->setObjectName(QStringLiteral("Panel1"));
    Panel1->setFixedHeight(TitleHeight);
    Panel1->setBackground(TitleStripColor);
    Panel1->setEdgeLines(false, true);
    fcLabel1 = new OutlinedLabel(QStringLiteral("My Progress"), Panel1);
    fcLabel1->setObjectName(QStringLiteral("fcLabel1"));
    fcLabel1->setFont(Fonts::pixelFont(QStringLiteral("Arial"), 16, true, true));
    fcLabel1->setTextColor(Qt::white);
    fcLabel1->setOutlined(false);
    fcLabel1->setShadowOffset(1);
    fcLabel1->setShadowColor(Qt::black);
    fcLabel1->setAlignment(Qt::AlignCenter);
    auto* titleLayout = new QHBoxLayout(Panel1);
    titleLayout->setContentsMargins(0, 0, 0, 2);
    titleLayout->addWidget(fcLabel1);
    layout->addWidget(Panel1);

    auto* body = new QWidget(this);
    auto* grid = new QGridLayout(body);
    grid->setContentsMargins(8, 8, 8, 8);
    grid->setHorizontalSpacing(8);
    grid->setVerticalSpacing(6);

    SummaryLabel = new QLabel(body);
    SummaryLabel->setObjectName(QStringLiteral("SummaryLabel"));
    SummaryLabel->setFont(msSansSerif(13, true));
    grid->addWidget(SummaryLabel, 0, 0, 1, 2);

    AttemptList = new QTreeWidget(body);
    AttemptList->setObjectName(QStringLiteral("AttemptList"));
    AttemptList->setAccessibleName(QStringLiteral("Attempts, newest first"));
    AttemptList->setFont(msSansSerif(13));
    AttemptList->setRootIsDecorated(false);
    AttemptList->setUniformRowHeights(true);
    AttemptList->setAllColumnsShowFocus(true);
    AttemptList->setSelectionMode(QAbstractItemView::SingleSelection);
    AttemptList->setHeaderLabels({ QStringLiteral("Date"), QStringLiteral("Exam"),
        QStringLiteral("Score"), QStringLiteral("Grade"), QStringLiteral("Time used") });
    // Widths from the texts the columns can hold, not from every row (a long history).
    QHeaderView* header = AttemptList->header();
    header->setStretchLastSection(false);
    const QFontMetrics fm(AttemptList->font());
    // Each column gets two digit widths of padding beyond its sample text.
    const int pad = 2 * fm.horizontalAdvance(QLatin1Char('0'));
    const int widths[] = { fm.horizontalAdvance(QStringLiteral("0000-00-00 00:00")),
        fm.horizontalAdvance(QStringLiteral("Practice Exam A")),
        fm.horizontalAdvance(QStringLiteral("Score")),
        fm.horizontalAdvance(QStringLiteral("Grade")),
        fm.horizontalAdvance(QStringLiteral("Time used")) };
    // Only the exam column stretches; the others keep their measured widths and can be dragged.
    for (int column = 0; column < 5; ++column) {
        header->setSectionResizeMode(
            column, column == 1 ? QHeaderView::Stretch : QHeaderView::Interactive);
        header->resizeSection(column, widths[column] + pad);
    }
    AttemptList->setMinimumWidth(380);
    grid->addWidget(AttemptList, 1, 0, 2, 1);

    ScoreChart = new LineChart(body);
    ScoreChart->setObjectName(QStringLiteral("ScoreChart"));
    SectionChart = new LineChart(body);
    SectionChart->setObjectName(QStringLiteral("SectionChart"));
    grid->addWidget(ScoreChart, 1, 1);
    grid->addWidget(SectionChart, 2, 1);
    grid->setColumnStretch(0, 1);
    grid->setColumnStretch(1, 1);
    grid->setRowStretch(1, 1);
    grid->setRowStretch(2, 1);

    WeakLabel = new QLabel(body);
    WeakLabel->setObjectName(QStringLiteral("WeakLabel"));
    WeakLabel->setFont(msSansSerif(13, true));
    WeakLabel->setWordWrap(true);
    QPalette navy = WeakLabel->palette();
    navy.setColor(QPalette::WindowText, clNavy);
    WeakLabel->setPalette(navy);
    grid->addWidget(WeakLabel, 3, 0, 1, 2);
    layout->addWidget(body, 1);

    ButtonPanel = new Panel(this);
    ButtonPanel->setObjectName(QStringLiteral("ButtonPanel"));
    ButtonPanel->setFixedHeight(ButtonsHeight);
    ButtonPanel->setEdgeLines(true, false);
    auto* buttons = new QHBoxLayout(ButtonPanel);
    buttons->setContentsMargins(4, 6, 4, 4);
    buttons->setSpacing(6);
    // With auto-default off on every button, Return goes to CloseBtn, the only default button.
    auto button = [&](const char* name, const QString& text) {
        auto* b = new QPushButton(text, ButtonPanel);
        b->setObjectName(QLatin1String(name));
        b->setFont(msSansSerif(13));
        b->setAutoDefault(false);
        b->setMinimumWidth(98);
        return b;
    };
    DeleteBtn = button("DeleteBtn", QStringLiteral("&Delete Attempt..."));
    DeleteAllBtn = button("DeleteAllBtn", QStringLiteral("Delete &History..."));
    ExportBtn = button("ExportBtn", QStringLiteral("&Export..."));
    PrintBtn = button("PrintBtn", QStringLiteral("&Print..."));
    CloseBtn = button("CloseBtn", QStringLiteral("&Close"));
    CloseBtn->setDefault(true);
    for (QPushButton* b : { DeleteBtn, DeleteAllBtn, ExportBtn, PrintBtn })
        buttons->addWidget(b);
    buttons->addStretch(1);
    buttons->addWidget(CloseBtn);
    layout->addWidget(ButtonPanel);

    connect(DeleteBtn, &QPushButton::clicked, this, &ProgressHistoryForm::DeleteBtnClick);
    connect(DeleteAllBtn, &QPushButton::clicked, this, &ProgressHistoryForm::DeleteAllBtnClick);
    connect(ExportBtn, &QPushButton::clicked, this, &ProgressHistoryForm::ExportBtnClick);
    connect(PrintBtn, &QPushButton::clicked, this, &ProgressHistoryForm::PrintBtnClick);
    connect(CloseBtn, &QPushButton::clicked, this, &QDialog::accept);
    connect(
        AttemptList, &QTreeWidget::currentItemChanged, this, &ProgressHistoryForm::updateButtons);
    // WidgetShortcut: the Delete key deletes an attempt only while the list has focus.
    auto* del = new QShortcut(QKeySequence::Delete, AttemptList);
    del->setContext(Qt::WidgetShortcut);
    connect(del, &QShortcut::activated, this, &ProgressHistoryForm::DeleteBtnClick);

    // The first fill runs with no attempts, so the widgets start in the empty state until reload.
    fill();
}

ProgressHistoryForm::~ProgressHistoryForm() = default;

ProgressHistoryForm* ProgressHistoryForm::of(QWidget* owner)
{
    // Only a direct child with that object name is reused; otherwise a new dialog is made as a
    // child of owner and found again on later calls.
    auto* form = owner->findChild<ProgressHistoryForm*>(
        QStringLiteral("ProgressHistoryForm"), Qt::FindDirectChildrenOnly);
    return form ? form : new ProgressHistoryForm(owner);
}

void ProgressHistoryForm::showHistory(QWidget* owner)
{
    ProgressHistoryForm* form = of(owner);
    try {
        form->reload();
    } catch (const AppError& e) {
        // Only a damaged file leads to the set-aside question; any other error goes on to the
        // caller.
        if (e.kind() != AppError::Kind::Damaged)
            throw;
        const QString question = MessageBoxes::errorText(e.text())
            + QStringLiteral("\rSet the damaged file aside and start a new progress history? The "
                             "damaged file is kept under another name.");
        if (MessageBoxes::current().ask(
                question, MessageBoxes::Confirmation, MessageBoxes::Yes | MessageBoxes::No)
            != MessageBoxes::Yes)
            return;
        // Uses the default path, the same one the store in reload opens; once the file is moved
        // away, reload finds no file and shows an empty history. A second failure propagates to
        // the caller.
        TableDir::setAside(AttemptsStore::defaultPath());
        form->reload();
    }
    form->AttemptList->setFocus();
    form->exec();
}

void ProgressHistoryForm::reload()
{
    // A new store for each reload; its destructor closes the connection, so the file is not held
    // open between calls.
    AttemptsStore store;
    std::vector<Attempt> attempts = store.load();
    // m_attempts is replaced only after load has returned, so a throwing load leaves the previous
    // history on screen.
    m_attempts = std::move(attempts);
    m_summary = summarize(m_attempts);
    fill();
}

void ProgressHistoryForm::fill()
{
    AttemptList->clear();
    QList<QTreeWidgetItem*> rows;
    for (int index : newestFirst(m_summary)) {
        const Attempt& a = m_attempts[size_t(index)];
        auto* row = new QTreeWidgetItem({ listDate(a.takenAt), a.examTitle,
            QString::number(a.shownScore), gradeText(a.passed), durationText(a.secondsUsed) });
        // The id goes into the row so that selectedAttempt finds the attempt by id rather than by
        // position.
        row->setData(0, Qt::UserRole, a.id);
        row->setTextAlignment(2, Qt::AlignRight | Qt::AlignVCenter);
        row->setTextAlignment(4, Qt::AlignRight | Qt::AlignVCenter);
        row->setForeground(3, a.passed ? QColor(0, 128, 0) : QColor(192, 0, 0));
        rows << row;
    }
    // Adding all rows in one call avoids one insertion per row for a long history.
    AttemptList->addTopLevelItems(rows);
    if (!rows.isEmpty())
        AttemptList->setCurrentItem(rows.first());

    LineChartModel scores = scoreChartModel(m_attempts, m_summary);
    LineChartModel sections = sectionChartModel(m_attempts, m_summary);
    styleChart(scores, msSansSerif(13, true), msSansSerif(11));
    styleChart(sections, msSansSerif(13, true), msSansSerif(11));
    ScoreChart->setModel(scores);
    SectionChart->setModel(sections);
    SummaryLabel->setText(historySummaryText(m_attempts, m_summary));
    // An empty history gets no weakest-section text.
    WeakLabel->setText(m_attempts.empty() ? QString() : weakestSectionsText(m_summary));
    updateButtons();
}

void ProgressHistoryForm::updateButtons()
{
    const bool any = !m_attempts.empty();
    // Delete also needs a current row; the other buttons need only one attempt.
    DeleteBtn->setEnabled(any && AttemptList->currentItem());
    DeleteAllBtn->setEnabled(any);
    ExportBtn->setEnabled(any);
    PrintBtn->setEnabled(any);
}

const Attempt* ProgressHistoryForm::selectedAttempt() const
{
    const QTreeWidgetItem* row = AttemptList->currentItem();
    if (!row)
        return nullptr;
    const qint64 id = row->data(0, Qt::UserRole).toLongLong();
    // Linear search by id; returns nullptr when no loaded attempt has that id.
    for (const Attempt& a : m_attempts) {
        if (a.id == id)
            return &a;
    }
    return nullptr;
}

void ProgressHistoryForm::DeleteBtnClick()
{
    const Attempt* a = selectedAttempt();
    if (!a)
        return;
    const QString question
        = QStringLiteral("Delete the attempt of %1 (%2, score %3) from your progress history?")
              .arg(listDate(a->takenAt), a->examTitle)
              .arg(a->shownScore);
    if (MessageBoxes::current().ask(
            question, MessageBoxes::Confirmation, MessageBoxes::Yes | MessageBoxes::No)
        != MessageBoxes::Yes)
        return;
    // Taken before reload, which rebuilds the list and makes its first row current.
    const int row = AttemptList->indexOfTopLevelItem(AttemptList->currentItem());
    // The id is copied before reload, because reload replaces m_attempts and a points into the old
    // vector.
    const qint64 id = a->id;
    AttemptsStore().remove(id);
    reload();
    // The next attempt in the list takes the deleted one's place.
    const int count = AttemptList->topLevelItemCount();
    // Deleting index 1 selects the row that followed it; deleting the last row, index 4 of 5,
    // selects min(4, 3) = 3, the new last row.
    if (count > 0)
        AttemptList->setCurrentItem(AttemptList->topLevelItem(qMin(row, count - 1)));
}

void ProgressHistoryForm::DeleteAllBtnClick()
{
    if (m_attempts.empty())
        return;
    const int n = int(m_attempts.size());
    const QString question
        = QStringLiteral("Delete your whole progress history (%1 %2)? It cannot be brought back.")
              .arg(n)
              .arg(n == 1 ? QStringLiteral("attempt") : QStringLiteral("attempts"));
    if (MessageBoxes::current().ask(
            question, MessageBoxes::Confirmation, MessageBoxes::Yes | MessageBoxes::No)
        != MessageBoxes::Yes)
        return;
    AttemptsStore().removeAll();
    reload();
}

void ProgressHistoryForm::ExportBtnClick()
{
    if (m_attempts.empty())
        return;
    QFileDialog dialog(this, QStringLiteral("Export Progress History"));
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    dialog.setNameFilter(QStringLiteral("Comma-separated values (*.csv)"));
    dialog.setDefaultSuffix(QStringLiteral("csv"));
    // Proposes this file name in the folder that documentsPdfPath returns.
    dialog.selectFile(ReportPrinting::documentsPdfPath(QStringLiteral("Korvane progress.csv")));
    // Cancelling, or accepting with no file selected, writes nothing.
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return;
    exportTo(dialog.selectedFiles().first());
}

void ProgressHistoryForm::exportTo(const QString& path)
{
    // Choosing history.csv gives "history items.csv" beside it.
    const QString items = HistoryCsv::itemsPathFor(path);
    // A write failure throws AppError out of this method; the message below appears only when both
    // files were written.
    HistoryCsv::write(m_attempts, path, items);
    MessageBoxes::current().ask(
        QStringLiteral("The attempts were written to %1\rand their answered items to %2")
            .arg(QDir::toNativeSeparators(path), QDir::toNativeSeparators(items)),
        MessageBoxes::Information, MessageBoxes::Ok);
}

void ProgressHistoryForm::PrintBtnClick()
{
    if (m_attempts.empty())
        return;
    // The report is refilled on every print, so it matches the list as it stands, including any
    // deletions.
    Report->setHistory(m_attempts, m_summary);
    Report->print(this);
}
