/*
 * Draws the label's text itself rather than through QLabel. wrappedLines breaks the text into
 * lines at newlines and, when word wrap is on, at spaces. paintEvent then places that block of
 * lines in the contents rectangle, narrowed by the indent, following the alignment. Each line is
 * drawn as a text path in three layers: the shadow, then the dark outline, then the text colour.
 */
#include "OutlinedLabel.h"

#include <QPainter>
#include <QPainterPath>

OutlinedLabel::OutlinedLabel(const QString& text, QWidget* parent)
    : QLabel(text, parent)
{
}

QStringList OutlinedLabel::wrappedLines(const QFontMetrics& fm, int width) const
{
    QStringList lines;
    // Every '&' is dropped before the text is measured and drawn.
    const QString plain = QString(text()).remove(QLatin1Char('&'));
    for (const QString& para : plain.split(QLatin1Char('\n'))) {
        if (!wordWrap()) {
            lines << para;
            continue;
        }
        QString line;
        for (const QString& word : para.split(QLatin1Char(' '))) {
            const QString candidate = line.isEmpty() ? word : line + QLatin1Char(' ') + word;
            // A line is only broken when it already holds a word. So a single word wider than the
            // width stays alone on an overlong line and is never split. For example, with width 50
            // and "a" on the line, a next word of advance 80 pushes "a" and starts a new line with
            // that word.
            if (!line.isEmpty() && fm.horizontalAdvance(candidate) > width) {
                lines << line;
                line = word;
            } else {
                line = candidate;
            }
        }
        lines << line;
    }
    return lines;
}

void OutlinedLabel::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QFontMetrics fm(font());
    const int pad = std::max(0, indent());
    const QRect area = contentsRect().adjusted(pad, 0, -pad, 0);
    // Lines wrap 4 pixels short of the area's width.
    const QStringList lines = wrappedLines(fm, area.width() - 4);
    const int lineHeight = fm.height();
    const int total = lineHeight * int(lines.size());
    const Qt::Alignment align = alignment();
    int y = area.top();
    // With VCenter, area height 100 and three lines of height 16 (total 48), y = top + 26. A block
    // taller than the area starts above its top.
    if (align & Qt::AlignVCenter)
        y = area.top() + (area.height() - total) / 2;
    else if (align & Qt::AlignBottom)
        y = area.bottom() - total;

    for (const QString& line : lines) {
        const int w = fm.horizontalAdvance(line);
        int x = area.left();
        if (align & Qt::AlignHCenter)
            x = area.left() + (area.width() - w) / 2;
        else if (align & Qt::AlignRight)
            x = area.right() - w;
        QPainterPath path;
        // addText takes the baseline, so the ascent moves each line down from its top y.
        path.addText(x, y + fm.ascent(), font(), line);
        // The fill comes last, so it covers the inner half of the outline's stroke and all of the
        // shadow beneath it.
        if (m_shadow > 0)
            p.fillPath(path.translated(m_shadow, m_shadow), m_shadowColor);
        if (m_outlined)
            p.strokePath(path, QPen(QColor(0x20, 0x20, 0x20), 1.6));
        p.fillPath(path, m_textColor);
        y += lineHeight;
    }
}
