/*
 * Draws a push button with a glossy body shaded from one base colour. shadesOf derives four shades
 * from that colour, and paintEvent layers a dark rim, a vertical gradient body, a white gleam, the
 * caption and a dotted focus outline, each traced with the same outline: a rounded rectangle or an
 * ellipse. Enter and leave events keep the hover flag, and every change of state, colour or shape
 * calls update() to repaint.
 */
#include "ShadeButton.h"

#include <QKeyEvent>
#include <QPainter>
#include <QPainterPath>
#include <QStyleOptionFocusRect>

// Yields two tints moved 1/2 and 3/4 of the way to white and two shades at 1/2 and 1/4 brightness,
// using integer arithmetic; base (100, 50, 0) gives (177, 152, 127), (216, 203, 191), (50, 25, 0)
// and (25, 12, 0).
ShadeButton::Shades ShadeButton::shadesOf(const QColor& base)
{
    const int r = base.red(), g = base.green(), b = base.blue();
    auto toWhite = [&](int num, int den) {
        return QColor(r + (255 - r) * num / den, g + (255 - g) * num / den, b + (255 - b) * num / den);
    };
    return { toWhite(1, 2), toWhite(3, 4), QColor(r / 2, g / 2, b / 2), QColor(r / 4, g / 4, b / 4) };
}

ShadeButton::ShadeButton(const QString& caption, const QColor& base, QWidget* parent)
    : QAbstractButton(parent)
    , m_base(base)
{
    setText(caption);
    setFocusPolicy(Qt::StrongFocus);
    setCursor(Qt::PointingHandCursor);
    setAttribute(Qt::WA_Hover);
}

void ShadeButton::setColor(const QColor& base)
{
    m_base = base;
    update();
}

void ShadeButton::setShape(Shape shape)
{
    m_shape = shape;
    update();
}

QSize ShadeButton::sizeHint() const
{
    const QFontMetrics fm(font());
    return { fm.horizontalAdvance(text()) + 24, fm.height() + 16 };
}

void ShadeButton::keyPressEvent(QKeyEvent* event)
{
    // Enter presses the focused button, as Space does.
    if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter)
        && !(event->modifiers() & ~Qt::KeypadModifier) && !event->isAutoRepeat()) {
        animateClick();
        event->accept();
        return;
    }
    QAbstractButton::keyPressEvent(event);
}

void ShadeButton::enterEvent(QEnterEvent* event)
{
    m_hover = true;
    update();
    QAbstractButton::enterEvent(event);
}

void ShadeButton::leaveEvent(QEvent* event)
{
    m_hover = false;
    update();
    QAbstractButton::leaveEvent(event);
}

void ShadeButton::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const Shades s = shades();
    // A checked button is drawn pressed, like a held one.
    const bool down = isDown() || isChecked();
    // The half-pixel inset keeps the antialiased edge inside the widget.
    const QRectF outer = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);

    auto shapePath = [&](const QRectF& r) {
        QPainterPath path;
        if (m_shape == Ellipse) {
            path.addEllipse(r);
        } else {
            // The corner radius never exceeds half the height or width, so a small button becomes
            // a capsule rather than a malformed path.
            const qreal radius = std::min({ qreal(m_cornerBias), r.height() / 2, r.width() / 2 });
            path.addRoundedRect(r, radius, radius);
        }
        return path;
    };

    // Darkest rim, then the body shaded from the highlight at the top to the shadow at the bottom.
    p.setPen(Qt::NoPen);
    p.setBrush(s.darkest);
    p.drawPath(shapePath(outer));
    const QRectF body = outer.adjusted(1.5, 1.5, -1.5, -1.5);
    QLinearGradient grad(body.topLeft(), body.bottomLeft());
    // Disabled buttons are shaded from mid grey rather than their own colour.
    const QColor base = isEnabled() ? m_base : QColor(0x80, 0x80, 0x80);
    const Shades bs = shadesOf(base);
    // Pressing inverts the gradient, putting the shadow at the top, so the body looks sunken.
    if (down) {
        grad.setColorAt(0, bs.shadow);
        grad.setColorAt(0.5, base);
        grad.setColorAt(1, bs.light);
    } else {
        grad.setColorAt(0, m_hover ? bs.highlight : bs.light);
        grad.setColorAt(0.45, base);
        grad.setColorAt(1, bs.shadow);
    }
    p.setBrush(grad);
    p.drawPath(shapePath(body));
    // A dithered white gleam across the upper half.
    QLinearGradient gleam(body.topLeft(), QPointF(body.left(), body.center().y()));
    gleam.setColorAt(0, QColor(255, 255, 255, 110));
    gleam.setColorAt(1, QColor(255, 255, 255, 0));
    p.setBrush(gleam);
    // The gleam covers only the upper half of the body, inset 2 px at the sides.
    p.drawPath(shapePath(body.adjusted(2, 1, -2, -body.height() / 2)));

    p.setPen(isEnabled() ? Qt::white : QColor(0xD0, 0xD0, 0xD0));
    p.setFont(font());
    // The caption moves 1 px down and right while pressed.
    const QRectF textRect = QRectF(rect()).translated(down ? 1 : 0, down ? 1 : 0);
    p.drawText(textRect, Qt::AlignCenter | Qt::TextShowMnemonic, text());

    if (hasFocus()) {
        QPen pen(Qt::white, 1.5, Qt::DotLine);
        p.setPen(pen);
        p.setBrush(Qt::NoBrush);
        p.drawPath(shapePath(outer.adjusted(4, 4, -4, -4)));
    }
}
