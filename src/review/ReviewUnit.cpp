/*
 * Shows the items review window: every exam item with its caption and a status picture, the legend
 * row of the mode in use, and buttons to jump to the selected item or return. The caller fills the
 * list through fill before showing, with entries made by ReviewList. The four pictures are drawn
 * in code once and cached in m_icons. Selecting an entry enables the Go button. Going, by the
 * button, a double click or Enter, moves the test window's current exam set to that entry's record
 * and closes with accept. An event filter on the list and its viewport adds double click anywhere,
 * Enter and hover selection, driven by a single-shot timer.
 */
#include "ReviewUnit.h"

#include "app/Forms.h"
#include "exam/TestUnit.h"
#include "store/Table.h"
#include "toolkit/Fonts.h"
#include "toolkit/Panel.h"

#include <QGuiApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QListWidget>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QScreen>
#include <QTimer>
#include <QVBoxLayout>
#include <algorithm>

namespace {

// Fixed client size of the window; Panel2's button rectangles below are laid out against
// ClientWidth.
constexpr int ClientWidth = 442;
constexpr int ClientHeight = 372;
constexpr int ButtonsHeight = 36; // Panel2

const QColor clRed(255, 0, 0);
const QColor clBlue(0, 0, 255);
const QColor clGray(128, 128, 128);

QFont msSansSerif(int pixels)
{
    return Fonts::pixelFont(QStringLiteral("MS Sans Serif"), pixels);
}

// What each picture means, for screen readers, in the words of the legends.
QString statusText(int status, TReviewForm::Legend legend)
{
    switch (status) {
    case ReviewList::Incomplete:
        return QStringLiteral("incomplete");
    case ReviewList::Complete:
        return legend == TReviewForm::ResultLegend ? QStringLiteral("correct item")
                                                   : QStringLiteral("complete");
    case ReviewList::Marked:
        return QStringLiteral("marked");
    case ReviewList::Incorrect:
        return QStringLiteral("incorrect item");
    }
    return {};
}

// The status of an entry in one word, as screen readers read it after the caption.
QString statusWord(int status, TReviewForm::Legend legend)
{
    if (legend == TReviewForm::ResultLegend)
        return status == ReviewList::Complete ? QStringLiteral("correct")
                                              : QStringLiteral("incorrect");
    return statusText(status, legend);
}

// One legend row: pictures with their texts, right-aligned; each picture centred in a cell 16
// pixels wide at the left of its text.
Panel* legendRow(const char* name, int height, const QList<QPair<int, QString>>& parts)
{
    auto* row = new Panel;
    row->setObjectName(QLatin1String(name));
    row->setFixedHeight(height);
    row->setFrameStyle(QFrame::Panel | QFrame::Raised);
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(3, 3, 3, 3);
    layout->setSpacing(0);
    layout->addStretch(1);
    for (const auto& [status, text] : parts) {
        auto* picture = new QLabel;
        picture->setPixmap(TReviewForm::statusIcon(status).pixmap(QSize(16, 16)));
        picture->setFixedWidth(16);
        picture->setAlignment(Qt::AlignCenter);
        auto* label = new QLabel(text);
        label->setFont(msSansSerif(13));
        picture->setAccessibleName(label->text().trimmed());
        layout->addWidget(picture);
        layout->addWidget(label);
    }
    return row;
}

} // namespace

// CustomizeWindowHint with only WindowTitleHint leaves the title bar without a close box; the
// fixed-size hint and setFixedSize keep the window at 442 x 372.
TReviewForm::TReviewForm(QWidget* parent)
    : QDialog(parent,
        Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint
            | Qt::MSWindowsFixedSizeDialogHint)
    , m_hoverTimer(new QTimer(this))
{
    Forms::recordCreation("TReviewForm");
    setObjectName(QStringLiteral("ReviewForm"));
    setWindowTitle(QStringLiteral("Items Review"));
    setFixedSize(ClientWidth, ClientHeight);
    setFont(msSansSerif(10));
    setModal(true);

    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);

    // Panel1 stacks both legend rows; fill hides the one that does not belong to the mode.
    Panel1 = new Panel;
    Panel1->setObjectName(QStringLiteral("Panel1"));
    Panel1->setFrameStyle(QFrame::Panel | QFrame::Raised);
    auto* legends = new QVBoxLayout(Panel1);
    legends->setContentsMargins(4, 4, 4, 4);
    legends->setSpacing(0);
    Panel5 = legendRow("Panel5", 25,
        { { ReviewList::Incomplete, QStringLiteral(" - incomplete   ") },
            { ReviewList::Complete, QStringLiteral(" - complete   ") },
            { ReviewList::Marked, QStringLiteral(" - marked   ") } });
    Panel4 = legendRow("Panel4", 30,
        { { ReviewList::Incorrect, QStringLiteral(" - incorrect item   ") },
            { ReviewList::Complete, QStringLiteral(" - correct item   ") } });
    legends->addWidget(Panel5);
    legends->addWidget(Panel4);
    outer->addWidget(Panel1);

    Panel3 = new Panel;
    Panel3->setObjectName(QStringLiteral("Panel3"));
    Panel3->setFrameStyle(QFrame::Panel | QFrame::Raised);
    auto* middle = new QVBoxLayout(Panel3);
    middle->setContentsMargins(4, 4, 4, 4);
    ListView1 = new QListWidget;
    ListView1->setObjectName(QStringLiteral("ListView1"));
    ListView1->setAccessibleName(QStringLiteral("Items Review"));
    ListView1->setFont(msSansSerif(13));
    // List style: small pictures with captions, filled column by column from the top.
    ListView1->setViewMode(QListView::ListMode);
    ListView1->setFlow(QListView::TopToBottom);
    ListView1->setWrapping(true);
    ListView1->setResizeMode(QListView::Adjust);
    ListView1->setIconSize(QSize(16, 16));
    ListView1->setSpacing(1);
    ListView1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    ListView1->setSelectionMode(QAbstractItemView::SingleSelection);
    // Tracking on the viewport makes it report MouseMove without a pressed button, which the hover
    // timer needs. The viewport gets the mouse events, and the list itself the key events.
    ListView1->setMouseTracking(true);
    ListView1->viewport()->setMouseTracking(true);
    ListView1->viewport()->installEventFilter(this);
    ListView1->installEventFilter(this);
    middle->addWidget(ListView1);
    // Stretch 1 gives the list all height the two fixed-height panels leave.
    outer->addWidget(Panel3, 1);

    Panel2 = new Panel(nullptr, QSize(ClientWidth, ButtonsHeight));
    Panel2->setObjectName(QStringLiteral("Panel2"));
    Panel2->setFrameStyle(QFrame::Panel | QFrame::Raised);
    Panel2->setFixedHeight(ButtonsHeight);
    BitBtn2 = new QPushButton(QStringLiteral("&Go to the selected question"));
    BitBtn2->setObjectName(QStringLiteral("BitBtn2"));
    BitBtn1 = new QPushButton(QStringLiteral("&Return"));
    BitBtn1->setObjectName(QStringLiteral("BitBtn1"));
    // The rectangles keep 4 pixels at each side and between the buttons: 4 + 309 = 313, the next
    // starts at 317, and 317 + 121 = 438 of 442. Vertically 3 + 30 = 33 of the 36.
    Panel2->place(BitBtn2, QRect(4, 3, 309, 30));
    Panel2->place(BitBtn1, QRect(317, 3, 121, 30), Panel::Right | Panel::Bottom);
    // With auto-default off, Enter on the list is left to the event filter.
    for (QPushButton* b : { BitBtn2, BitBtn1 })
        b->setAutoDefault(false);
    // Stays off until ListView1SelectItem runs; FormClose turns it off again after each closing.
    BitBtn2->setEnabled(false);
    outer->addWidget(Panel2);

    // Built once, so fill does not redraw the pictures for each entry.
    for (int i = 0; i < 4; ++i)
        m_icons[i] = statusIcon(i);
    // Each mouse move restarts the single-shot timer, so hoverRested fires only after 400 ms
    // without movement.
    m_hoverTimer->setSingleShot(true);
    m_hoverTimer->setInterval(HoverTime);
    connect(m_hoverTimer, &QTimer::timeout, this, &TReviewForm::hoverRested);
    connect(ListView1, &QListWidget::itemSelectionChanged, this, &TReviewForm::ListView1SelectItem);
    connect(BitBtn2, &QPushButton::clicked, this, &TReviewForm::BitBtn2Click);
    connect(BitBtn1, &QPushButton::clicked, this, &TReviewForm::BitBtn1Click);
}

QImage TReviewForm::statusImage(int index, qreal scale)
{
    // At scale 1.5 the image is 24 x 24 pixels with a device pixel ratio of 1.5, still 16 x 16 in
    // logical units.
    QImage image(QSize(16, 16) * scale, QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(scale);
    image.fill(Qt::white);
    QPainter p(&image);
    // Every straight edge lies on the pixel grid at any whole scale.
    p.setPen(QPen(clGray, 1, Qt::SolidLine, Qt::SquareCap, Qt::MiterJoin));
    p.drawRect(QRectF(0.5, 0.5, 15, 15));
    // Antialiasing is turned on only after the frame, so the frame keeps hard edges while the
    // diagonal strokes are smoothed.
    p.setRenderHint(QPainter::Antialiasing);
    switch (index) {
    case ReviewList::Incomplete:
        p.fillRect(QRectF(7, 3, 2, 7), clRed);
        p.fillRect(QRectF(7, 11, 2, 2), clRed);
        break;
    case ReviewList::Complete: {
        QPainterPath tick;
        tick.moveTo(3.5, 8);
        tick.lineTo(6.5, 11);
        tick.lineTo(12.5, 4.5);
        p.setPen(QPen(clBlue, 2, Qt::SolidLine, Qt::FlatCap, Qt::MiterJoin));
        p.drawPath(tick);
        break;
    }
    case ReviewList::Marked: {
        // Upright strokes two pixels wide, the middle strokes meeting at the centre.
        p.fillRect(QRectF(3, 3, 2, 10), clRed);
        p.fillRect(QRectF(11, 3, 2, 10), clRed);
        QPainterPath v;
        v.moveTo(4, 3.5);
        v.lineTo(8, 9.5);
        v.lineTo(12, 3.5);
        p.setPen(QPen(clRed, 2, Qt::SolidLine, Qt::FlatCap, Qt::MiterJoin));
        p.drawPath(v);
        break;
    }
    case ReviewList::Incorrect:
        p.setPen(QPen(clRed, 2, Qt::SolidLine, Qt::FlatCap));
        p.drawLine(QPointF(4, 4), QPointF(12, 12));
        p.drawLine(QPointF(12, 4), QPointF(4, 12));
        break;
    }
    return image;
}

QIcon TReviewForm::statusIcon(int index)
{
    QIcon icon;
    // Out-of-range indexes get a null icon.
    if (index < 0 || index > 3)
        return icon;
    // Four pixmaps of 16, 24, 32 and 48 pixels, so the icon can pick one that matches the screen's
    // scale.
    for (const qreal scale : { 1.0, 1.5, 2.0, 3.0 })
        icon.addPixmap(QPixmap::fromImage(statusImage(index, scale)));
    return icon;
}

void TReviewForm::fill(const QList<ReviewList::Entry>& entries, Legend legend)
{
    ListView1->clear();
    for (const ReviewList::Entry& e : entries) {
        // An out-of-range status shows the nearest picture, e.g. 5 shows the cross, while UserRole
        // keeps the value as given.
        auto* item = new QListWidgetItem(m_icons[std::clamp(e.status, 0, 3)], e.caption);
        item->setData(Qt::UserRole, e.status);
        // What the picture shows, in words: "7  BD, marked".
        item->setData(Qt::AccessibleTextRole,
            e.caption + QStringLiteral(", ") + statusWord(e.status, legend));
        // The legend's own words for the picture, e.g. "correct item" in result mode.
        item->setData(Qt::AccessibleDescriptionRole, statusText(e.status, legend));
        item->setFlags(Qt::ItemIsSelectable | Qt::ItemIsEnabled);
        ListView1->addItem(item);
    }
    Panel4->setVisible(legend == ResultLegend);
    Panel5->setVisible(legend == ProgressLegend);
}

void TReviewForm::ListView1SelectItem()
{
    // Also runs when the selection is cleared; BitBtn2Click then finds nothing selected and
    // returns without closing.
    BitBtn2->setEnabled(true);
}

void TReviewForm::BitBtn2Click()
{
    const QList<QListWidgetItem*> selected = ListView1->selectedItems();
    if (selected.isEmpty())
        return;
    // The list row counts from 0 and is passed counted from 1: row 4 goes to record 5.
    const int i = ListView1->row(selected.first());
    forms().TestForm->dtCurrentSet->setRecNo(i + 1);
    accept();
}

void TReviewForm::ListView1DblClick()
{
    BitBtn2Click();
}

void TReviewForm::BitBtn1Click()
{
    accept();
}

void TReviewForm::FormClose()
{
    BitBtn2->setEnabled(false);
}

void TReviewForm::done(int result)
{
    // Stopped first so a pending hoverRested cannot change the selection of a hidden list.
    m_hoverTimer->stop();
    QDialog::done(result);
    // Runs after the base class has closed the window, leaving Go disabled for the next showing.
    FormClose();
}

void TReviewForm::showEvent(QShowEvent* event)
{
    // Centred on the screen at every showing.
    QScreen* screen = forms().TestForm ? forms().TestForm->screen() : nullptr;
    if (!screen)
        screen = QGuiApplication::primaryScreen();
    if (screen)
        move(screen->availableGeometry().center() - rect().center());
    QDialog::showEvent(event);
    // Focus goes to the list so arrow keys and Enter work at once.
    ListView1->setFocus(Qt::ActiveWindowFocusReason);
}

void TReviewForm::keyPressEvent(QKeyEvent* event)
{
    // No close box and no cancel button: Escape does not leave the window.
    if (event->key() == Qt::Key_Escape) {
        event->accept();
        return;
    }
    QDialog::keyPressEvent(event);
}

bool TReviewForm::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == ListView1->viewport()) {
        switch (event->type()) {
        case QEvent::MouseButtonDblClick: {
            // Anywhere in the list, also on its empty part. The click before it has selected
            // the entry under the pointer, or nothing on the empty part.
            const QPoint at = static_cast<QMouseEvent*>(event)->position().toPoint();
            // The entry under the pointer is made current; on empty space the selection is
            // cleared, and BitBtn2Click then does nothing.
            if (QListWidgetItem* item = ListView1->itemAt(at))
                ListView1->setCurrentItem(item);
            else
                ListView1->clearSelection();
            ListView1DblClick();
            // Consumed, so the list's own double-click handling does not run as well.
            return true;
        }
        case QEvent::MouseMove:
            m_hoverPos = static_cast<QMouseEvent*>(event)->position().toPoint();
            m_hoverTimer->start();
            break;
        case QEvent::Leave:
            // Leaving the viewport stops the timer, so a selection never follows a pointer that
            // has left the list.
            m_hoverTimer->stop();
            break;
        default:
            break;
        }
    } else if (watched == ListView1 && event->type() == QEvent::KeyPress) {
        // Enter on the list goes to the selected item, as a double click does.
        const int key = static_cast<QKeyEvent*>(event)->key();
        // Handled before the list sees the key; other keys go on as usual.
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            BitBtn2Click();
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

void TReviewForm::hoverRested()
{
    // Hot tracking: the entry under the resting pointer becomes the selected one.
    if (QListWidgetItem* item = ListView1->itemAt(m_hoverPos))
        ListView1->setCurrentItem(item);
}
