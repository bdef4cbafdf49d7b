#include "SamplerUnit.h"

#include "app/Forms.h"
#include "app/MainUnit.h"
#include "toolkit/Modal.h"

#include <QCloseEvent>

TSamplerForm::TSamplerForm(QWidget* parent)
    : QMainWindow(parent)
{
    Forms::recordCreation("TSamplerForm");
    setObjectName(QStringLiteral("SamplerForm"));
    setWindowTitle(QStringLiteral("Vantrel Test Sampler"));
    resize(646, 481);
    move(104, 47);
    setMinimumSize(646, 462);
}

void TSamplerForm::Open()
{
    forms().MainForm->hide();
    Modal::showModal(this);
}

void TSamplerForm::closeEvent(QCloseEvent* event)
{
    event->accept();
    forms().MainForm->show();
}
