#include "BarChart.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>
#include <algorithm>
#include <cmath>

namespace {

constexpr qreal ChartPixelsPerInch = 96;
constexpr qreal Padding = 4;
constexpr qreal TickLength = 4;
constexpr qreal LabelGap = 6;

// The same font with its size in chart pixels, so that the chart looks alike on every device.
QFont chartFont(QFont font)
{
    if (font.pixelSize() <= 0 && font.pointSizeF() > 0)
        font.setPixelSize(qMax(1, qRound(font.pointSizeF() * ChartPixelsPerInch / 72)));
    return font;
}

QString valueText(double value)
{
    const double rounded = std::round(value * 100) / 100;
    if (rounded == std::floor(rounded))
        return QString::number(static_cast<qint64>(rounded));
    QString text = QString::number(rounded, 'f', 2);
    while (text.endsWith(QLatin1Char('0')))
        text.chop(1);
    return text;
}

// Axis labels: plain numbers, no needless decimals.
QString axisText(double value)
{
    if (std::fabs(value - std::round(value)) < 1e-9)
        return QString::number(static_cast<qint64>(std::round(value)));
    return QString::number(value, 'g', 10);
}

QList<double> axisLabels(const BarChartModel& model)
{
    QList<double> values;
    const double span = model.axisMaximum - model.axisMinimum;
    if (!(model.labelStep > 0) || !(span > 0))
        return { model.axisMinimum, model.axisMaximum };
    const int count = static_cast<int>(std::floor(span / model.labelStep + 1e-9));
    for (int k = 0; k <= count && k <= 1000; ++k)
        values << model.axisMinimum + k * model.labelStep;
    return values;
}

} // namespace

void paintBarChart(QPainter& painter, const QRectF& rect, const BarChartModel& model)
{
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, false);
    painter.setRenderHint(QPainter::TextAntialiasing, true);
    painter.setClipRect(rect, Qt::IntersectClip);

    if (model.background.isValid())
        painter.fillRect(rect, model.background);
    if (model.border) {
        painter.setPen(QPen(Qt::black, 1));
        painter.setBrush(Qt::NoBrush);
        painter.drawRect(rect.adjusted(0.5, 0.5, -0.5, -0.5));
    }

    const QRectF inner = rect.adjusted(Padding, Padding, -Padding, -Padding);
    qreal top = inner.top();

    // Title strip.
    if (!model.title.isEmpty()) {
        const QFont font = chartFont(model.titleFont);
        const QFontMetricsF fm(font);
        const qreal frame = model.titleFramed || model.titleBackground.isValid() ? 3 : 0;
        const qreal width = qMin(inner.width(), fm.horizontalAdvance(model.title) + 2 * frame);
        const qreal height = fm.height() + 2 * frame;
        qreal left = inner.left() + (inner.width() - width) / 2;
        if (model.titleAlignment & Qt::AlignLeft)
            left = inner.left();
        else if (model.titleAlignment & Qt::AlignRight)
            left = inner.right() - width;
        const QRectF box(left, top, width, height);
        if (model.titleBackground.isValid())
            painter.fillRect(box, model.titleBackground);
        if (model.titleFramed) {
            painter.setPen(QPen(Qt::black, 1));
            painter.setBrush(Qt::NoBrush);
            painter.drawRect(box.adjusted(0.5, 0.5, -0.5, -0.5));
        }
        painter.setFont(font);
        painter.setPen(model.titleColor);
        painter.drawText(box.adjusted(frame, frame, -frame, -frame),
            Qt::AlignCenter | Qt::TextSingleLine, model.title);
        top = box.bottom() + Padding;
    }

    const QFont axisFont = chartFont(model.axisFont);
    const QFontMetricsF fm(axisFont);
    const QList<double> labels = axisLabels(model);

    // Left axis: room for the widest bar label, but never more than half the chart.
    qreal labelWidth = 0;
    for (const ChartBar& bar : model.bars)
        labelWidth = qMax(labelWidth, fm.horizontalAdvance(bar.label));
    labelWidth = qMin(labelWidth, inner.width() / 2);
    const qreal lastLabelHalf
        = labels.isEmpty() ? 0 : fm.horizontalAdvance(axisText(labels.last())) / 2;
    const qreal firstLabelHalf
        = labels.isEmpty() ? 0 : fm.horizontalAdvance(axisText(labels.first())) / 2;
    const qreal rightMargin = qMax(rect.width() * model.rightMarginPercent / 100, lastLabelHalf);
    const qreal bottomMargin = rect.height() * model.bottomMarginPercent / 100;

    const qreal plotLeft = inner.left() + qMax(labelWidth + LabelGap, firstLabelHalf);
    const qreal plotRight = qMax(plotLeft + 1, rect.right() - rightMargin);
    const qreal plotBottom = qMax(top + 1, rect.bottom() - bottomMargin - fm.height() - TickLength);
    const QRectF plot(QPointF(plotLeft, top), QPointF(plotRight, plotBottom));

    const double span = model.axisMaximum - model.axisMinimum;
    auto xOf = [&](double value) {
        if (!(span > 0))
            return plot.left();
        const double clamped = std::clamp(value, model.axisMinimum, model.axisMaximum);
        return plot.left() + (clamped - model.axisMinimum) / span * plot.width();
    };

    // Bottom axis: grid, ticks and labels.
    painter.setFont(axisFont);
    for (double value : labels) {
        const qreal x = std::round(xOf(value)) + 0.5;
        if (model.grid && value > model.axisMinimum) {
            painter.setPen(QPen(QColor(160, 160, 160), 1, Qt::DotLine));
            painter.drawLine(QPointF(x, plot.top()), QPointF(x, plot.bottom()));
        }
        painter.setPen(QPen(model.axisColor, 1));
        painter.drawLine(QPointF(x, plot.bottom()), QPointF(x, plot.bottom() + TickLength));
        const QString text = axisText(value);
        const qreal w = fm.horizontalAdvance(text);
        painter.drawText(QRectF(x - w / 2 - 1, plot.bottom() + TickLength, w + 2, fm.height()),
            Qt::AlignCenter | Qt::TextSingleLine | Qt::TextDontClip, text);
    }

    // Bars, the first one lowest.
    const int count = static_cast<int>(model.bars.size());
    if (count > 0) {
        const qreal slot = plot.height() / count;
        const qreal thickness = slot * std::clamp(model.barPercent, 1, 100) / 100.0;
        for (int i = 0; i < count; ++i) {
            const ChartBar& bar = model.bars.at(i);
            const qreal slotTop = plot.bottom() - (i + 1) * slot;
            const QRectF barRect(
                QPointF(std::round(plot.left()), std::round(slotTop + (slot - thickness) / 2)),
                QPointF(std::round(xOf(bar.value)), std::round(slotTop + (slot + thickness) / 2)));
            if (barRect.width() > 0) {
                painter.fillRect(barRect, bar.color);
                painter.setPen(QPen(Qt::black, 1));
                painter.setBrush(Qt::NoBrush);
                painter.drawRect(barRect.adjusted(0.5, 0.5, -0.5, -0.5));
            }
            painter.setPen(model.axisColor);
            const QRectF labelRect(
                inner.left(), slotTop, plot.left() - LabelGap - inner.left(), slot);
            painter.drawText(labelRect, Qt::AlignRight | Qt::AlignVCenter | Qt::TextSingleLine,
                fm.elidedText(bar.label, Qt::ElideRight, labelRect.width()));
        }
    }

    // Axis lines last, over the bars' ends.
    painter.setPen(QPen(model.axisColor, 1));
    const qreal axisX = std::round(plot.left()) + 0.5;
    const qreal axisY = std::round(plot.bottom()) + 0.5;
    painter.drawLine(QPointF(axisX, plot.top()), QPointF(axisX, axisY));
    painter.drawLine(QPointF(axisX, axisY), QPointF(std::round(plot.right()) + 0.5, axisY));

    painter.restore();
}

void paintBarChart(QPainter& painter, const QRectF& deviceRect, const BarChartModel& model,
    qreal devicePerChartPixel)
{
    if (!(devicePerChartPixel > 0))
        return;
    painter.save();
    painter.translate(deviceRect.topLeft());
    painter.scale(devicePerChartPixel, devicePerChartPixel);
    paintBarChart(painter,
        QRectF(0, 0, deviceRect.width() / devicePerChartPixel,
            deviceRect.height() / devicePerChartPixel),
        model);
    painter.restore();
}

QString describeBars(const BarChartModel& model)
{
    QStringList lines;
    for (auto it = model.bars.crbegin(); it != model.bars.crend(); ++it)
        lines << it->label.trimmed() + QStringLiteral(": ") + valueText(it->value);
    return lines.join(QLatin1Char('\n'));
}

BarChart::BarChart(QWidget* parent)
    : QWidget(parent)
{
    setAttribute(Qt::WA_OpaquePaintEvent, false);
    changed();
}

void BarChart::setModel(const BarChartModel& model)
{
    m_model = model;
    changed();
}

void BarChart::clear()
{
    m_model.bars.clear();
    changed();
}

void BarChart::addBar(const QString& label, double value, const QColor& color)
{
    m_model.bars.append({ label, value, color });
    changed();
}

void BarChart::setAxisRange(double minimum, double maximum)
{
    m_model.axisMinimum = minimum;
    m_model.axisMaximum = maximum;
    changed();
}

void BarChart::setLabelStep(double step)
{
    m_model.labelStep = step;
    changed();
}

void BarChart::setTitle(const QString& text)
{
    m_model.title = text;
    changed();
}

void BarChart::setTitleAlignment(Qt::Alignment alignment)
{
    m_model.titleAlignment = alignment;
    changed();
}

void BarChart::setTitleFont(const QFont& font)
{
    m_model.titleFont = font;
    changed();
}

void BarChart::setTitleColor(const QColor& color)
{
    m_model.titleColor = color;
    changed();
}

void BarChart::setTitleFramed(bool framed)
{
    m_model.titleFramed = framed;
    changed();
}

void BarChart::setTitleBackground(const QColor& color)
{
    m_model.titleBackground = color;
    changed();
}

void BarChart::setAxisFont(const QFont& font)
{
    m_model.axisFont = font;
    changed();
}

void BarChart::setBarPercent(int percent)
{
    m_model.barPercent = percent;
    changed();
}

void BarChart::setBackground(const QColor& color)
{
    m_model.background = color;
    changed();
}

void BarChart::setBorder(bool on)
{
    m_model.border = on;
    changed();
}

QSize BarChart::sizeHint() const
{
    return { 400, 200 };
}

QSize BarChart::minimumSizeHint() const
{
    return { 120, 60 };
}

void BarChart::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    paintBarChart(painter, QRectF(rect()), m_model);
}

void BarChart::changed()
{
    setAccessibleName(m_model.title.trimmed());
    setAccessibleDescription(describeBars(m_model));
    update();
}
