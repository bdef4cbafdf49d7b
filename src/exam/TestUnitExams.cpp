// The test window: the ten exam choices and the start of an exam.
#include "exam/TestUnit.h"

void TTestForm::connectExamChoices()
{
}
