#include "PictUnit1.h"

#include "app/Forms.h"

#include <QLabel>

TPict1Form::TPict1Form(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint
                  | Qt::WindowCloseButtonHint)
{
    Forms::recordCreation("TPict1Form");
    setObjectName(QStringLiteral("Pict1Form"));
    setWindowTitle(QStringLiteral("Exhibit 1"));
    Image1 = new QLabel(this);
    Image1->setAlignment(Qt::AlignCenter);
    Image1->move(0, 0);
    Image1->setAccessibleName(QStringLiteral("Exhibit 1"));
}
