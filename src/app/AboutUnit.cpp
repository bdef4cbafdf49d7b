/*
 * Builds the About dialog's fixed 310 by 233 layout by hand: a white logo band across the top,
 * three centred text lines below it, and a bottom strip holding the OK button. OK is the default
 * button and accepts the dialog.
 */
#include "AboutUnit.h"

#include "app/Forms.h"
#include "toolkit/Fonts.h"
#include "toolkit/Logo.h"
#include "toolkit/Panel.h"

#include <QLabel>
#include <QPushButton>

TAboutForm::TAboutForm(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint
                  | Qt::WindowCloseButtonHint)
{
    // Adds this class name to the list Forms::creationOrder reports, so the start-up order can be
    // checked.
    Forms::recordCreation("TAboutForm");
    setObjectName(QStringLiteral("AboutForm"));
    setWindowTitle(QStringLiteral("About Vantrel"));
    setFixedSize(310, 233);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, Qt::white);
    setPalette(pal);
    // Without autofill, the white Window colour set above would not be painted behind the
    // children.
    setAutoFillBackground(true);

    auto* logoPanel = new Panel(this);
    logoPanel->setBackground(Qt::white);
    logoPanel->setGeometry(0, 0, 310, 64);
    Image1 = new QLabel(logoPanel);
    Image1->setPixmap(Logo::pixmap());
    Image1->setAlignment(Qt::AlignCenter);
    Image1->setGeometry(8, 8, 294, 48);
    Image1->setAccessibleName(QStringLiteral("Vantrel Korvane 4.0"));

    const QFont textFont = Fonts::pixelFont(QStringLiteral("MS Sans Serif"), 13);
    const char* const lines[3] = {
        "Korvane 4.0 - practice exams",
        "Copyright (C) 2026 Vantrel",
        "All rights reserved.",
    };
    // Pointers to the public members let one loop both create the three labels and store them.
    QLabel** labels[3] = { &Label1, &Label2, &Label3 };
    for (int i = 0; i < 3; ++i) {
        auto* l = new QLabel(QString::fromLatin1(lines[i]), this);
        l->setFont(textFont);
        l->setAlignment(Qt::AlignCenter);
        // Each line is 32 pixels high from y 81, so the three fill 81 to 177, clear of the strip
        // at 192.
        l->setGeometry(0, 81 + i * 32, 310, 32);
        *labels[i] = l;
    }

    auto* strip = new Panel(this);
    strip->setGeometry(0, 192, 310, 41);
    strip->setEdgeLines(true, false);
    OKButton = new QPushButton(QStringLiteral("OK"), this);
    OKButton->setGeometry(225, 200, 79, 29);
    // As the default button, OK is pressed by Enter anywhere in the dialog.
    OKButton->setDefault(true);
    connect(OKButton, &QPushButton::clicked, this, &QDialog::accept);
}
