/*
 * Creates the user-set table and the data link that watches it. Each change of state or of the
 * current record is turned into a SamplerView by SamplerTexts and applied to the sampler window.
 * Only the parts a view sets are written, so a state change and a data change each update their
 * own controls and leave the others as they are.
 */
#include "Rep1Unit.h"

#include "app/Forms.h"
#include "sampler/SamplerTexts.h"
#include "sampler/SamplerUnit.h"
#include "store/DataLink.h"
#include "store/Table.h"
#include "toolkit/OutlinedLabel.h"

#include <QAction>
#include <QLabel>
#include <QPushButton>

TDM::TDM(QObject* parent)
    : QObject(parent)
{
    Forms::recordCreation("TDM");
    setObjectName(QStringLiteral("DM"));
    dtUserSet = new Table(this);
    dtUserSet->setObjectName(QStringLiteral("dtUserSet"));
    dtUserSet->setTableName(QStringLiteral("korvaneusr.DAT"));
    dsUserSet = new DataLink(this);
    dsUserSet->setObjectName(QStringLiteral("dsUserSet"));
    dsUserSet->setTable(dtUserSet);
    // Both reactions end in show, which does nothing while the sampler window does not exist yet.
    connect(dsUserSet, &DataLink::stateChanged, this, &TDM::dsUserSetStateChange);
    connect(dsUserSet, &DataLink::dataChanged, this, &TDM::dsUserSetDataChange);
}

void TDM::dsUserSetStateChange()
{
    show(SamplerTexts::stateChange(dtUserSet->state()));
}

void TDM::dsUserSetDataChange()
{
    // A closed table has no record to show.
    if (dtUserSet->state() == Table::Inactive)
        return;
    // The Current snapshot is read here, so the view always reflects the record the table is on at
    // the moment the link reports the change.
    show(SamplerTexts::dataChange(dtUserSet->state(), SamplerTexts::currentOf(*dtUserSet)));
}

void TDM::show(const SamplerView& view)
{
    TSamplerForm* f = forms().SamplerForm;
    if (!f)
        return;
    if (view.header)
        f->fcLabel4->setText(*view.header);
    for (int i = 0; i < 4; ++i) {
        if (view.panels[size_t(i)])
            f->StatusPanels[size_t(i)]->setText(*view.panels[size_t(i)]);
    }
    if (view.saveCancelEnabled) {
        f->BitBtn1->setEnabled(*view.saveCancelEnabled);
        f->BitBtn2->setEnabled(*view.saveCancelEnabled);
    }
    // Edit and Delete are only ever switched off here; they come back on through the sampler's own
    // commands.
    if (view.disableEditDelete) {
        f->EditAct->setEnabled(false);
        f->DelAct->setEnabled(false);
    }
    if (view.sectionRow)
        f->ShowSection(*view.sectionRow);
    if (view.typeChoice)
        f->ShowType(*view.typeChoice);
}
