#include "NoteUnit.h"

#include "app/Forms.h"

TNoteForm::TNoteForm(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint)
{
    Forms::recordCreation("TNoteForm");
    setObjectName(QStringLiteral("NoteForm"));
    setWindowTitle(QStringLiteral("Vantrel"));
}
