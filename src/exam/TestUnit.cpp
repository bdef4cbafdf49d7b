/*
 * Builds and runs the main exam window. The window has a header strip with the title, examinee and
 * clock labels, and a white client panel that holds either the welcome panel (practice-exam
 * buttons) or the scrollable item area (question, six choices, explanation). Below them is a bar
 * of navigation and grading buttons. The constructor names the three tables, builds the panels,
 * menus and clock, wires the signal groups and tab order, and calls FormCreate last; FormCreate
 * loads settings, sets up the calculator button and shows the welcome look. ExamControls,
 * ReviewControls and showWelcomeLook switch which header labels, panels and menus are shown or
 * enabled. Item states sit in a file-wide list reached through itemStates() and filled by
 * InitItemStates.
 */
#include "TestUnit.h"

#include "app/AboutUnit.h"
#include "app/Forms.h"
#include "app/KorvaneApplication.h"
#include "app/MainUnit.h"
#include "exam/ExamClock.h"
#include "exam/RunBtn.h"
#include "grading/ItemPrinting.h"
#include "settings/SettingsStore.h"
#include "settings/SystemDirs.h"
#include "store/AppError.h"
#include "toolkit/MessageBoxes.h"
#include "store/ProgramDir.h"
#include "store/Table.h"
#include "store/TableSession.h"
#include "toolkit/Accel.h"
#include "toolkit/Fonts.h"
#include "toolkit/OutlinedLabel.h"
#include "toolkit/Panel.h"
#include "toolkit/ShadeButton.h"

#include <QAction>
#include <QButtonGroup>
#include <QCheckBox>
#include <QCloseEvent>
#include <QFileInfo>
#include <QLabel>
#include <QMenuBar>
#include <QMouseEvent>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>

namespace {
// Named colours used by the header texts, the welcome captions and the shade buttons.
const QColor clNavy(0x00, 0x00, 0x80);
const QColor clPurple(0x80, 0x00, 0x80);
const QColor clBlue(0x00, 0x00, 0xFF);
const QColor clAqua(0x00, 0xFF, 0xFF);
const QColor clLime(0x00, 0xFF, 0x00);
// The header strip behind the white and light grey texts, dark enough for both to read.
const QColor HeaderColor(0x35, 0x5A, 0x8C);

// Design size of the client panels, from which anchored controls keep their distances.
constexpr int DesignClientWidth = 724;

// One state per record of the current set, at index record number less one; it lives outside any
// window and is reached through itemStates().
ItemStates g_itemStates;
// Static, so every instance shares it; the constructor's FormCreate calls LoadSettings, so
// setSettingsFile must be called before the window is made for the path to take effect.
QString g_settingsFile;

// The 13-pixel Verdana of every header label, bold or regular.
QFont verdana(bool bold)
{
    return Fonts::pixelFont(QStringLiteral("Verdana"), 13, bold);
}

// Autofill is needed with the palette change, or the window colour is not painted and the parent's
// background shows through.
void setBackgroundColor(QWidget* w, const QColor& c)
{
    QPalette pal = w->palette();
    pal.setColor(QPalette::Window, c);
    w->setPalette(pal);
    w->setAutoFillBackground(true);
}

// Changes only the text colour; the background stays as it was.
void setTextColor(QWidget* w, const QColor& c)
{
    QPalette pal = w->palette();
    pal.setColor(QPalette::WindowText, c);
    w->setPalette(pal);
}
} // namespace

ItemStates& itemStates()
{
    return g_itemStates;
}

TTestForm::TTestForm(QWidget* parent)
    : QMainWindow(parent)
{
    Forms::recordCreation("TTestForm");
    setObjectName(QStringLiteral("TestForm"));
    setFont(Fonts::pixelFont(QStringLiteral("MS Sans Serif"), 11));
    setMinimumSize(732 - 8, 502 - 30); // the outer minimum of 732 x 502, less a typical frame

    // The tables are only named here, not opened; FormResize tests dtCurrentSet->isOpen() before
    // it shows an item.
    dtQSet = new Table(this);
    dtQSet->setObjectName(QStringLiteral("dtQSet"));
    dtQSet->setTableName(QStringLiteral("korvane.DAT"));
    dtCurrentSet = new Table(this);
    dtCurrentSet->setObjectName(QStringLiteral("dtCurrentSet"));
    dtCurrentSet->setTableName(QStringLiteral("ces.DAT"));
    dtUserSet = new Table(this);
    dtUserSet->setObjectName(QStringLiteral("dtUserSet"));
    dtUserSet->setTableName(QStringLiteral("korvaneusr.DAT"));

    auto* central = new QWidget(this);
    auto* layout = new QVBoxLayout(central);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    // The header and button bar are built parentless and reparented by addWidget below;
    // buildItemArea and buildWelcomePanel must run before ScrollBox1 and Panel4 are added, since
    // those pointers are only set there.
    buildHeader();
    Panel3 = new QFrame(central);
    Panel3->setObjectName(QStringLiteral("Panel3"));
    Panel3->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    Panel3->setLineWidth(1);
    Panel3->setAutoFillBackground(true);
    QPalette white = Panel3->palette();
    white.setColor(QPalette::Window, Qt::white);
    Panel3->setPalette(white);
    auto* clientLayout = new QVBoxLayout(Panel3);
    clientLayout->setContentsMargins(1, 1, 1, 1);
    clientLayout->setSpacing(0);
    buildItemArea();
    buildWelcomePanel();
    clientLayout->addWidget(ScrollBox1);
    clientLayout->addWidget(Panel4);
    buildButtonBar();
    layout->addWidget(Panel1);
    // Stretch 1 gives all extra height to the client panel; the header (45) and the bar (41) have
    // fixed heights.
    layout->addWidget(Panel3, 1);
    layout->addWidget(Panel2);
    setCentralWidget(central);
    buildMenus();
    // The connect groups come after every widget, action and the clock have been made.
    Timer1 = new ExamClock(this);
    Timer1->setObjectName(QStringLiteral("Timer1"));
    connectExamChoices();
    connectItemControls();
    connectEndings();
    connectReviewAndNotes();
    connectPrinting();
    // Tab follows the screen: the mark box, the item from the top down, then the buttons below.
    QWidgetList tabOrder { MarkBox, ScrollBox1, ExhBtnA, ExhBtnB, CalcButton };
    // Each choice adds its radio button and then its check box; Tab passes over hidden widgets, so
    // one chain serves whichever kind an item shows.
    for (size_t i = 0; i < 6; ++i)
        tabOrder << RadioButtons[i] << CheckBoxes[i];
    for (ShadeButton* b : fcShapeBtns)
        tabOrder << b;
    tabOrder << AllQBtn << RandomBtn << UserBtn << PrevButton << NextButton << LearnButton
             << Button1 << NoteButton << GradeButton << Button3;
    // Links each widget to the next, so n widgets get n - 1 links.
    for (qsizetype i = 1; i < tabOrder.size(); ++i)
        setTabOrder(tabOrder[i - 1], tabOrder[i]);

    // FormCreate comes last because it applies settings to widgets built above: LearnButton,
    // CalcButton and the item fonts.
    FormCreate();
}

TTestForm::~TTestForm() = default;

void TTestForm::buildHeader()
{
    Panel1 = new Panel(nullptr, QSize(DesignClientWidth, 45));
    Panel1->setObjectName(QStringLiteral("Panel1"));
    Panel1->setFixedHeight(45);
    Panel1->setBackground(HeaderColor);
    Panel1->setEdgeLines(true, false);

    fcLabel1 = new OutlinedLabel(QString::fromLatin1(KorvaneApplication::Title));
    fcLabel1->setObjectName(QStringLiteral("fcLabel1"));
    fcLabel1->setFont(Fonts::pixelFont(QStringLiteral("Arial"), 19, true, true));
    fcLabel1->setTextColor(Qt::white);
    fcLabel1->setShadowOffset(2);
    fcLabel1->setAlignment(Qt::AlignCenter);
    // Anchored on all four sides, the title stretches with the strip and stays centred in it.
    Panel1->place(fcLabel1, QRect(0, 2, DesignClientWidth, 43), Panel::Left | Panel::Right | Panel::Top | Panel::Bottom);

    Label1 = new OutlinedLabel(QString());
    Label1->setObjectName(QStringLiteral("Label1"));
    Label1->setFont(verdana(true));
    Label1->setOutlined(false);
    Label1->setShadowOffset(1);
    Label1->setShadowColor(Qt::black);
    Panel1->place(Label1, QRect(4, 4, 118, 17));

    Label2 = new QLabel;
    Label2->setObjectName(QStringLiteral("Label2"));
    Label2->setFont(verdana(false));
    setTextColor(Label2, Qt::white);
    Panel1->place(Label2, QRect(124, 4, 240, 17));

    Label3 = new QLabel;
    Label3->setObjectName(QStringLiteral("Label3"));
    Label3->setFont(verdana(true));
    Label3->setAlignment(Qt::AlignRight | Qt::AlignTop);
    setTextColor(Label3, QColor(0xD4, 0xD4, 0xD4));
    // Right-anchored with a gap of 3 (724 - 521 - 200) to the right edge at the design width.
    Panel1->place(Label3, QRect(521, 4, 200, 16), Panel::Right | Panel::Top);

    TimeLabel = new OutlinedLabel(QString());
    TimeLabel->setObjectName(QStringLiteral("TimeLabel"));
    TimeLabel->setFont(verdana(true));
    TimeLabel->setOutlined(false);
    TimeLabel->setShadowOffset(1);
    TimeLabel->setShadowColor(Qt::black);
    TimeLabel->setAlignment(Qt::AlignRight | Qt::AlignTop);
    // Read out when asked, never announced: the clock changes every second.
    Accel::setQuietLabel(TimeLabel, QStringLiteral("Time left"));
    // Ends at 719, 5 short of the right edge; ReviewLabel takes the space just below it in review.
    Panel1->place(TimeLabel, QRect(619, 24, 100, 17), Panel::Right | Panel::Top);

    MarkBox = new QCheckBox(QStringLiteral("&Mark this item"));
    MarkBox->setObjectName(QStringLiteral("MarkBox"));
    MarkBox->setFont(verdana(true));
    setTextColor(MarkBox, Qt::black);
    MarkBox->setAutoFillBackground(true);
    Panel1->place(MarkBox, QRect(4, 24, 161, 17));

    CorrectLabel = new OutlinedLabel(QString());
    CorrectLabel->setObjectName(QStringLiteral("CorrectLabel"));
    CorrectLabel->setFont(verdana(true));
    CorrectLabel->setOutlined(false);
    CorrectLabel->setShadowOffset(1);
    CorrectLabel->setShadowColor(Qt::white);
    CorrectLabel->setTextColor(clBlue);
    // The verdict sits in the mark box's slot on a light field of its own, readable on the header.
    CorrectLabel->setIndent(3);
    setBackgroundColor(CorrectLabel, Qt::white);
    // ExamControls shows the mark box and hides the verdict; ReviewControls does the reverse.
    Panel1->place(CorrectLabel, QRect(4, 24, 161, 17));

    ReviewLabel = new QLabel(QStringLiteral("Review items"));
    ReviewLabel->setObjectName(QStringLiteral("ReviewLabel"));
    ReviewLabel->setFont(verdana(true));
    ReviewLabel->setAlignment(Qt::AlignRight | Qt::AlignTop);
    setTextColor(ReviewLabel, clNavy);
    setBackgroundColor(ReviewLabel, Qt::white);
    // Anchored to the bottom, unlike TimeLabel; ReviewControls hides TimeLabel when it shows this
    // label.
    Panel1->place(ReviewLabel, QRect(623, 24, 97, 16), Panel::Right | Panel::Bottom);
}

void TTestForm::buildButtonBar()
{
    Panel2 = new Panel(nullptr, QSize(DesignClientWidth, 41));
    Panel2->setObjectName(QStringLiteral("Panel2"));
    Panel2->setFixedHeight(41);
    const QFont buttonFont = Fonts::pixelFont(QStringLiteral("MS Sans Serif"), 13);
    // Every bar button sits at y 8 with height 29, which leaves 4 pixels below it in the 41-pixel
    // bar.
    auto make = [&](const char* name, const QString& caption, int x, int w, int anchors) {
        auto* b = new QPushButton(caption);
        b->setObjectName(QString::fromLatin1(name));
        b->setFont(buttonFont);
        b->setAutoDefault(false);
        Panel2->place(b, QRect(x, 8, w, 29), anchors);
        return b;
    };
    // Previous through Note keep their distance to the left edge, and Grade Now and Exit Exam to
    // the right, so the gap between the two groups grows with the window.
    const int leftBottom = Panel::Left | Panel::Bottom;
    const int rightBottom = Panel::Right | Panel::Bottom;
    PrevButton = make("PrevButton", QStringLiteral("&< Previous Item"), 4, 101, leftBottom);
    NextButton = make("NextButton", QStringLiteral("Next Item &>"), 108, 101, leftBottom);
    LearnButton = make("LearnButton", QStringLiteral("&Learn Now"), 224, 93, leftBottom);
    Button1 = make("Button1", QStringLiteral("Items &Review"), 320, 93, leftBottom);
    NoteButton = make("NoteButton", QStringLiteral("&Note"), 416, 93, leftBottom);
    GradeButton = make("GradeButton", QStringLiteral("&Grade Now"), 533, 93, rightBottom);
    Button3 = make("Button3", QStringLiteral("E&xit Exam"), 629, 93, rightBottom);
    // The arrows of the captions are not words.
    PrevButton->setAccessibleName(QStringLiteral("Previous Item"));
    NextButton->setAccessibleName(QStringLiteral("Next Item"));
}

void TTestForm::buildItemArea()
{
    // Items scroll only up and down; with widgetResizable off, ItemArea keeps its own size (722 x
    // 371 to start) instead of following the viewport.
    ScrollBox1 = new QScrollArea;
    ScrollBox1->setObjectName(QStringLiteral("ScrollBox1"));
    ScrollBox1->setAccessibleName(QStringLiteral("Item"));
    ScrollBox1->setFrameShape(QFrame::NoFrame);
    ScrollBox1->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    ScrollBox1->setWidgetResizable(false);
    ScrollBox1->setFont(Fonts::pixelFont(QStringLiteral("MS Sans Serif"), 13));
    // The same white palette is given to ItemArea below, so no grey shows around a short item.
    QPalette white = ScrollBox1->palette();
    white.setColor(QPalette::Window, Qt::white);
    ScrollBox1->setPalette(white);
    ScrollBox1->setAutoFillBackground(true);

    ItemArea = new QWidget;
    ItemArea->setObjectName(QStringLiteral("ItemArea"));
    ItemArea->setPalette(white);
    ItemArea->setAutoFillBackground(true);
    ItemArea->resize(722, 371);

    QPanel = new QFrame(ItemArea);
    QPanel->setObjectName(QStringLiteral("QPanel"));
    QText = new QLabel(QPanel);
    QText->setObjectName(QStringLiteral("QText"));
    QText->setWordWrap(true);
    QText->setTextFormat(Qt::PlainText);
    QText->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    // The question can be selected and copied with the mouse but not edited.
    QText->setTextInteractionFlags(Qt::TextSelectableByMouse);

    Shape1 = new QFrame(ItemArea);
    Shape1->setObjectName(QStringLiteral("Shape1"));
    Shape1->setAutoFillBackground(true);
    QPalette blue = Shape1->palette();
    blue.setColor(QPalette::Window, clBlue);
    Shape1->setPalette(blue);

    ExhBtnA = new QPushButton(QStringLiteral("Exhibit &1"), ItemArea);
    ExhBtnA->setObjectName(QStringLiteral("ExhBtnA"));
    ExhBtnA->setGeometry(1, 0, 93, 25);
    ExhBtnB = new QPushButton(QStringLiteral("Exhibit &2"), ItemArea);
    ExhBtnB->setObjectName(QStringLiteral("ExhBtnB"));
    ExhBtnB->setGeometry(96, 0, 93, 25);
    CalcButton = new TddgRunButton(ItemArea);
    CalcButton->setObjectName(QStringLiteral("CalcButton"));
    // 684 + 37 puts the button's right edge at 721, one pixel inside the 722-wide area.
    CalcButton->setGeometry(684, 0, 37, 29);

    // Ids run from 1, so id n is choice letter n (a = 1); checkedId() returns -1 while nothing is
    // chosen.
    RadioGroup = new QButtonGroup(this);
    RadioGroup->setExclusive(true);
    // The ampersands make Alt+a to Alt+f select the choices.
    static const char* const captions[6] = { "&a.", "&b.", "&c.", "&d.", "&e.", "&f." };
    for (int i = 0; i < 6; ++i) {
        // A word-wrapping choice text on an opaque field; a click on it acts on its choice.
        auto* label = new QLabel(ItemArea);
        label->setObjectName(QStringLiteral("ALabel%1").arg(i + 1));
        label->setWordWrap(true);
        label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
        label->setTextFormat(Qt::PlainText);
        setBackgroundColor(label, Qt::white);
        ALabels[i] = label;
        // A choice's radio button and check box are both made at x 40, left of its label at x 80;
        // y is left at 0 here.
        auto* radio = new QRadioButton(QString::fromLatin1(captions[i]), ItemArea);
        radio->setObjectName(QStringLiteral("RadioButton%1").arg(i + 1));
        radio->resize(38, 17);
        radio->move(40, 0);
        RadioGroup->addButton(radio, i + 1);
        RadioButtons[i] = radio;
        auto* check = new QCheckBox(QString::fromLatin1(captions[i]), ItemArea);
        check->setObjectName(QStringLiteral("CheckBox%1").arg(i + 1));
        check->resize(38, 17);
        check->move(40, 0);
        CheckBoxes[i] = check;
        label->move(80, 0);
    }
    ExpText = new QLabel(ItemArea);
    ExpText->setObjectName(QStringLiteral("ExpText"));
    ExpText->setWordWrap(true);
    ExpText->setTextFormat(Qt::PlainText);
    ExpText->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    ExpText->setTextInteractionFlags(Qt::TextSelectableByMouse);
    ExpText->move(8, 0);
    // The explanation starts hidden.
    ExpText->hide();

    // Set after its children exist; ItemArea keeps the 722 x 371 given above.
    ScrollBox1->setWidget(ItemArea);
}

void TTestForm::buildWelcomePanel()
{
    // Same size as ItemArea, whose slot in the client layout it shares; showWelcomeLook shows this
    // panel and ExamControls shows the item area instead.
    Panel4 = new Panel(nullptr, QSize(722, 371));
    Panel4->setObjectName(QStringLiteral("Panel4"));
    Panel4->setBackground(Qt::white);

    fcLabel3 = new OutlinedLabel(
        QStringLiteral("Exam VN0-410\nNetworked Server Administration: Practice Exams"));
    fcLabel3->setObjectName(QStringLiteral("fcLabel3"));
    fcLabel3->setFont(Fonts::pixelFont(QStringLiteral("Arial"), 16, true, true));
    fcLabel3->setTextColor(clAqua);
    fcLabel3->setShadowOffset(1);
    fcLabel3->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    fcLabel3->setWordWrap(true);
    Panel4->place(fcLabel3, QRect(0, 17, 722, 42), Panel::Left | Panel::Right | Panel::Top);

    Panel5 = new Panel(nullptr, QSize(722, 86));
    Panel5->setObjectName(QStringLiteral("Panel5"));
    Panel5->setBackground(Qt::white);
    Panel4->place(Panel5, QRect(0, 66, 722, 86), Panel::Left | Panel::Right | Panel::Top);
    Panel5Caption = new OutlinedLabel(QStringLiteral("Please select the practice exam you want to begin."));
    Panel5Caption->setObjectName(QStringLiteral("Panel5Caption"));
    Panel5Caption->setFont(Fonts::pixelFont(QStringLiteral("Arial"), 15, true, true));
    Panel5Caption->setTextColor(clLime);
    Panel5Caption->setShadowOffset(0);
    Panel5Caption->setAlignment(Qt::AlignCenter);
    Panel5->place(Panel5Caption, QRect(5, 10, 712, 24), Panel::Left | Panel::Right | Panel::Top);

    const QFont buttonFont = Fonts::pixelFont(QStringLiteral("MS Sans Serif"), 13, true);
    // Seven round buttons, A to G; each x is left at 0 for LayoutWelcomeButtons to set.
    for (int i = 0; i < 7; ++i) {
        const QString caption = QStringLiteral("&") + QChar(u'A' + i);
        auto* b = new ShadeButton(caption, clPurple, Panel5);
        b->setObjectName(QStringLiteral("fcShapeBtn%1").arg(i + 1));
        b->setShape(ShadeButton::Ellipse);
        b->setFont(buttonFont);
        b->setAccessibleName(QStringLiteral("Practice Exam ") + QChar(u'A' + i));
        b->setGeometry(0, i == 6 ? 44 : 45, 30, 30);
        fcShapeBtns[i] = b;
    }
    // The three wide buttons share y 156 in Panel4; LayoutWelcomeButtons sets their x.
    auto wide = [&](const char* name, const QString& caption) {
        auto* b = new ShadeButton(caption, clNavy, Panel4);
        b->setObjectName(QString::fromLatin1(name));
        b->setFont(Fonts::pixelFont(QStringLiteral("MS Sans Serif"), 13));
        b->setGeometry(0, 156, 109, 30);
        return b;
    };
    AllQBtn = wide("AllQBtn", QStringLiteral("All &Questions"));
    RandomBtn = wide("RandomBtn", QStringLiteral("&Random Exam"));
    UserBtn = wide("UserBtn", QStringLiteral("&User Exam"));
}

void TTestForm::buildMenus()
{
    File1 = menuBar()->addMenu(QStringLiteral("&File"));
    Options1 = File1->addAction(QStringLiteral("&Options..."));
    connect(Options1, &QAction::triggered, this, &TTestForm::Preferences1Click);
    Print2 = File1->addAction(QStringLiteral("Print all items in this exam"));
    Print1 = File1->addAction(QStringLiteral("&Print this item"));
    File1->addSeparator();
    Exit1 = File1->addAction(QStringLiteral("E&xit"));
    connect(Exit1, &QAction::triggered, this, &TTestForm::Exit1Click);

    N21 = menuBar()->addMenu(QStringLiteral("Exa&ms"));
    N21->setObjectName(QStringLiteral("N21"));
    for (int i = 0; i < 6; ++i)
        Actions[i] = N21->addAction(QStringLiteral("Practice Exam &") + QChar(u'A' + i));
    Actions[6] = N21->addAction(QStringLiteral("Practice Exam&G"));
    N21->addSeparator();
    AllQAct = N21->addAction(QStringLiteral("&Take All &Questions"));
    RandAct = N21->addAction(QStringLiteral("&Random Exam"));
    UserAct = N21->addAction(QStringLiteral("&User Exam"));
    N21->addSeparator();
    ProgressAct = N21->addAction(QStringLiteral("My &Progress..."));
    connect(ProgressAct, &QAction::triggered, this, &TTestForm::ProgressActExecute);
    WeakAct = N21->addAction(QStringLiteral("&Weak Areas Exam..."));
    connect(WeakAct, &QAction::triggered, this, &TTestForm::WeakActExecute);
    // The welcome buttons only trigger the matching menu actions, so a choice runs the same code
    // from the button or from the menu.
    for (int i = 0; i < 7; ++i)
        connect(fcShapeBtns[i], &QAbstractButton::clicked, Actions[i], &QAction::trigger);
    connect(AllQBtn, &QAbstractButton::clicked, AllQAct, &QAction::trigger);
    connect(RandomBtn, &QAbstractButton::clicked, RandAct, &QAction::trigger);
    connect(UserBtn, &QAbstractButton::clicked, UserAct, &QAction::trigger);

    Help1 = menuBar()->addMenu(QStringLiteral("&Help"));
    About1 = Help1->addAction(QStringLiteral("Ab&out"));
    connect(About1, &QAction::triggered, this, &TTestForm::About1Click);
}

void TTestForm::FormCreate()
{
    // Time texts are formatted by the exam clock as hours, minutes and seconds with no AM or PM
    // marker, so there is no designator to blank out here.
    TableSession::instance().addPassword(TableSession::deploymentPassword(ProgramDir::path()));
    setWindowState(Qt::WindowMaximized);
    setWindowTitle(QString::fromLatin1(KorvaneApplication::Title));
    SessionMode = NoExam;
    // WindowsDir has to be set before LoadSettings, which passes it to the settings store.
    WindowsDir = SystemDirs::windowsDir().left(260);
    // Also applies the item fonts, so it needs the item area built first.
    LoadSettings();
    LearnButton->setVisible(Settings.ShowLearnBtn);
    // The calculator button: a program that cannot be found hides the button for this run; one
    // that is refused is reported and leaves the button as it is.
    if (QFileInfo(Settings.CalcPath).isFile()) {
        // When the path is refused, ShowCalcBtn is not applied, so the button keeps its drawn icon
        // and stays as built.
        try {
            CalcButton->setCommandLine(Settings.CalcPath);
            CalcButton->setVisible(Settings.ShowCalcBtn);
        } catch (const AppError& e) {
            MessageBoxes::showError(e.text());
        }
    } else {
        CalcButton->hide();
        // Clears the flag in memory so the rest of this run treats the calculator as off.
        Settings.ShowCalcBtn = false;
    }
    showWelcomeLook();
}

void TTestForm::setSettingsFile(const QString& path)
{
    g_settingsFile = path;
}

QString TTestForm::settingsFile()
{
    return g_settingsFile;
}

void TTestForm::LoadSettings()
{
    const SettingsStore store(g_settingsFile);
    Settings = store.load(WindowsDir);
    ApplyFonts();
}

void TTestForm::ApplyFonts()
{
    const QFont design = Fonts::pixelFont(QStringLiteral("MS Sans Serif"), 13);
    // Each setting starts from 13-pixel MS Sans Serif in black before applyFontSetting changes it;
    // the colour goes into WindowText, ButtonText and Text so labels, radio buttons and check
    // boxes all take it.
    auto apply = [&](QWidget* w, const FontSetting& setting) {
        QFont font = design;
        QColor color = Qt::black;
        FontSettings::applyFontSetting(font, color, setting);
        w->setFont(font);
        QPalette pal = w->palette();
        pal.setColor(QPalette::WindowText, color);
        pal.setColor(QPalette::ButtonText, color);
        pal.setColor(QPalette::Text, color);
        w->setPalette(pal);
    };
    // Children of ScrollBox1 inherit this font and palette unless given their own, so the choices
    // follow the answers font while QText and ExpText get their own settings next.
    apply(ScrollBox1, Settings.AnswersFont);
    apply(QText, Settings.QuestionFont);
    apply(ExpText, Settings.ExplanationFont);
}

void TTestForm::showWelcomeLook()
{
    // Only the title stays in the header on the welcome look.
    for (QWidget* w : std::initializer_list<QWidget*> { Label1, Label2, Label3, TimeLabel, MarkBox,
                                                        CorrectLabel, ReviewLabel })
        w->hide();
    fcLabel1->show();
    Panel2->hide();
    ScrollBox1->hide();
    Panel4->show();
    Print1->setEnabled(false);
    Print2->setEnabled(false);
    // Both the menu and its menu-bar entry are enabled; ExamControls disables both, so no other
    // exam can be chosen while one is running.
    N21->setEnabled(true);
    N21->menuAction()->setEnabled(true);
}

void TTestForm::ExamControls()
{
    Panel4->hide();
    ScrollBox1->show();
    ScrollBox1->setEnabled(true);
    Panel2->show();
    fcLabel1->hide();
    for (QWidget* w : std::initializer_list<QWidget*> { Label1, Label2, MarkBox, Label3, TimeLabel })
        w->show();
    ReviewLabel->hide();
    CorrectLabel->hide();
    GradeButton->setText(QStringLiteral("Grade Now"));
    N21->setEnabled(false);
    N21->menuAction()->setEnabled(false);
    Print1->setEnabled(true);
    Print2->setEnabled(true);
    LearnButton->setEnabled(true);
}

void TTestForm::ReviewControls()
{
    MarkBox->hide();
    TimeLabel->hide();
    LearnButton->setEnabled(false);
    CorrectLabel->show();
    ReviewLabel->show();
}

void TTestForm::InitItemStates()
{
    // The start time is read from the exam clock's wall clock.
    ExamStarted = Timer1->wallClock()->now();
    dtCurrentSet->first();
    ItemStates& states = g_itemStates;
    // One default state per record; the first() before recordCount() only moves the cursor.
    states.resize(dtCurrentSet->recordCount());
    dtCurrentSet->first();
    while (!dtCurrentSet->eof()) {
        const int n = dtCurrentSet->recNo();
        // Record numbers outside 1 .. size are passed over, so a numbering gap cannot write past
        // the list.
        if (n >= 1 && n <= states.size()) {
            ItemState s;
            s.Section = qint32(dtCurrentSet->asInteger(QStringLiteral("Q_SECT")));
            states[n - 1] = s;
        }
        // If next() leaves the record number unchanged, the loop stops, so a table whose eof()
        // never turns true cannot loop forever.
        const int before = dtCurrentSet->recNo();
        dtCurrentSet->next();
        if (dtCurrentSet->recNo() == before)
            break;
    }
}

void TTestForm::LayoutWelcomeButtons()
{
    // Centres on the window's outer width; with W = 1024 and buttons 30 wide, left = (1024 - 210 -
    // 42) / 2 = 386, and each next button starts 6 after the previous one ends (386, 422, …, 602).
    const qreal W = frameGeometry().width();
    const int w1 = fcShapeBtns[0]->width();
    int left = qRound(std::nearbyint((W - 7 * w1 - 42) / 2.0));
    fcShapeBtns[0]->move(left, fcShapeBtns[0]->y());
    for (int i = 1; i < 7; ++i) {
        left = fcShapeBtns[i - 1]->x() + fcShapeBtns[i - 1]->width() + 6;
        fcShapeBtns[i]->move(left, fcShapeBtns[i]->y());
    }
    const int wa = AllQBtn->width();
    // nearbyint rounds half to even by default: with W = 1024 and width 109, (1024 - 327 - 12) / 2
    // = 342.5 gives 342, then 457 and 572.
    AllQBtn->move(int(std::nearbyint((W - 3 * wa - 12) / 2.0)), AllQBtn->y());
    RandomBtn->move(AllQBtn->x() + AllQBtn->width() + 6, RandomBtn->y());
    UserBtn->move(RandomBtn->x() + RandomBtn->width() + 6, UserBtn->y());
}

void TTestForm::FormResize()
{
    // The header, the buttons and the answer key stay as they are: what Learn Now revealed stays.
    if (dtCurrentSet->isOpen())
        ShowItem();
    // isVisibleTo(this) is true when the panel would show with the window, even before the window
    // is shown, so the first resize already lays out the buttons.
    if (Panel4->isVisibleTo(this))
        LayoutWelcomeButtons();
}

void TTestForm::resizeEvent(QResizeEvent* event)
{
    QMainWindow::resizeEvent(event);
    // Runs after the base class so the new geometry is already in place.
    FormResize();
}

void TTestForm::About1Click()
{
    // Opens the shared about box and waits until it is closed.
    forms().AboutForm->exec();
}
