/*
 * Lets the user pick question files, import them into a user set after reviewing what was read,
 * and export a user set to a file. ImportQuestions runs the import in a fixed order: choose a
 * file, build the window with its user set and default section, show it, read the file in
 * LoadFile, let ShowResult fill the item table and problem list, then wait in exec for Import or
 * Cancel. Reading and writing both set m_busy; their progress callbacks pump events through
 * KeepGoing, so Cancel only raises m_cancelRequested while work runs. QuestionFileDialogs::current
 * hands out installed dialogs or the desktop ones. ExportQuestionSet reads the set, writes all
 * bytes through a QSaveFile and reports the count.
 */
#include "ImportUnit.h"

#include "interchange/UserSetTransfer.h"
#include "store/AppError.h"
#include "store/SectionNames.h"
#include "toolkit/MessageBoxes.h"

#include <QAbstractTableModel>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QSaveFile>
#include <QStyle>
#include <QTableView>
#include <QTreeWidget>
#include <QVBoxLayout>

using Interchange::Format;

namespace {

// The file types offered, and the format each names.
struct FileType {
    // The dialog's filter text, also the key typeOf matches against.
    const char* filter;
    Format format;
    // Added to a typed name that has no suffix; empty for the two filters that name no format.
    const char* suffix;
};
// The first and last entries carry Format::Unknown; each other entry names one format.
const FileType ImportTypes[] = {
    { "Question files (*.txt *.gift *.xml *.csv *.zip)", Format::Unknown, "" },
    { "CSV, UTF-8 (*.csv)", Format::Csv, "csv" },
    { "GIFT (*.gift *.txt)", Format::Gift, "gift" },
    { "Moodle XML (*.xml)", Format::MoodleXml, "xml" },
    { "QTI 2.1 item or content package (*.xml *.zip)", Format::Qti, "zip" },
    { "Aiken (*.txt)", Format::Aiken, "txt" },
    { "All files (*)", Format::Unknown, "" },
};
// Every entry names a real format, and the first one, CSV, gives the initial default suffix.
const FileType ExportTypes[] = {
    { "CSV, UTF-8 (*.csv)", Format::Csv, "csv" },
    { "GIFT (*.gift)", Format::Gift, "gift" },
    { "Moodle XML (*.xml)", Format::MoodleXml, "xml" },
    { "QTI 2.1 content package (*.zip)", Format::Qti, "zip" },
    { "Aiken (*.txt)", Format::Aiken, "txt" },
};

// Matches the filter text exactly. Anything unmatched falls back to the first entry: the Unknown
// format for imports, CSV for exports.
template <size_t N> const FileType& typeOf(const FileType (&types)[N], const QString& filter)
{
    for (const FileType& t : types) {
        if (filter == QLatin1String(t.filter))
            return t;
    }
    return types[0];
}

// In array order, which is the order the dialog lists them.
template <size_t N> QStringList filtersOf(const FileType (&types)[N])
{
    QStringList out;
    for (const FileType& t : types)
        out << QString::fromLatin1(t.filter);
    return out;
}

// The file dialogs of the desktop (Qt's own where the desktop has none).
class SystemFileDialogs : public QuestionFileDialogs {
public:
    QString chooseImportFile(QWidget* parent, Format* format) override
    {
        QFileDialog dialog(parent, QStringLiteral("Import questions"));
        dialog.setAcceptMode(QFileDialog::AcceptOpen);
        dialog.setFileMode(QFileDialog::ExistingFile);
        dialog.setNameFilters(filtersOf(ImportTypes));
        if (!m_folder.isEmpty())
            dialog.setDirectory(m_folder);
        // On cancel an empty path is returned and *format is left as the caller set it.
        if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
            return {};
        *format = typeOf(ImportTypes, dialog.selectedNameFilter()).format;
        m_folder = dialog.directory().absolutePath();
        return dialog.selectedFiles().constFirst();
    }

    QString chooseExportFile(QWidget* parent, Format* format) override
    {
        QFileDialog dialog(parent, QStringLiteral("Export question set"));
        dialog.setAcceptMode(QFileDialog::AcceptSave);
        dialog.setFileMode(QFileDialog::AnyFile);
        dialog.setNameFilters(filtersOf(ExportTypes));
        dialog.setDefaultSuffix(QString::fromLatin1(ExportTypes[0].suffix));
        // The name gets the suffix of the type chosen when it has none.
        QObject::connect(
            &dialog, &QFileDialog::filterSelected, &dialog, [&dialog](const QString& filter) {
                // Choosing "GIFT (*.gift)" and typing "set" saves as "set.gift".
                dialog.setDefaultSuffix(QString::fromLatin1(typeOf(ExportTypes, filter).suffix));
            });
        if (!m_folder.isEmpty())
            dialog.setDirectory(m_folder);
        // Offered name; with the default suffix it becomes "questions.csv".
        dialog.selectFile(QStringLiteral("questions"));
        if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
            return {};
        *format = typeOf(ExportTypes, dialog.selectedNameFilter()).format;
        m_folder = dialog.directory().absolutePath();
        return dialog.selectedFiles().constFirst();
    }

private:
    QString m_folder; // where the last file was chosen, for the next choice
};

// Not owned. While null, current() returns the desktop dialogs.
QuestionFileDialogs* g_dialogs = nullptr;

// Column order of the item table; ColumnCount sizes the titles and widths arrays.
enum Column {
    NumberColumn,
    LineColumn,
    QuestionColumn,
    ChoicesColumn,
    CorrectColumn,
    TypeColumn,
    SectionColumn,
    ImportColumn,
    ColumnCount
};

// ("", 12) gives "12", ("", 0) gives "", ("a.xml", 12) gives "a.xml: 12", and ("a.xml", 0) gives
// "a.xml".
QString placeOf(const QString& where, int line)
{
    if (where.isEmpty())
        return line > 0 ? QString::number(line) : QString();
    return line > 0 ? QStringLiteral("%1: %2").arg(where).arg(line) : where;
}

// The items found in the file, one row each.
class FoundItemsModel : public QAbstractTableModel {
public:
    using QAbstractTableModel::QAbstractTableModel;

    // Keeps only the pointer, so the result must outlive the model; the reset makes views count
    // rows again.
    void setResult(const Interchange::ReadResult* result)
    {
        beginResetModel();
        m_result = result;
        endResetModel();
    }

    // Only the Section column shows the default, so only it is reported as changed. With no rows,
    // index(-1, …) would be invalid, hence the check.
    void setDefaultSection(int section)
    {
        m_defaultSection = section;
        if (rowCount() > 0)
            Q_EMIT dataChanged(index(0, SectionColumn), index(rowCount() - 1, SectionColumn));
    }

    int rowCount(const QModelIndex& parent = QModelIndex()) const override
    {
        return parent.isValid() || !m_result ? 0 : int(m_result->items.size());
    }

    int columnCount(const QModelIndex& parent = QModelIndex()) const override
    {
        return parent.isValid() ? 0 : ColumnCount;
    }

    QVariant headerData(int section, Qt::Orientation orientation, int role) const override
    {
        static const char* const titles[ColumnCount]
            = { "Item", "Line", "Question", "Choices", "Correct", "Type", "Section", "Import" };
        if (orientation == Qt::Horizontal && role == Qt::DisplayRole && section >= 0
            && section < ColumnCount)
            return QString::fromLatin1(titles[section]);
        return {};
    }

    QVariant data(const QModelIndex& index, int role) const override
    {
        // Out-of-range rows and a missing result give no data in any role.
        if (!index.isValid() || !m_result || index.row() >= m_result->items.size())
            return {};
        const Interchange::FoundItem& found = m_result->items[index.row()];
        const Interchange::Item& item = found.item;
        // Left-out items are drawn dark red in every column.
        if (role == Qt::ForegroundRole && !found.accepted)
            return QColor(0xA0, 0x00, 0x00);
        if (role == Qt::ToolTipRole && index.column() == QuestionColumn)
            return item.question;
        // Applies to the Item and Line columns, those up to LineColumn.
        if (role == Qt::TextAlignmentRole && index.column() <= LineColumn)
            return int(Qt::AlignRight | Qt::AlignVCenter);
        if (role != Qt::DisplayRole)
            return {};
        switch (index.column()) {
        case NumberColumn:
            return found.number;
        case LineColumn:
            return placeOf(found.where, found.line);
        case QuestionColumn: {
            QString text = item.question.section(u'\n', 0, 0);
            // Only the first line is shown. A single 200-character line becomes its first 160
            // characters plus " ..."; any multi-line question gets " ..." even when short.
            if (text.size() > 160 || text.size() < item.question.size())
                text = text.left(160) + QStringLiteral(" ...");
            return text;
        }
        case ChoicesColumn:
            return int(item.choices.size());
        case CorrectColumn: {
            QStringList letters;
            // Shown in lower case and comma-separated, e.g. "a, c".
            for (const QChar c : item.correctLetters())
                letters << QString(c.toLower());
            return letters.join(QStringLiteral(", "));
        }
        case TypeColumn:
            if (!found.accepted)
                return QString();
            return item.multiple ? QStringLiteral("Multiple") : QStringLiteral("Single");
        case SectionColumn:
            if (!found.accepted)
                return QString();
            // A nonzero section shows its own name; zero shows the default section's name with
            // "(default)".
            if (item.section)
                return SectionNames::name(item.section);
            return QStringLiteral("%1 (default)").arg(SectionNames::name(m_defaultSection));
        case ImportColumn:
            return found.accepted ? QStringLiteral("Yes") : QStringLiteral("No");
        }
        return {};
    }

private:
    const Interchange::ReadResult* m_result = nullptr;
    // Matches the first entry of SectionBox, which lists sections from 1.
    int m_defaultSection = 1;
};
} // namespace

QuestionFileDialogs& QuestionFileDialogs::current()
{
    // Created on first call and kept, so its remembered folder lasts between dialogs.
    static SystemFileDialogs system;
    return g_dialogs ? *g_dialogs : system;
}

void QuestionFileDialogs::install(QuestionFileDialogs* dialogs)
{
    // Passing nullptr returns to the desktop dialogs; the pointer is not taken over.
    g_dialogs = dialogs;
}

TImportForm::TImportForm(QWidget* parent)
    : QDialog(parent)
    , m_model(new FoundItemsModel(this))
{
    setObjectName(QStringLiteral("ImportForm"));
    setWindowTitle(QStringLiteral("Import questions"));
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);
    setSizeGripEnabled(true);
    resize(820, 560);

    auto* layout = new QVBoxLayout(this);
    FileLabel = new QLabel;
    FileLabel->setObjectName(QStringLiteral("FileLabel"));
    FileLabel->setTextFormat(Qt::PlainText);
    QFont bold = FileLabel->font();
    bold.setBold(true);
    FileLabel->setFont(bold);
    layout->addWidget(FileLabel);
    SummaryLabel = new QLabel;
    SummaryLabel->setObjectName(QStringLiteral("SummaryLabel"));
    SummaryLabel->setTextFormat(Qt::PlainText);
    SummaryLabel->setWordWrap(true);
    layout->addWidget(SummaryLabel);

    auto* itemsLabel = new QLabel(QStringLiteral("&Items found:"));
    layout->addWidget(itemsLabel);
    ItemList = new QTableView;
    ItemList->setObjectName(QStringLiteral("ItemList"));
    ItemList->setAccessibleName(QStringLiteral("Items found"));
    ItemList->setModel(m_model);
    ItemList->setSelectionBehavior(QAbstractItemView::SelectRows);
    ItemList->setSelectionMode(QAbstractItemView::SingleSelection);
    ItemList->setEditTriggers(QAbstractItemView::NoEditTriggers);
    ItemList->setAlternatingRowColors(true);
    ItemList->setWordWrap(false);
    ItemList->verticalHeader()->hide();
    ItemList->verticalHeader()->setDefaultSectionSize(ItemList->fontMetrics().height() + 6);
    ItemList->horizontalHeader()->setStretchLastSection(false);
    ItemList->horizontalHeader()->setSectionResizeMode(QuestionColumn, QHeaderView::Stretch);
    // A width of 0 leaves the Question column alone, as it stretches.
    const int widths[ColumnCount] = { 44, 56, 0, 56, 60, 66, 170, 52 };
    for (int c = 0; c < ColumnCount; ++c) {
        if (widths[c])
            ItemList->setColumnWidth(c, widths[c]);
    }
    itemsLabel->setBuddy(ItemList);
    layout->addWidget(ItemList, 3);

    auto* problemsLabel = new QLabel(QStringLiteral("&Problems:"));
    layout->addWidget(problemsLabel);
    ProblemList = new QTreeWidget;
    ProblemList->setObjectName(QStringLiteral("ProblemList"));
    ProblemList->setAccessibleName(QStringLiteral("Problems"));
    ProblemList->setRootIsDecorated(false);
    ProblemList->setUniformRowHeights(true);
    ProblemList->setHeaderLabels(
        { QStringLiteral("Line"), QStringLiteral("Item"), QStringLiteral("Problem") });
    ProblemList->setColumnWidth(0, 110);
    ProblemList->setColumnWidth(1, 44);
    problemsLabel->setBuddy(ProblemList);
    layout->addWidget(ProblemList, 2);
    connect(ProblemList, &QTreeWidget::itemActivated, this,
        [this](QTreeWidgetItem* row) { ShowProblem(ProblemList->indexFromItem(row)); });

    auto* sectionRow = new QHBoxLayout;
    SectionLabel = new QLabel(QStringLiteral("&Section for items that name none:"));
    SectionBox = new QComboBox;
    SectionBox->setObjectName(QStringLiteral("SectionBox"));
    // Each entry's data is the section number, so DefaultSection returns the number rather than
    // the combo index.
    for (int s = 1; s <= SectionNames::Count; ++s)
        SectionBox->addItem(SectionNames::name(s), s);
    SectionLabel->setBuddy(SectionBox);
    sectionRow->addWidget(SectionLabel);
    sectionRow->addWidget(SectionBox);
    sectionRow->addStretch(1);
    layout->addLayout(sectionRow);
    connect(SectionBox, &QComboBox::currentIndexChanged, this,
        [this] { static_cast<FoundItemsModel*>(m_model)->setDefaultSection(DefaultSection()); });

    auto* bottom = new QHBoxLayout;
    ProgressBar1 = new QProgressBar;
    ProgressBar1->setObjectName(QStringLiteral("ProgressBar1"));
    // 0 to 1000 matches the per-mille reading progress; ImportBtnClick switches to the item count,
    // and its catch block restores this range.
    ProgressBar1->setRange(0, 1000);
    ProgressBar1->setValue(0);
    ProgressBar1->setTextVisible(false);
    ProgressBar1->hide(); // shown while the file is read or its items are written
    bottom->addWidget(ProgressBar1, 3);
    bottom->addStretch(1);
    ImportBtn = new QPushButton(QStringLiteral("&Import"));
    ImportBtn->setObjectName(QStringLiteral("ImportBtn"));
    ImportBtn->setDefault(true);
    ImportBtn->setEnabled(false);
    CancelBtn = new QPushButton(QStringLiteral("Cancel"));
    CancelBtn->setObjectName(QStringLiteral("CancelBtn"));
    bottom->addWidget(ImportBtn);
    bottom->addWidget(CancelBtn);
    layout->addLayout(bottom);
    connect(ImportBtn, &QPushButton::clicked, this, &TImportForm::ImportBtnClick);
    connect(CancelBtn, &QPushButton::clicked, this, &TImportForm::CancelBtnClick);
}

TImportForm::~TImportForm() = default;

void TImportForm::SetDefaultSection(int section)
{
    const int row = SectionBox->findData(section);
    // An unknown section falls back to the first entry.
    SectionBox->setCurrentIndex(row >= 0 ? row : 0);
}

int TImportForm::DefaultSection() const
{
    return SectionBox->currentData().toInt();
}

bool TImportForm::KeepGoing()
{
    // Lets clicks on Cancel and repaints happen inside the long read or write; false tells the
    // worker to stop.
    QApplication::processEvents();
    return !m_cancelRequested;
}

// Returns false only when the read was cancelled, and then shows no result. Import stays disabled
// until ShowResult.
bool TImportForm::LoadFile(const QString& path, Format format)
{
    m_path = path;
    m_cancelRequested = false;
    m_busy = true;
    ImportBtn->setEnabled(false);
    FileLabel->setText(QStringLiteral("Reading %1 ...").arg(QFileInfo(path).fileName()));
    ProgressBar1->setValue(0);
    ProgressBar1->show();
    m_result = Interchange::readFile(path, format, [this](int permille) {
        // The reader's value goes straight into the bar, whose range is 0 to 1000.
        ProgressBar1->setValue(permille);
        return KeepGoing();
    });
    m_busy = false;
    if (m_result.cancelled)
        return false;
    ShowResult();
    return true;
}

void TImportForm::ShowResult()
{
    // m_result belongs to the form, so the pointer stays valid as long as the form and its model.
    static_cast<FoundItemsModel*>(m_model)->setResult(&m_result);
    const QString name = QFileInfo(m_path).fileName();
    // With Format::Unknown only the file name is shown, with no format in brackets.
    FileLabel->setText(m_result.format == Format::Unknown
            ? name
            : QStringLiteral("%1 (%2)").arg(name, Interchange::formatName(m_result.format)));

    const int found = int(m_result.items.size());
    const int accepted = m_result.acceptedCount();
    QString summary;
    // Five found and three accepted gives "5 items were found: 3 will be imported, 2 are left
    // out."
    if (found == 0)
        summary = QStringLiteral("No items were found in the file.");
    else if (accepted == found)
        summary = found == 1
            ? QStringLiteral("1 item was found; it will be imported.")
            : QStringLiteral("%1 items were found; all of them will be imported.").arg(found);
    else
        summary = QStringLiteral("%1 %2 found: %3 will be imported, %4 %5 left out.")
                      .arg(found)
                      .arg(found == 1 ? QStringLiteral("item was") : QStringLiteral("items were"))
                      .arg(accepted)
                      .arg(found - accepted)
                      .arg(found - accepted == 1 ? QStringLiteral("is") : QStringLiteral("are"));
    SummaryLabel->setText(summary);

    ProblemList->clear();
    QList<QTreeWidgetItem*> rows;
    rows.reserve(m_result.problems.size() + 1);
    // LeftOut problems get the critical icon, Note the information icon, and any other kind the
    // warning icon.
    const QIcon leftOut = style()->standardIcon(QStyle::SP_MessageBoxCritical);
    const QIcon note = style()->standardIcon(QStyle::SP_MessageBoxInformation);
    const QIcon file = style()->standardIcon(QStyle::SP_MessageBoxWarning);
    for (const Interchange::Problem& p : std::as_const(m_result.problems)) {
        auto* row = new QTreeWidgetItem(
            { placeOf(p.where, p.line), p.item ? QString::number(p.item) : QString(), p.text });
        row->setIcon(0,
            p.kind == Interchange::Problem::LeftOut    ? leftOut
                : p.kind == Interchange::Problem::Note ? note
                                                       : file);
        row->setToolTip(2, p.text);
        // The item number, 0 for problems tied to no item, is read back by ShowProblem.
        row->setData(1, Qt::UserRole, p.item);
        rows << row;
    }
    // An extra row without icon says the list was cut short.
    if (m_result.truncated)
        rows << new QTreeWidgetItem(
            { QString(), QString(), QStringLiteral("More problems are not listed.") });
    ProblemList->addTopLevelItems(rows);
    ProgressBar1->hide();
    // Import needs at least one accepted item and a user set.
    ImportBtn->setEnabled(accepted > 0 && m_userSet);
}

void TImportForm::ShowProblem(const QModelIndex& index)
{
    const QTreeWidgetItem* row = ProblemList->itemFromIndex(index);
    const int item = row ? row->data(1, Qt::UserRole).toInt() : 0;
    // Item numbers count from 1, so item 3 is row 2; 0 or numbers past the last row are ignored.
    if (item <= 0 || item > m_model->rowCount())
        return;
    const QModelIndex target = m_model->index(item - 1, QuestionColumn);
    ItemList->setCurrentIndex(target);
    ItemList->scrollTo(target);
}

void TImportForm::ImportBtnClick()
{
    // Blocks a second start while work runs, and an import with no user set.
    if (!m_userSet || m_busy)
        return;
    const QList<Interchange::Item> items = m_result.acceptedItems();
    if (items.isEmpty())
        return;
    m_busy = true;
    m_cancelRequested = false;
    ImportBtn->setEnabled(false);
    SectionBox->setEnabled(false);
    ProgressBar1->setRange(0, int(items.size()));
    ProgressBar1->setValue(0);
    ProgressBar1->show();
    Interchange::AppendOutcome outcome;
    try {
        outcome = Interchange::appendToUserSet(
            *m_userSet, items, DefaultSection(), [this](int written) {
                // Only every 25th item updates the bar and pumps events, so a Cancel is noticed at
                // 25, 50, 75 and so on.
                if (written % 25 != 0)
                    return true;
                ProgressBar1->setValue(written);
                return KeepGoing();
            });
    } catch (...) {
        // Nothing was written; the error goes on to the error box, and the window stays.
        m_busy = false;
        ImportBtn->setEnabled(true);
        SectionBox->setEnabled(true);
        ProgressBar1->setRange(0, 1000);
        ProgressBar1->hide();
        throw;
    }
    m_busy = false;
    // Kept on cancel too, as the count written before stopping; ImportQuestions tests it.
    m_written = outcome.written;
    if (outcome.cancelled) {
        QDialog::reject();
        return;
    }
    // Filled to the end before the window closes.
    ProgressBar1->setValue(ProgressBar1->maximum());
    accept();
}

void TImportForm::CancelBtnClick()
{
    reject();
}

// Escape and the close box also come here, so while busy they only ask the work to stop.
void TImportForm::reject()
{
    // While reading or writing, Cancel stops the work; the window closes when it has stopped.
    if (m_busy) {
        m_cancelRequested = true;
        return;
    }
    QDialog::reject();
}

// Returns true only when at least one item was written. A cancelled file choice or a cancelled
// read returns false without waiting in exec.
bool TImportForm::ImportQuestions(QWidget* parent, Table* userSet, int defaultSection)
{
    Format format = Format::Unknown;
    const QString path = QuestionFileDialogs::current().chooseImportFile(parent, &format);
    if (path.isEmpty())
        return false;
    TImportForm form(parent);
    form.SetUserSet(userSet);
    form.SetDefaultSection(defaultSection);
    form.setWindowModality(Qt::ApplicationModal);
    // Shown before LoadFile so the progress bar is visible during the read.
    form.show();
    if (!form.LoadFile(path, format))
        return false;
    form.exec();
    return form.WrittenCount() > 0;
}

void TImportForm::ExportQuestionSet(QWidget* parent, Table* userSet)
{
    const QList<Interchange::Item> items = Interchange::readUserSet(*userSet);
    // An empty set is reported, and no file dialog is shown.
    if (items.isEmpty()) {
        MessageBoxes::current().ask(
            QStringLiteral("The question set is empty; there is nothing to export."),
            MessageBoxes::Information, MessageBoxes::Ok);
        return;
    }
    Format format = Format::Unknown;
    const QString path = QuestionFileDialogs::current().chooseExportFile(parent, &format);
    // A cancelled dialog or a format-less choice ends the export without a message.
    if (path.isEmpty() || format == Format::Unknown)
        return;
    const QByteArray bytes = Interchange::writeData(items, format);
    QSaveFile file(path);
    // The target file is replaced only when all bytes are written and the commit succeeds;
    // otherwise AppError carries the path with native separators and the file's error text.
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit())
        throw AppError(QStringLiteral("The file %1 cannot be written: %2")
                           .arg(QDir::toNativeSeparators(path), file.errorString()));
    // For 3 items to "q.gift" the count fills %1 here, and the name fills the remaining %2 below:
    // "3 items were written to q.gift."
    QString text = items.size() == 1
        ? QStringLiteral("1 item was written to %1.")
        : QStringLiteral("%1 items were written to %2.").arg(items.size());
    text = text.arg(QFileInfo(path).fileName());
    const QString losses = Interchange::formatLosses(format);
    // The format's note on what it cannot hold follows after a carriage return.
    if (!losses.isEmpty())
        text += u'\r' + losses;
    MessageBoxes::current().ask(text, MessageBoxes::Information, MessageBoxes::Ok);
}
