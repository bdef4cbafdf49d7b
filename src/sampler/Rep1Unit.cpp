#include "Rep1Unit.h"

#include "app/Forms.h"
#include "store/Table.h"

TDM::TDM(QObject* parent)
    : QObject(parent)
{
    Forms::recordCreation("TDM");
    setObjectName(QStringLiteral("DM"));
    dtUserSet = new Table(this);
    dtUserSet->setObjectName(QStringLiteral("dtUserSet"));
    dtUserSet->setTableName(QStringLiteral("korvaneusr.DAT"));
}
