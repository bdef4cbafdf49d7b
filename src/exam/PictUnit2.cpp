#include "PictUnit2.h"

#include "app/Forms.h"

#include <QLabel>

TPict2Form::TPict2Form(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint
                  | Qt::WindowMaximizeButtonHint)
{
    Forms::recordCreation("TPict2Form");
    setObjectName(QStringLiteral("Pict2Form"));
    setWindowTitle(QStringLiteral("Exhibit 2"));
    Image1 = new QLabel(this);
    Image1->setAlignment(Qt::AlignCenter);
    Image1->move(0, 0);
    Image1->setAccessibleName(QStringLiteral("Exhibit 2"));
}
