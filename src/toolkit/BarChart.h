#pragma once

#include <QColor>
#include <QFont>
#include <QList>
#include <QString>
#include <QWidget>

class QPainter;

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
