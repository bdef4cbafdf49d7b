// The test window: grading the exam and showing the score window.
#include "exam/TestUnit.h"

#include "app/Forms.h"
#include "grading/ScoreUnit.h"

void TTestForm::GradeExam()
{
    forms().ScoreForm->exec();
}
