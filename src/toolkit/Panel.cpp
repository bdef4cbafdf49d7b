/*
 * Lays out child widgets from rectangles given in a fixed design size. place records each widget
 * with its design rectangle and anchors, and replaces the entry when the same widget is placed
 * again. apply maps an entry onto the panel's current size, and resizeEvent reapplies every entry.
 * The panel also fills its background from the palette and can draw two-pixel bevel lines at its
 * top and bottom edges.
 */
#include "Panel.h"

#include <QPainter>

Panel::Panel(QWidget* parent, QSize designSize)
    : QFrame(parent)
    , m_design(designSize)
{
}

void Panel::place(QWidget* w, const QRect& rect, int anchors)
{
    // The widget becomes a child before any lookup, so placing it again only updates its entry.
    w->setParent(this);
    for (auto& p : m_placed) {
        if (p.widget == w) {
            p.design = rect;
            p.anchors = anchors;
            apply(p);
            return;
        }
    }
    m_placed.push_back({ w, rect, anchors });
    apply(m_placed.back());
}

void Panel::setBackground(const QColor& color)
{
    QPalette pal = palette();
    pal.setColor(QPalette::Window, color);
    setPalette(pal);
    setAutoFillBackground(true);
}

void Panel::setEdgeLines(bool top, bool bottom)
{
    m_topLine = top;
    m_bottomLine = bottom;
    update();
}

void Panel::apply(const Placed& p)
{
    QRect r = p.design;
    // Without a valid design size the design rectangle is used as given and the anchors have no
    // effect.
    if (m_design.isValid()) {
        // The gaps are kept constant. For example, with design width 400 and a rect at x 300 of
        // width 90 (right 389), the gap is 10; a Right-only child in a 600-wide panel moves to
        // left 500. With Left and Right both set, the child stretches instead.
        const int rightGap = m_design.width() - p.design.right() - 1;
        const int bottomGap = m_design.height() - p.design.bottom() - 1;
        if ((p.anchors & Right) && (p.anchors & Left))
            r.setRight(width() - rightGap - 1);
        else if (p.anchors & Right)
            r.moveLeft(width() - rightGap - p.design.width());
        if ((p.anchors & Bottom) && (p.anchors & Top))
            r.setBottom(height() - bottomGap - 1);
        else if (p.anchors & Bottom)
            r.moveTop(height() - bottomGap - p.design.height());
    }
    p.widget->setGeometry(r);
}

void Panel::resizeEvent(QResizeEvent* event)
{
    QFrame::resizeEvent(event);
    for (const auto& p : m_placed)
        apply(p);
}

void Panel::paintEvent(QPaintEvent* event)
{
    // QFrame paints first, so the edge lines are drawn over its frame.
    QFrame::paintEvent(event);
    if (!m_topLine && !m_bottomLine)
        return;
    QPainter p(this);
    if (m_topLine) {
        // A dark line above a light one gives the bevel look; at the bottom the order is the same,
        // ending on the last row.
        p.setPen(palette().color(QPalette::Dark));
        p.drawLine(0, 0, width(), 0);
        p.setPen(palette().color(QPalette::Light));
        p.drawLine(0, 1, width(), 1);
    }
    if (m_bottomLine) {
        p.setPen(palette().color(QPalette::Dark));
        p.drawLine(0, height() - 2, width(), height() - 2);
        p.setPen(palette().color(QPalette::Light));
        p.drawLine(0, height() - 1, width(), height() - 1);
    }
}
