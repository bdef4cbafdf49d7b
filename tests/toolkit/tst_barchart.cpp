/*
 * Tests the bar chart painter and the BarChart widget by painting a BarChartModel into an RGB32
 * image and measuring where pixels of each exact bar colour land. boxOf gives the bounding box of
 * one colour, and render paints a model at a size and optional scale. totalModel builds the
 * two-bar score chart that most tests copy and then alter. Each geometry check gives every bar its
 * own colour, so one colour's box is that bar alone. The widget test feeds the same model through
 * the widget's setters and compares its grabbed image with the painter's.
 */
#include "TestSupport.h"
#include "toolkit/BarChart.h"

#include <QImage>
#include <QPainter>
#include <QTest>

namespace {

// boxOf matches colours exactly, so each test colour must differ from anything else the chart
// paints.
const QColor Green(0, 128, 0);
const QColor Blue(0, 0, 255);
const QColor Red(255, 0, 0);
const QColor Orange(200, 100, 30); // no grey: text edges give grey pixels

// Bounding box of the pixels of exactly this colour.
QRect boxOf(const QImage& image, const QColor& color)
{
    const QRgb wanted = color.rgb();
    // The box starts inverted: left and top at the far edges, right and bottom at -1. The first
    // match sets all four, and a right still below 0 means no pixel matched.
    int left = image.width(), right = -1, top = image.height(), bottom = -1;
    for (int y = 0; y < image.height(); ++y) {
        // The cast to QRgb relies on a 32-bit format, which is why render and the widget test use
        // Format_RGB32.
        const QRgb* line = reinterpret_cast<const QRgb*>(image.constScanLine(y));
        for (int x = 0; x < image.width(); ++x) {
            // Forcing the alpha byte to 0xff on both sides compares only the red, green and blue
            // bytes.
            if ((line[x] | 0xff000000) == (wanted | 0xff000000)) {
                left = qMin(left, x);
                right = qMax(right, x);
                top = qMin(top, y);
                bottom = qMax(bottom, y);
            }
        }
    }
    // QRect built from two points includes both corners, so one matching pixel gives a 1×1 box. No
    // match gives a null rect, which the tests check with isNull.
    return right < 0 ? QRect() : QRect(QPoint(left, top), QPoint(right, bottom));
}

QImage render(const BarChartModel& model, QSize size, qreal scale = 1)
{
    QImage image(size, QImage::Format_RGB32);
    // Magenta marks unpainted pixels and is none of the test colours.
    image.fill(Qt::magenta);
    QPainter painter(&image);
    // At scale 1 the overload without a scale argument is called, so both entry points get
    // exercised.
    if (scale == 1)
        paintBarChart(painter, QRectF(QPointF(0, 0), size), model);
    else
        paintBarChart(painter, QRectF(QPointF(0, 0), size), model, scale);
    return image;
}

BarChartModel totalModel()
{
    BarChartModel model;
    model.axisMinimum = 0;
    model.axisMaximum = 1000;
    model.labelStep = 100;
    model.barPercent = 90;
    model.title = QStringLiteral("Ann,  Korvane 4.0,  Exam A");
    model.titleColor = QColor(0, 0, 128);
    QFont font(QStringLiteral("Arial"));
    font.setPixelSize(13);
    model.titleFont = font;
    model.axisFont = font;
    // 2900/3 is about 966.67, a value that does not fall on a whole pixel.
    model.bars = { { QStringLiteral("Your score"), 2900.0 / 3, Green },
        { QStringLiteral("Required score"), 850, Blue } };
    return model;
}

} // namespace

// The bar chart painter and widget.
class TestBarChart : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase() { TestSupport::initTestEnvironment(); }
    void barLengthsFollowTheAxis_data();
    void barLengthsFollowTheAxis();
    void firstBarLowestAndThickness();
    void sectionsChartOrder();
    void valuesOutsideTheAxisAreClamped();
    void backgroundBorderAndTitle();
    void widgetPaintsTheSameAsThePainter();
    void accessibleNameAndDescription();
    void emptyChartPaints();
};

void TestBarChart::barLengthsFollowTheAxis_data()
{
    QTest::addColumn<qreal>("scale");
    QTest::addColumn<QSize>("size");
    QTest::newRow("screen") << qreal(1) << QSize(560, 150);
    QTest::newRow("page at 4 device units per pixel") << qreal(4) << QSize(2240, 600);
}

void TestBarChart::barLengthsFollowTheAxis()
{
    QFETCH(qreal, scale);
    QFETCH(QSize, size);
    // A full-length bar gives the axis width; the others must be their share of it.
    BarChartModel model = totalModel();
    model.bars = { { QStringLiteral("full"), 1000, Orange },
        { QStringLiteral("score"), 2900.0 / 3, Green }, { QStringLiteral("required"), 850, Blue },
        { QStringLiteral("quarter"), 250, Red } };
    const QImage image = render(model, size, scale);
    const QRect full = boxOf(image, Orange);
    const QRect green = boxOf(image, Green);
    const QRect blue = boxOf(image, Blue);
    const QRect red = boxOf(image, Red);
    QVERIFY(!full.isNull() && !green.isNull() && !blue.isNull() && !red.isNull());
    // QRect's right edge is inclusive, hence the +1. For example, left 100 and right 499 give an
    // axis width of 400.
    const qreal axisWidth = full.right() + 1 - full.left();
    // Guards against a degenerate axis, so the proportion checks below measure something real.
    QVERIFY(axisWidth > size.width() / 2);
    // Allowed error scales with device units: 2 pixels at scale 1, 8 at scale 4.
    const qreal tolerance = 2 * scale;
    for (const auto& [box, value] :
        { std::pair { green, 2900.0 / 3 }, std::pair { blue, 850.0 }, std::pair { red, 250.0 } }) {
        QVERIFY2(qAbs(box.left() - full.left()) <= tolerance, "bars start at the axis");
        // With an axis width of 400, the value 850 expects 400 × 850 / 1000 = 340 pixels.
        const qreal expected = axisWidth * value / 1000;
        QVERIFY2(qAbs(box.right() + 1 - box.left() - expected) <= tolerance,
            qPrintable(
                QStringLiteral("%1: %2 instead of %3").arg(value).arg(box.width()).arg(expected)));
    }
}

void TestBarChart::firstBarLowestAndThickness()
{
    const QImage image = render(totalModel(), QSize(560, 150));
    const QRect green = boxOf(image, Green);
    const QRect blue = boxOf(image, Blue);
    QVERIFY(!green.isNull() && !blue.isNull());
    // Image y grows downward, so the green bar being lowest means its top lies below the blue
    // bar's bottom.
    QVERIFY2(green.top() > blue.bottom(), "the first bar added is the lowest");
    // Bars take 90 % of their slot: the slot is the distance between the bars' centres.
    const qreal slot = green.center().y() - blue.center().y();
    QVERIFY(slot > 20);
    const qreal thickness = green.height() + 2; // the fill plus its one-pixel outline
    // The ratio must fall between 0.85 and 0.95 to match barPercent 90.
    QVERIFY2(qAbs(thickness / slot - 0.9) < 0.05, qPrintable(QString::number(thickness / slot)));
    QVERIFY(qAbs(blue.height() - green.height()) <= 1);
}

void TestBarChart::sectionsChartOrder()
{
    // Sections are added 6 down to 1; section 1 must end up on top. Give every bar its own colour.
    BarChartModel model;
    model.axisMaximum = 100;
    model.labelStep = 10;
    model.barPercent = 80;
    QList<QColor> colors;
    // Prepending while counting down leaves colors[0] for section 1 and colors[5] for section 6.
    for (int section = 6; section >= 1; --section) {
        // Red components 40 to 240 keep the six colours distinct.
        const QColor color(section * 40, 10, 200);
        colors.prepend(color);
        model.bars.append(
            { QStringLiteral("Section %1 (1/2) ").arg(section), section * 10.0, color });
    }
    const QImage image = render(model, QSize(480, 240));
    int previousTop = -1;
    for (int section = 1; section <= 6; ++section) {
        const QRect box = boxOf(image, colors.at(section - 1));
        QVERIFY2(!box.isNull(), qPrintable(QString::number(section)));
        QVERIFY2(box.top() > previousTop, "section bars go down from section 1");
        previousTop = box.top();
    }
    const QRect one = boxOf(image, colors.at(0));
    const QRect six = boxOf(image, colors.at(5));
    // Section 6 (value 60) must be about six times as long as section 1 (value 10), within 6
    // pixels.
    QVERIFY(qAbs(six.width() + 1 - 6 * (one.width() + 1)) <= 6);
    // Five slots separate the centres of section 1 and section 6.
    const qreal slot = (six.center().y() - one.center().y()) / 5.0;
    // Same fill-plus-outline thickness check as above, against barPercent 80.
    QVERIFY(qAbs((one.height() + 2) / slot - 0.8) < 0.06);
}

void TestBarChart::valuesOutsideTheAxisAreClamped()
{
    BarChartModel model = totalModel();
    // 1500 lies above the axis maximum of 1000 and -20 below its minimum of 0.
    model.bars = { { QStringLiteral("over"), 1500, Red }, { QStringLiteral("full"), 1000, Orange },
        { QStringLiteral("under"), -20, Green } };
    const QImage image = render(model, QSize(500, 160));
    const QRect over = boxOf(image, Red);
    const QRect full = boxOf(image, Orange);
    // The over-range bar is clamped to exactly the full-length bar.
    QCOMPARE(over.left(), full.left());
    QCOMPARE(over.right(), full.right());
    // A value below the minimum has zero length, so no green pixel appears.
    QVERIFY(boxOf(image, Green).isNull());
}

void TestBarChart::backgroundBorderAndTitle()
{
    BarChartModel model = totalModel();
    model.title = QStringLiteral(" Sections ");
    model.titleAlignment = Qt::AlignLeft;
    model.titleFramed = true;
    model.titleBackground = Qt::white;
    model.titleColor = Blue;
    model.background = QColor(240, 240, 240);
    model.border = false;
    for (ChartBar& bar : model.bars)
        bar.color = Red;
    const QImage image = render(model, QSize(400, 160));
    // With the border off, the opposite corners show the background.
    QCOMPARE(image.pixelColor(0, 0), QColor(240, 240, 240));
    QCOMPARE(image.pixelColor(399, 159), QColor(240, 240, 240));
    // The left-aligned title sits in the top left quarter.
    const QRect title = boxOf(image, Blue);
    QVERIFY(!title.isNull());
    QVERIFY(title.top() < 30);
    QVERIFY(title.left() < 60);
    QVERIFY(title.right() < 200);

    // Second render, with a border and no title.
    model.border = true;
    model.background = Qt::white;
    model.title.clear();
    const QImage framed = render(model, QSize(400, 160));
    // Points on the left edge and the top edge must be black border; (2, 2) lies inside it.
    QCOMPARE(framed.pixelColor(0, 80), QColor(Qt::black));
    QCOMPARE(framed.pixelColor(200, 0), QColor(Qt::black));
    QCOMPARE(framed.pixelColor(2, 2), QColor(Qt::white));
}

void TestBarChart::widgetPaintsTheSameAsThePainter()
{
    BarChart chart;
    chart.resize(560, 150);
    const BarChartModel model = totalModel();
    chart.setAxisRange(model.axisMinimum, model.axisMaximum);
    chart.setLabelStep(model.labelStep);
    chart.setBarPercent(model.barPercent);
    chart.setTitle(model.title);
    chart.setTitleColor(model.titleColor);
    chart.setTitleFont(model.titleFont);
    chart.setAxisFont(model.axisFont);
    // The stale bar checks that clear drops earlier bars before the model's two are added.
    chart.addBar(QStringLiteral("stale"), 10, Red);
    chart.clear();
    for (const ChartBar& bar : model.bars)
        chart.addBar(bar.label, bar.value, bar.color);
    QCOMPARE(chart.model().bars.size(), 2);

    // grab returns a pixmap whose format can differ, so it is converted before boxOf reads
    // scanlines.
    const QImage fromWidget = chart.grab().toImage().convertToFormat(QImage::Format_RGB32);
    const QImage fromPainter = render(model, QSize(560, 150));
    QCOMPARE(boxOf(fromWidget, Green), boxOf(fromPainter, Green));
    QCOMPARE(boxOf(fromWidget, Blue), boxOf(fromPainter, Blue));
    // No red pixel proves the cleared bar is not painted.
    QVERIFY(boxOf(fromWidget, Red).isNull());
}

void TestBarChart::accessibleNameAndDescription()
{
    BarChart chart;
    chart.setTitle(QStringLiteral(" Sections "));
    // Surrounding spaces are trimmed from the title.
    QCOMPARE(chart.accessibleName(), QStringLiteral("Sections"));
    chart.addBar(QStringLiteral("Troubleshooting (0/0) "), 0, Red);
    chart.addBar(QStringLiteral("Planning (3/8) "), 38, Red);
    // Bars are listed last-added first, the order they appear top to bottom, with labels trimmed.
    QCOMPARE(chart.accessibleDescription(),
        QStringLiteral("Planning (3/8): 38\nTroubleshooting (0/0): 0"));
    chart.clear();
    chart.addBar(QStringLiteral("Your score"), 2900.0 / 3, Green);
    chart.addBar(QStringLiteral("Required score"), 850, Blue);
    QCOMPARE(
        chart.accessibleDescription(), QStringLiteral("Required score: 850\nYour score: 966.67"));
    chart.setTitle(QStringLiteral("Ann,  Korvane 4.0,  Exam A"));
    // Only the ends are trimmed; inner double spaces stay.
    QCOMPARE(chart.accessibleName(), QStringLiteral("Ann,  Korvane 4.0,  Exam A"));
}

void TestBarChart::emptyChartPaints()
{
    BarChartModel model;
    model.background = Qt::white;
    const QImage image = render(model, QSize(300, 100));
    QCOMPARE(image.pixelColor(150, 50), QColor(Qt::white));
    // Degenerate ranges and sizes paint without trouble.
    model.axisMaximum = model.axisMinimum;
    model.labelStep = 0;
    model.bars = { { QStringLiteral("x"), 5, Red } };
    render(model, QSize(300, 100));
    // A 3×3 image leaves no room for axis, labels or bars.
    render(model, QSize(3, 3));
}

QTEST_MAIN(TestBarChart)
#include "tst_barchart.moc"
