// The score window: what grading writes into it, and the ways out of it through its real buttons
// (View Answers, Exit Exam, Enter), the reopening through "Score Report", and Print Report
// through the real print dialog.
#include "ScoreExam.h"
#include "TestSupport.h"
#include "app/Forms.h"
#include "app/KorvaneApplication.h"
#include "exam/ExamClock.h"
#include "exam/TestUnit.h"
#include "grading/ScoreReport.h"
#include "grading/ScoreUnit.h"
#include "store/Table.h"
#include "toolkit/BarChart.h"
#include "toolkit/MessageBoxes.h"
#include "toolkit/OutlinedLabel.h"
#include "toolkit/Panel.h"

#include <QCheckBox>
#include <QFile>
#include <QImage>
#include <QLabel>
#include <QPrintDialog>
#include <QPrinter>
#include <QPrinterInfo>
#include <QProcess>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QTemporaryDir>
#include <QTimer>
#include <functional>

namespace {

using ScoreExam::Counts;

// What the score window showed while it was up.
struct Shown {
    // The defaults are the opposite of what the grading checks expect (not visible, not modal,
    // mode -1, item area, time label and clock still on), so a callback that never ran makes those
    // checks fail.
    bool visible = false;
    bool modal = false;
    // Taken from the frame geometry against the screen's available geometry; grading accepts a
    // Manhattan length of at most 2 pixels.
    QPoint offCentre; // window centre minus screen centre
    qint32 mode = -1;
    // Copies of both chart models taken while the window was up, so what the window does after it
    // is left cannot change what the checks see.
    BarChartModel total;
    BarChartModel sections;
    QString totalLabel;
    bool itemAreaVisible = true;
    bool timeLabelVisible = true;
    bool clockEnabled = true;
    QString gradeCaption;
    // Bars and texts of the printed report's copies, compared with the window's own through
    // sameBars and plain string equality.
    QList<ChartBar> reportTotal;
    QList<ChartBar> reportSections;
    QString reportTitle, reportScoreLine, reportFooter;
};

// Runs pdfinfo and waits at most 30 seconds; when it does not finish, a marker text is returned,
// and the later contains checks fail on it.
QString pdfInfo(const QString& pdf)
{
    QProcess info;
    info.start(QStringLiteral("pdfinfo"), { pdf });
    if (!info.waitForFinished(30000))
        return QStringLiteral("<pdfinfo did not finish>");
    // Standard output comes first and standard error after it, so a failed check prints the tool's
    // complaint along with the page data.
    return QString::fromUtf8(info.readAllStandardOutput() + info.readAllStandardError());
}

// Bars match only in the same order with equal label, value and colour; values are compared with
// == and not within a tolerance, so a recomputed score that differed in its last bit would count
// as different.
bool sameBars(const QList<ChartBar>& a, const QList<ChartBar>& b)
{
    // Checking the sizes first also keeps the index below in range for `b`.
    if (a.size() != b.size())
        return false;
    for (qsizetype i = 0; i < a.size(); ++i) {
        if (a[i].label != b[i].label || a[i].value != b[i].value || a[i].color != b[i].color)
            return false;
    }
    return true;
}

} // namespace

// Drives the real test and score windows through forms(): each test starts an exam with
// ScoreExam::start and reaches the modal score window through grade(), whose zero timer runs
// inside that window's modal loop.
class TestScoreWindow : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // The program windows must be valid before the test window is shown; they stay in m_folder for
    // the whole run.
    void initTestCase()
    {
        TestSupport::initTestEnvironment();
        m_folder = std::make_unique<TestSupport::ProgramWindows>();
        QVERIFY(m_folder->isValid());
        QVERIFY(m_folder->showTestWindow());
    }
    // Hides the test window first and then releases m_folder.
    void cleanupTestCase()
    {
        forms().TestForm->hide();
        m_folder.reset();
    }

    // Qt Test runs private slots in declaration order, so this runs before any grading and sees
    // the window as built.
    void layout()
    {
        TScoreForm* s = forms().ScoreForm;
        QCOMPARE(s->windowTitle(), QStringLiteral("Vantrel"));
        QCOMPARE(s->size(), QSize(582, 437));
        // With no close button and no system menu, the only ways out are the buttons and the keys
        // that keyboard() tries.
        QVERIFY(!(s->windowFlags() & Qt::WindowCloseButtonHint));
        QVERIFY(!(s->windowFlags() & Qt::WindowSystemMenuHint));
        QVERIFY(s->windowFlags() & Qt::CustomizeWindowHint);
        QCOMPARE(s->font().family(), QStringLiteral("MS Sans Serif"));

        QCOMPARE(s->fcLabel1->text(), QStringLiteral("Examination Score Report"));
        QCOMPARE(s->fcLabel1->textColor(), QColor(Qt::white));
        QCOMPARE(s->fcLabel1->shadowOffset(), 1);
        QVERIFY(s->fcLabel1->font().bold() && s->fcLabel1->font().italic());
        QCOMPARE(s->fcLabel1->font().pixelSize(), 16);
        // The bands stack to the full window height: Panel1 takes rows 0 to 33, Panel4 33 to 217,
        // ScrollBox1 217 to 397 and Panel14 397 to 437.
        QCOMPARE(s->Panel1->geometry(), QRect(0, 0, 582, 33));
        QCOMPARE(s->Panel4->geometry(), QRect(0, 33, 582, 184));
        QCOMPARE(s->Panel2->geometry(), QRect(5, 147, 572, 32));
        // Inside Panel4 the total chart takes rows 5 to 147 and Panel2 follows at 147 to 179,
        // within Panel4's height of 184.
        QCOMPARE(s->TotalChart->geometry(), QRect(5, 5, 572, 142));
        QCOMPARE(s->ScrollBox1->geometry(), QRect(0, 217, 582, 180));
        QCOMPARE(s->Panel14->geometry(), QRect(0, 397, 582, 40));
        QCOMPARE(s->BitBtn1->geometry(), QRect(4, 8, 98, 30));
        QCOMPARE(s->BitBtn2->geometry(), QRect(108, 8, 98, 30));
        QCOMPARE(s->BitBtn3->geometry(), QRect(480, 8, 97, 30));
        QCOMPARE(s->BitBtn1->text(), QStringLiteral("&View Answers"));
        QCOMPARE(s->BitBtn2->text(), QStringLiteral("&Print Report"));
        QCOMPARE(s->BitBtn3->text(), QStringLiteral("E&xit Exam"));
        // Being the default button is what lets Return act as View Answers in keyboard().
        QVERIFY(s->BitBtn1->isDefault());
        QCOMPARE(s->BitBtn1->font().pixelSize(), 13);
        QCOMPARE(s->TotalLabel->alignment(), Qt::AlignCenter);
        QVERIFY(s->TotalLabel->font().bold());
        QCOMPARE(s->TotalLabel->font().pixelSize(), 13);

        // With axis 0 to 1000 and step 100, the axis is labelled 0, 100, and so on up to 1000.
        const BarChartModel& total = s->TotalChart->model();
        QCOMPARE(total.axisMinimum, 0.0);
        QCOMPARE(total.axisMaximum, 1000.0);
        QCOMPARE(total.labelStep, 100.0);
        QCOMPARE(total.barPercent, 90);
        QCOMPARE(total.titleColor, QColor(0, 0, 128));
        QCOMPARE(total.titleFont.pixelSize(), 13);
        QVERIFY(total.titleAlignment & Qt::AlignHCenter);
        QVERIFY(!total.titleFramed);
        QCOMPARE(total.axisFont.pixelSize(), 13);
        QCOMPARE(total.background, QColor(Qt::white));
        QVERIFY(total.border);

        // The section chart sits in the scroll box and counts percentages from 0 to 100 in steps
        // of 10.
        const BarChartModel& sections = s->Chart1->model();
        QCOMPARE(s->ScrollBox1->widget(), s->Chart1);
        QCOMPARE(sections.axisMaximum, 100.0);
        QCOMPARE(sections.labelStep, 10.0);
        QCOMPARE(sections.barPercent, 80);
        QCOMPARE(sections.title, QStringLiteral(" Sections "));
        QVERIFY(sections.titleAlignment & Qt::AlignLeft);
        QCOMPARE(sections.titleColor, QColor(0, 0, 255));
        QVERIFY(sections.titleFont.italic());
        QCOMPARE(sections.titleFont.family(), QStringLiteral("Arial"));
        QCOMPARE(sections.titleBackground, QColor(Qt::white));
        QVERIFY(sections.titleFramed);
        QCOMPARE(sections.axisFont.pixelSize(), 11);
        // It takes the window's own palette colour and has no border, unlike the white, bordered
        // total chart.
        QCOMPARE(sections.background, s->palette().color(QPalette::Window));
        QVERIFY(!sections.border);
    }

    // Grading writes the bars, the texts and the report copies, and takes the test window out of
    // answering; the window leaves through View Answers.
    void grading_data()
    {
        // The counts are per section in section order 1 to 6; `score` is the exact value of the
        // "Your score" bar; `line` is the TotalLabel text; each label ends with a blank.
        QTest::addColumn<Counts>("items");
        QTest::addColumn<Counts>("correct");
        QTest::addColumn<double>("score");
        QTest::addColumn<QString>("line");
        QTest::addColumn<QStringList>("labels"); // section 1 first
        QTest::addColumn<Counts>("percents");
        // 8 items with 5 right gives 5 / 8 × 1000 = 625; the section with 0 items shows 0 / 0 and
        // 0 %.
        QTest::newRow("mixed, a section without items")
            << Counts { 2, 1, 0, 3, 1, 1 } << Counts { 1, 1, 0, 3, 0, 0 } << 625.0
            << "Passing Score: 850   Your Score: 625   Grade: Fail"
            << QStringList { "Planning (1/2) ", "Installation and Configuration (1/1) ",
                   "Managing Resources (0/0) ", "Connectivity (3/3) ",
                   "Monitoring and Optimization (0/1) ", "Troubleshooting (0/1) " }
            << Counts { 50, 100, 0, 100, 0, 0 };
        // 29 / 30 × 1000 ≈ 966.67: the bar keeps the fraction while the text shows 967, which
        // passes.
        QTest::newRow("29 of 30: unrounded bar")
            << Counts { 5, 5, 5, 5, 5, 5 } << Counts { 5, 5, 5, 5, 5, 4 } << 29 * (1000.0 / 30)
            << "Passing Score: 850   Your Score: 967   Grade: Pass"
            << QStringList { "Planning (5/5) ", "Installation and Configuration (5/5) ",
                   "Managing Resources (5/5) ", "Connectivity (5/5) ",
                   "Monitoring and Optimization (5/5) ", "Troubleshooting (4/5) " }
            << Counts { 100, 100, 100, 100, 100, 80 };
        // Planning's 1 of 8 is 12.5 % and appears as 12; in all, 13 of 20 gives 650.
        QTest::newRow("1 of 8 shows 12 %")
            << Counts { 8, 0, 0, 0, 0, 12 } << Counts { 1, 0, 0, 0, 0, 12 } << 650.0
            << "Passing Score: 850   Your Score: 650   Grade: Fail"
            << QStringList { "Planning (1/8) ", "Installation and Configuration (0/0) ",
                   "Managing Resources (0/0) ", "Connectivity (0/0) ",
                   "Monitoring and Optimization (0/0) ", "Troubleshooting (12/12) " }
            << Counts { 12, 0, 0, 0, 0, 100 };
        // 17 / 20 × 1000 = 850 exactly, and a score equal to the passing score passes.
        QTest::newRow("exactly 850")
            << Counts { 20, 0, 0, 0, 0, 0 } << Counts { 17, 0, 0, 0, 0, 0 } << 850.0
            << "Passing Score: 850   Your Score: 850   Grade: Pass"
            << QStringList { "Planning (17/20) ", "Installation and Configuration (0/0) ",
                   "Managing Resources (0/0) ", "Connectivity (0/0) ",
                   "Monitoring and Optimization (0/0) ", "Troubleshooting (0/0) " }
            << Counts { 85, 0, 0, 0, 0, 0 };
        // With no items at all, the score and every section come out as 0.
        QTest::newRow("empty exam")
            << Counts { 0, 0, 0, 0, 0, 0 } << Counts { 0, 0, 0, 0, 0, 0 } << 0.0
            << "Passing Score: 850   Your Score: 0   Grade: Fail"
            << QStringList { "Planning (0/0) ", "Installation and Configuration (0/0) ",
                   "Managing Resources (0/0) ", "Connectivity (0/0) ",
                   "Monitoring and Optimization (0/0) ", "Troubleshooting (0/0) " }
            << Counts { 0, 0, 0, 0, 0, 0 };
    }
    // Each row starts a timed exam, grades it, leaves through View Answers, and checks the
    // snapshot against the row.
    void grading()
    {
        QFETCH(Counts, items);
        QFETCH(Counts, correct);
        QFETCH(double, score);
        QFETCH(QString, line);
        QFETCH(QStringList, labels);
        QFETCH(Counts, percents);
        TTestForm* t = forms().TestForm;
        ScoreExam::start(items, correct);
        // A timed exam: grading must stop the clock and hide its label.
        t->TimeLabel->show();
        t->Timer1->setEnabled(true);
        // A snapshot of the item states, so that grading can be shown to leave Correct and Section
        // untouched.
        const ItemStates before = itemStates();

        // click() activates the button directly, with no mouse events and no need for the window
        // to be exposed.
        const Shown shown = grade([](TScoreForm* s) { s->BitBtn1->click(); });

        QVERIFY(shown.visible);
        QVERIFY(shown.modal);
        QVERIFY2(shown.offCentre.manhattanLength() <= 2,
            qPrintable(QStringLiteral("%1,%2").arg(shown.offCentre.x()).arg(shown.offCentre.y())));
        // While the window is up the mode is still ExamRunning; it only changes once the window is
        // left.
        QCOMPARE(shown.mode, qint32(ExamRunning)); // grading leaves the mode alone
        QVERIFY(!shown.itemAreaVisible);
        QVERIFY(!shown.timeLabelVisible);
        QVERIFY(!shown.clockEnabled);
        QCOMPARE(shown.gradeCaption, QStringLiteral("Score Report"));

        const QString title = QStringLiteral("Ann Example,  Korvane 4.0,  Practice Exam C");
        QCOMPARE(shown.total.title, title);
        QCOMPARE(shown.total.bars.size(), 2);
        QCOMPARE(shown.total.bars[0].label, QStringLiteral("Your score"));
        // A score such as 29 × (1000 / 30) has no exact double, so a small tolerance is used; a
        // failure prints all 17 significant digits.
        QVERIFY2(qAbs(shown.total.bars[0].value - score) < 1e-9,
            qPrintable(QString::number(shown.total.bars[0].value, 'g', 17)));
        QCOMPARE(shown.total.bars[0].color, QColor(0, 128, 0));
        QCOMPARE(shown.total.bars[1].label, QStringLiteral("Required score"));
        QCOMPARE(shown.total.bars[1].value, 850.0);
        QCOMPARE(shown.total.bars[1].color, QColor(0, 0, 255));
        QCOMPARE(shown.totalLabel, line);

        // Section 6 was added first and is drawn lowest; section 1 is the top bar.
        QCOMPARE(shown.sections.bars.size(), 6);
        for (int section = 1; section <= 6; ++section) {
            // The bar index runs backwards: section 1 reads bars[5] and section 6 reads bars[0].
            const ChartBar& bar = shown.sections.bars[6 - section];
            QCOMPARE(bar.label, labels[section - 1]);
            QCOMPARE(bar.value, double(percents[section - 1]));
            QCOMPARE(bar.color, QColor(255, 0, 0));
        }
        QCOMPARE(shown.sections.title, QStringLiteral(" Sections "));

        // The printed copies carry the same bars and texts.
        QVERIFY(sameBars(shown.reportTotal, shown.total.bars));
        QVERIFY(sameBars(shown.reportSections, shown.sections.bars));
        QCOMPARE(shown.reportTitle, title);
        QCOMPARE(shown.reportScoreLine, line);
        QCOMPARE(shown.reportFooter, QStringLiteral("Korvane 4.0"));

        // Grading changes no answer state.
        QCOMPARE(itemStates().size(), before.size());
        for (qsizetype i = 0; i < before.size(); ++i) {
            QCOMPARE(itemStates()[i].Correct, before[i].Correct);
            QCOMPARE(itemStates()[i].Section, before[i].Section);
        }
        // grade() only returns once the modal loop has ended, so the window must already be hidden
        // here.
        QVERIFY(!forms().ScoreForm->isVisible());
    }

    // View Answers: mode 3, review look, Learn Now off, item 1 drawn with the key, window closed.
    void viewAnswers()
    {
        // Starting on item 3 with Learn Now enabled makes both the move to item 1 and the
        // disabling of Learn Now visible changes.
        TTestForm* t = forms().TestForm;
        ScoreExam::start({ 1, 1, 1, 0, 0, 0 }, { 1, 0, 1, 0, 0, 0 });
        t->dtCurrentSet->setRecNo(3);
        QCOMPARE(t->Label1->text(), QStringLiteral("Item 3 of 3"));
        t->LearnButton->setEnabled(true);

        // A real mouse click, unlike click(), goes through the widget's mouse event handling.
        const Shown shown
            = grade([](TScoreForm* s) { QTest::mouseClick(s->BitBtn1, Qt::LeftButton); });
        QVERIFY(shown.visible);
        QCOMPARE(forms().ScoreForm->result(), int(TScoreForm::ViewAnswersResult));
        checkAnswersShownOnItem1();
    }

    // The button's result is set before its handler runs: when a step of View Answers fails (here
    // the exam set can no longer be read), the error is shown and the window still closes.
    void viewAnswersClosesEvenWhenAStepFails()
    {
        // Closing the current set inside the callback makes a step of View Answers fail while the
        // window is up.
        TTestForm* t = forms().TestForm;
        ScoreExam::start({ 1, 1, 0, 0, 0, 0 }, { 1, 1, 0, 0, 0, 0 });
        ScriptedMessageBoxes boxes;
        bool closed = false;
        grade([&](TScoreForm* s) {
            t->dtCurrentSet->close();
            QTest::mouseClick(s->BitBtn1, Qt::LeftButton);
            closed = !s->isVisible();
            // If the window stayed open, done(-1) ends the modal loop so grade() can return;
            // `closed` stays false and the check below fails.
            if (!closed)
                s->done(-1);
        });
        QVERIFY(closed);
        QCOMPARE(forms().ScoreForm->result(), int(TScoreForm::ViewAnswersResult));
        QCOMPARE(t->SessionMode, qint32(AnswersShown));
        // Exactly one box is asked, and it is the error box.
        QCOMPARE(boxes.asked().size(), size_t(1));
        QVERIFY(boxes.asked()[0].isError);
        // Closes the exam this failure left behind.
        t->CloseCurrentExam();
    }

    // "Score Report" shows the stored result again without recomputing it; View Answers from there
    // goes back to item 1.
    void scoreReportReopens()
    {
        // 5 items with 3 right: 3 / 5 × 1000 = 600; grading again after every Correct is set to 1
        // would give 1000, so 600 on reopening shows the stored result.
        TTestForm* t = forms().TestForm;
        ScoreExam::start({ 2, 2, 0, 0, 0, 1 }, { 1, 2, 0, 0, 0, 0 });
        const Shown first = grade([](TScoreForm* s) { s->BitBtn1->click(); });
        QCOMPARE(t->SessionMode, qint32(AnswersShown));
        QCOMPARE(t->GradeButton->text(), QStringLiteral("Score Report"));
        QVERIFY(t->GradeButton->isVisible());

        // Answers can no longer change the result: even states changed behind its back are not
        // graded again.
        for (ItemState& s : itemStates())
            s.Correct = 1;
        // Moving to item 4 makes the later return to item 1 observable.
        t->dtCurrentSet->setRecNo(4);
        ScriptedMessageBoxes boxes;
        const Shown again
            = grade([](TScoreForm* s) { QTest::mouseClick(s->BitBtn1, Qt::LeftButton); },
                [t] { QTest::mouseClick(t->GradeButton, Qt::LeftButton); });
        QVERIFY(boxes.asked().empty()); // no grading question in this mode
        QVERIFY(again.visible);
        QCOMPARE(again.mode, qint32(AnswersShown));
        QVERIFY(sameBars(again.total.bars, first.total.bars));
        QVERIFY(sameBars(again.sections.bars, first.sections.bars));
        QCOMPARE(again.total.title, first.total.title);
        QCOMPARE(again.totalLabel, first.totalLabel);
        QCOMPARE(
            again.totalLabel, QStringLiteral("Passing Score: 850   Your Score: 600   Grade: Fail"));
        QVERIFY(sameBars(again.reportTotal, first.reportTotal));
        QCOMPARE(again.reportScoreLine, first.reportScoreLine);
        checkAnswersShownOnItem1();
    }

    void exitExam_data()
    {
        // The scripted answer to the confirmation that Exit Exam asks.
        QTest::addColumn<int>("answer");
        QTest::newRow("Yes") << int(MessageBoxes::Yes);
        QTest::newRow("No") << int(MessageBoxes::No);
    }
    void exitExam()
    {
        QFETCH(int, answer);
        TTestForm* t = forms().TestForm;
        ScoreExam::start({ 1, 1, 0, 0, 0, 0 }, { 1, 0, 0, 0, 0, 0 });
        ScriptedMessageBoxes boxes;
        boxes.answer(answer);
        bool stillOpen = false;
        qint32 modeAfterNo = -1;
        grade([&](TScoreForm* s) {
            QTest::mouseClick(s->BitBtn3, Qt::LeftButton);
            stillOpen = s->isVisible();
            // Recorded in both rows but checked only for No, where the window is still open.
            modeAfterNo = t->SessionMode;
            // After No the window is still up and is left through View Answers, so grade()
            // returns.
            if (s->isVisible())
                s->BitBtn1->click();
        });
        QCOMPARE(boxes.asked().size(), size_t(1));
        QCOMPARE(boxes.asked()[0].text, QStringLiteral("Are you sure you wish to end this exam?"));
        QCOMPARE(boxes.asked()[0].type, MessageBoxes::Confirmation);
        QCOMPARE(boxes.asked()[0].buttons, int(MessageBoxes::Yes | MessageBoxes::No));
        if (answer == MessageBoxes::Yes) {
            QVERIFY(!stillOpen);
            QCOMPARE(forms().ScoreForm->result(), int(TScoreForm::ExitExamResult));
            QCOMPARE(t->SessionMode, qint32(NoExam));
            QVERIFY(t->Panel4->isVisible()); // welcome look
            QVERIFY(t->fcLabel1->isVisible());
            QVERIFY(!t->Panel2->isVisible());
            QVERIFY(!t->ScrollBox1->isVisible());
            QVERIFY(!t->dtCurrentSet->isOpen());
            // The item states outlive the exam: two items, the first of them right, as started.
            QCOMPARE(itemStates().size(), 2); // kept after the exam
            QCOMPARE(int(itemStates()[0].Correct), 1);
        } else {
            QVERIFY(stillOpen);
            QCOMPARE(modeAfterNo, qint32(ExamRunning));
            checkAnswersShownOnItem1(); // left afterwards through View Answers
        }
    }

    // Enter acts as View Answers; Escape and a close request do nothing.
    void keyboard()
    {
        // Starting on item 2 makes the return to item 1 observable after Return.
        ScoreExam::start({ 1, 0, 0, 0, 0, 1 }, { 0, 0, 0, 0, 0, 1 });
        forms().TestForm->dtCurrentSet->setRecNo(2);
        bool afterEscape = false, afterClose = false, focusOnViewAnswers = false;
        grade([&](TScoreForm* s) {
            focusOnViewAnswers = s->focusWidget() == s->BitBtn1;
            QTest::keyClick(s, Qt::Key_Escape);
            afterEscape = s->isVisible();
            // A close request is ignored as well as Escape; Return then leaves through the default
            // button.
            s->close();
            afterClose = s->isVisible();
            QTest::keyClick(s, Qt::Key_Return);
        });
        QVERIFY(focusOnViewAnswers);
        QVERIFY(afterEscape);
        QVERIFY(afterClose);
        checkAnswersShownOnItem1();
    }

    // Print Report through the real print dialog: cancelled, nothing is written; printed to a
    // file on a printer whose paper the dialog turned into A4, the page is still Letter; a file
    // that cannot be written is reported and the window stays as it was.
    void printReport()
    {
        // Three clicks on Print Report inside one stay in the window: cancelled, printed to `pdf`,
        // and printed to a place that cannot be written.
        ScoreExam::start({ 2, 2, 2, 2, 2, 2 }, { 2, 1, 2, 2, 1, 2 });
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const QString pdf = dir.filePath(QStringLiteral("score.pdf"));
        // The report's own printer is set to A4 beforehand and gets a new output file before each
        // click.
        QPrinter& printer = forms().ScoreForm->ppReport1->printer();
        printer.setPageSize(QPageSize(QPageSize::A4));
        ScriptedMessageBoxes boxes;

        bool cancelledStays = false, printedStays = false, failedStays = false;
        bool dialogSeen = false;
        QString failedTitle;
        grade([&](TScoreForm* s) {
            // 1. Cancel.
            printer.setOutputFileName(pdf);
            // The zero timer is queued before the click and fires inside the print dialog's modal
            // loop that the click opens.
            answerPrintDialog(false, &dialogSeen);
            QTest::mouseClick(s->BitBtn2, Qt::LeftButton);
            cancelledStays = s->isVisible();
            // 2. Print to the file; the dialog hands back A4 paper.
            answerPrintDialog(true, nullptr);
            QTest::mouseClick(s->BitBtn2, Qt::LeftButton);
            printedStays = s->isVisible();
            // 3. A file that cannot be created.
            printer.setOutputFileName(QStringLiteral("/proc/no-such-place/score.pdf"));
            answerPrintDialog(true, nullptr);
            // The chart title is noted so the check after the failure shows the window's contents
            // unchanged.
            failedTitle = s->TotalChart->model().title;
            QTest::mouseClick(s->BitBtn2, Qt::LeftButton);
            failedStays = s->isVisible() && s->TotalChart->model().title == failedTitle;
            s->BitBtn1->click();
        });
        QVERIFY(dialogSeen);
        QVERIFY(cancelledStays);
        QVERIFY(printedStays);
        QVERIFY(failedStays);
        // The dialog's A4 was replaced by Letter again before the page was painted.
        const QString info = pdfInfo(pdf);
        QVERIFY2(info.contains(QStringLiteral("612 x 792 pts (letter)")), qPrintable(info));
        QVERIFY2(info.contains(QRegularExpression(QStringLiteral("Title:\\s+Score Report\\n"))),
            qPrintable(info));

        // Only the failure was reported, in the error box.
        QCOMPARE(boxes.asked().size(), size_t(1));
        QVERIFY(boxes.asked()[0].isError);
        QVERIFY2(boxes.asked()[0].text.contains(QStringLiteral("could not be")),
            qPrintable(boxes.asked()[0].text));
        QCOMPARE(forms().TestForm->SessionMode, qint32(AnswersShown));
    }

    // Without any printer the dialog offers printing to "Score Report.pdf" rather than to a bare
    // folder.
    void noPrinterOffersAFile()
    {
        // The offered file name is only checked when the machine has no printers.
        if (!QPrinterInfo::availablePrinterNames().isEmpty())
            QSKIP("this machine has printers");
        ScoreExam::start({ 1, 0, 0, 0, 0, 0 }, { 1, 0, 0, 0, 0, 0 });
        // With the output name cleared, whatever the dialog shows is what the report offers
        // itself.
        forms().ScoreForm->ppReport1->printer().setOutputFileName(QString());
        QString offered;
        bool stays = false;
        grade([&](TScoreForm* s) {
            // `offered` is captured by reference; this is safe because the timer fires during the
            // click, while grade() is still running.
            QTimer::singleShot(0, this, [&offered] {
                if (auto* dialog = qobject_cast<QPrintDialog*>(QApplication::activeModalWidget())) {
                    offered = dialog->printer()->outputFileName();
                    dialog->reject();
                }
            });
            QTest::mouseClick(s->BitBtn2, Qt::LeftButton);
            stays = s->isVisible();
            s->BitBtn1->click();
        });
        QVERIFY(stays);
        QCOMPARE(offered, ScoreReport::defaultPdfPath());
        QVERIFY(offered.endsWith(QStringLiteral("/Score Report.pdf")));
    }

    // Letter paper in the printed file, checked apart from the dialog run above.
    void printedFileIsLetter()
    {
        // The report prints straight to an A4 PdfFormat printer with no dialog; it must ask no box
        // and write one Letter page.
        QTemporaryDir dir;
        const QString pdf = dir.filePath(QStringLiteral("letter.pdf"));
        QPrinter printer(QPrinter::HighResolution);
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(pdf);
        printer.setPageSize(QPageSize(QPageSize::A4));
        ScriptedMessageBoxes boxes;
        QVERIFY(forms().ScoreForm->ppReport1->printAccepted(printer));
        QVERIFY(boxes.asked().empty());
        const QString text = pdfInfo(pdf);
        QVERIFY2(text.contains(QStringLiteral("612 x 792 pts (letter)")), qPrintable(text));
        QVERIFY2(
            text.contains(QRegularExpression(QStringLiteral("Pages:\\s+1\\n"))), qPrintable(text));
    }

    // A picture of the window for anyone who wants to see it: a 60-item exam with 51 correct.
    void tour()
    {
        // 60 items with 51 right: the text shows 850 yet fails, while exactly 17 of 20 passes in
        // grading_data.
        ScoreExam::start({ 10, 12, 8, 10, 10, 10 }, { 9, 10, 8, 7, 9, 8 });
        QString shotPath;
        grade([&](TScoreForm* s) {
            // Waiting for exposure makes sure the window has been painted before the shot is
            // taken.
            QVERIFY(QTest::qWaitForWindowExposed(s));
            shotPath = TestSupport::saveShot(s, QStringLiteral("20-score-window"));
            s->BitBtn1->click();
        });
        const QImage shot(shotPath);
        QVERIFY(!shot.isNull());
        // The shot has the window's own size, 582 by 437.
        QCOMPARE(shot.size(), QSize(582, 437));
        // The "Your score" bar is green and shorter than the blue 850 bar just below 850.
        QCOMPARE(forms().ScoreForm->TotalLabel->text(),
            QStringLiteral("Passing Score: 850   Your Score: 850   Grade: Fail"));
    }

private:
    // Grades (or, with `open`, opens the score window some other way) and, once the window is up,
    // notes what it shows and hands it to `leave`, which must close it through its buttons. A
    // window left open is closed after a while so that a failing test cannot hang.
    Shown grade(
        const std::function<void(TScoreForm*)>& leave, const std::function<void()>& open = {})
    {
        // The zero timer below fires only once an event loop runs, that is, inside the modal loop
        // that GradeExam or `open` starts.
        TTestForm* t = forms().TestForm;
        TScoreForm* s = forms().ScoreForm;
        Shown shown;
        // `shown` is captured by reference; this is safe because the modal loop, and with it the
        // callback, ends before grade() returns.
        QTimer::singleShot(0, s, [&, s, t] {
            shown.visible = s->isVisible();
            shown.modal = s->isModal();
            shown.offCentre
                = s->frameGeometry().center() - s->screen()->availableGeometry().center();
            shown.mode = t->SessionMode;
            shown.total = s->TotalChart->model();
            shown.sections = s->Chart1->model();
            shown.totalLabel = s->TotalLabel->text();
            shown.itemAreaVisible = t->ScrollBox1->isVisible();
            shown.timeLabelVisible = t->TimeLabel->isVisible();
            shown.clockEnabled = t->Timer1->enabled();
            shown.gradeCaption = t->GradeButton->text();
            // Copies of the report's chart bars and label texts as grading left them.
            shown.reportTotal = s->ppReport1->ppTeeChart1.model.bars;
            shown.reportSections = s->ppReport1->ppTeeChart2.model.bars;
            shown.reportTitle = s->ppReport1->ppLabel1->text;
            shown.reportScoreLine = s->ppReport1->ppLabel4->text;
            shown.reportFooter = s->ppReport1->ppLabel2->text;
            leave(s);
        });
        // After 20 seconds, a window still up is closed with done(-1) so the modal loop ends; the
        // guard is a local, so it stops when grade() returns.
        QTimer guard;
        guard.setSingleShot(true);
        connect(&guard, &QTimer::timeout, s, [s] {
            if (s->isVisible())
                s->done(-1);
        });
        guard.start(20000);
        // Without `open`, the exam is graded through the test window.
        if (open)
            open();
        else
            t->GradeExam();
        // If the callback never ran, the returned snapshot holds the defaults, and the callers'
        // checks fail.
        return shown;
    }

    // Answers the print dialog that the next click opens: accepted with A4 put on its printer (as
    // a printer's own paper would be), or cancelled.
    void answerPrintDialog(bool accept, bool* seen)
    {
        // Fires in the modal loop of the dialog that the next click opens; `seen` tells whether a
        // print dialog was the active modal widget.
        QTimer::singleShot(0, this, [accept, seen] {
            auto* dialog = qobject_cast<QPrintDialog*>(QApplication::activeModalWidget());
            if (seen)
                *seen = dialog != nullptr;
            if (!dialog)
                return;
            if (accept) {
                // A4 is put on the dialog's printer just before it is accepted, so the report has
                // to bring back Letter itself.
                dialog->printer()->setPageSize(QPageSize(QPageSize::A4));
                dialog->accept();
            } else {
                dialog->reject();
            }
        });
    }

    // The common end state after View Answers: window closed, answers mode, item 1 shown with its
    // key, and no marking, clock or Learn Now.
    void checkAnswersShownOnItem1()
    {
        TTestForm* t = forms().TestForm;
        QVERIFY(!forms().ScoreForm->isVisible());
        QCOMPARE(t->SessionMode, qint32(AnswersShown));
        QCOMPARE(t->dtCurrentSet->recNo(), 1);
        // The total in the caption comes from the test window's ItemCount, so the check holds for
        // every exam size.
        QCOMPARE(t->Label1->text(), QStringLiteral("Item 1 of %1").arg(t->ItemCount));
        QVERIFY(t->ScrollBox1->isVisible());
        QVERIFY(t->CorrectLabel->isVisible());
        QVERIFY(t->ReviewLabel->isVisible());
        QVERIFY(!t->MarkBox->isVisible());
        QVERIFY(!t->TimeLabel->isVisible());
        QVERIFY(!t->LearnButton->isEnabled());
        QVERIFY(t->ExpText->isVisible()); // the answer key with the explanation
        QCOMPARE(t->ExpText->text(), QStringLiteral("Explanation 1"));
    }

    // Owns the program windows from initTestCase until cleanupTestCase resets it.
    std::unique_ptr<TestSupport::ProgramWindows> m_folder;
};

KORVANE_TEST_MAIN(TestScoreWindow)
#include "tst_scorewindow.moc"
