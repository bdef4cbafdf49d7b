// The test window: the ten exam choices and the start of an exam.
#include "exam/TestUnit.h"

#include "app/Forms.h"
#include "exam/Assembly.h"
#include "exam/NameUnit.h"
#include "exam/ProgressUnit.h"
#include "progress/AttemptsStore.h"
#include "progress/WeakAreas.h"
#include "store/Table.h"
#include "toolkit/MessageBoxes.h"
#include "toolkit/SpinEdit.h"

#include <QAction>
#include <QLabel>
#include <QPushButton>
#include <QTimer>

namespace {

// The generator behind the question order; every assembly reseeds it from the time of day.
RandomSource g_random;
// The number of bank questions in some practice exam, as last counted for the start dialog.
int g_offeredCount = 0;

const QString AllExamsFilter = QStringLiteral("Q_EXAM_N<>0");

// One of the seven practice exams.
struct PracticeExam {
    const char* caption; // of the start dialog
    const char* title;
    const char* filter;
};
constexpr PracticeExam PracticeExams[7] = {
    { "Begin Practice Exam A", "Practice Exam A", "Q_EXAM_N=1" },
    { "Begin Practice Exam B", "Practice Exam B", "Q_EXAM_N=2" },
    { "Begin Practice Exam C", "Practice Exam C", "Q_EXAM_N=3" },
    { "Begin Practice Exam D", "Practice Exam D", "Q_EXAM_N=4" },
    { "Begin Practice Exam E", "Practice Exam E", "Q_EXAM_N=5" },
    { "Begin Practice Exam F", "Practice Exam F", "Q_EXAM_N=6" },
    { "Begin Practice Exam G", "Practice Exam G", "Q_EXAM_N=7" },
};

void tellNoQuestions()
{
    MessageBoxes::current().ask(
        QStringLiteral("This exam has no questions."), MessageBoxes::Information, MessageBoxes::Ok);
}

// Fills the start dialog's question-count field from the bank: the number of questions in some
// practice exam, as its maximum and value; enables or greys the field. With an exam filter given,
// the bank is left with that filter and the number of questions it selects is returned, counted
// in the same opening of the bank (each opening and closing of a table file costs time the user
// would notice); without one, the number offered. The bank is closed again afterwards, its filter
// text and filtering switch set.
int fillCountField(TTestForm& t, bool countEnabled, const QString& examFilter = QString())
{
    TNameForm* dialog = forms().NameForm;
    Table& bank = *t.dtQSet;
    bank.setFilter(AllExamsFilter);
    bank.setFiltered(true);
    bank.open();
    g_offeredCount = bank.recordCount();
    // The field's minimum stays 1 even for a bank without questions (that exam is refused).
    dialog->SpinEdit2->setMaximum(std::max(1, g_offeredCount));
    dialog->SpinEdit2->setValue(g_offeredCount);
    int count = g_offeredCount;
    if (!examFilter.isEmpty() && examFilter != AllExamsFilter) {
        bank.setFilter(examFilter);
        count = bank.recordCount();
    }
    bank.close();
    dialog->setCountEnabled(countEnabled);
    return count;
}

void startBankChoice(
    TTestForm& t, const QString& caption, const QString& title, const QString& filter)
{
    // The start dialog's count field and the bank's filter are set up as PrepareStartDialog and
    // the choice would set them, in one opening of the bank.
    const int count = fillCountField(t, false, filter);
    forms().NameForm->setWindowTitle(caption);
    t.ExamTitle = title;
    // A choice whose filter selects no question is refused before anything changes.
    if (count == 0) {
        tellNoQuestions();
        return;
    }
    t.StartBankExam();
}

void startPracticeExam(TTestForm& t, int index)
{
    const PracticeExam& e = PracticeExams[index];
    startBankChoice(t, QString::fromLatin1(e.caption), QString::fromLatin1(e.title),
        QString::fromLatin1(e.filter));
}

// Shows the start dialog modally; true when it was closed with OK.
bool runStartDialog()
{
    return forms().NameForm->exec() == QDialog::Accepted;
}

// Runs one of the assemblies with the progress window and takes the set's item count and first
// item. A failure closes the tables it had opened, so the window is left as it was on the
// welcome panel, and goes on to the application's error box.
template <typename Assemble> void assembleExam(TTestForm& t, Table& source, Assemble assemble)
{
    AssemblyTools tools { .random = g_random, .progress = forms().ProgressForm };
    try {
        const AssemblyResult result = assemble(tools);
        t.ItemCount = result.ItemCount;
        t.FirstItemNo = result.FirstItemNo;
    } catch (...) {
        t.dtCurrentSet->close();
        source.close();
        throw;
    }
}

// The steps after the assembly, common to every exam.
void beginExam(TTestForm& t, bool userExam)
{
    t.InitItemStates();
    t.SessionMode = ExamRunning;
    t.ExamControls();
    if (userExam)
        t.NoteButton->hide(); // no note can be taken on the user's own questions
    t.dtCurrentSet->first(); // shows the first item
    t.StartExamClock();
}

} // namespace

void TTestForm::connectExamChoices()
{
    using Handler = void (TTestForm::*)();
    static constexpr Handler practice[7] = { &TTestForm::Action1Execute, &TTestForm::Action2Execute,
        &TTestForm::Action3Execute, &TTestForm::Action4Execute, &TTestForm::Action5Execute,
        &TTestForm::Action6Execute, &TTestForm::Action7Execute };
    for (int i = 0; i < 7; ++i)
        connect(Actions[size_t(i)], &QAction::triggered, this, practice[i]);
    connect(AllQAct, &QAction::triggered, this, &TTestForm::AllQActExecute);
    connect(RandAct, &QAction::triggered, this, &TTestForm::RandActExecute);
    connect(UserAct, &QAction::triggered, this, &TTestForm::UserActExecute);
    // Once the program runs, the keys of the tables an exam opens are derived in the background,
    // so that the first exam of the run starts as quickly as the others.
    QTimer::singleShot(0, this, [this] {
        for (Table* table : { dtQSet, dtCurrentSet, dtUserSet })
            table->prefetchKey();
    });
}

void TTestForm::Action1Execute()
{
    startPracticeExam(*this, 0);
}

void TTestForm::Action2Execute()
{
    startPracticeExam(*this, 1);
}

void TTestForm::Action3Execute()
{
    startPracticeExam(*this, 2);
}

void TTestForm::Action4Execute()
{
    startPracticeExam(*this, 3);
}

void TTestForm::Action5Execute()
{
    startPracticeExam(*this, 4);
}

void TTestForm::Action6Execute()
{
    startPracticeExam(*this, 5);
}

void TTestForm::Action7Execute()
{
    startPracticeExam(*this, 6);
}

void TTestForm::AllQActExecute()
{
    startBankChoice(*this, QStringLiteral("Take All Questions"), QStringLiteral("All Questions"),
        AllExamsFilter);
}

void TTestForm::PrepareStartDialog(bool countEnabled)
{
    fillCountField(*this, countEnabled);
}

void TTestForm::StartBankExam()
{
    TNameForm* dialog = forms().NameForm;
    dialog->SpinEdit1->setValue(Settings.DefaultTime);
    if (!runStartDialog())
        return;
    Label3->setText(ExamTitle);
    SessionMode = NoExam;
    dtQSet->setFiltered(true);
    dtQSet->open();
    assembleExam(*this, *dtQSet, [this](const AssemblyTools& tools) {
        return AssembleShuffled(*dtQSet, *dtCurrentSet, tools);
    });
    beginExam(*this, false);
}

void TTestForm::RandActExecute()
{
    TNameForm* dialog = forms().NameForm;
    dialog->setWindowTitle(QStringLiteral("Random Exam"));
    PrepareStartDialog(true);
    if (g_offeredCount == 0) {
        tellNoQuestions();
        return;
    }
    ExamTitle = QStringLiteral("Random Exam");
    dtQSet->setFilter(AllExamsFilter);
    // The time field keeps the value it last had.
    if (!runStartDialog())
        return;
    Label3->setText(ExamTitle);
    SessionMode = NoExam;
    dtQSet->setFiltered(true);
    dtQSet->open();
    const int K = dialog->SpinEdit2->value();
    assembleExam(*this, *dtQSet, [this, K](const AssemblyTools& tools) {
        return AssembleRandom(*dtQSet, *dtCurrentSet, K, tools);
    });
    beginExam(*this, false);
}

void TTestForm::UserActExecute()
{
    dtUserSet->open();
    if (dtUserSet->isEmpty()) {
        dtUserSet->close();
        MessageBoxes::current().ask(QStringLiteral("User defined question set is empty!"),
            MessageBoxes::Information, MessageBoxes::Ok);
        return;
    }
    PrepareStartDialog(false);
    forms().NameForm->setWindowTitle(QStringLiteral("User Exam"));
    ExamTitle = QStringLiteral("User Exam");
    StartUserExam();
}

void TTestForm::StartUserExam()
{
    forms().NameForm->SpinEdit1->setValue(Settings.DefaultTime);
    // Cancelled, the user set stays open until the next end of an exam closes it.
    if (!runStartDialog())
        return;
    Label3->setText(ExamTitle);
    SessionMode = NoExam;
    dtUserSet->open();
    assembleExam(*this, *dtUserSet, [this](const AssemblyTools& tools) {
        return AssembleUserSet(*dtUserSet, *dtCurrentSet, tools);
    });
    beginExam(*this, true);
}

void TTestForm::WeakActExecute()
{
    // The questions missed or marked last time, topped up from the weakest sections.
    const std::vector<Attempt> history = AttemptsStore().load();
    if (history.empty()) {
        MessageBoxes::current().ask(QStringLiteral("No exam has been graded yet, so there are no "
                                                   "weak areas to practise."),
            MessageBoxes::Information, MessageBoxes::Ok);
        return;
    }
    TNameForm* dialog = forms().NameForm;
    dialog->setWindowTitle(QStringLiteral("Weak Areas Exam"));
    PrepareStartDialog(true);
    dtQSet->setFiltered(true);
    dtQSet->open();
    const WeakAreaPlan plan = planWeakAreas(history, readBankQuestions(*dtQSet));
    dtQSet->close();
    if (plan.available() == 0) {
        tellNoQuestions();
        return;
    }
    dialog->SpinEdit2->setMaximum(plan.available());
    dialog->SpinEdit2->setValue(plan.suggested());
    ExamTitle = QStringLiteral("Weak Areas Exam");
    // As for the random exam, the time field keeps the value it last had.
    if (!runStartDialog())
        return;
    g_random.reseedFromClock();
    const QList<qint64> chosen = pickWeakAreas(plan, dialog->SpinEdit2->value(), g_random);
    Label3->setText(ExamTitle);
    SessionMode = NoExam;
    dtQSet->setFiltered(true);
    dtQSet->open();
    assembleExam(*this, *dtQSet, [this, &chosen](const AssemblyTools& tools) {
        return AssembleSelected(*dtQSet, *dtCurrentSet, chosen, tools);
    });
    beginExam(*this, false);
}
