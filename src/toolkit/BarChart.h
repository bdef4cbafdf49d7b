#pragma once

#include <QColor>
#include <QFont>
#include <QList>
#include <QString>
#include <QWidget>

class QPainter;

// The charts of the program: horizontal bar charts with one series (the score window) and line
// charts with several series over a row of points (the progress across attempts). Both share
// their title strip, fonts, axis texts and the way they are painted on screen and on paper.

// One bar: its label on the left axis, its length and its colour.
struct ChartBar {
    QString label;
    double value = 0;
    QColor color;
};

// What a horizontal bar chart with one series shows and how it looks. Sizes are in chart pixels
// (1/96 inch); fonts given in points are taken at 96 pixels per inch.
struct BarChartModel {
    QList<ChartBar> bars; // the first bar is drawn lowest
    double axisMinimum = 0;
    double axisMaximum = 100;
    double labelStep = 10; // a bottom-axis label every step

    QString title; // no title when empty
    Qt::Alignment titleAlignment = Qt::AlignHCenter; // AlignLeft, AlignHCenter or AlignRight
    QFont titleFont;
    QColor titleColor = Qt::black;
    bool titleFramed = false;
    QColor titleBackground; // invalid: none

    QFont axisFont;
    QColor axisColor = Qt::black; // labels and axis lines
    int barPercent = 80; // bar thickness in percent of its slot
    QColor background = Qt::white; // invalid: transparent
    bool border = true; // a single line round the chart
    bool grid = true; // dotted lines at the bottom-axis labels
    qreal rightMarginPercent = 5;
    qreal bottomMarginPercent = 5;
};

// Paints the chart into rect, one device unit per chart pixel (a widget or an image).
void paintBarChart(QPainter& painter, const QRectF& rect, const BarChartModel& model);
// Paints the chart into a rectangle given in device units of a page, drawing every chart pixel as
// devicePerChartPixel device units (for example 1200 / 96 on a 1200 dpi page).
void paintBarChart(QPainter& painter, const QRectF& deviceRect, const BarChartModel& model,
    qreal devicePerChartPixel);

// "label: value" of each bar from the top bar down, one per line, as a screen reader reads them.
QString describeBars(const BarChartModel& model);

// A horizontal bar chart on screen. Its accessible name is the title and its accessible
// description lists the bars, so the result can be read without seeing it.
class BarChart : public QWidget {
    Q_OBJECT
public:
    explicit BarChart(QWidget* parent = nullptr);

    const BarChartModel& model() const { return m_model; }
    void setModel(const BarChartModel& model);

    void clear(); // removes every bar
    void addBar(const QString& label, double value, const QColor& color);

    void setAxisRange(double minimum, double maximum);
    void setLabelStep(double step);
    void setTitle(const QString& text);
    void setTitleAlignment(Qt::Alignment alignment);
    void setTitleFont(const QFont& font);
    void setTitleColor(const QColor& color);
    void setTitleFramed(bool framed);
    void setTitleBackground(const QColor& color);
    void setAxisFont(const QFont& font);
    void setBarPercent(int percent);
    void setBackground(const QColor& color);
    void setBorder(bool on);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void changed();

    BarChartModel m_model;
};

// One series of a line chart: a value for each point of the bottom axis. A NaN value leaves the
// point out, and the line runs on from the point before to the next one that has a value.
struct ChartLine {
    QString label; // in the legend and for screen readers
    QList<double> values;
    QColor color;
    qreal width = 2; // chart pixels
    bool markers = true; // a dot on each point, where the points are far enough apart
};

// A level marked across the whole plot, such as the passing score, with its text above the line.
struct ChartMark {
    QString label;
    double value = 0;
    QColor color;
    Qt::PenStyle style = Qt::DashLine;
};

// What a line chart shows and how it looks: the values rise along the left axis, the points
// follow each other along the bottom axis (their labels thinned out where they would overlap).
// Sizes are in chart pixels, as for the bar chart.
struct LineChartModel {
    QList<ChartLine> lines; // drawn in this order, the last one on top
    QStringList categories; // one label per point, from the left
    QList<ChartMark> marks;
    double axisMinimum = 0;
    double axisMaximum = 100;
    double labelStep = 10; // a left-axis label every step
    QString valueSuffix; // added to values read out, such as " %"

    QString title; // no title when empty
    Qt::Alignment titleAlignment = Qt::AlignHCenter;
    QFont titleFont;
    QColor titleColor = Qt::black;
    bool titleFramed = false;
    QColor titleBackground; // invalid: none

    QFont axisFont;
    QColor axisColor = Qt::black;
    QColor background = Qt::white; // invalid: transparent
    bool border = true;
    bool grid = true; // dotted lines at the left-axis labels
    bool legend = false; // the lines' labels under the plot
    QString emptyText; // shown in the plot while there is no point
};

// The number of points of a line chart: the longest of its categories and series.
int pointCount(const LineChartModel& model);
// The horizontal centre of point i (from 0) of n in a plot, in the plot's units: every point
// has a slot of the same width and sits in its middle.
qreal pointX(const QRectF& plot, int i, int n);

void paintLineChart(QPainter& painter, const QRectF& rect, const LineChartModel& model);
void paintLineChart(QPainter& painter, const QRectF& deviceRect, const LineChartModel& model,
    qreal devicePerChartPixel);

// The title, then per line "label: value, value, ..." (points without a value read "none"),
// then the marks, as a screen reader reads them.
QString describeLines(const LineChartModel& model);

// A line chart on screen. Its accessible name is the title and its description reads the values.
class LineChart : public QWidget {
    Q_OBJECT
public:
    explicit LineChart(QWidget* parent = nullptr);

    const LineChartModel& model() const { return m_model; }
    void setModel(const LineChartModel& model);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    LineChartModel m_model;
};
