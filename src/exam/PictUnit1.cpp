#include "PictUnit1.h"

#include "app/Forms.h"
#include "exam/TestUnit.h"
#include "toolkit/PictureLoader.h"

#include <QFileInfo>
#include <QGuiApplication>
#include <QLabel>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QStyle>

#include <algorithm>

ExhibitForm::ExhibitForm(
    const QString& caption, bool resizable, FirstPlace firstPlace, QWidget* parent)
    : QDialog(parent,
        resizable ? Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint
                | Qt::WindowMaximizeButtonHint
                  : Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint
                | Qt::WindowCloseButtonHint)
    , m_resizable(resizable)
    , m_firstPlace(firstPlace)
{
    setWindowTitle(caption);
    ScrollBox = new QScrollArea(this);
    ScrollBox->setObjectName(QStringLiteral("ScrollBox"));
    ScrollBox->setFrameShape(QFrame::NoFrame);
    ScrollBox->setWidgetResizable(false);
    ScrollBox->move(0, 0);
    Image1 = new QLabel;
    Image1->setObjectName(QStringLiteral("Image1"));
    Image1->setAlignment(Qt::AlignCenter);
    Image1->setAccessibleName(caption);
    ScrollBox->setWidget(Image1);
    // Keyboard users scroll a large picture with the arrow and page keys.
    ScrollBox->setFocusPolicy(Qt::StrongFocus);
    ScrollBox->setAccessibleName(caption);
}

void ExhibitForm::showPicture(const QString& fileName)
{
    // A picture that cannot be loaded leaves the window and its earlier picture as they were.
    const QImage picture = PictureLoader::load(fileName);
    setPicture(QPixmap::fromImage(picture));
    Image1->setAccessibleDescription(QFileInfo(fileName).fileName()); // the picture's name
    exec();
}

void ExhibitForm::setPicture(const QPixmap& picture)
{
    Image1->setPixmap(picture);
    const QSize size = picture.deviceIndependentSize().toSize();
    Image1->resize(size);

    // The client area is the picture's size, unless the window would then not fit into the
    // screen's free area: it then takes what fits, with room for a scroll bar on each side that
    // the picture overruns.
    const QRect screenArea = freeArea(false);
    const QSize frame = frameExtent();
    const int maxWidth = std::max(1, screenArea.width() - frame.width());
    const int maxHeight = std::max(1, screenArea.height() - frame.height());
    const int bar = style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, ScrollBox);
    bool across = false;
    bool down = false;
    for (int pass = 0; pass < 2; ++pass) {
        across = size.width() + (down ? bar : 0) > maxWidth;
        down = size.height() + (across ? bar : 0) > maxHeight;
    }
    const QSize client(std::min(size.width() + (down ? bar : 0), maxWidth),
        std::min(size.height() + (across ? bar : 0), maxHeight));
    ScrollBox->horizontalScrollBar()->setValue(0);
    ScrollBox->verticalScrollBar()->setValue(0);
    if (m_resizable)
        resize(client);
    else
        setFixedSize(client);
    ScrollBox->setGeometry(rect());

    const QSize outer = client + frame;
    if (!m_placed) {
        // Centred the first time; after that the window stays where it was last left.
        const QRect area = freeArea(true);
        move(area.topLeft()
            + QPoint((area.width() - outer.width()) / 2, (area.height() - outer.height()) / 2));
        m_placed = true;
    }
    if (across || down) {
        // A window as large as the screen is kept on it, as near its place as it can be.
        const QPoint at = pos();
        move(std::clamp(at.x(), screenArea.left(), screenArea.right() + 1 - outer.width()),
            std::clamp(at.y(), screenArea.top(), screenArea.bottom() + 1 - outer.height()));
    }
}

void ExhibitForm::resizeEvent(QResizeEvent* event)
{
    QDialog::resizeEvent(event);
    ScrollBox->setGeometry(rect());
}

// The screen the window goes to: the test window's the first time, then the one it was left on.
QScreen* ExhibitForm::targetScreen() const
{
    QScreen* screen = nullptr;
    if (m_placed)
        screen = QGuiApplication::screenAt(frameGeometry().center());
    if (!screen && forms().TestForm)
        screen = forms().TestForm->screen();
    if (!screen)
        screen = QGuiApplication::primaryScreen();
    return screen;
}

// The free area of the screen (without task bars and panels); for centring exhibit 1 the first
// time, the free area of the whole desktop across all screens.
QRect ExhibitForm::freeArea(bool forCentring) const
{
    QScreen* screen = targetScreen();
    if (!screen)
        return QRect(0, 0, QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
    if (forCentring && m_firstPlace == FirstPlace::Desktop)
        return screen->availableVirtualGeometry();
    return screen->availableGeometry();
}

// What the window manager's frame adds to the client area: known once the window has been
// shown, before that taken from the test window, which has the same kind of frame.
QSize ExhibitForm::frameExtent() const
{
    QSize extent = frameGeometry().size() - geometry().size();
    if (extent.width() <= 0 && extent.height() <= 0 && forms().TestForm
        && forms().TestForm->isVisible())
        extent = forms().TestForm->frameGeometry().size() - forms().TestForm->geometry().size();
    return extent.expandedTo(QSize(0, 0));
}

TPict1Form::TPict1Form(QWidget* parent)
    : ExhibitForm(QStringLiteral("Exhibit 1"), false, FirstPlace::Desktop, parent)
{
    Forms::recordCreation("TPict1Form");
    setObjectName(QStringLiteral("Pict1Form"));
}
