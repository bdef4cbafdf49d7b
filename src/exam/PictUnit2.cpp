/*
 * Gives the second exhibit window its caption, resizable frame and screen-centred first placement,
 * and records its creation.
 */
#include "PictUnit2.h"

#include "app/Forms.h"

TPict2Form::TPict2Form(QWidget* parent)
    : ExhibitForm(QStringLiteral("Exhibit 2"), true, FirstPlace::Screen, parent)
{
    Forms::recordCreation("TPict2Form");
    setObjectName(QStringLiteral("Pict2Form"));
}
