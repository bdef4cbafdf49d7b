/*
 * Builds the start menu: a logo panel sized to the logo's height above a fixed 232 by 148 panel
 * that frames three coloured rounded buttons. A layout stacks the two panels and fixes the window
 * to their size. The first button hides this window and shows the test window modally, the second
 * opens the sampler, and the third closes this window. FormCreate then sets the working folder and
 * the title and centres the window on the primary screen.
 */
#include "MainUnit.h"

#include "app/Forms.h"
#include "app/KorvaneApplication.h"
#include "exam/TestUnit.h"
#include "sampler/SamplerUnit.h"
#include "store/ProgramDir.h"
#include "toolkit/Fonts.h"
#include "toolkit/Logo.h"
#include "toolkit/Modal.h"
#include "toolkit/Panel.h"
#include "toolkit/ShadeButton.h"

#include <QDir>
#include <QGuiApplication>
#include <QLabel>
#include <QScreen>
#include <QVBoxLayout>

namespace {
// Fixed colours, one for each of the three buttons; clBlue is used only for the frame.
const QColor clNavy(0x00, 0x00, 0x80);
const QColor clPurple(0x80, 0x00, 0x80);
const QColor clTeal(0x00, 0x80, 0x80);
const QColor clBlue(0x00, 0x00, 0xFF);
} // namespace

TMainForm::TMainForm(QWidget* parent)
    : QWidget(parent, Qt::Window | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint
                  | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint
                  | Qt::WindowMinimizeButtonHint)
{
    Forms::recordCreation("TMainForm");
    setObjectName(QStringLiteral("MainForm"));
    setFont(Fonts::pixelFont(QStringLiteral("MS Sans Serif"), 11));
    QPalette pal = palette();
    pal.setColor(QPalette::Window, Qt::white);
    setPalette(pal);
    setAutoFillBackground(true);

    const QPixmap logo = Logo::pixmap();
    Panel1 = new Panel(this);
    Panel1->setBackground(Qt::white);
    Image1 = new QLabel(Panel1);
    Image1->setPixmap(logo);
    Image1->setAlignment(Qt::AlignCenter);
    Image1->setAccessibleName(QStringLiteral("Vantrel Korvane 4.0"));
    // The device-independent size gives the height in layout pixels, so a 96-pixel-high pixmap at
    // ratio 2 counts as 48.
    const int logoHeight = logo.deviceIndependentSize().toSize().height();
    // Four pixels of margin above and below the logo: a 48-pixel logo gives a 56-pixel panel.
    const int panel1Height = logoHeight + 8;
    Panel1->setFixedSize(232, panel1Height);
    Image1->setGeometry(0, 4, 232, logoHeight);

    Panel3 = new Panel(this, QSize(232, 148));
    Panel3->setBackground(Qt::white);
    Panel3->setFixedSize(232, 148);
    Shape1 = new QFrame;
    Shape1->setFrameShape(QFrame::Box);
    Shape1->setLineWidth(1);
    QPalette shapePal = Shape1->palette();
    shapePal.setColor(QPalette::WindowText, clBlue);
    Shape1->setPalette(shapePal);
    Panel3->place(Shape1, QRect(4, 4, 224, 140));

    const QFont buttonFont = Fonts::pixelFont(QStringLiteral("MS Sans Serif"), 13);
    // All three buttons share the font, the rounded shape and a corner bias of 15, and go onto
    // Panel3 at their rectangles.
    auto makeButton = [&](const QString& caption, const QColor& color, const QRect& rect) {
        auto* b = new ShadeButton(caption, color);
        b->setFont(buttonFont);
        b->setShape(ShadeButton::RoundRect);
        b->setCornerBias(15);
        Panel3->place(b, rect, Panel::Right | Panel::Bottom);
        return b;
    };
    // The gap after the second button sets Exit apart: 14 + 34 = 48 and 50 + 34 = 84, yet Exit
    // starts at 102.
    StartTestBtn = makeButton(QStringLiteral("Start &Testing"), clNavy, QRect(47, 14, 138, 34));
    SamplerBtn = makeButton(QStringLiteral("Test &Sampler"), clPurple, QRect(47, 50, 138, 34));
    fcShapeBtn3 = makeButton(QStringLiteral("E&xit"), clTeal, QRect(47, 102, 138, 34));
    // Object names give the buttons stable names that do not depend on their captions.
    StartTestBtn->setObjectName(QStringLiteral("StartTestBtn"));
    SamplerBtn->setObjectName(QStringLiteral("SamplerBtn"));
    fcShapeBtn3->setObjectName(QStringLiteral("fcShapeBtn3"));

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(Panel1);
    layout->addWidget(Panel3);
    layout->setSizeConstraint(QLayout::SetFixedSize); // the window sizes itself to its panels

    connect(StartTestBtn, &QAbstractButton::clicked, this, &TMainForm::StartTestBtnClick);
    connect(SamplerBtn, &QAbstractButton::clicked, this, &TMainForm::SamplerBtnClick);
    connect(fcShapeBtn3, &QAbstractButton::clicked, this, &TMainForm::fcShapeBtn3Click);

    // Runs last, once the buttons and layout exist, because it uses SamplerBtn and sizes the
    // window from its layout.
    FormCreate();
}

void TMainForm::FormCreate()
{
    // The tables are opened by bare file name, so they are looked for in the program's folder.
    // A failure here is ignored: opening a table then reports the missing file.
    QDir::setCurrent(ProgramDir::path());
    setWindowTitle(QString::fromLatin1(KorvaneApplication::Title));
    SamplerBtn->setEnabled(true);
    SamplerBtn->setColor(clPurple);
    // Sizing comes before the move, so the rect() used for centring already has the final size.
    adjustSize();
    // primaryScreen can be null when there is no screen; the window then keeps its position.
    if (QScreen* screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());
}

void TMainForm::StartTestBtnClick()
{
    // Hidden before the modal call, so only the test window shows while it runs.
    hide();
    Modal::showModal(forms().TestForm);
}

void TMainForm::SamplerBtnClick()
{
    forms().SamplerForm->Open();
}

void TMainForm::fcShapeBtn3Click()
{
    close();
}
