/*
 * Paints the logo into a pixmap: a rounded emblem filled with a gradient and carrying a white
 * check mark, followed by the brand name with a shadow and a tagline.
 */
#include "Logo.h"

#include <QGuiApplication>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>

namespace Logo {
QPixmap pixmap()
{
    return pixmap(qApp ? qApp->devicePixelRatio() : 1.0);
}

QPixmap pixmap(qreal scale)
{
    // The pixmap holds 221 x 48 device pixels times scale, but setDevicePixelRatio keeps all
    // drawing below in 221 x 48 logical units; at scale 2 the pixmap is 442 x 96.
    QPixmap pm(QSize(221, 48) * scale);
    pm.setDevicePixelRatio(scale);
    pm.fill(Qt::white);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    // A rounded emblem with a check mark, then the brand name.
    QLinearGradient g(0, 4, 0, 44);
    g.setColorAt(0, QColor(0x4A, 0x6F, 0xD8));
    g.setColorAt(1, QColor(0x00, 0x00, 0x80));
    p.setBrush(g);
    p.setPen(QPen(QColor(0x00, 0x00, 0x40), 1));
    p.drawRoundedRect(QRectF(4.5, 4.5, 39, 39), 9, 9);
    QPen check(Qt::white, 4.5, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
    p.setPen(check);
    QPainterPath mark;
    mark.moveTo(13, 25);
    mark.lineTo(21, 33);
    mark.lineTo(35, 15);
    p.setBrush(Qt::NoBrush);
    p.drawPath(mark);

    QFont brand(QStringLiteral("Arial"));
    brand.setPixelSize(27);
    brand.setBold(true);
    brand.setItalic(true);
    QPainterPath text;
    text.addText(52, 30, brand, QStringLiteral("Vantrel"));
    // The shadow is the same text path shifted 1.5 pixels right and down and filled first, so the
    // name covers most of it.
    p.fillPath(text.translated(1.5, 1.5), QColor(0xB0, 0xB0, 0xD0));
    p.fillPath(text, QColor(0x00, 0x00, 0x80));
    QFont sub(QStringLiteral("Arial"));
    sub.setPixelSize(10);
    sub.setBold(true);
    p.setFont(sub);
    p.setPen(QColor(0x80, 0x00, 0x80));
    p.drawText(QRectF(53, 33, 165, 13), Qt::AlignLeft | Qt::AlignVCenter,
               QStringLiteral("KORVANE 4.0 EXAM PREP"));
    return pm;
}
} // namespace Logo
