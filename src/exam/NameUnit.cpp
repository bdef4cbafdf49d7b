/*
 * A fixed-size dialog that asks for the examinee's name, the time limit in minutes and the number
 * of questions. Its values reach the test form through OK: the click handler marks the dialog
 * accepted, hides it, copies the name and the time limit into forms().TestForm, then ends it with
 * done(). Each showing centres the dialog on the primary screen and refreshes the date line, and
 * so does every later activation. setCountEnabled() switches the question count on or off and
 * greys it when off.
 */
#include "NameUnit.h"

#include "app/Forms.h"
#include "exam/TestUnit.h"
#include "toolkit/Fonts.h"
#include "toolkit/Panel.h"
#include "toolkit/SpinEdit.h"

#include <QDate>
#include <QEvent>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPushButton>
#include <QScreen>
#include <QStyle>

TNameForm::TNameForm(QWidget* parent)
    : QDialog(parent,
        Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint
            | Qt::WindowCloseButtonHint)
{
    Forms::recordCreation("TNameForm");
    setObjectName(QStringLiteral("NameForm"));
    // The bottom strip at y 163, 41 high, ends exactly at this height of 204.
    setFixedSize(305, 204);
    setFont(Fonts::pixelFont(QStringLiteral("MS Sans Serif"), 13));

    Label1 = new QLabel(this);
    Label1->setAlignment(Qt::AlignRight | Qt::AlignTop);
    Label1->setGeometry(89, 8, 200, 16);

    Label3 = new QLabel(QStringLiteral("Your Name: "), this);
    Label3->setGeometry(20, 36, 78, 16);
    NameEdit = new QLineEdit(QStringLiteral("Your Name"), this);
    NameEdit->setGeometry(100, 32, 193, 24);
    Label3->setBuddy(NameEdit);

    Label2 = new QLabel(QStringLiteral("Time (min):"), this);
    Label2->setGeometry(100, 80, 70, 16);
    SpinEdit1 = new SpinEdit(this);
    // One minute up to ten hours, starting at the usual 90 minutes.
    SpinEdit1->setRange(1, 600);
    SpinEdit1->setValue(90);
    SpinEdit1->setGeometry(172, 72, 121, 26);
    Label2->setBuddy(SpinEdit1);

    Label4 = new QLabel(QStringLiteral("Number of questions:"), this);
    Label4->setAlignment(Qt::AlignRight | Qt::AlignTop);
    Label4->setGeometry(38, 120, 126, 16);
    SpinEdit2 = new SpinEdit(this);
    SpinEdit2->setRange(1, 1);
    SpinEdit2->setGeometry(172, 116, 121, 26);
    Label4->setBuddy(SpinEdit2);

    auto* strip = new Panel(this);
    strip->setGeometry(0, 163, 305, 41);
    strip->setEdgeLines(true, false);
    // Lowered so the OK and Cancel buttons placed on it are drawn above it.
    strip->lower();

    BitBtn1 = new QPushButton(QStringLiteral("OK"), this);
    BitBtn1->setGeometry(140, 171, 75, 29);
    BitBtn1->setDefault(true);
    BitBtn1->setIcon(style()->standardIcon(QStyle::SP_DialogOkButton));
    BitBtn2 = new QPushButton(QStringLiteral("Cancel"), this);
    BitBtn2->setGeometry(220, 171, 75, 29);
    BitBtn2->setIcon(style()->standardIcon(QStyle::SP_DialogCancelButton));

    const std::pair<QWidget*, const char*> named[]
        = { { Label1, "Label1" }, { Label3, "Label3" }, { NameEdit, "NameEdit" },
              { Label2, "Label2" }, { SpinEdit1, "SpinEdit1" }, { Label4, "Label4" },
              { SpinEdit2, "SpinEdit2" }, { BitBtn1, "BitBtn1" }, { BitBtn2, "BitBtn2" } };
    for (const auto& [widget, name] : named)
        widget->setObjectName(QString::fromLatin1(name));

    // The result is set before the handler runs, so a failing handler still ends with OK.
    connect(BitBtn1, &QPushButton::clicked, this, [this] {
        setResult(QDialog::Accepted);
        hide();
        BitBtn1Click();
        done(QDialog::Accepted);
    });
    connect(BitBtn2, &QPushButton::clicked, this, &QDialog::reject);
    setCountEnabled(false);
}

void TNameForm::showEvent(QShowEvent* event)
{
    // Enter means OK again at every showing, even if Cancel kept the default role when it had
    // the focus as the dialog was last closed.
    BitBtn1->setDefault(true);
    QDialog::showEvent(event);
    // Centred after the base show, on the available area of the primary screen; with no screen the
    // dialog stays where it was.
    if (QScreen* screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());
    FormActivate();
}

void TNameForm::changeEvent(QEvent* event)
{
    QDialog::changeEvent(event);
    // Refreshing on each activation keeps the date current when the dialog is left open past
    // midnight.
    if (event->type() == QEvent::ActivationChange && isActiveWindow())
        FormActivate();
}

void TNameForm::FormActivate()
{
    Label1->setText(
        QStringLiteral("Date: ") + QLocale().toString(QDate::currentDate(), QLocale::ShortFormat));
}

void TNameForm::BitBtn1Click()
{
    TTestForm* test = forms().TestForm;
    // Without a test form nothing is copied, yet the dialog still closes with OK.
    if (!test)
        return;
    test->ExamineeName = NameEdit->text();
    // Each spin edit is set to its takenValue() first, so value() below reads that number.
    SpinEdit1->setValue(SpinEdit1->takenValue());
    SpinEdit2->setValue(SpinEdit2->takenValue());
    // Minutes become a fraction of a day, the form the exam's time fields hold: 90 minutes gives
    // 90 / 1440 = 0.0625.
    test->TimeLimit = SpinEdit1->value() / 1440.0;
}

void TNameForm::setCountEnabled(bool enabled)
{
    Label4->setEnabled(enabled);
    SpinEdit2->setEnabled(enabled);
    QPalette pal = SpinEdit2->palette();
    // Off, the box shows grey text on a grey field instead of black on white.
    pal.setColor(QPalette::Base, enabled ? QColor(Qt::white) : QColor(0xC0, 0xC0, 0xC0));
    pal.setColor(QPalette::Text, enabled ? QColor(Qt::black) : QColor(0x80, 0x80, 0x80));
    SpinEdit2->setPalette(pal);
}
