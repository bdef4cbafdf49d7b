#include "ReviewUnit.h"

#include "app/Forms.h"

TReviewForm::TReviewForm(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint)
{
    Forms::recordCreation("TReviewForm");
    setObjectName(QStringLiteral("ReviewForm"));
    setWindowTitle(QStringLiteral("Items Review"));
}
