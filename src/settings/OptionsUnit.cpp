/*
 * Runs the Options dialog, which edits the look and the settings of the test window. The caller
 * hands over three font controls with setFontControls; the list picks one, the example panel
 * copies its live font and colour, and Change Font sends them through dialogs() and writes the
 * result back onto that control. The radio groups only record Pending values, and OK copies these,
 * with the time and the calculator path, into the test form's Settings. The font and program
 * pickers sit behind PlatformDialogs, so another implementation can be set in place of the system
 * one.
 */
#include "OptionsUnit.h"

#include "app/Forms.h"
#include "exam/RunBtn.h"
#include "exam/TestUnit.h"
#include "settings/Settings.h"
#include "toolkit/Fonts.h"
#include "toolkit/Panel.h"
#include "toolkit/SpinEdit.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QColorDialog>
#include <QComboBox>
#include <QFileDialog>
#include <QFileInfo>
#include <QFileSystemModel>
#include <QFontDatabase>
#include <QFontDialog>
#include <QFontInfo>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPainter>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QSortFilterProxyModel>
#include <QStyle>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>

namespace Options {

namespace {
    // The colours the font dialog offers, as the system's font dialog names them.
    struct NamedColor {
        const char* name;
        QRgb rgb;
    };
    // Sixteen entries; showColor relies on this count, because the item at index
    // std::size(FontColors) is either "Other..." or the one custom entry.
    constexpr NamedColor FontColors[] = {
        { "Black", 0x000000 },
        { "Maroon", 0x800000 },
        { "Green", 0x008000 },
        { "Olive", 0x808000 },
        { "Navy", 0x000080 },
        { "Purple", 0x800080 },
        { "Teal", 0x008080 },
        { "Gray", 0x808080 },
        { "Silver", 0xC0C0C0 },
        { "Red", 0xFF0000 },
        { "Lime", 0x00FF00 },
        { "Yellow", 0xFFFF00 },
        { "Blue", 0x0000FF },
        { "Fuchsia", 0xFF00FF },
        { "Aqua", 0x00FFFF },
        { "White", 0xFFFFFF },
    };

    // A 16 x 12 colour sample for the combo. The outline rectangle is shrunk by one pixel so that
    // its right and bottom edges stay inside the pixmap.
    QIcon swatch(const QColor& color)
    {
        QPixmap picture(16, 12);
        picture.fill(color);
        QPainter painter(&picture);
        painter.setPen(Qt::darkGray);
        painter.drawRect(picture.rect().adjusted(0, 0, -1, -1));
        return QIcon(picture);
    }

    // Qt's font dialog has no colour, so a colour choice is added to its effects, beside
    // strike-out and underline, and the sample is drawn in the chosen colour.
    class ColorChoice : public QObject {
    public:
        // Parented to the dialog, so it is deleted with it. If no effects box with a box layout is
        // found, no combo is made and color() just returns start.
        ColorChoice(QFontDialog& dialog, const QColor& start)
            : QObject(&dialog)
            , m_color(start)
        {
            QGroupBox* effects = nullptr;
            // The effects box is taken to be a group box holding check boxes, and the sample box
            // one holding a line edit; if several match, the last one found wins.
            for (QGroupBox* box : dialog.findChildren<QGroupBox*>()) {
                if (!box->findChildren<QCheckBox*>().isEmpty())
                    effects = box;
                else if (QLineEdit* edit = box->findChild<QLineEdit*>())
                    m_sample = edit;
            }
            auto* layout = effects ? qobject_cast<QBoxLayout*>(effects->layout()) : nullptr;
            if (!layout)
                return;
            auto* label = new QLabel(QStringLiteral("&Color:"), effects);
            m_combo = new QComboBox(effects);
            m_combo->setObjectName(QStringLiteral("fontColor"));
            label->setBuddy(m_combo);
            for (const NamedColor& c : FontColors)
                m_combo->addItem(swatch(QColor(c.rgb)), QString::fromLatin1(c.name), QColor(c.rgb));
            m_combo->addItem(QStringLiteral("Other..."));
            showColor();
            // The last item is always "Other...". If its colour dialog is cancelled, m_color stays
            // as it was, and showColor moves the selection back off "Other...".
            connect(m_combo, &QComboBox::activated, this, [this](int index) {
                if (index == m_combo->count() - 1) {
                    const QColor picked = QColorDialog::getColor(m_color, m_combo->window());
                    if (picked.isValid())
                        m_color = picked;
                } else {
                    m_color = m_combo->itemData(index).value<QColor>();
                }
                showColor();
            });
            layout->addWidget(label);
            layout->addWidget(m_combo);
        }
        QColor color() const { return m_color; }

    private:
        // Selects m_color in the combo and tints the sample text. For example, with 16 named
        // colours, "Other..." starts at index 16. A first custom colour goes in at 16, which
        // pushes "Other..." to 17 and makes the count 18. Any later custom colour first removes
        // index 16, so there is never more than one custom entry.
        void showColor()
        {
            int index = m_combo->findData(m_color);
            if (index < 0) {
                // A colour of its own gets an entry before "Other...".
                const int custom = int(std::size(FontColors));
                if (m_combo->count() > custom + 1)
                    m_combo->removeItem(custom);
                m_combo->insertItem(custom, swatch(m_color), QStringLiteral("Custom"), m_color);
                index = custom;
            }
            m_combo->setCurrentIndex(index);
            if (m_sample) {
                QPalette pal = m_sample->palette();
                pal.setColor(QPalette::Text, m_color);
                m_sample->setPalette(pal);
            }
        }

        QColor m_color;
        QComboBox* m_combo = nullptr;
        QLineEdit* m_sample = nullptr;
    };

    // What the file dialog lists of a folder: the folders, and the files one may run.
    class ProgramsOnly : public QSortFilterProxyModel {
    public:
        using QSortFilterProxyModel::QSortFilterProxyModel;

    protected:
        // When the source is not a file system model, every row is kept.
        bool filterAcceptsRow(int row, const QModelIndex& parent) const override
        {
            const auto* files = qobject_cast<const QFileSystemModel*>(sourceModel());
            if (!files)
                return true;
            const QFileInfo info = files->fileInfo(files->index(row, 0, parent));
            return info.isDir() || (info.isFile() && info.isExecutable());
        }
    };

    class SystemDialogs : public PlatformDialogs {
    public:
        // Returns false on cancel and then leaves font and color as they were; on OK it writes
        // both back.
        bool chooseFont(QFont& font, QColor& color, QWidget* parent) override
        {
            QFontDialog dialog(parent);
            // Qt's own dialog, so that the colour can be offered with the other effects.
            dialog.setOption(QFontDialog::DontUseNativeDialog);
            // A face that is only a name for another one (the design's "MS Sans Serif") is shown
            // as the face the text is really drawn in.
            QFont start = font;
            // A family that the font database does not list would not be selected in the dialog,
            // so the resolved face is used in its place.
            if (!QFontDatabase::families().contains(start.family()))
                start.setFamily(QFontInfo(font).family());
            dialog.setCurrentFont(start);
            // Owned by the stack dialog and deleted with it, so colors is read before the function
            // returns.
            auto* colors = new ColorChoice(dialog, color);
            if (dialog.exec() != QDialog::Accepted)
                return false;
            font = dialog.selectedFont();
            color = colors->color();
            return true;
        }

        QString chooseProgram(const QString& current, QWidget* parent) override
        {
            QFileDialog dialog(parent, QStringLiteral("Open"));
            dialog.setAcceptMode(QFileDialog::AcceptOpen);
            dialog.setFileMode(QFileDialog::ExistingFile);
            // The path as the user picked it, not where a link leads.
            dialog.setOption(QFileDialog::DontResolveSymlinks);
#ifdef Q_OS_WIN
            dialog.setNameFilter(QStringLiteral("Executable file (*.exe)"));
#else
            // Programs here are the files one may run, whatever their names; Qt's own dialog
            // is used because the desktop's ignores a filter by permission.
            dialog.setOption(QFileDialog::DontUseNativeDialog);
            dialog.setNameFilter(QStringLiteral("Executable file (*)"));
            dialog.setProxyModel(new ProgramsOnly(&dialog));
#endif
            const QFileInfo info(current);
            // Opens in the folder of the current path and preselects it when it is an existing
            // file; otherwise the dialog's own start folder is used.
            if (!current.isEmpty() && info.absoluteDir().exists()) {
                dialog.setDirectory(info.absolutePath());
                if (info.isFile())
                    dialog.selectFile(info.absoluteFilePath());
            }
            // Cancel or an empty selection gives an empty string, which the caller takes as "keep
            // the old path".
            if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
                return QString();
            return QFileInfo(dialog.selectedFiles().constFirst()).absoluteFilePath();
        }
    };
} // namespace

PlatformDialogs& PlatformDialogs::system()
{
    // A single instance, made on the first call and shared by every form that has no dialogs of
    // its own.
    static SystemDialogs dialogs;
    return dialogs;
}

RadioGroup::RadioGroup(const QString& caption, const QStringList& choices, QWidget* parent)
    : QGroupBox(caption, parent)
    , m_buttons(new QButtonGroup(this))
{
    // Each button's id is its index in choices, so itemIndex, setItemIndex and choiceText all use
    // the same numbering.
    m_buttons->setExclusive(true);
    for (int i = 0; i < choices.size(); ++i) {
        auto* button = new QRadioButton(choices.at(i), this);
        button->setObjectName(QStringLiteral("choice%1").arg(i));
        m_buttons->addButton(button, i);
    }
    // Whoever changes the choice, the group reports it once, after the change.
    connect(m_buttons, &QButtonGroup::idToggled, this, [this](int, bool checked) {
        // A switch toggles the old button off and the new one on; only the "on" toggle emits, so
        // clicked fires once per change. This covers setItemIndex as well as the mouse.
        if (checked)
            Q_EMIT clicked();
    });
}

int RadioGroup::itemIndex() const
{
    // Returns -1 while no button is checked.
    return m_buttons->checkedId();
}

void RadioGroup::setItemIndex(int index)
{
    // An index with no button is ignored, and the current choice stays.
    if (QAbstractButton* button = m_buttons->button(index))
        button->setChecked(true);
}

int RadioGroup::count() const
{
    return int(m_buttons->buttons().size());
}

QString RadioGroup::choiceText(int index) const
{
    const QAbstractButton* button = m_buttons->button(index);
    return button ? button->text() : QString();
}

void RadioGroup::resizeEvent(QResizeEvent* event)
{
    QGroupBox::resizeEvent(event);
    // The choices share the height below the caption evenly, one above the other.
    const int n = count();
    if (n == 0)
        return;
    // Example: for a height of 97 and a text height of 13, space = 79; with two choices each row
    // is 39 high and top = 13 + 1 + (79 % 2) / 2 = 14, so the rows start at 14 and 53.
    const int textHeight = fontMetrics().height();
    const int space = height() - textHeight - 5;
    const int rowHeight = space / n;
    const int top = textHeight + 1 + (space % n) / 2;
    for (int i = 0; i < n; ++i)
        m_buttons->button(i)->setGeometry(8, top + i * rowHeight, width() - 10, rowHeight);
}

QFont liveFont(const QWidget* control)
{
    return control->font();
}

QColor liveColor(const QWidget* control)
{
    return control->palette().color(QPalette::WindowText);
}

void setLiveFont(QWidget* control, const QFont& font, const QColor& color)
{
    control->setFont(font);
    QPalette pal = control->palette();
    // All three roles are set, so labels, buttons and edit boxes all draw their text in the
    // colour.
    pal.setColor(QPalette::WindowText, color);
    pal.setColor(QPalette::ButtonText, color);
    pal.setColor(QPalette::Text, color);
    control->setPalette(pal);
}

FontSetting liveFontSetting(const QWidget* control, const FontSetting& before)
{
    // The setting is rebuilt from what the control shows now, not from before.
    FontSetting setting = FontSettings::fontSettingFrom(liveFont(control), liveColor(control));
    // A colour that still shows as before keeps its value, so that a system colour stays one.
    if (FontSettings::toQColor(before.color) == liveColor(control))
        setting.color = before.color;
    return setting;
}

} // namespace Options

TOptionsForm::TOptionsForm(QWidget* parent)
    : QDialog(parent,
        Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint
            | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint)
{
    Forms::recordCreation("TOptionsForm");
    setObjectName(QStringLiteral("OptionsForm"));
    setWindowTitle(QStringLiteral("Options"));
    setFont(Fonts::pixelFont(QStringLiteral("MS Sans Serif"), 11));
    // The design's client area of 333 x 354 lies inside a border 5 pixels wide.
    constexpr int Border = 5;
    // The outer size is 343 x 364.
    setFixedSize(333 + 2 * Border, 354 + 2 * Border);
    ClientArea = new QWidget(this);
    ClientArea->setGeometry(Border, Border, 333, 354);
    ClientArea->setFont(Fonts::pixelFont(QStringLiteral("MS Sans Serif"), 13));

    GroupBox1 = new QGroupBox(QStringLiteral("Fonts"), ClientArea);
    GroupBox1->setGeometry(0, 0, 333, 121);
    ListBox1 = new QListWidget(GroupBox1);
    ListBox1->setGeometry(8, 24, 149, 85);
    ListBox1->setAccessibleName(QStringLiteral("Fonts"));
    ListBox1->setUniformItemSizes(true);
    for (const char* text : { "Question", "Answers", "Explanation" }) {
        auto* item = new QListWidgetItem(QString::fromLatin1(text), ListBox1);
        item->setSizeHint(QSize(0, 16));
    }
    Panel1 = new QLabel(QStringLiteral("Example"), GroupBox1);
    Panel1->setGeometry(164, 24, 157, 53);
    Panel1->setFrameStyle(QFrame::Panel | QFrame::Raised);
    Panel1->setAlignment(Qt::AlignCenter);
    Panel1->setTextFormat(Qt::PlainText);
    Panel1->setAutoFillBackground(true);
    QPalette white = Panel1->palette();
    white.setColor(QPalette::Window, Qt::white);
    Panel1->setPalette(white);
    BitBtn3 = new QPushButton(QStringLiteral("Change Font"), GroupBox1);
    BitBtn3->setGeometry(164, 80, 157, 29);

    Panel2 = new Panel(ClientArea);
    // The bottom strip takes the last 37 pixels of the client area, and the tab pages fill the 196
    // pixels between the fonts box and that strip.
    Panel2->setGeometry(0, 354 - 37, 333, 37);
    Panel2->setEdgeLines(true, false);

    PageControl1 = new QTabWidget(ClientArea);
    PageControl1->setGeometry(0, 121, 333, 354 - 121 - 37);
    TabSheet1 = new QWidget;
    TabSheet2 = new QWidget;
    TabSheet3 = new QWidget;
    PageControl1->addTab(TabSheet1, QStringLiteral("'Learn Now' button"));
    PageControl1->addTab(TabSheet2, QStringLiteral("Calculator"));
    PageControl1->addTab(TabSheet3, QStringLiteral("Timer"));

    LearnBtnGroup = new Options::RadioGroup(QStringLiteral("Learn Now Button"),
        { QStringLiteral("Show 'Learn Now' button (not recomended)"),
            QStringLiteral("Do not show 'Learn Now' button") },
        TabSheet1);
    LearnBtnGroup->setGeometry(12, 12, 301, 97);

    CalcBtnGroup = new Options::RadioGroup(QStringLiteral("Calculator Button"),
        { QStringLiteral("Show calculator button"),
            QStringLiteral("Do not show calculator button") },
        TabSheet2);
    CalcBtnGroup->setGeometry(12, 12, 301, 97);
    Label1 = new QLabel(QStringLiteral("Calculator path:"), TabSheet2);
    Label1->move(12, 113);
    Label1->adjustSize();
    Edit1 = new QLineEdit(TabSheet2);
    Edit1->setGeometry(12, 133, 277, 24);
    Label1->setBuddy(Edit1);
    SpeedButton1 = new QToolButton(TabSheet2);
    SpeedButton1->setGeometry(292, 133, 23, 24);
    SpeedButton1->setIcon(style()->standardIcon(QStyle::SP_DirOpenIcon));
    SpeedButton1->setAutoRaise(true);
    SpeedButton1->setAccessibleName(QStringLiteral("Browse"));
    SpeedButton1->setToolTip(QStringLiteral("Browse"));

    TimerGroup = new Options::RadioGroup(QStringLiteral("Timer"),
        { QStringLiteral("Timer On"), QStringLiteral("Timer Off") }, TabSheet3);
    TimerGroup->setGeometry(12, 12, 301, 97);
    Label2 = new QLabel(QStringLiteral("Deafault Time (min):"), TabSheet3);
    Label2->move(14, 129);
    Label2->adjustSize();
    SpinEdit1 = new SpinEdit(TabSheet3);
    SpinEdit1->setRange(1, 9000);
    SpinEdit1->setGeometry(144, 123, 169, 26);
    Label2->setBuddy(SpinEdit1);

    BitBtn1 = new QPushButton(QStringLiteral("OK"), ClientArea);
    BitBtn1->setGeometry(248, 325, 83, 29);
    BitBtn1->setDefault(true);
    BitBtn1->setIcon(style()->standardIcon(QStyle::SP_DialogOkButton));

    // The names are set after construction, in one place, so that the controls can be found by
    // name.
    const std::pair<QObject*, const char*> named[] = { { ClientArea, "ClientArea" },
        { GroupBox1, "GroupBox1" }, { ListBox1, "ListBox1" }, { Panel1, "Panel1" },
        { BitBtn3, "BitBtn3" }, { PageControl1, "PageControl1" }, { TabSheet1, "TabSheet1" },
        { TabSheet2, "TabSheet2" }, { TabSheet3, "TabSheet3" }, { LearnBtnGroup, "LearnBtnGroup" },
        { CalcBtnGroup, "CalcBtnGroup" }, { TimerGroup, "TimerGroup" }, { Label1, "Label1" },
        { Edit1, "Edit1" }, { SpeedButton1, "SpeedButton1" }, { Label2, "Label2" },
        { SpinEdit1, "SpinEdit1" }, { Panel2, "Panel2" }, { BitBtn1, "BitBtn1" } };
    for (const auto& [object, name] : named)
        object->setObjectName(QString::fromLatin1(name));

    connect(ListBox1, &QListWidget::currentRowChanged, this, &TOptionsForm::ListBox1Click);
    connect(BitBtn3, &QPushButton::clicked, this, &TOptionsForm::BitBtn3Click);
    connect(LearnBtnGroup, &Options::RadioGroup::clicked, this, &TOptionsForm::LearnBtnGroupClick);
    connect(CalcBtnGroup, &Options::RadioGroup::clicked, this, &TOptionsForm::CalcBtnGroupClick);
    connect(TimerGroup, &Options::RadioGroup::clicked, this, &TOptionsForm::TimerGroupClick);
    connect(SpeedButton1, &QToolButton::clicked, this, &TOptionsForm::SpeedButton1Click);
    // The result is set before the handler runs, so a failing handler still ends with OK.
    connect(BitBtn1, &QPushButton::clicked, this, [this] {
        setResult(QDialog::Accepted);
        hide();
        BitBtn1Click();
        done(QDialog::Accepted);
    });
}

void TOptionsForm::setFontControls(QWidget* question, QWidget* answers, QWidget* explanation)
{
    // Index 0 is the question, 1 the answers and 2 the explanation, in the same order as the rows
    // of ListBox1.
    m_fontControls = { question, answers, explanation };
}

QWidget* TOptionsForm::fontControl(int index) const
{
    // Gives null for a row outside 0..2 and for any control not yet set; callers then do nothing.
    return index >= 0 && index < int(m_fontControls.size()) ? m_fontControls[size_t(index)]
                                                            : nullptr;
}

void TOptionsForm::setPlatformDialogs(Options::PlatformDialogs* dialogs)
{
    m_dialogs = dialogs;
}

Options::PlatformDialogs& TOptionsForm::dialogs() const
{
    // Falls back to PlatformDialogs::system() when none has been set.
    return m_dialogs ? *m_dialogs : Options::PlatformDialogs::system();
}

void TOptionsForm::showEvent(QShowEvent* event)
{
    // Enter means OK at every showing, whichever button last had the default role.
    BitBtn1->setDefault(true);
    QDialog::showEvent(event);
    // Centred on the available area of the primary screen; without a primary screen the position
    // is left as it is.
    if (QScreen* screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());
    FormActivate();
}

void TOptionsForm::FormActivate()
{
    ListBox1->setCurrentRow(0);
    // Called directly because setCurrentRow(0) emits no signal when row 0 is already current, and
    // the example would then show a font from an earlier showing.
    ListBox1Click();
}

void TOptionsForm::ListBox1Click()
{
    const int row = ListBox1->currentRow();
    const QWidget* control = fontControl(row);
    // With no current row or no control for it, the example keeps its previous text and font.
    if (!control)
        return;
    Panel1->setText(ListBox1->item(row)->text());
    Options::setLiveFont(Panel1, Options::liveFont(control), Options::liveColor(control));
}

void TOptionsForm::BitBtn3Click()
{
    // The example already carries the chosen control's font and colour (ListBox1Click copied
    // them), so the dialog starts from those.
    QFont font = Options::liveFont(Panel1);
    QColor color = Options::liveColor(Panel1);
    if (dialogs().chooseFont(font, color, this)) {
        if (QWidget* control = fontControl(ListBox1->currentRow())) {
            Options::setLiveFont(control, font, color);
            // The item on the test window is laid out again for the new letters.
            TTestForm* test = forms().TestForm;
            if (test && test->isAncestorOf(control))
                test->ShowItem();
        }
    }
    // The example is refreshed from the control, so it shows what the control actually took, even
    // when the dialog was cancelled.
    ListBox1Click();
}

void TOptionsForm::LearnBtnGroupClick()
{
    // Choice 0 is "show" or "on" in all three groups, so a choice of -1 (none) reads as false.
    PendingLearn = LearnBtnGroup->itemIndex() == 0;
}

void TOptionsForm::CalcBtnGroupClick()
{
    PendingCalc = CalcBtnGroup->itemIndex() == 0;
}

void TOptionsForm::TimerGroupClick()
{
    PendingTimer = TimerGroup->itemIndex() == 0;
}

void TOptionsForm::SpeedButton1Click()
{
    const QString path = dialogs().chooseProgram(Edit1->text(), this);
    // An empty result, for example from a cancel, leaves the typed path unchanged.
    if (!path.isEmpty())
        Edit1->setText(path);
}

void TOptionsForm::BitBtn1Click()
{
    PendingTime = SpinEdit1->takenValue();
    // The value is put back into the box, so the box shows the number that is stored.
    SpinEdit1->setValue(PendingTime);
    PendingPath = Edit1->text();
    TTestForm* test = forms().TestForm;
    // The pending values are kept even when there is no test form; only its settings are left
    // alone.
    if (!test)
        return;
    ::Settings& settings = test->Settings;
    // Each setting is written, and its control updated, only when it differs. So pressing OK with
    // nothing changed does not restart the exam clock and does not hand the same path to the
    // button again.
    if (PendingLearn != settings.ShowLearnBtn) {
        settings.ShowLearnBtn = PendingLearn;
        test->LearnButton->setVisible(PendingLearn);
    }
    if (PendingTimer != settings.TimerOn) {
        settings.TimerOn = PendingTimer;
        test->StartExamClock();
    }
    if (PendingCalc != settings.ShowCalcBtn) {
        settings.ShowCalcBtn = PendingCalc;
        test->CalcButton->setVisible(PendingCalc);
    }
    if (PendingTime != settings.DefaultTime)
        settings.DefaultTime = PendingTime;
    if (PendingPath != settings.CalcPath) {
        settings.CalcPath = PendingPath;
        // A refused path is reported by the error box; the button keeps its program.
        test->CalcButton->setCommandLine(PendingPath);
    }
}
