// The test window: the items review list and the note window.
#include "exam/TestUnit.h"

#include "app/Forms.h"
#include "review/NoteUnit.h"
#include "review/ReviewList.h"
#include "review/ReviewUnit.h"
#include "store/Table.h"

#include <QLabel>
#include <QPushButton>

// Wires the review and note buttons. Qt adds a new connection on every call, so calling this twice
// would run each handler twice per click.
void TTestForm::connectReviewAndNotes()
{
    connect(Button1, &QPushButton::clicked, this, &TTestForm::Button1Click);
    connect(NoteButton, &QPushButton::clicked, this, &TTestForm::NoteButtonClick);
}

void TTestForm::Button1Click()
{
    TReviewForm* review = forms().ReviewForm;
    // The list shown depends on the mode. A running exam gets the progress list and shown answers
    // get the result list. In any other mode the review opens with whatever it was last filled
    // with.
    if (SessionMode == ExamRunning)
        FillProgressList();
    else if (SessionMode == AnswersShown)
        FillResultList();
    review->BitBtn2->setEnabled(false);
    // Whatever item the review moves to is drawn by the move itself.
    review->exec();
}

void TTestForm::FillProgressList()
{
    forms().ReviewForm->fill(ReviewList::progressList(itemStates()), TReviewForm::ProgressLegend);
}

void TTestForm::FillResultList()
{
    forms().ReviewForm->fill(ReviewList::resultList(itemStates()), TReviewForm::ResultLegend);
}

void TTestForm::NoteButtonClick()
{
    TNoteForm* note = forms().NoteForm;
    // The item ID is read from the current record of dtCurrentSet at click time, so the note names
    // the item on display.
    note->Label2->setText(ExamTitle + QStringLiteral(",  ") + QStringLiteral("Item ID: ")
        + QString::number(dtCurrentSet->asInteger(QStringLiteral("Q_OR_NUMBER"))));
    note->exec();
}
