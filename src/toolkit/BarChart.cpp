/*
 * Paints horizontal bar charts and line charts with QPainter in "chart pixels", and wraps each
 * kind in a QWidget. The free paint functions take a model and a rectangle. Their overloads take a
 * device scale: they translate and scale the painter and pass on a rectangle in chart pixels, so
 * the layout is the same on every device. Both charts share helpers for fonts, the title strip,
 * the background and axis labels, and save and restore the painter around their drawing. The
 * widgets keep a copy of their model. Each change updates the accessible name and description from
 * the model and schedules a repaint, and paintEvent paints over the whole widget rectangle.
 */
#include "BarChart.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>
#include <algorithm>
#include <cmath>

namespace {

// Point sizes are turned into chart pixels at this rate, with 72 points per inch; a 9 pt font
// becomes 9 * 96 / 72 = 12 px.
constexpr qreal ChartPixelsPerInch = 96;
constexpr qreal Padding = 4;
constexpr qreal TickLength = 4;
constexpr qreal LabelGap = 6;

// The same font with its size in chart pixels, so that the chart looks alike on every device.
QFont chartFont(QFont font)
{
    // Only fonts sized in points are converted, to at least 1 px; a font already sized in pixels
    // or with no point size is returned unchanged.
    if (font.pixelSize() <= 0 && font.pointSizeF() > 0)
        font.setPixelSize(qMax(1, qRound(font.pointSizeF() * ChartPixelsPerInch / 72)));
    return font;
}

// Value text for the accessible descriptions: rounded to two decimals, then printed without
// trailing zeros. 3.456 gives "3.46", 2.5 gives "2.50" and then "2.5", and 4.001 rounds to 4 and
// gives "4".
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
    // A value within 1e-9 of a whole number prints as an integer, so a label such as 0.1 * 30 with
    // rounding error still reads "3"; any other value prints with up to 10 significant digits.
    if (std::fabs(value - std::round(value)) < 1e-9)
        return QString::number(static_cast<qint64>(std::round(value)));
    return QString::number(value, 'g', 10);
}

// The title strip at the top of inner; returns where the chart below it starts.
qreal paintTitle(QPainter& painter, const QRectF& inner, const QString& title,
    Qt::Alignment alignment, const QFont& titleFont, const QColor& color, bool framed,
    const QColor& background)
{
    // Without a title nothing is drawn, and the chart starts right at the top of inner with no
    // extra gap.
    if (title.isEmpty())
        return inner.top();
    const QFont font = chartFont(titleFont);
    const QFontMetricsF fm(font);
    // A 3-pixel inset keeps the text off the frame or off the edge of the filled box; plain text
    // gets no inset.
    const qreal frame = framed || background.isValid() ? 3 : 0;
    const qreal width = qMin(inner.width(), fm.horizontalAdvance(title) + 2 * frame);
    const qreal height = fm.height() + 2 * frame;
    // Centred by default; when both flags are set, AlignLeft wins over AlignRight.
    qreal left = inner.left() + (inner.width() - width) / 2;
    if (alignment & Qt::AlignLeft)
        left = inner.left();
    else if (alignment & Qt::AlignRight)
        left = inner.right() - width;
    const QRectF box(left, inner.top(), width, height);
    if (background.isValid())
        painter.fillRect(box, background);
    if (framed) {
        painter.setPen(QPen(Qt::black, 1));
        painter.setBrush(Qt::NoBrush);
        // Callers paint with antialiasing off, so the half-pixel inset puts the 1-pixel line
        // exactly on the box's edge pixels rather than straddling them.
        painter.drawRect(box.adjusted(0.5, 0.5, -0.5, -0.5));
    }
    painter.setFont(font);
    painter.setPen(color);
    painter.drawText(
        box.adjusted(frame, frame, -frame, -frame), Qt::AlignCenter | Qt::TextSingleLine, title);
    // The Padding gap separates the title strip from the chart under it.
    return box.bottom() + Padding;
}

// The background and the frame line of a chart.
void paintBackground(QPainter& painter, const QRectF& rect, const QColor& background, bool border)
{
    if (background.isValid())
        painter.fillRect(rect, background);
    if (border) {
        painter.setPen(QPen(Qt::black, 1));
        painter.setBrush(Qt::NoBrush);
        painter.drawRect(rect.adjusted(0.5, 0.5, -0.5, -0.5));
    }
}

// Labels run from minimum in steps of step, ending at the last step that does not pass maximum.
// For 0 to 10 in steps of 2.5, count is floor(4 + 1e-9) = 4, giving 0, 2.5, 5, 7.5 and 10. The
// 1e-9 keeps the last label when the division lands just under a whole number. At most 1001 labels
// are made. A step or span that is zero, negative or NaN gives just the two ends.
QList<double> axisLabels(double minimum, double maximum, double step)
{
    QList<double> values;
    const double span = maximum - minimum;
    if (!(step > 0) || !(span > 0))
        return { minimum, maximum };
    const int count = static_cast<int>(std::floor(span / step + 1e-9));
    for (int k = 0; k <= count && k <= 1000; ++k)
        values << minimum + k * step;
    return values;
}

QList<double> axisLabels(const BarChartModel& model)
{
    return axisLabels(model.axisMinimum, model.axisMaximum, model.labelStep);
}

} // namespace

// Bars lie horizontally, stacked up from the bottom axis, with their lengths on the value axis.
// The drawing order is background, title, grid with ticks and labels, bars with their labels, and
// then the axis lines.
void paintBarChart(QPainter& painter, const QRectF& rect, const BarChartModel& model)
{
    painter.save();
    // With antialiasing off, the 1-pixel lines at half-pixel positions stay sharp, while the text
    // stays smooth.
    painter.setRenderHint(QPainter::Antialiasing, false);
    painter.setRenderHint(QPainter::TextAntialiasing, true);
    // IntersectClip keeps any clip the caller already set and adds rect to it.
    painter.setClipRect(rect, Qt::IntersectClip);

    paintBackground(painter, rect, model.background, model.border);

    const QRectF inner = rect.adjusted(Padding, Padding, -Padding, -Padding);
    const qreal top = paintTitle(painter, inner, model.title, model.titleAlignment, model.titleFont,
        model.titleColor, model.titleFramed, model.titleBackground);

    const QFont axisFont = chartFont(model.axisFont);
    const QFontMetricsF fm(axisFont);
    const QList<double> labels = axisLabels(model);

    // Left axis: room for the widest bar label, but never more than half the chart.
    qreal labelWidth = 0;
    for (const ChartBar& bar : model.bars)
        labelWidth = qMax(labelWidth, fm.horizontalAdvance(bar.label));
    labelWidth = qMin(labelWidth, inner.width() / 2);
    // The first and last axis labels are centred on the plot's ends, so half their widths must fit
    // on each side.
    const qreal lastLabelHalf
        = labels.isEmpty() ? 0 : fm.horizontalAdvance(axisText(labels.last())) / 2;
    const qreal firstLabelHalf
        = labels.isEmpty() ? 0 : fm.horizontalAdvance(axisText(labels.first())) / 2;
    // The right margin is a percentage of the whole rect, but at least half the last label. For a
    // 400 px wide chart at 5 percent this gives 20, which is enough for a 30 px label needing 15.
    const qreal rightMargin = qMax(rect.width() * model.rightMarginPercent / 100, lastLabelHalf);
    const qreal bottomMargin = rect.height() * model.bottomMarginPercent / 100;

    const qreal plotLeft = inner.left() + qMax(labelWidth + LabelGap, firstLabelHalf);
    // Plot width and height are at least 1 pixel, so a very small rect never inverts the plot.
    const qreal plotRight = qMax(plotLeft + 1, rect.right() - rightMargin);
    const qreal plotBottom = qMax(top + 1, rect.bottom() - bottomMargin - fm.height() - TickLength);
    const QRectF plot(QPointF(plotLeft, top), QPointF(plotRight, plotBottom));

    const double span = model.axisMaximum - model.axisMinimum;
    // Values outside the axis range are clamped, so a bar past the maximum stops at the right
    // edge. An empty, inverted or NaN range puts every value at the left edge.
    auto xOf = [&](double value) {
        if (!(span > 0))
            return plot.left();
        const double clamped = std::clamp(value, model.axisMinimum, model.axisMaximum);
        return plot.left() + (clamped - model.axisMinimum) / span * plot.width();
    };

    // Bottom axis: grid, ticks and labels.
    painter.setFont(axisFont);
    for (double value : labels) {
        // Rounding and then adding 0.5 puts the 1-pixel line in the middle of a pixel column.
        const qreal x = std::round(xOf(value)) + 0.5;
        // There is no grid line at the minimum, because the vertical axis line is drawn there.
        if (model.grid && value > model.axisMinimum) {
            painter.setPen(QPen(QColor(160, 160, 160), 1, Qt::DotLine));
            painter.drawLine(QPointF(x, plot.top()), QPointF(x, plot.bottom()));
        }
        painter.setPen(QPen(model.axisColor, 1));
        painter.drawLine(QPointF(x, plot.bottom()), QPointF(x, plot.bottom() + TickLength));
        const QString text = axisText(value);
        const qreal w = fm.horizontalAdvance(text);
        // TextDontClip lets a label wider than its box spill out instead of being cut.
        painter.drawText(QRectF(x - w / 2 - 1, plot.bottom() + TickLength, w + 2, fm.height()),
            Qt::AlignCenter | Qt::TextSingleLine | Qt::TextDontClip, text);
    }

    // Bars, the first one lowest.
    const int count = static_cast<int>(model.bars.size());
    if (count > 0) {
        // With a plot 120 px high, 4 bars and barPercent 50, each slot is 30 px and each bar is 15
        // px thick. Bar 0 runs from 7.5 to 22.5 px above the slot top of plot bottom minus 30.
        const qreal slot = plot.height() / count;
        const qreal thickness = slot * std::clamp(model.barPercent, 1, 100) / 100.0;
        for (int i = 0; i < count; ++i) {
            const ChartBar& bar = model.bars.at(i);
            const qreal slotTop = plot.bottom() - (i + 1) * slot;
            const QRectF barRect(
                QPointF(std::round(plot.left()), std::round(slotTop + (slot - thickness) / 2)),
                QPointF(std::round(xOf(bar.value)), std::round(slotTop + (slot + thickness) / 2)));
            // A value at or below the axis minimum gives zero width, so no bar is drawn, but its
            // label still is.
            if (barRect.width() > 0) {
                painter.fillRect(barRect, bar.color);
                painter.setPen(QPen(Qt::black, 1));
                painter.setBrush(Qt::NoBrush);
                painter.drawRect(barRect.adjusted(0.5, 0.5, -0.5, -0.5));
            }
            painter.setPen(model.axisColor);
            // The label fills the space between inner's left edge and the gap before the plot, and
            // is elided to that width.
            const QRectF labelRect(
                inner.left(), slotTop, plot.left() - LabelGap - inner.left(), slot);
            painter.drawText(labelRect, Qt::AlignRight | Qt::AlignVCenter | Qt::TextSingleLine,
                fm.elidedText(bar.label, Qt::ElideRight, labelRect.width()));
        }
    }

    // Axis lines last, over the bars' ends.
    painter.setPen(QPen(model.axisColor, 1));
    // The axis lines are drawn last so that they cover the bars' left ends.
    const qreal axisX = std::round(plot.left()) + 0.5;
    const qreal axisY = std::round(plot.bottom()) + 0.5;
    painter.drawLine(QPointF(axisX, plot.top()), QPointF(axisX, axisY));
    painter.drawLine(QPointF(axisX, axisY), QPointF(std::round(plot.right()) + 0.5, axisY));

    painter.restore();
}

// One chart pixel becomes devicePerChartPixel device units. At 3.125 units per pixel, a 1250 x 625
// device rect gives a 400 x 200 chart. A scale that is zero, negative or NaN draws nothing.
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

// The bars are walked last to first, so the description lists them from top to bottom as they
// appear, one "label: value" line each.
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
    // The chart does not claim to cover every pixel, because its background colour may be invalid
    // and leave the area unfilled.
    setAttribute(Qt::WA_OpaquePaintEvent, false);
    // This sets the accessible text for the default model.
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

// Every setter ends here, so the accessible name follows the title and the description follows the
// bars after each change.
void BarChart::changed()
{
    setAccessibleName(m_model.title.trimmed());
    setAccessibleDescription(describeBars(m_model));
    update();
}

namespace {

constexpr qreal SwatchWidth = 16;
constexpr qreal MarkerRadius = 3;

// Points are far enough apart for a dot on each when their slots are at least this wide.
constexpr qreal MarkerSlot = 7;

} // namespace

// The number of point positions is the longest of the category list and of any line's values.
int pointCount(const LineChartModel& model)
{
    int n = int(model.categories.size());
    for (const ChartLine& line : model.lines)
        n = std::max(n, int(line.values.size()));
    return n;
}

// Gives the centre of slot i among n equal slots. For a width of 300 and n = 3, the centres lie
// 50, 150 and 250 px from the left; with no points the plot's centre is used.
qreal pointX(const QRectF& plot, int i, int n)
{
    if (n <= 0)
        return plot.center().x();
    return plot.left() + (i + 0.5) * plot.width() / n;
}

// Values run up the left axis and points sit in equal slots across the plot. The optional legend
// is under the plot. NaN values are skipped.
void paintLineChart(QPainter& painter, const QRectF& rect, const LineChartModel& model)
{
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, false);
    painter.setRenderHint(QPainter::TextAntialiasing, true);
    painter.setClipRect(rect, Qt::IntersectClip);

    paintBackground(painter, rect, model.background, model.border);
    const QRectF inner = rect.adjusted(Padding, Padding, -Padding, -Padding);
    const qreal top = paintTitle(painter, inner, model.title, model.titleAlignment, model.titleFont,
        model.titleColor, model.titleFramed, model.titleBackground);

    const QFont axisFont = chartFont(model.axisFont);
    const QFontMetricsF fm(axisFont);
    const QList<double> labels = axisLabels(model.axisMinimum, model.axisMaximum, model.labelStep);
    qreal valueWidth = 0;
    for (double value : labels)
        valueWidth = qMax(valueWidth, fm.horizontalAdvance(axisText(value)));

    // The legend goes under the chart, in as many columns as fit, filled column by column.
    const int lineCount = model.legend ? int(model.lines.size()) : 0;
    qreal legendColumn = 0;
    for (int k = 0; k < lineCount; ++k)
        legendColumn = qMax(legendColumn, fm.horizontalAdvance(model.lines.at(k).label));
    // A legend column holds the widest label plus the swatch and two gaps, capped at inner's
    // width. With inner 300 px and a widest label of 60 px, a column is 88 px, giving 3 columns; 7
    // lines then need ceil(7 / 3) = 3 rows.
    legendColumn = qMin(legendColumn + SwatchWidth + 2 * LabelGap, inner.width());
    const int legendColumns
        = lineCount > 0 ? qMax(1, int(std::floor(inner.width() / legendColumn))) : 0;
    const int legendRows = lineCount > 0 ? (lineCount + legendColumns - 1) / legendColumns : 0;
    // Each legend row is a text line plus 2 px, and Padding separates the legend from the axis
    // labels above it.
    const qreal legendHeight = legendRows > 0 ? legendRows * (fm.height() + 2) + Padding : 0;

    const int n = pointCount(model);
    // The plot starts after the widest value label, a tick and half a gap.
    const qreal plotLeft = inner.left() + valueWidth + TickLength + LabelGap / 2;
    // Room on the right for half the last point label.
    const qreal plotRight = qMax(plotLeft + 1, inner.right() - 2);
    // Half a text line above the plot, so that the top value label is not cut.
    const qreal plotTop = top + fm.height() / 2;
    const qreal plotBottom
        = qMax(plotTop + 1, inner.bottom() - legendHeight - fm.height() - TickLength);
    const QRectF plot(QPointF(plotLeft, plotTop), QPointF(plotRight, plotBottom));

    const double span = model.axisMaximum - model.axisMinimum;
    // The minimum maps to the plot's bottom. Values are clamped to the range, and an empty,
    // inverted or NaN range maps everything to the bottom.
    auto yOf = [&](double value) {
        if (!(span > 0))
            return plot.bottom();
        const double clamped = std::clamp(value, model.axisMinimum, model.axisMaximum);
        return plot.bottom() - (clamped - model.axisMinimum) / span * plot.height();
    };

    // Left axis: grid, ticks and value labels.
    painter.setFont(axisFont);
    for (double value : labels) {
        const qreal y = std::round(yOf(value)) + 0.5;
        if (model.grid && value > model.axisMinimum) {
            painter.setPen(QPen(QColor(160, 160, 160), 1, Qt::DotLine));
            painter.drawLine(QPointF(plot.left(), y), QPointF(plot.right(), y));
        }
        painter.setPen(QPen(model.axisColor, 1));
        painter.drawLine(QPointF(plot.left() - TickLength, y), QPointF(plot.left(), y));
        // Value labels are right-aligned so that they end 2 px before the tick.
        painter.drawText(QRectF(inner.left(), y - fm.height() / 2,
                             plot.left() - TickLength - 2 - inner.left(), fm.height()),
            Qt::AlignRight | Qt::AlignVCenter | Qt::TextSingleLine | Qt::TextDontClip,
            axisText(value));
    }

    // Bottom axis: the points' labels, thinned out so that they never overlap; the last point
    // (the newest) always has its label.
    const qreal slot = n > 0 ? plot.width() / n : plot.width();
    if (n > 0) {
        qreal widest = 0;
        for (const QString& text : model.categories)
            widest = qMax(widest, fm.horizontalAdvance(text));
        // every is how many slots one label needs. With the widest label 40 px, a 6 px gap and 10
        // px slots, it is ceil(4.6) = 5. The test below counts from the last point, so points n-1,
        // n-6, n-11 and so on get labels. The 0.01 floor avoids dividing by zero.
        const int every = qMax(1, int(std::ceil((widest + LabelGap) / qMax(slot, 0.01))));
        painter.setPen(QPen(model.axisColor, 1));
        for (int i = 0; i < int(model.categories.size()) && i < n; ++i) {
            if ((n - 1 - i) % every != 0)
                continue;
            const qreal x = std::round(pointX(plot, i, n)) + 0.5;
            painter.drawLine(QPointF(x, plot.bottom()), QPointF(x, plot.bottom() + TickLength));
            const QString& text = model.categories.at(i);
            const qreal w = fm.horizontalAdvance(text);
            // Kept inside the chart at both ends.
            const qreal left = std::clamp(x - w / 2, inner.left(), inner.right() - w);
            painter.drawText(QRectF(left, plot.bottom() + TickLength, w + 1, fm.height()),
                Qt::AlignLeft | Qt::TextSingleLine | Qt::TextDontClip, text);
        }
    } else if (!model.emptyText.isEmpty()) {
        painter.setPen(QColor(96, 96, 96));
        painter.drawText(plot, Qt::AlignCenter | Qt::TextWordWrap, model.emptyText);
    }

    // Marked levels, their text above the line at the right end.
    for (const ChartMark& mark : model.marks) {
        const qreal y = std::round(yOf(mark.value)) + 0.5;
        painter.setPen(QPen(mark.color, 1, mark.style));
        painter.drawLine(QPointF(plot.left(), y), QPointF(plot.right(), y));
        if (mark.label.isEmpty())
            continue;
        // On a box of the chart's background, so that no grid line runs through the text.
        const qreal w = fm.horizontalAdvance(mark.label);
        // The box ends 2 px inside the plot's right edge and sits just above the mark's line.
        const QRectF box(plot.right() - w - 4, y - fm.height() - 1, w + 2, fm.height());
        if (model.background.isValid())
            painter.fillRect(box, model.background);
        painter.setPen(mark.color);
        painter.drawText(box, Qt::AlignRight | Qt::AlignBottom | Qt::TextSingleLine, mark.label);
    }

    // The lines, then a dot on each point.
    painter.setRenderHint(QPainter::Antialiasing, true);
    for (const ChartLine& line : model.lines) {
        QPainterPath path;
        // A NaN value is left out, and the path joins the previous valid point straight to the
        // next one.
        bool started = false;
        const int count = int(line.values.size());
        for (int i = 0; i < count; ++i) {
            const double value = line.values.at(i);
            if (std::isnan(value))
                continue;
            const QPointF p(pointX(plot, i, n), yOf(value));
            if (started)
                path.lineTo(p);
            else
                path.moveTo(p);
            started = true;
        }
        painter.setPen(QPen(line.color, line.width, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        painter.setBrush(Qt::NoBrush);
        painter.drawPath(path);
        if (!line.markers)
            continue;
        painter.setPen(Qt::NoPen);
        painter.setBrush(line.color);
        for (int i = 0; i < count; ++i) {
            const double value = line.values.at(i);
            if (std::isnan(value))
                continue;
            // A point without a neighbour on the line gets its dot even when the points are
            // close, or it would not be seen at all.
            const bool alone = (i == 0 || std::isnan(line.values.at(i - 1)))
                && (i + 1 >= count || std::isnan(line.values.at(i + 1)));
            // Dots are drawn when slots are at least MarkerSlot wide, or when the point has no
            // neighbour.
            if (slot >= MarkerSlot || alone)
                painter.drawEllipse(
                    QPointF(pointX(plot, i, n), yOf(value)), MarkerRadius, MarkerRadius);
        }
    }
    // Antialiasing is switched off again, so the axis lines and legend swatches are drawn sharp.
    painter.setRenderHint(QPainter::Antialiasing, false);

    // Axis lines over the ends of the lines.
    painter.setPen(QPen(model.axisColor, 1));
    const qreal axisX = std::round(plot.left()) + 0.5;
    const qreal axisY = std::round(plot.bottom()) + 0.5;
    painter.drawLine(QPointF(axisX, plot.top()), QPointF(axisX, axisY));
    painter.drawLine(QPointF(axisX, axisY), QPointF(std::round(plot.right()) + 0.5, axisY));

    // Legend: a short line in each line's colour and its label.
    for (int k = 0; k < lineCount; ++k) {
        const ChartLine& line = model.lines.at(k);
        // Legend entries fill column by column: entry k goes in column k / legendRows and row k %
        // legendRows. With 3 rows, entry 4 is in column 1, row 1.
        const qreal left = inner.left() + (k / legendRows) * legendColumn;
        const qreal y
            = inner.bottom() - legendHeight + Padding + (k % legendRows) * (fm.height() + 2);
        const qreal mid = std::round(y + fm.height() / 2) + 0.5;
        // The swatch is at least 2 px thick, so thin lines still show their colour.
        painter.setPen(QPen(line.color, qMax<qreal>(2, line.width)));
        painter.drawLine(QPointF(left, mid), QPointF(left + SwatchWidth - 4, mid));
        painter.setPen(model.axisColor);
        // The text width is cut at inner's right edge, so a partly fitting last column elides its
        // labels instead of overflowing.
        const QRectF textRect(left + SwatchWidth, y,
            qMin(legendColumn, inner.right() - left) - SwatchWidth, fm.height());
        painter.drawText(textRect, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
            fm.elidedText(line.label, Qt::ElideRight, textRect.width()));
    }

    painter.restore();
}

// As in the bar chart overload, the device rect is converted to chart pixels. A scale that is not
// positive draws nothing.
void paintLineChart(QPainter& painter, const QRectF& deviceRect, const LineChartModel& model,
    qreal devicePerChartPixel)
{
    if (!(devicePerChartPixel > 0))
        return;
    painter.save();
    painter.translate(deviceRect.topLeft());
    painter.scale(devicePerChartPixel, devicePerChartPixel);
    paintLineChart(painter,
        QRectF(0, 0, deviceRect.width() / devicePerChartPixel,
            deviceRect.height() / devicePerChartPixel),
        model);
    painter.restore();
}

// The description is the trimmed title if there is one, then one line per chart line, and then one
// line per mark. Each point reads "category value" with the suffix, "none" for NaN, and the
// category is left out when there isn't one.
QString describeLines(const LineChartModel& model)
{
    QStringList lines;
    if (!model.title.trimmed().isEmpty())
        lines << model.title.trimmed();
    for (const ChartLine& line : model.lines) {
        QStringList points;
        for (int i = 0; i < int(line.values.size()); ++i) {
            const double value = line.values.at(i);
            const QString text
                = std::isnan(value) ? QStringLiteral("none") : valueText(value) + model.valueSuffix;
            const QString category
                = i < model.categories.size() ? model.categories.at(i) : QString();
            points << (category.isEmpty() ? text : category + QLatin1Char(' ') + text);
        }
        lines << line.label + QStringLiteral(": ") + points.join(QStringLiteral(", "));
    }
    for (const ChartMark& mark : model.marks)
        lines << mark.label + QStringLiteral(": ") + valueText(mark.value) + model.valueSuffix;
    return lines.join(QLatin1Char('\n'));
}

LineChart::LineChart(QWidget* parent)
    : QWidget(parent)
{
    // Passing its own model runs setModel so the accessible text and the repaint apply to the
    // default model.
    setModel(m_model);
}

void LineChart::setModel(const LineChartModel& model)
{
    m_model = model;
    setAccessibleName(m_model.title.trimmed());
    setAccessibleDescription(describeLines(m_model));
    update();
}

QSize LineChart::sizeHint() const
{
    return { 400, 200 };
}

QSize LineChart::minimumSizeHint() const
{
    return { 160, 100 };
}

void LineChart::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    paintLineChart(painter, QRectF(rect()), m_model);
}
