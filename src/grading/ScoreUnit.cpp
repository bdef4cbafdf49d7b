/*
 * Builds the modal score dialog shown after grading: a fixed 582 by 437 window stacked from a
 * title strip, the total chart with its score line, a scrolling section chart and a row of three
 * buttons. The constructor only lays out and styles these widgets; it adds no bars and sets no
 * score text. View Answers puts the test window into answer review and closes with
 * ViewAnswersResult. Print Report hands off to the ScoreReport and leaves the window open. Exit
 * Exam asks first, then closes the current exam and ends with ExitExamResult. Because reject() is
 * emptied, these two buttons are the only way the dialog ends.
 */
#include "ScoreUnit.h"

#include "app/Forms.h"
#include "exam/ExamState.h"
#include "exam/TestUnit.h"
#include "grading/ScoreReport.h"
#include "store/Table.h"
#include "toolkit/BarChart.h"
#include "toolkit/Fonts.h"
#include "toolkit/MessageBoxes.h"
#include "toolkit/OutlinedLabel.h"
#include "toolkit/Panel.h"

#include <QLabel>
#include <QPushButton>
#include <QScrollArea>

namespace {

// The four heights stack down the window: 33 for the title, 184 for the total, then the scroll
// area, then 40 for the buttons, which leaves 437 - 33 - 184 - 40 = 180 pixels for the section
// chart.
constexpr int ClientWidth = 582;
constexpr int ClientHeight = 437;
constexpr int TitleHeight = 33; // Panel1
constexpr int TotalHeight = 184; // Panel4
constexpr int ButtonsHeight = 40; // Panel14

const QColor clNavy(0, 0, 128);
const QColor clBlue(0, 0, 255);
// The title strip carries white text, so it gets the dark blue of the test window's header.
const QColor TitleStripColor(0x35, 0x5A, 0x8C);

QFont msSansSerif(int pixels, bool bold = false)
{
    return Fonts::pixelFont(QStringLiteral("MS Sans Serif"), pixels, bold);
}

// Gives the dialog its result at once and closes it when the handler ends, also when a step of
// the handler fails: the button's result holds whatever happens inside.
class ClosingWith {
public:
    // The result is set right away, so result() already gives the chosen code while the handler's
    // later steps run.
    ClosingWith(QDialog* dialog, int result)
        : m_dialog(dialog)
        , m_result(result)
    {
        m_dialog->setResult(result);
    }
    // done() hides the dialog and ends its exec() with this code; it runs as the handler's scope
    // unwinds, even if an exception leaves it.
    ~ClosingWith() { m_dialog->done(m_result); }
    // Copying is deleted so that done() can run only once for each guard.
    ClosingWith(const ClosingWith&) = delete;
    ClosingWith& operator=(const ClosingWith&) = delete;

private:
    QDialog* m_dialog;
    int m_result;
};

} // namespace

// With CustomizeWindowHint and no other title-bar hints besides WindowTitleHint, the frame shows a
// title but no close, minimise or maximise buttons.
TScoreForm::TScoreForm(QWidget* parent)
    : QDialog(parent,
        Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint
            | Qt::MSWindowsFixedSizeDialogHint)
    , ppReport1(std::make_unique<ScoreReport>())
{
    Forms::recordCreation("TScoreForm");
    setObjectName(QStringLiteral("ScoreForm"));
    setWindowTitle(QStringLiteral("Vantrel"));
    setFixedSize(ClientWidth, ClientHeight);
    setFont(msSansSerif(10));
    setModal(true);
    // The window colour is read here so that the section chart can later take the same background
    // as the dialog.
    const QColor face = palette().color(QPalette::Window);

    // Title strip.
    Panel1 = new Panel(this);
    Panel1->setObjectName(QStringLiteral("Panel1"));
    Panel1->setGeometry(0, 0, ClientWidth, TitleHeight);
    Panel1->setBackground(TitleStripColor);
    Panel1->setEdgeLines(false, true);
    fcLabel1 = new OutlinedLabel(QStringLiteral("Examination Score Report"), Panel1);
    fcLabel1->setObjectName(QStringLiteral("fcLabel1"));
    fcLabel1->setFont(Fonts::pixelFont(QStringLiteral("Arial"), 16, true, true));
    fcLabel1->setTextColor(Qt::white);
    fcLabel1->setOutlined(false);
    fcLabel1->setShadowOffset(1);
    fcLabel1->setShadowColor(Qt::black);
    fcLabel1->setAlignment(Qt::AlignCenter);
    fcLabel1->setGeometry(0, 0, ClientWidth, TitleHeight - 2);

    // The total result: chart above, score line below, inside a 5-pixel border.
    Panel4 = new Panel(this);
    Panel4->setObjectName(QStringLiteral("Panel4"));
    Panel4->setGeometry(0, TitleHeight, ClientWidth, TotalHeight);
    // The chart sits at y = 5 with a height of 184 - 10 - 32 = 142, and the score line starts at y
    // = 184 - 5 - 32 = 147, so the two meet with no gap; the label sits 4 pixels inside that line.
    const int inner = 5;
    const int lineHeight = 32;
    TotalChart = new BarChart(Panel4);
    TotalChart->setObjectName(QStringLiteral("TotalChart"));
    TotalChart->setGeometry(
        inner, inner, ClientWidth - 2 * inner, TotalHeight - 2 * inner - lineHeight);
    TotalChart->setAxisRange(0, 1000);
    TotalChart->setLabelStep(100);
    TotalChart->setBarPercent(90);
    TotalChart->setAxisFont(msSansSerif(13));
    TotalChart->setTitleFont(msSansSerif(13));
    TotalChart->setTitleColor(clNavy);
    TotalChart->setTitleAlignment(Qt::AlignHCenter);
    TotalChart->setTitleFramed(false);
    TotalChart->setBackground(Qt::white);
    TotalChart->setBorder(true);

    Panel2 = new Panel(Panel4);
    Panel2->setObjectName(QStringLiteral("Panel2"));
    Panel2->setGeometry(
        inner, TotalHeight - inner - lineHeight, ClientWidth - 2 * inner, lineHeight);
    Panel2->setEdgeLines(false, true);
    TotalLabel = new QLabel(Panel2);
    TotalLabel->setObjectName(QStringLiteral("TotalLabel"));
    TotalLabel->setFont(msSansSerif(13, true));
    TotalLabel->setAlignment(Qt::AlignCenter);
    TotalLabel->setGeometry(4, 4, ClientWidth - 2 * inner - 8, lineHeight - 8);

    // The section results fill the rest between the total and the buttons.
    ScrollBox1 = new QScrollArea(this);
    ScrollBox1->setObjectName(QStringLiteral("ScrollBox1"));
    ScrollBox1->setFrameShape(QFrame::NoFrame);
    ScrollBox1->setFocusPolicy(Qt::NoFocus);
    ScrollBox1->setWidgetResizable(true);
    ScrollBox1->setGeometry(0, TitleHeight + TotalHeight, ClientWidth,
        ClientHeight - TitleHeight - TotalHeight - ButtonsHeight);
    // Created with no parent; setWidget below gives it to the scroll area, which then owns it.
    Chart1 = new BarChart;
    Chart1->setObjectName(QStringLiteral("Chart1"));
    Chart1->setAxisRange(0, 100);
    Chart1->setLabelStep(10);
    Chart1->setBarPercent(80);
    Chart1->setAxisFont(msSansSerif(11));
    Chart1->setTitle(QStringLiteral(" Sections "));
    Chart1->setTitleAlignment(Qt::AlignLeft);
    Chart1->setTitleFont(Fonts::pixelFont(QStringLiteral("Arial"), 13, false, true));
    Chart1->setTitleColor(clBlue);
    Chart1->setTitleBackground(Qt::white);
    Chart1->setTitleFramed(true);
    Chart1->setBackground(face);
    Chart1->setBorder(false);
    ScrollBox1->setWidget(Chart1);

    // Buttons.
    Panel14 = new Panel(this, QSize(ClientWidth, ButtonsHeight));
    Panel14->setObjectName(QStringLiteral("Panel14"));
    Panel14->setGeometry(0, ClientHeight - ButtonsHeight, ClientWidth, ButtonsHeight);
    Panel14->setEdgeLines(true, false);
    BitBtn1 = new QPushButton(QStringLiteral("&View Answers"));
    BitBtn1->setObjectName(QStringLiteral("BitBtn1"));
    BitBtn2 = new QPushButton(QStringLiteral("&Print Report"));
    BitBtn2->setObjectName(QStringLiteral("BitBtn2"));
    BitBtn3 = new QPushButton(QStringLiteral("E&xit Exam"));
    BitBtn3->setObjectName(QStringLiteral("BitBtn3"));
    Panel14->place(BitBtn1, QRect(4, 8, 98, 30), Panel::Left | Panel::Bottom);
    Panel14->place(BitBtn2, QRect(108, 8, 98, 30), Panel::Left | Panel::Bottom);
    Panel14->place(BitBtn3, QRect(480, 8, 97, 30), Panel::Right | Panel::Bottom);
    for (QPushButton* button : { BitBtn1, BitBtn2, BitBtn3 })
        button->setFont(msSansSerif(13));
    BitBtn1->setDefault(true); // Enter acts as View Answers
    setTabOrder(BitBtn1, BitBtn2);
    setTabOrder(BitBtn2, BitBtn3);

    connect(BitBtn1, &QPushButton::clicked, this, &TScoreForm::BitBtn1Click);
    connect(BitBtn2, &QPushButton::clicked, this, &TScoreForm::BitBtn2Click);
    connect(BitBtn3, &QPushButton::clicked, this, &TScoreForm::BitBtn3Click);
}

TScoreForm::~TScoreForm() = default;

// Focus goes back to View Answers on every show, so Enter and Space act on that button first.
void TScoreForm::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    BitBtn1->setFocus(Qt::ActiveWindowFocusReason);
}

void TScoreForm::reject()
{
    // No close box: only View Answers and a confirmed Exit Exam leave the window.
}

// The guard is declared first so that it is destroyed last: the dialog closes only after every
// step below, or when one of them throws.
void TScoreForm::BitBtn1Click()
{
    const ClosingWith closing(this, ViewAnswersResult);
    TTestForm* test = forms().TestForm;
    test->SessionMode = AnswersShown;
    test->ReviewControls();
    test->LearnButton->setEnabled(false);
    // The item display was hidden at grading; item 1 is drawn into it with the answer key.
    test->ScrollBox1->show();
    test->dtCurrentSet->first();
}

// The returned flag is not used; print() reports its own failures, and the dialog stays open
// either way.
void TScoreForm::BitBtn2Click()
{
    ppReport1->print(this);
}

// Any answer other than Yes returns before the guard exists, so the window stays open with no
// result set.
void TScoreForm::BitBtn3Click()
{
    if (MessageBoxes::current().ask(QStringLiteral("Are you sure you wish to end this exam?"),
            MessageBoxes::Confirmation, MessageBoxes::Yes | MessageBoxes::No)
        != MessageBoxes::Yes)
        return;
    const ClosingWith closing(this, ExitExamResult);
    // The exam is closed while the dialog is still up; the dialog itself ends when the guard goes
    // out of scope.
    forms().TestForm->CloseCurrentExam();
}
