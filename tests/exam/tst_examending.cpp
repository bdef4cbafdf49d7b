// The exam clock and the ways an exam ends: time-out, Grade Now, Exit Exam and closing the window.
#include "app/Forms.h"
#include "app/KorvaneApplication.h"
#include "app/MainUnit.h"
#include "exam/ExamClock.h"
#include "exam/TestUnit.h"
#include "grading/ScoreUnit.h"
#include "store/Table.h"
#include "toolkit/MessageBoxes.h"
#include "toolkit/OutlinedLabel.h"
#include "toolkit/Panel.h"
#include "ItemExam.h"
#include "TestSupport.h"

#include <QAction>
#include <QCheckBox>
#include <QMenu>
#include <QPushButton>
#include <QScrollArea>
#include <QTimer>

namespace {
// Expected texts of the four questions; the \r line breaks belong to the compared strings, so they
// must match the window's texts character for character.
const QString TimeOutText = QStringLiteral("Your time has expired.\rDo you want continue the exam anyway?");
const QString GradeText = QStringLiteral("This will end your practice exam.\rAre you sure to end this exam?");
const QString ExitText = QStringLiteral("Are you sure you wish to end this exam?");
const QString CloseText = QStringLiteral("This exam is not completed.\rAre you shure ?");
} // namespace

class TestExamEnding : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase()
    {
        TestSupport::initTestEnvironment();
        // ProgramWindows supplies the folder and the windows; Timer1 is then bound to m_clock, so
        // every test moves time by hand.
        m_folder = std::make_unique<TestSupport::ProgramWindows>();
        QVERIFY(m_folder->isValid());
        t = forms().TestForm;
        t->Timer1->setWallClock(&m_clock);
        t->setWindowState(Qt::WindowNoState);
        t->resize(900, 650);
    }
    void cleanupTestCase()
    {
        // Detaches m_clock from Timer1 before the folder and its windows are released.
        t->Timer1->setWallClock(nullptr);
        m_folder.reset();
    }
    // Every test begins with a running one-minute exam and ends by hiding the window and closing
    // the exam, so a test may close it and start again with other settings.
    void init() { startExam(1); }
    void cleanup()
    {
        t->hide();
        t->CloseCurrentExam();
    }

    void oneMinuteCountsDown()
    {
        ScriptedMessageBoxes boxes;
        QVERIFY(!t->TimeLabel->isHidden());
        QCOMPARE(t->TimeLabel->text(), QStringLiteral("0:01:00"));
        QVERIFY(t->Timer1->enabled());
        // Ticks for seconds 1 to 59: after tick s the label must show 60 - s seconds, and no
        // question may come up.
        for (int s = 1; s < 60; ++s) {
            m_clock.advanceSeconds(1);
            QVERIFY(t->Timer1->fireTick());
            QCOMPARE(t->TimeLabel->text(), ExamClock::timeText((60 - s) / 86400.0));
        }
        QVERIFY(boxes.asked().empty());
        QCOMPARE(t->TimeLabel->text(), QStringLiteral("0:00:01"));
        // ElapsedTime holds the last tick's whole seconds in days: 59 / 86400.
        QCOMPARE(t->ElapsedTime, 59 / 86400.0);

        // The question comes on the tick at which 60 seconds have passed, with the clock already
        // stopped and the label at zero.
        QString labelWhenAsked;
        bool clockOnWhenAsked = true;
        // This handler runs while the question is up, so it captures the label and the clock state
        // before the answer is acted on.
        boxes.onAsk = [&](const ScriptedMessageBoxes::Asked&) {
            labelWhenAsked = t->TimeLabel->text();
            clockOnWhenAsked = t->Timer1->enabled();
        };
        // Answers are queued in order; OK here means to go on with the exam.
        boxes.answer(MessageBoxes::Ok);
        m_clock.advanceSeconds(1);
        QVERIFY(t->Timer1->fireTick());
        QCOMPARE(boxes.asked().size(), size_t(1));
        QCOMPARE(boxes.asked()[0].text, TimeOutText);
        QCOMPARE(boxes.asked()[0].type, MessageBoxes::Information);
        QCOMPARE(boxes.asked()[0].buttons, MessageBoxes::No | MessageBoxes::Ok);
        QCOMPARE(labelWhenAsked, QStringLiteral("0:00:00"));
        QVERIFY(!clockOnWhenAsked);

        // OK: the exam goes on untimed and never times out again.
        QVERIFY(t->TimeLabel->isHidden());
        QCOMPARE(t->SessionMode, qint32(ExamRunning));
        // Ten minutes later the clock is still off, so fireTick returns false and no second
        // time-out question comes.
        m_clock.advanceSeconds(600);
        QVERIFY(!t->Timer1->fireTick());
        QCOMPARE(boxes.asked().size(), size_t(1));
    }

    // A late tick that jumps past the limit still times out, showing the seconds it overshot.
    void lateTickTimesOut()
    {
        ScriptedMessageBoxes boxes;
        boxes.answer(MessageBoxes::Ok);
        m_clock.advanceSeconds(59);
        // The return values are ignored here; only the questions asked are checked.
        t->Timer1->fireTick();
        QVERIFY(boxes.asked().empty());
        m_clock.advanceSeconds(2);
        t->Timer1->fireTick();
        QCOMPARE(boxes.asked().size(), size_t(1));
        // 61 s against a 60 s limit leaves -1 s, shown as its magnitude.
        QCOMPARE(t->TimeLabel->text(), QStringLiteral("0:00:01"));
    }

    // Time-out answered No, then the grading confirmation cancelled: the exam goes on, the clock
    // stays stopped and the label shows zero.
    void timeOutNoThenCancel()
    {
        ScriptedMessageBoxes boxes;
        // Two answers are queued: No to the time-out question, which leads on to the grading
        // confirmation, then Cancel to that confirmation.
        boxes.answer(MessageBoxes::No);
        boxes.answer(MessageBoxes::Cancel);
        m_clock.advanceSeconds(60);
        t->Timer1->fireTick();
        QCOMPARE(boxes.asked().size(), size_t(2));
        QCOMPARE(boxes.asked()[1].text, GradeText);
        QCOMPARE(boxes.asked()[1].type, MessageBoxes::Confirmation);
        QCOMPARE(boxes.asked()[1].buttons, MessageBoxes::Ok | MessageBoxes::Cancel);
        QCOMPARE(t->SessionMode, qint32(ExamRunning));
        QVERIFY(!t->Timer1->enabled());
        QVERIFY(!t->TimeLabel->isHidden());
        QCOMPARE(t->TimeLabel->text(), QStringLiteral("0:00:00"));
    }

    // Time-out answered No, then OK: the exam is graded and the score window shown.
    void timeOutNoThenGrade()
    {
        ScriptedMessageBoxes boxes;
        boxes.answer(MessageBoxes::No);
        boxes.answer(MessageBoxes::Ok);
        bool scoreShown = false;
        // The zero-delay single shot fires once an event loop runs, expected while the score
        // window is up; it records that the window was visible and hides it so the flow can go on.
        QTimer::singleShot(0, [&] {
            scoreShown = forms().ScoreForm->isVisible();
            forms().ScoreForm->hide();
        });
        m_clock.advanceSeconds(60);
        t->Timer1->fireTick();
        QVERIFY(scoreShown);
        QCOMPARE(t->SessionMode, qint32(ExamRunning)); // grading leaves the mode
    }

    void untimedExam()
    {
        ScriptedMessageBoxes boxes;
        t->CloseCurrentExam();
        // TimerOn is switched off only for this start and restored right after it, so later tests
        // start timed again.
        t->Settings.TimerOn = false;
        startExam(1);
        t->Settings.TimerOn = true;
        QVERIFY(t->TimeLabel->isHidden());
        QVERIFY(!t->Timer1->enabled());
        // The hidden label still holds the limit text, and an hour later no tick fires and no
        // question comes.
        QCOMPARE(t->TimeLabel->text(), QStringLiteral("0:01:00"));
        m_clock.advanceSeconds(3600);
        QVERIFY(!t->Timer1->fireTick());
        QVERIFY(boxes.asked().empty());
    }

    void ninetyMinutes()
    {
        t->CloseCurrentExam();
        // 90 minutes is 90 / 1440 of a day, shown as 1:30:00; one tick brings it to 1:29:59.
        startExam(90);
        QCOMPARE(t->TimeLabel->text(), QStringLiteral("1:30:00"));
        m_clock.advanceSeconds(1);
        t->Timer1->fireTick();
        QCOMPARE(t->TimeLabel->text(), QStringLiteral("1:29:59"));
    }

    void gradeNowCancelled()
    {
        ScriptedMessageBoxes boxes;
        boxes.answer(MessageBoxes::Cancel);
        // Cancelling Grade Now must leave the exam running, the clock enabled and the score window
        // hidden.
        QTest::mouseClick(t->GradeButton, Qt::LeftButton);
        QCOMPARE(boxes.asked().size(), size_t(1));
        QCOMPARE(boxes.asked()[0].text, GradeText);
        QCOMPARE(t->SessionMode, qint32(ExamRunning));
        QVERIFY(t->Timer1->enabled());
        QVERIFY(!forms().ScoreForm->isVisible());
    }

    void exitExam_data()
    {
        QTest::addColumn<int>("answer");
        QTest::addColumn<int>("mode");
        QTest::newRow("Yes ends the exam") << int(MessageBoxes::Yes) << int(NoExam);
        QTest::newRow("No goes on") << int(MessageBoxes::No) << int(ExamRunning);
    }
    void exitExam()
    {
        QFETCH(int, answer);
        ScriptedMessageBoxes boxes;
        boxes.answer(answer);
        // Marks the first item so the checks below can see whether the answer states outlive the
        // end of the exam.
        itemStates()[0].Marked = true;
        QTest::mouseClick(t->Button3, Qt::LeftButton);
        QCOMPARE(boxes.asked().size(), size_t(1));
        QCOMPARE(boxes.asked()[0].text, ExitText);
        QCOMPARE(boxes.asked()[0].type, MessageBoxes::Confirmation);
        QCOMPARE(boxes.asked()[0].buttons, MessageBoxes::Yes | MessageBoxes::No);
        // QTEST compares against the mode column of the current row.
        QTEST(int(t->SessionMode), "mode");
        // The checks below flip with whether the exam ended: Yes brings back the welcome panel and
        // closes the exam set, No leaves everything as it was.
        const bool ended = t->SessionMode == NoExam;
        QCOMPARE(t->Panel4->isVisible(), ended);
        QCOMPARE(t->Panel2->isVisible(), !ended);
        QCOMPARE(t->ScrollBox1->isVisible(), !ended);
        QCOMPARE(t->N21->menuAction()->isEnabled(), ended);
        QCOMPARE(t->Timer1->enabled(), !ended);
        QCOMPARE(t->dtCurrentSet->isOpen(), !ended);
        // The item states stay until the next exam is assembled.
        QCOMPARE(itemStates().size(), 3);
        QVERIFY(itemStates()[0].Marked);
    }

    // Closing the window asks while the exam runs; answers shown or no exam close at once.
    void closeWindow_data()
    {
        QTest::addColumn<int>("mode");
        QTest::addColumn<int>("answer");
        QTest::addColumn<bool>("asked");
        QTest::addColumn<bool>("closed");
        QTest::newRow("running, Cancel") << int(ExamRunning) << int(MessageBoxes::Cancel) << true << false;
        QTest::newRow("running, OK") << int(ExamRunning) << int(MessageBoxes::Ok) << true << true;
        QTest::newRow("answers shown") << int(AnswersShown) << 0 << false << true;
        QTest::newRow("no exam") << int(NoExam) << 0 << false << true;
    }
    void closeWindow()
    {
        QFETCH(int, mode);
        QFETCH(int, answer);
        ScriptedMessageBoxes boxes;
        // A zero answer means no question is expected, so none is queued.
        if (answer)
            boxes.answer(answer);
        // Sets the mode directly, so each row tests only the close path, however that mode would
        // be reached.
        t->SessionMode = mode;
        // The main window is hidden first, so its visibility afterwards shows whether closing the
        // test window brought it back.
        forms().MainForm->hide();
        t->Exit1->trigger();
        QTEST(!boxes.asked().empty(), "asked");
        if (!boxes.asked().empty()) {
            QCOMPARE(boxes.asked()[0].text, CloseText);
            QCOMPARE(boxes.asked()[0].type, MessageBoxes::Warning);
            QCOMPARE(boxes.asked()[0].buttons, MessageBoxes::Ok | MessageBoxes::Cancel);
        }
        QFETCH(bool, closed);
        QCOMPARE(t->isVisible(), !closed);
        QCOMPARE(forms().MainForm->isVisible(), closed);
        if (closed)
            QCOMPARE(t->SessionMode, qint32(NoExam));
        else
            QVERIFY(t->Timer1->enabled()); // the clock keeps running
        // Hidden again so the main window does not stay up into the next test.
        forms().MainForm->hide();
    }

private:
    // A running three-item exam with the given time limit, as an exam start leaves it.
    void startExam(int minutes)
    {
        QList<ItemExam::Item> items;
        // Three items, each in its own section 1 to 3, are enough for an exam without reading the
        // bank.
        for (int i = 1; i <= 3; ++i) {
            ItemExam::Item item;
            item.question = QStringLiteral("Question %1").arg(i);
            item.section = i;
            items << item;
        }
        ItemExam::start(t, items);
        // The limit is in days, minutes / 1440; it is set before StartExamClock, and the first
        // label checked shows it: 0:01:00 for one minute.
        t->TimeLimit = minutes / 1440.0;
        t->show();
        t->StartExamClock();
    }

private:
    TTestForm* t = nullptr;
    // One fake wall clock serves every test; it moves only when a test advances it.
    TestWallClock m_clock;
    std::unique_ptr<TestSupport::ProgramWindows> m_folder;
};

KORVANE_TEST_MAIN(TestExamEnding)
#include "tst_examending.moc"
