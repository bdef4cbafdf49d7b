#pragma once
// Drawing surfaces of the exhibit generator: one set of drawing calls, written out as a Windows
// metafile, an enhanced metafile, or painted into a picture for the raster formats.

#include <QByteArray>
#include <QColor>
#include <QImage>
#include <QList>
#include <QPoint>
#include <QRect>
#include <QSize>
#include <QString>

#include <functional>
#include <memory>

namespace Exhibits {

enum class Align { Left, Centre, Right };

// Coordinates are pixels of the finished picture (96 per inch). Rectangles take their left, top,
// right and bottom edges; text is placed by its baseline.
class Canvas {
public:
    virtual ~Canvas() = default;
    QSize size() const { return m_size; }

    // A colour that is not valid means no outline or no fill.
    virtual void setPen(QColor color, int width = 1, bool dashed = false) = 0;
    virtual void setBrush(QColor color) = 0;
    virtual void setFont(int pixelSize, bool bold = false, bool mono = false) = 0;
    virtual void setTextColor(QColor color) = 0;

    virtual void rect(int left, int top, int right, int bottom) = 0;
    virtual void roundRect(int left, int top, int right, int bottom, int radius) = 0;
    virtual void ellipse(int left, int top, int right, int bottom) = 0;
    virtual void line(int x1, int y1, int x2, int y2) = 0;
    virtual void polyline(const QList<QPoint>& points) = 0;
    virtual void polygon(const QList<QPoint>& points) = 0;
    virtual void text(int x, int baseline, const QString& text, Align align = Align::Left) = 0;

    // The finished file.
    virtual QByteArray data() = 0;

protected:
    explicit Canvas(QSize size)
        : m_size(size)
    {
    }

private:
    QSize m_size;
};

// A placeable Windows metafile at 1440 units per inch.
std::unique_ptr<Canvas> windowsMetafile(QSize size);
// An enhanced metafile drawn in pixels on a 96 pixels-per-inch reference device.
std::unique_ptr<Canvas> enhancedMetafile(QSize size);
// A picture painted with antialiasing on the given ground, written as PNG.
std::unique_ptr<Canvas> raster(QSize size, QColor ground = Qt::white);
// The picture that a raster canvas of this size paints with these calls, on a transparent ground.
QImage painted(QSize size, const std::function<void(Canvas&)>& draw);

// An icon file with one 32-bit entry per picture, in the order given (the first is the one a
// reader shows by default).
QByteArray iconFile(const QList<QImage>& pictures);

} // namespace Exhibits
