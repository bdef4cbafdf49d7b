// The test window: showing an item, answering, marking and moving between items.
#include "exam/TestUnit.h"

void TTestForm::connectItemControls()
{
}
