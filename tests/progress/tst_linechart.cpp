// The line charts of the chart toolkit (the progress across attempts): points at their values,
// marked levels, lines running over points without a value, values beyond the axis, the legend,
// the same picture on paper at any resolution, and what a screen reader reads.
#include "TestSupport.h"
#include "app/KorvaneApplication.h"
#include "toolkit/BarChart.h"

#include <QImage>
#include <QPainter>
#include <cmath>

namespace {

const QColor Red(255, 0, 0);
const QColor Green(0, 160, 0);
const QColor Blue(0, 0, 255);
const QColor Orange(200, 100, 30);
const QColor Purple(150, 0, 150);

// Bounding box of the pixels of exactly this colour.
QRect boxOf(const QImage& image, const QColor& color, const QRect& within = QRect())
{
    const QRect area = within.isNull() ? image.rect() : within & image.rect();
    const QRgb wanted = color.rgb() | 0xff000000;
    int left = INT_MAX, right = -1, top = INT_MAX, bottom = -1;
    for (int y = area.top(); y <= area.bottom(); ++y) {
        const QRgb* line = reinterpret_cast<const QRgb*>(image.constScanLine(y));
        for (int x = area.left(); x <= area.right(); ++x) {
            if ((line[x] | 0xff000000) == wanted) {
                left = qMin(left, x);
                right = qMax(right, x);
                top = qMin(top, y);
                bottom = qMax(bottom, y);
            }
        }
    }
    return right < 0 ? QRect() : QRect(QPoint(left, top), QPoint(right, bottom));
}

// Bounding box of the pixels within `tolerance` of this colour in each channel (the edges of an
// antialiased line).
QRect boxNear(const QImage& image, const QColor& color, int tolerance, const QRect& within)
{
    const QRect area = within & image.rect();
    int left = INT_MAX, right = -1, top = INT_MAX, bottom = -1;
    for (int y = area.top(); y <= area.bottom(); ++y) {
        for (int x = area.left(); x <= area.right(); ++x) {
            const QColor c = image.pixelColor(x, y);
            if (qAbs(c.red() - color.red()) <= tolerance
                && qAbs(c.green() - color.green()) <= tolerance
                && qAbs(c.blue() - color.blue()) <= tolerance) {
                left = qMin(left, x);
                right = qMax(right, x);
                top = qMin(top, y);
                bottom = qMax(bottom, y);
            }
        }
    }
    return right < 0 ? QRect() : QRect(QPoint(left, top), QPoint(right, bottom));
}

QImage render(const LineChartModel& model, QSize size, qreal scale = 1)
{
    QImage image(size, QImage::Format_RGB32);
    image.fill(Qt::magenta);
    QPainter painter(&image);
    if (scale == 1)
        paintLineChart(painter, QRectF(QPointF(0, 0), size), model);
    else
        paintLineChart(painter, QRectF(QPointF(0, 0), size), model, scale);
    return image;
}

ChartLine dots(const QColor& color, const QList<double>& values)
{
    ChartLine line { QString(), values, color };
    line.width = 1;
    return line;
}

// A chart of 0 to 100 with three points.
LineChartModel threePoints()
{
    LineChartModel model;
    model.axisMinimum = 0;
    model.axisMaximum = 100;
    model.labelStep = 20;
    QFont font(QStringLiteral("Arial"));
    font.setPixelSize(11);
    model.axisFont = font;
    model.categories
        = { QStringLiteral("1 Mar"), QStringLiteral("2 Mar"), QStringLiteral("3 Mar") };
    return model;
}

} // namespace

class TestLineChart : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase() { TestSupport::initTestEnvironment(); }

    // A dot at 0, at 100 and at 25 in the three slots; a level marked at 50 lies half-way.
    void pointsAtTheirValues()
    {
        const double none = std::nan("");
        LineChartModel model = threePoints();
        model.lines << dots(Red, { 0, none, none }) << dots(Green, { none, 100, none })
                    << dots(Orange, { none, none, 25 });
        model.marks << ChartMark { QString(), 50, Blue, Qt::SolidLine };
        const QImage image = render(model, QSize(400, 300));
        const QRect low = boxOf(image, Red);
        const QRect high = boxOf(image, Green);
        const QRect quarter = boxOf(image, Orange);
        QVERIFY(!low.isNull() && !high.isNull() && !quarter.isNull());
        const qreal y0 = low.center().y(), y100 = high.center().y();
        QVERIFY(y100 < y0 - 150);
        QVERIFY(qAbs(quarter.center().y() - (y0 - (y0 - y100) / 4)) <= 1.5);
        // The slots follow each other at equal steps, each point in the middle of its slot.
        QVERIFY(low.center().x() < high.center().x() && high.center().x() < quarter.center().x());
        QVERIFY(qAbs((high.center().x() - low.center().x())
                    - (quarter.center().x() - high.center().x()))
            <= 1);
        const QRect mark = boxOf(image, Blue);
        QCOMPARE(mark.height(), 1);
        QVERIFY(qAbs(mark.top() - (y0 + y100) / 2) <= 1);
        QVERIFY(mark.left() < low.left() && mark.right() > quarter.right());
    }

    // A value beyond the axis is drawn at its end; a line runs over a point without a value.
    void clampedAndGaps()
    {
        const double none = std::nan("");
        LineChartModel model = threePoints();
        model.lines << dots(Green, { 100, none, none }) << dots(Red, { none, none, 250 });
        const QImage image = render(model, QSize(400, 300));
        QCOMPARE(boxOf(image, Red).center().y(), boxOf(image, Green).center().y());

        LineChartModel gap = threePoints();
        ChartLine line { QString(), { 20, none, 60 }, Purple };
        line.markers = false;
        gap.lines << line;
        const QImage g = render(gap, QSize(400, 300));
        const QRect box = boxOf(g, Purple);
        QVERIFY(!box.isNull());
        // The middle slot is crossed at the height half-way between the two values.
        const int midX = (box.left() + box.right()) / 2;
        const QRect column = boxNear(g, Purple, 60, QRect(midX, 0, 1, 300));
        QVERIFY(!column.isNull());
        QVERIFY(qAbs(column.center().y() - box.center().y()) <= 2);
    }

    // With the legend on, each line's colour is shown once more under the chart, as a short line
    // beside its label; the plot makes room for it.
    void legend()
    {
        LineChartModel model = threePoints();
        model.lines << dots(Red, { 10, 20, 30 });
        model.lines[0].label = QStringLiteral("Planning (20 %)");
        // The bottom rows hold only the points' labels without a legend.
        const QRect bottom(0, 280, 500, 20);
        const QImage plain = render(model, QSize(500, 300));
        QVERIFY(boxOf(plain, Red, bottom).isNull());
        model.legend = true;
        const QImage image = render(model, QSize(500, 300));
        const QRect swatch = boxOf(image, Red, bottom);
        QVERIFY(!swatch.isNull());
        QVERIFY(swatch.height() <= 3);
        QVERIFY(swatch.width() >= 8);
        QVERIFY(swatch.left() < 20);
        QVERIFY(boxOf(image, Red, QRect(0, 0, 500, 280)).bottom()
            < boxOf(plain, Red, QRect(0, 0, 500, 280)).bottom());
    }

    // Nothing to show: no line is drawn, the chart says why.
    void empty()
    {
        LineChartModel model = threePoints();
        model.categories.clear();
        model.lines << dots(Red, {});
        model.emptyText = QStringLiteral("No exam has been graded yet.");
        const QImage image = render(model, QSize(400, 300));
        QVERIFY(boxOf(image, Red).isNull());
        QCOMPARE(pointCount(model), 0);
    }

    // On paper the chart is the same picture, scaled.
    void scaledForPaper()
    {
        LineChartModel model = threePoints();
        model.lines << dots(Red, { 0, 50, 100 });
        model.marks << ChartMark { QString(), 85, Blue, Qt::SolidLine };
        const QImage one = render(model, QSize(300, 200));
        const QImage three = render(model, QSize(900, 600), 3);
        const QRect a = boxOf(one, Red), b = boxOf(three, Red);
        QVERIFY(qAbs(b.left() - 3 * a.left()) <= 4);
        QVERIFY(qAbs(b.bottom() - 3 * a.bottom()) <= 4);
        QVERIFY(qAbs(boxOf(three, Blue).top() - 3 * boxOf(one, Blue).top()) <= 3);
    }

    void pointPlaces()
    {
        const QRectF plot(10, 0, 300, 100);
        QCOMPARE(pointX(plot, 0, 3), 60.0);
        QCOMPARE(pointX(plot, 2, 3), 260.0);
        QCOMPARE(pointX(plot, 0, 1), 160.0);
    }

    void readOut()
    {
        LineChartModel model = threePoints();
        model.title = QStringLiteral("Correct answers by section");
        model.valueSuffix = QStringLiteral(" %");
        model.lines << ChartLine { QStringLiteral("Planning"), { 50, std::nan(""), 200.0 / 3 },
            Red };
        model.marks << ChartMark { QStringLiteral("Passing share"), 85, Blue };
        QCOMPARE(describeLines(model),
            QStringLiteral("Correct answers by section\nPlanning: 1 Mar 50 %, 2 Mar none, 3 Mar "
                           "66.67 %\nPassing share: 85 %"));
        LineChart chart;
        chart.setModel(model);
        QCOMPARE(chart.accessibleName(), model.title);
        QCOMPARE(chart.accessibleDescription(), describeLines(model));
    }
};

KORVANE_TEST_MAIN(TestLineChart)
#include "tst_linechart.moc"
