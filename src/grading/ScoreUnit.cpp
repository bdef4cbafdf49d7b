#include "ScoreUnit.h"

#include "app/Forms.h"
#include "toolkit/Fonts.h"

#include <QLabel>
#include <QPushButton>

TScoreForm::TScoreForm(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint)
{
    Forms::recordCreation("TScoreForm");
    setObjectName(QStringLiteral("ScoreForm"));
    setWindowTitle(QStringLiteral("Vantrel"));
    setFixedSize(582, 437);
    setFont(Fonts::pixelFont(QStringLiteral("MS Sans Serif"), 10));
    TotalLabel = new QLabel(this);
    const QFont buttonFont = Fonts::pixelFont(QStringLiteral("MS Sans Serif"), 13);
    BitBtn1 = new QPushButton(QStringLiteral("&View Answers"), this);
    BitBtn1->setGeometry(4, 405, 98, 30);
    BitBtn1->setDefault(true);
    BitBtn2 = new QPushButton(QStringLiteral("&Print Report"), this);
    BitBtn2->setGeometry(108, 405, 98, 30);
    BitBtn3 = new QPushButton(QStringLiteral("E&xit Exam"), this);
    BitBtn3->setGeometry(480, 405, 97, 30);
    for (QPushButton* b : { BitBtn1, BitBtn2, BitBtn3 })
        b->setFont(buttonFont);
}
