// The test window: the exam clock and every way an exam ends.
#include "exam/TestUnit.h"

#include "app/Forms.h"
#include "app/MainUnit.h"
#include "exam/ExamClock.h"
#include "store/Table.h"
#include "toolkit/MessageBoxes.h"
#include "toolkit/OutlinedLabel.h"
#include "toolkit/Panel.h"

#include <QAction>
#include <QCheckBox>
#include <QCloseEvent>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QScrollArea>

void TTestForm::connectEndings()
{
    connect(Button3, &QPushButton::clicked, this, &TTestForm::Button3Click);
    connect(GradeButton, &QPushButton::clicked, this, &TTestForm::GradeButtonClick);
    // Each tick of the exam clock goes to Timer1Timer, which does the time-out check.
    connect(Timer1, &ExamClock::tick, this, &TTestForm::Timer1Timer);
}

void TTestForm::StartExamClock()
{
    // The clock runs only when the timer option is on and an exam is running. The label starts at
    // the full limit, and reset makes the count begin from zero.
    const bool timed = Settings.TimerOn && SessionMode == ExamRunning;
    TimeLabel->setVisible(timed);
    TimeLabel->setText(ExamClock::timeText(TimeLimit));
    Timer1->setEnabled(timed);
    Timer1->reset();
}

void TTestForm::Timer1Timer()
{
    // Times are in days. For example, with a limit of 0.0625 (90 minutes) and 0.05 elapsed, the
    // label shows 0.0125, which is 18 minutes left.
    ElapsedTime = Timer1->elapsedDays();
    TimeLabel->setText(ExamClock::timeText(TimeLimit - ElapsedTime));
    // Using >= means that reaching the limit exactly counts as expired.
    if (ElapsedTime >= TimeLimit) {
        // The clock is off before the question is asked, so no second time-out can come.
        Timer1->reset();
        Timer1->setEnabled(false);
        AskTimeExpired();
    }
}

void TTestForm::AskTimeExpired()
{
    const int answer = MessageBoxes::current().ask(
        QStringLiteral("Your time has expired.\rDo you want continue the exam anyway?"),
        MessageBoxes::Information, MessageBoxes::No | MessageBoxes::Ok);
    // Only No grades the exam. Any other answer lets the exam go on, with the clock left disabled.
    if (answer == MessageBoxes::No)
        GradeButtonClick();
    else
        TimeLabel->hide(); // the exam goes on untimed
}

void TTestForm::GradeButtonClick()
{
    // The two checks are separate: graded answers show the score again, a running exam asks first,
    // and with no exam nothing happens.
    if (SessionMode == AnswersShown)
        GradeExam(); // shows the score window again
    if (SessionMode == ExamRunning) {
        if (MessageBoxes::current().ask(
                QStringLiteral("This will end your practice exam.\rAre you sure to end this exam?"),
                MessageBoxes::Confirmation, MessageBoxes::Ok | MessageBoxes::Cancel)
            == MessageBoxes::Ok)
            GradeExam();
    }
}

// This ends the exam without grading it.
void TTestForm::Button3Click()
{
    if (MessageBoxes::current().ask(QStringLiteral("Are you sure you wish to end this exam?"),
                                    MessageBoxes::Confirmation,
                                    MessageBoxes::Yes | MessageBoxes::No)
        == MessageBoxes::Yes)
        CloseCurrentExam();
}

void TTestForm::CloseCurrentExam()
{
    SessionMode = NoExam;
    // The bank's filter text is cleared and filtering is switched off before closing, so no exam's
    // filter stays on it.
    dtQSet->setFilter(QString());
    dtQSet->setFiltered(false);
    dtQSet->close();
    dtCurrentSet->close();
    dtUserSet->close();
    Panel2->hide();
    fcLabel1->show();
    // Both the menu and its entry in the menu bar are enabled, so the exam choices can be picked
    // again.
    N21->setEnabled(true);
    N21->menuAction()->setEnabled(true);
    for (QWidget* w : std::initializer_list<QWidget*> { Label1, Label2, CorrectLabel, MarkBox,
                                                        Label3, TimeLabel })
        w->hide();
    Timer1->setEnabled(false);
    ReviewLabel->hide();
    Print1->setEnabled(false);
    Print2->setEnabled(false);
    ScrollBox1->hide();
    Panel4->show();
    NoteButton->show();
}

bool TTestForm::FormCloseQuery()
{
    // Only a running exam asks for confirmation; any other mode closes at once.
    if (SessionMode != ExamRunning)
        return true;
    return MessageBoxes::current().ask(QStringLiteral("This exam is not completed.\rAre you shure ?"),
                                       MessageBoxes::Warning,
                                       MessageBoxes::Ok | MessageBoxes::Cancel)
        == MessageBoxes::Ok;
}

void TTestForm::FormClose()
{
    CloseCurrentExam();
    if (forms().MainForm)
        forms().MainForm->show();
}

void TTestForm::closeEvent(QCloseEvent* event)
{
    // Ignoring the event keeps the window open and leaves the exam as it was.
    if (!FormCloseQuery()) {
        event->ignore();
        return;
    }
    event->accept();
    FormClose();
}

void TTestForm::Exit1Click()
{
    // This goes through closeEvent, so the same confirmation applies.
    close();
}
