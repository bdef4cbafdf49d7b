/*
 * Binds editing widgets and a record navigator to a Table through a DataLink that each control
 * owns as a child. The link's dataChanged signal reloads a control from the current record, and
 * stateChanged recomputes whether it may be edited. A user edit goes the other way: the control
 * first asks the link to enter edit state, then writes the value, and emits userChanged only after
 * the write has gone through. When the link refuses, the control shows the stored value again;
 * when the table throws, it reloads and then passes the exception on. The navigator turns clicks
 * into table moves and enables its buttons from the table's position.
 */
#include "DbControls.h"

#include "store/DataLink.h"
#include "store/Table.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QIcon>
#include <QPainter>
#include <QPainterPath>
#include <QTextDocument>
#include <QToolButton>

namespace {
// Shows the link's field again if the control shows something else, so that the cursor stays
// where it is when a post or a cancel gives back the same text.
template <typename Setter> void loadText(const QString& shown, const QString& stored, Setter set)
{
    if (shown != stored)
        set(stored);
}
} // namespace

// ---------------------------------------------------------------------------------------------
// DbEdit

DbEdit::DbEdit(QWidget* parent)
    : QLineEdit(parent)
    , m_link(new DataLink(this))
{
    // Record moves, posts and cancels reach the control through dataChanged. State changes arrive
    // through stateChanged, which only touches the read-only flag.
    connect(m_link, &DataLink::dataChanged, this, &DbEdit::load);
    connect(m_link, &DataLink::stateChanged, this, &DbEdit::updateReadOnly);
    // Each keystroke writes the whole current text into the field, not just the part that changed.
    connect(this, &QLineEdit::textEdited, this, &DbEdit::onTextEdited);
    updateReadOnly();
}

void DbEdit::setTable(Table* table)
{
    m_link->setTable(table);
}

void DbEdit::setFieldName(const QString& field)
{
    m_link->setFieldName(field);
}

void DbEdit::setDataReadOnly(bool on)
{
    m_link->setReadOnly(on);
}

void DbEdit::load()
{
    // setText() neither emits textEdited nor counts as the user's change.
    loadText(text(), m_link->asString(), [this](const QString& t) { setText(t); });
    updateReadOnly();
}

void DbEdit::updateReadOnly()
{
    setReadOnly(!m_link->canModify());
}

void DbEdit::onTextEdited(const QString& newText)
{
    try {
        // A false return means the table would not enter edit state. Reloading undoes the typed
        // text so that the box matches the field again.
        if (!m_link->edit()) {
            load();
            return;
        }
        m_link->write(newText);
    } catch (...) {
        // The table refused the edit: show what it holds, then report the failure.
        load();
        // Rethrown after the reload so that the caller still sees the failure; userChanged is then
        // not emitted.
        throw;
    }
    Q_EMIT userChanged();
}

// ---------------------------------------------------------------------------------------------
// DbMemo

DbMemo::DbMemo(QWidget* parent)
    : QPlainTextEdit(parent)
    , m_link(new DataLink(this))
{
    connect(m_link, &DataLink::dataChanged, this, &DbMemo::load);
    connect(m_link, &DataLink::stateChanged, this, &DbMemo::updateReadOnly);
    connect(this, &QPlainTextEdit::textChanged, this, &DbMemo::onTextChanged);
    updateReadOnly();
}

void DbMemo::setTable(Table* table)
{
    m_link->setTable(table);
}

void DbMemo::setFieldName(const QString& field)
{
    m_link->setFieldName(field);
}

void DbMemo::setDataReadOnly(bool on)
{
    m_link->setReadOnly(on);
}

QString DbMemo::fieldText() const
{
    // toPlainText() would also turn no-break spaces into plain ones; the raw text keeps them and
    // separates the blocks with paragraph separators.
    QString text = document()->toRawText();
    // Both separators become "\n", so a memo with the lines a and b yields "a\nb". No-break spaces
    // and every other character pass through unchanged.
    for (QChar& c : text) {
        if (c == QChar::ParagraphSeparator || c == QChar::LineSeparator)
            c = QLatin1Char('\n');
    }
    return text;
}

void DbMemo::load()
{
    // setPlainText() emits textChanged just as typing does. The flag makes onTextChanged ignore
    // the load, so the record is not written back into itself.
    m_loading = true;
    loadText(fieldText(), m_link->asString(), [this](const QString& t) { setPlainText(t); });
    m_loading = false;
    updateReadOnly();
}

void DbMemo::updateReadOnly()
{
    setReadOnly(!m_link->canModify());
}

void DbMemo::onTextChanged()
{
    if (m_loading)
        return;
    try {
        if (!m_link->edit()) {
            load();
            return;
        }
        m_link->write(fieldText());
    } catch (...) {
        load();
        throw;
    }
    Q_EMIT userChanged();
}

// ---------------------------------------------------------------------------------------------
// DbCheckBox

DbCheckBox::DbCheckBox(const QString& text, QWidget* parent)
    : QCheckBox(text, parent)
    , m_link(new DataLink(this))
{
    // Unlike the text controls, this one has no read-only handling; whether a click may change the
    // field is decided in nextCheckState().
    connect(m_link, &DataLink::dataChanged, this, &DbCheckBox::load);
}

void DbCheckBox::setTable(Table* table)
{
    m_link->setTable(table);
}

void DbCheckBox::setFieldName(const QString& field)
{
    m_link->setFieldName(field);
}

void DbCheckBox::setDataReadOnly(bool on)
{
    m_link->setReadOnly(on);
}

void DbCheckBox::load()
{
    setChecked(m_link->asBoolean());
}

void DbCheckBox::nextCheckState()
{
    // The box follows the field: it changes only when the new value could be written.
    const bool ticked = !m_link->asBoolean();
    try {
        // If the table will not enter edit state, the box keeps its old tick and nothing is
        // emitted.
        if (!m_link->edit())
            return;
        m_link->write(ticked);
    } catch (...) {
        load();
        throw;
    }
    // Overriding nextCheckState() replaces QCheckBox's own toggle, so here is the only place where
    // a click changes the tick.
    setChecked(ticked);
    Q_EMIT userChanged();
}

// ---------------------------------------------------------------------------------------------
// DbNavigator

namespace {
// The button's picture: a triangle pointing left or right, with a bar for first and last.
QPixmap navigatorPixmap(DbNavigator::Button which, const QColor& colour, qreal ratio)
{
    // Drawn in 16 x 16 logical pixels on a pixmap that is ratio times larger. With a bar, total is
    // 6 + 2 + 1 = 9, so x starts at 3.5; for First the bar spans 3.5 to 5.5 and the triangle 6.5
    // to 12.5. Without a bar, x is 5.
    const int side = 16;
    QPixmap pm(QSize(side, side) * ratio);
    pm.setDevicePixelRatio(ratio);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(colour);
    const bool left = which == DbNavigator::First || which == DbNavigator::Prior;
    const bool bar = which == DbNavigator::First || which == DbNavigator::Last;
    // Triangle 6 wide and 10 high, centred with its bar.
    const qreal width = 6, height = 10, barWidth = 2, gap = 1;
    const qreal total = width + (bar ? barWidth + gap : 0);
    qreal x = (side - total) / 2;
    const qreal top = (side - height) / 2;
    if (bar && left) {
        p.drawRect(QRectF(x, top, barWidth, height));
        x += barWidth + gap;
    }
    QPainterPath tri;
    if (left) {
        tri.moveTo(x + width, top);
        tri.lineTo(x, top + height / 2);
        tri.lineTo(x + width, top + height);
    } else {
        tri.moveTo(x, top);
        tri.lineTo(x + width, top + height / 2);
        tri.lineTo(x, top + height);
    }
    tri.closeSubpath();
    p.drawPath(tri);
    if (bar && !left)
        p.drawRect(QRectF(x + width + gap, top, barWidth, height));
    return pm;
}

QIcon navigatorIcon(DbNavigator::Button which, const QPalette& palette)
{
    QIcon icon;
    // Pixmaps at ratios 1 and 2 for both the normal and the disabled state, each in the palette's
    // button-text colour for that state. The icon therefore stays sharp on dense screens and greys
    // out with its button.
    for (const qreal ratio : { 1.0, 2.0 }) {
        icon.addPixmap(
            navigatorPixmap(which, palette.color(QPalette::Active, QPalette::ButtonText), ratio),
            QIcon::Normal);
        icon.addPixmap(
            navigatorPixmap(which, palette.color(QPalette::Disabled, QPalette::ButtonText), ratio),
            QIcon::Disabled);
    }
    return icon;
}
} // namespace

DbNavigator::DbNavigator(QWidget* parent)
    : QWidget(parent)
    , m_link(new DataLink(this))
{
    // Indexed by the Button values, so these arrays and m_buttons rely on First to Last being 0 to
    // 3 in this order.
    static const char* const names[] = { "FirstBtn", "PriorBtn", "NextBtn", "LastBtn" };
    const QString hints[]
        = { tr("First record"), tr("Prior record"), tr("Next record"), tr("Last record") };
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    for (int i = First; i <= Last; ++i) {
        auto* b = new QToolButton(this);
        b->setObjectName(QLatin1String(names[i]));
        b->setToolTip(hints[i]);
        b->setAccessibleName(hints[i]);
        b->setFixedSize(25, 25);
        b->setFocusPolicy(Qt::TabFocus);
        connect(b, &QToolButton::clicked, this, [this, i] { buttonClick(Button(i)); });
        layout->addWidget(b);
        m_buttons[i] = b;
    }
    // changeEvent() repeats this step when the palette changes, so the icon colours follow the
    // palette.
    for (int i = First; i <= Last; ++i)
        m_buttons[i]->setIcon(navigatorIcon(Button(i), palette()));
    connect(m_link, &DataLink::dataChanged, this, &DbNavigator::updateButtons);
    connect(m_link, &DataLink::stateChanged, this, &DbNavigator::updateButtons);
    updateButtons();
}

void DbNavigator::setTable(Table* table)
{
    m_link->setTable(table);
}

void DbNavigator::buttonClick(Button which)
{
    // Nothing moves while the link is inactive; updateButtons() has then disabled the buttons
    // anyway.
    Table* table = m_link->table();
    if (!m_link->active())
        return;
    switch (which) {
    case First:
        table->first();
        break;
    case Prior:
        table->prior();
        break;
    case Next:
        table->next();
        break;
    case Last:
        table->last();
        break;
    }
    // A move that stays put (past either end) sends no notification of its own.
    updateButtons();
    Q_EMIT clicked(which);
}

void DbNavigator::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::PaletteChange) {
        for (int i = First; i <= Last; ++i)
            m_buttons[i]->setIcon(navigatorIcon(Button(i), palette()));
    }
    QWidget::changeEvent(event);
}

void DbNavigator::updateButtons()
{
    const bool active = m_link->active();
    Table* table = m_link->table();
    // table is dereferenced only when the link is active, because && short-circuits.
    const bool up = active && !table->bof();
    const bool down = active && !table->eof();
    m_buttons[First]->setEnabled(up);
    m_buttons[Prior]->setEnabled(up);
    m_buttons[Next]->setEnabled(down);
    m_buttons[Last]->setEnabled(down);
}
