#include "PictureLoader.h"

#include "store/AppError.h"

#include <QBuffer>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <QLineF>
#include <QPainter>
#include <QSvgRenderer>
#include <QTransform>
#include <QXmlStreamReader>
#include <QtEndian>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <optional>
#include <utility>

#include <emf2svg.h>
#include <libwmf/api.h>
#include <libwmf/svg.h>

namespace PictureLoader {

Format formatOf(const QString& fileName)
{
    const QString ext = QFileInfo(fileName).suffix();
    const QString lower = ext.toLower();
    if (lower.isEmpty())
        return Format::General;
    if (lower == QLatin1String("bmp"))
        return Format::Bitmap;
    if (lower == QLatin1String("ico"))
        return Format::Icon;
    if (lower == QLatin1String("wmf"))
        return Format::WindowsMetafile;
    if (lower == QLatin1String("emf"))
        return Format::EnhancedMetafile;
    throw AppError(QStringLiteral("Unknown picture file extension (.%1)").arg(ext));
}

namespace {

    // Metafiles are drawn at 96 pixels per inch, as on a usual screen.
    constexpr double PixelsPerInch = 96.0;
    // Larger files are not taken for exhibits: the converters get a whole copy in memory, and a
    // picture within the size limits below never needs more.
    constexpr qint64 MaxMetafileBytes = 32 * 1024 * 1024;
    constexpr qint64 MaxRasterBytes = 256 * 1024 * 1024;

    [[noreturn]] void tooLarge(double width, double height)
    {
        throw AppError(QStringLiteral("Picture is too large: %1 x %2 pixels")
                           .arg(qint64(width))
                           .arg(qint64(height)));
    }

    // Refuses a declared size beyond what an exhibit may have, before anything is allocated.
    void checkSize(double width, double height)
    {
        if (width > MaxSide || height > MaxSide || width * height > double(MaxPixels))
            tooLarge(width, height);
    }

    // A reader of Qt's for the bytes; `format` empty lets it tell the format from the content.
    // Its own allocation limit stands behind the checks of declared sizes, with room for
    // 64-bit pixels.
    class Reader {
    public:
        Reader(const QByteArray& bytes, const char* format)
        {
            m_buffer.setData(bytes);
            m_buffer.open(QIODevice::ReadOnly);
            m_reader.setDevice(&m_buffer);
            if (format) {
                m_reader.setFormat(format);
                // The content is not sniffed, so a file whose extension lies is refused as not
                // valid rather than read as something else.
                m_reader.setDecideFormatFromContent(false);
            }
            m_reader.setAllocationLimit(int(MaxPixels * 8 / (1024 * 1024)));
        }
        // The size the picture declares, refused when too large; nothing when the reader cannot
        // tell it without decoding.
        void checkDeclaredSize()
        {
            const QSize size = m_reader.size();
            if (!size.isEmpty() || size.width() < 0 || size.height() < 0)
                checkSize(std::abs(double(size.width())), std::abs(double(size.height())));
        }
        // The format the reader took, told from the content when not given.
        QByteArray format() const { return m_reader.format(); }
        // A picture beyond the limits that a reader made all the same is not handed out.
        QImage read()
        {
            QImage image = m_reader.read();
            if (!image.isNull())
                checkSize(image.width(), image.height());
            return image;
        }
        QString errorString() const { return m_reader.errorString(); }

    private:
        QBuffer m_buffer;
        QImageReader m_reader;
    };

    quint16 word16(const QByteArray& bytes, qsizetype at)
    {
        return qFromLittleEndian<quint16>(bytes.constData() + at);
    }
    quint32 word32(const QByteArray& bytes, qsizetype at)
    {
        return qFromLittleEndian<quint32>(bytes.constData() + at);
    }
    qint32 int32(const QByteArray& bytes, qsizetype at)
    {
        return qFromLittleEndian<qint32>(bytes.constData() + at);
    }
    qint16 int16(const QByteArray& bytes, qsizetype at)
    {
        return qFromLittleEndian<qint16>(bytes.constData() + at);
    }

    // Pixels for a length in some unit, rounded to the nearest pixel (halves to even); an empty
    // size when a side is zero. A size beyond the limits is refused.
    QSize pixelSize(double width, double height)
    {
        const double w = std::nearbyint(std::abs(width));
        const double h = std::nearbyint(std::abs(height));
        if (w < 1 || h < 1)
            return QSize();
        checkSize(w, h);
        return QSize(int(w), int(h));
    }

    // Width and height from a device-independent bitmap header at a place: the 12-byte core
    // header with 16-bit sides, or any longer one with 32-bit sides (a negative height marks
    // rows stored top down). Nothing when the header is cut short by the end of the bytes or of
    // the record that holds it.
    std::optional<std::pair<double, double>> bitmapHeaderSize(
        const QByteArray& bytes, qsizetype at, qsizetype end = -1)
    {
        if (end < 0 || end > bytes.size())
            end = bytes.size();
        if (at < 0 || end - at < 12)
            return std::nullopt;
        const quint32 headerSize = word32(bytes, at);
        if (headerSize == 12)
            return std::pair<double, double>(word16(bytes, at + 4), word16(bytes, at + 6));
        if (headerSize < 16 || end - at < 16)
            return std::nullopt;
        return std::pair<double, double>(
            std::abs(double(int32(bytes, at + 4))), std::abs(double(int32(bytes, at + 8))));
    }

    // A Windows bitmap: the file header ("BM"), then the bitmap header.
    void checkBitmapSize(const QByteArray& bytes)
    {
        if (bytes.size() < 2 || bytes.at(0) != 'B' || bytes.at(1) != 'M')
            return; // the reader refuses it
        if (const auto size = bitmapHeaderSize(bytes, 14))
            checkSize(size->first, size->second);
    }

    // A Windows icon: a directory of pictures, the first of which is read. The directory gives
    // at most 256 pixels a side, but the picture it points to carries its own header: a PNG
    // one, or a bitmap header whose height counts the colour rows and the mask rows.
    void checkIconSize(const QByteArray& bytes)
    {
        if (bytes.size() < 6 + 16 || word16(bytes, 0) != 0 || word16(bytes, 4) == 0)
            return; // the reader refuses it, or has nothing to read
        const qsizetype at = word32(bytes, 6 + 12);
        if (at < 0 || at >= bytes.size())
            return;
        static const QByteArray png("\x89PNG\r\n\x1a\n", 8);
        if (bytes.mid(at, 8) == png) {
            if (bytes.size() - at >= 24)
                checkSize(qFromBigEndian<quint32>(bytes.constData() + at + 16),
                    qFromBigEndian<quint32>(bytes.constData() + at + 20));
            return;
        }
        if (const auto size = bitmapHeaderSize(bytes, at))
            checkSize(size->first, size->second / 2);
    }

    // --- what drawing a converted metafile costs ---
    // A metafile of a few kilobytes can fill a large picture thousands of times over and keep
    // the program busy for minutes. Before it is drawn, the SVG text that the converters make is
    // walked for the area each shape covers within the picture and the length of its outline,
    // within the picture or not (Qt's painting follows an outline all along); a drawing beyond
    // these limits is refused.
    constexpr double MaxPaintedPixels = 1e9; // about a second of painting
    constexpr qint64 MaxShapes = 100000;
    // Each point of a shape's outline, and each pixel of its length within the picture and
    // outside it, costs as much as painting this many pixels. Outside the picture Qt still
    // steps through every row that an outline crosses, which is what makes such a drawing slow.
    constexpr double PixelsPerPoint = 64;
    constexpr double PixelsPerOutlinePixel = 10;
    constexpr double PixelsPerOutsidePixel = 1000;

    // The length of the part of a line within a rectangle (Liang and Barsky's clipping).
    double lengthWithin(const QLineF& line, const QRectF& area)
    {
        const double dx = line.dx();
        const double dy = line.dy();
        double from = 0;
        double to = 1;
        const double p[4] = { -dx, dx, -dy, dy };
        const double q[4] = { line.x1() - area.left(), area.right() - line.x1(),
            line.y1() - area.top(), area.bottom() - line.y1() };
        for (int i = 0; i < 4; ++i) {
            if (p[i] == 0) {
                if (q[i] < 0)
                    return 0;
                continue;
            }
            const double r = q[i] / p[i];
            if (p[i] < 0)
                from = std::max(from, r);
            else
                to = std::min(to, r);
        }
        return from < to ? (to - from) * line.length() : 0;
    }

    // The numbers in an attribute, in order (SVG path data, point lists, transforms).
    QList<double> numbersIn(QStringView text)
    {
        QList<double> numbers;
        qsizetype i = 0;
        while (i < text.size()) {
            const QChar c = text.at(i);
            if (!(c.isDigit() || c == u'-' || c == u'+' || c == u'.')) {
                ++i;
                continue;
            }
            qsizetype end = i + 1;
            while (end < text.size()
                && (text.at(end).isDigit() || text.at(end) == u'.' || text.at(end) == u'e'
                    || text.at(end) == u'E'
                    || ((text.at(end) == u'-' || text.at(end) == u'+')
                        && (text.at(end - 1) == u'e' || text.at(end - 1) == u'E'))))
                ++end;
            bool ok = false;
            const double value = text.mid(i, end - i).toDouble(&ok);
            if (ok && std::isfinite(value))
                numbers.append(value);
            i = end;
        }
        return numbers;
    }

    // A length given as an attribute or as a property in the style attribute.
    double lengthOf(const QXmlStreamAttributes& attributes, QLatin1StringView name)
    {
        if (attributes.hasAttribute(name)) {
            const QList<double> n = numbersIn(attributes.value(name));
            return n.isEmpty() ? 0 : std::abs(n.first());
        }
        const QStringView style = attributes.value(QLatin1String("style"));
        const qsizetype at = style.indexOf(name + QLatin1Char(':'));
        if (at < 0)
            return 0;
        const QList<double> n = numbersIn(style.mid(at + name.size() + 1, 24));
        return n.isEmpty() ? 0 : std::abs(n.first());
    }

    QTransform transformOf(QStringView text)
    {
        QTransform t;
        // One transform function, as both converters write them.
        const QList<double> n = numbersIn(text);
        if (text.startsWith(QLatin1String("matrix")) && n.size() >= 6)
            t = QTransform(n[0], n[1], n[2], n[3], n[4], n[5]);
        else if (text.startsWith(QLatin1String("translate")) && !n.isEmpty())
            t.translate(n[0], n.size() > 1 ? n[1] : 0);
        else if (text.startsWith(QLatin1String("scale")) && !n.isEmpty())
            t.scale(n[0], n.size() > 1 ? n[1] : n[0]);
        else if (text.startsWith(QLatin1String("rotate")) && !n.isEmpty())
            t.rotate(n[0]);
        return t;
    }

    // The box a shape's points span, from the coordinate pairs of an attribute.
    QRectF spanOf(const QList<double>& n)
    {
        if (n.size() < 2)
            return QRectF();
        double left = n[0], right = n[0], top = n[1], bottom = n[1];
        for (qsizetype i = 0; i + 1 < n.size(); i += 2) {
            left = std::min(left, n[i]);
            right = std::max(right, n[i]);
            top = std::min(top, n[i + 1]);
            bottom = std::max(bottom, n[i + 1]);
        }
        return QRectF(QPointF(left, top), QPointF(right, bottom));
    }

    // Refuses a drawing that would take too long to paint into a picture of the given size.
    // `toPicture` maps the SVG's own coordinates onto the picture.
    void checkDrawingCost(const QByteArray& svg, const QSize& size, const QTransform& toPicture)
    {
        const QRectF canvas(QPointF(0, 0), QSizeF(size));
        const double canvasArea = canvas.width() * canvas.height();
        QXmlStreamReader xml(svg);
        QList<QTransform> transforms { toPicture };
        double painted = 0;
        qint64 shapes = 0;
        double textSize = 0; // of the text element being read
        QTransform textTransform;
        const auto covered = [&](QRectF box, const QTransform& t, double stroke) {
            box = t.mapRect(box).adjusted(-stroke, -stroke, stroke, stroke);
            const QRectF inside = box.intersected(canvas);
            return std::max(1.0, inside.width()) * std::max(1.0, inside.height());
        };
        while (!xml.atEnd()) {
            const QXmlStreamReader::TokenType token = xml.readNext();
            if (token == QXmlStreamReader::EndElement) {
                if (transforms.size() > 1)
                    transforms.removeLast();
                textSize = 0;
                continue;
            }
            if (token == QXmlStreamReader::Characters && textSize > 0) {
                // Each character covers about its font size squared.
                const double glyph = textSize * textSize * std::abs(textTransform.determinant());
                painted += std::min(canvasArea, double(xml.text().size()) * glyph);
                continue;
            }
            if (token != QXmlStreamReader::StartElement)
                continue;
            const QXmlStreamAttributes a = xml.attributes();
            // Numbers that are not numbers, from a division by zero in a converter: Qt takes
            // seconds over a text at such a place.
            static const QStringList numeric { QStringLiteral("x"), QStringLiteral("y"),
                QStringLiteral("width"), QStringLiteral("height"), QStringLiteral("cx"),
                QStringLiteral("cy"), QStringLiteral("r"), QStringLiteral("rx"),
                QStringLiteral("ry"), QStringLiteral("x1"), QStringLiteral("y1"),
                QStringLiteral("x2"), QStringLiteral("y2"), QStringLiteral("points"),
                QStringLiteral("d"), QStringLiteral("transform"), QStringLiteral("font-size"),
                QStringLiteral("stroke-width"), QStringLiteral("style") };
            for (const QXmlStreamAttribute& attribute : a) {
                if (!numeric.contains(attribute.name()))
                    continue;
                const QStringView value = attribute.value();
                if (value.contains(QLatin1String("nan"), Qt::CaseInsensitive)
                    || value.contains(QLatin1String("inf"), Qt::CaseInsensitive))
                    throw AppError(QStringLiteral("Metafile is not valid"));
            }
            QTransform t = transforms.last();
            if (a.hasAttribute(QLatin1String("transform")))
                t = transformOf(a.value(QLatin1String("transform"))) * t;
            transforms.append(t);
            const QStringView name = xml.name();
            const double stroke = lengthOf(a, QLatin1String("stroke-width")) / 2;
            const auto number = [&](const char* attribute) {
                const QList<double> n = numbersIn(a.value(QLatin1String(attribute)));
                return n.isEmpty() ? 0.0 : n.first();
            };
            QRectF box;
            qsizetype points = 1;
            QList<double> outline; // coordinate pairs along the outline
            if (name == QLatin1String("rect") || name == QLatin1String("image")) {
                box = QRectF(number("x"), number("y"), number("width"), number("height"));
                outline = { box.left(), box.top(), box.right(), box.top(), box.right(),
                    box.bottom(), box.left(), box.bottom(), box.left(), box.top() };
            } else if (name == QLatin1String("ellipse") || name == QLatin1String("circle")) {
                const double rx = name == QLatin1String("circle") ? number("r") : number("rx");
                const double ry = name == QLatin1String("circle") ? number("r") : number("ry");
                box = QRectF(number("cx") - rx, number("cy") - ry, 2 * rx, 2 * ry);
                // The box's outline is longer than the ellipse's, which is fine for a bound.
                outline = { box.left(), box.top(), box.right(), box.top(), box.right(),
                    box.bottom(), box.left(), box.bottom(), box.left(), box.top() };
            } else if (name == QLatin1String("line")) {
                outline = { number("x1"), number("y1"), number("x2"), number("y2") };
                box = spanOf(outline);
            } else if (name == QLatin1String("polyline") || name == QLatin1String("polygon")
                || name == QLatin1String("path")) {
                outline = numbersIn(a.value(
                    name == QLatin1String("path") ? QLatin1String("d") : QLatin1String("points")));
                box = spanOf(outline);
                points = outline.size() / 2 + 1;
            } else if (name == QLatin1String("text") || name == QLatin1String("tspan")) {
                textSize = lengthOf(a, QLatin1String("font-size"));
                textTransform = t;
                ++shapes;
                continue;
            } else {
                continue;
            }
            ++shapes;
            double inside = 0;
            double outside = 0;
            for (qsizetype i = 0; i + 3 < outline.size(); i += 2) {
                const QLineF edge(t.map(QPointF(outline[i], outline[i + 1])),
                    t.map(QPointF(outline[i + 2], outline[i + 3])));
                const double length = std::min(edge.length(), 1e12);
                const double within = std::min(lengthWithin(edge, canvas), length);
                inside += within;
                outside += length - within;
            }
            painted += std::min(canvasArea, covered(box.normalized(), t, stroke))
                + double(points) * PixelsPerPoint + inside * PixelsPerOutlinePixel
                + outside * PixelsPerOutsidePixel;
            if (shapes > MaxShapes || painted > MaxPaintedPixels)
                break;
        }
        if (shapes > MaxShapes || painted > MaxPaintedPixels)
            throw AppError(QStringLiteral("Metafile is too complex to draw"));
    }

    // Draws SVG text into a transparent picture of the given size.
    QImage renderSvg(const QByteArray& svg, const QSize& size)
    {
        QSvgRenderer renderer(svg);
        if (!renderer.isValid())
            return QImage();
        // The drawing keeps its proportions: a file whose sizes disagree is not stretched out
        // of shape, which would also make the painting very slow.
        renderer.setAspectRatioMode(Qt::KeepAspectRatio);
        const QRectF box = renderer.viewBoxF();
        QTransform toPicture;
        if (box.width() > 0 && box.height() > 0) {
            const double scale = std::min(size.width() / box.width(), size.height() / box.height());
            toPicture.translate((size.width() - box.width() * scale) / 2,
                (size.height() - box.height() * scale) / 2);
            toPicture.scale(scale, scale);
            toPicture.translate(-box.x(), -box.y());
        }
        checkDrawingCost(svg, size, toPicture);
        QImage image(size, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        QPainter painter(&image);
        painter.setRenderHint(QPainter::Antialiasing);
        renderer.render(&painter, QRectF(QPointF(0, 0), QSizeF(size)));
        painter.end();
        return image;
    }

    // Windows metafile with its placeable header: key, handle, bounding box, units per inch,
    // reserved, checksum (22 bytes), then the 18-byte metafile header and the records.
    constexpr quint32 PlaceableKey = 0x9AC6CDD7;
    constexpr qsizetype PlaceableSize = 22;
    constexpr qsizetype WmfHeaderSize = 18;

    // What the record walk of a Windows metafile learns: the picture size, where the end record
    // starts, and the frame of the picture in the metafile's own coordinates.
    struct WindowsMetafileLayout {
        QSize size;
        qsizetype endRecord = 0;
        QRect frame;
        quint32 longestRecord = 3; // in 16-bit words
    };

    // Where the bitmap of a record that carries one starts, from the record's start; 0 for
    // records without one. A bitmap copy without a bitmap is as long as its function says (the
    // high byte: its parameters) plus the three words of the record's head, and no longer.
    qsizetype windowsMetafileBitmap(quint16 function, quint32 words)
    {
        switch (function) {
        case 0x0F43: // stretched bitmap
            return 28;
        case 0x0B41: // stretched copy
            return words > 3 + 0x0B ? 26 : 0;
        case 0x0940: // copy
            return words > 3 + 0x09 ? 22 : 0;
        case 0x0D33: // bitmap set into the picture
            return 24;
        case 0x0142: // brush of a bitmap
            return 10;
        default:
            return 0;
        }
    }

    // Walks the headers and records of a Windows metafile. The size stays empty when the headers
    // are not sound or the records run past the end of the file or miss the closing record.
    WindowsMetafileLayout windowsMetafileLayout(const QByteArray& bytes)
    {
        WindowsMetafileLayout layout;
        if (bytes.size() < PlaceableSize + WmfHeaderSize || word32(bytes, 0) != PlaceableKey)
            return layout;
        quint16 checksum = 0;
        for (qsizetype at = 0; at < 20; at += 2)
            checksum ^= word16(bytes, at);
        const quint16 inch = word16(bytes, 14);
        if (checksum != word16(bytes, 20) || inch == 0)
            return layout;
        const quint16 type = word16(bytes, PlaceableSize);
        const quint16 headerWords = word16(bytes, PlaceableSize + 2);
        const quint16 version = word16(bytes, PlaceableSize + 4);
        if ((type != 1 && type != 2) || headerWords != 9
            || (version != 0x0100 && version != 0x0300))
            return layout;
        const QPoint boxTopLeft(int16(bytes, 6), int16(bytes, 8));
        const QPoint boxBottomRight(int16(bytes, 10), int16(bytes, 12));

        // Each record: its size in 16-bit words (at least 3), its function, its parameters. The
        // window the metafile sets is what the frame shows; without one, the bounding box is.
        QPoint windowOrigin;
        QSize windowExtent;
        qsizetype at = PlaceableSize + WmfHeaderSize;
        for (;;) {
            if (bytes.size() - at < 6)
                return layout;
            const quint32 words = word32(bytes, at);
            if (words < 3 || words > quint32(bytes.size() - at) / 2)
                return layout;
            const quint16 function = word16(bytes, at + 4);
            if (function == 0) // end of the metafile
                break;
            if (words >= 5 && function == 0x020B)
                windowOrigin = QPoint(int16(bytes, at + 8), int16(bytes, at + 6));
            if (words >= 5 && function == 0x020C)
                windowExtent = QSize(int16(bytes, at + 8), int16(bytes, at + 6));
            // A bitmap that a record carries is decoded by libwmf at the size its header
            // declares, from the bytes that follow when the record is too short to hold it;
            // libwmf works for minutes on a header it cannot make sense of. Only a sound header
            // is let through: a known header size, one plane, a usual number of bits per pixel,
            // sides that are not zero and within the limits.
            if (const qsizetype dib = windowsMetafileBitmap(function, words); dib > 0) {
                const qsizetype header = at + dib;
                if (bytes.size() - header < 16)
                    return layout;
                const quint32 headerSize = word32(bytes, header);
                const bool core = headerSize == 12;
                if (!core && headerSize != 40 && headerSize != 52 && headerSize != 56
                    && headerSize != 64 && headerSize != 108 && headerSize != 124)
                    return layout;
                const double width = core ? word16(bytes, header + 4) : int32(bytes, header + 4);
                const double height
                    = core ? word16(bytes, header + 6) : std::abs(double(int32(bytes, header + 8)));
                const quint16 planes = word16(bytes, header + (core ? 8 : 12));
                const quint16 bits = word16(bytes, header + (core ? 10 : 14));
                if (width <= 0 || height <= 0 || planes != 1
                    || (bits != 1 && bits != 4 && bits != 8 && bits != 16 && bits != 24
                        && bits != 32))
                    return layout;
                checkSize(width, height);
            }
            layout.longestRecord = std::max(layout.longestRecord, words);
            at += qsizetype(words) * 2;
        }
        layout.endRecord = at;
        layout.frame = windowExtent.isValid() ? QRect(windowOrigin, windowExtent)
                                              : QRect(boxTopLeft, boxBottomRight - QPoint(1, 1));
        const int width = boxBottomRight.x() - boxTopLeft.x();
        const int height = boxBottomRight.y() - boxTopLeft.y();
        layout.size = pixelSize(width * PixelsPerInch / inch, height * PixelsPerInch / inch);
        return layout;
    }

    // The SVG text that libwmf writes, put right where it differs from what the system draws or
    // is not well-formed.
    QByteArray repairedSvg(const QByteArray& svg)
    {
        // Markup between the texts.
        const auto markup = [](QByteArray part) {
            // Every fill is half transparent while the background mode is transparent, which
            // nearly every metafile with text sets; that mode only concerns the gaps of hatches,
            // dashes and text, so fills are drawn solid as the system draws them.
            part.replace("fill-opacity:0.5;", "fill-opacity:1.0;");
            // Open lines carry no fill, which SVG takes for a black one; the system never fills
            // a polyline.
            part.replace("<polyline ", "<polyline fill=\"none\" ");
            // Bitmaps are placed by their position and size and then once more by a transform.
            for (qsizetype image = part.indexOf("<image "); image >= 0;
                 image = part.indexOf("<image ", image + 1)) {
                const qsizetype from = part.indexOf("\ttransform=\"", image);
                const qsizetype end = part.indexOf("/>", image);
                const qsizetype to = from < 0 ? -1 : part.indexOf("\"\n", from + 12);
                if (from >= 0 && to >= 0 && (end < 0 || to < end))
                    part.remove(from, to + 2 - from);
            }
            return part;
        };
        QByteArray out;
        out.reserve(svg.size() + 128);
        qsizetype at = 0;
        for (;;) {
            // Text content: the metafile's 8-bit characters, written as they stand. They become
            // UTF-8 with the characters that are markup escaped, and control characters, which
            // XML does not allow, become spaces.
            const qsizetype element = svg.indexOf("<text ", at);
            const qsizetype open = element < 0 ? -1 : svg.indexOf("\n\t>", element);
            const qsizetype close = open < 0 ? -1 : svg.indexOf("</text>", open + 3);
            if (close < 0) {
                out += markup(svg.mid(at));
                break;
            }
            out += markup(svg.mid(at, open + 3 - at));
            QString content = QString::fromLatin1(svg.mid(open + 3, close - open - 3));
            for (QChar& c : content)
                if (c.unicode() < 0x20 || (c.unicode() >= 0x7F && c.unicode() < 0xA0))
                    c = QLatin1Char(' ');
            out += content.toHtmlEscaped().toUtf8();
            at = close;
        }
        // The bitmaps refer to their data with the xlink prefix, which the document does not
        // declare.
        const qsizetype root = out.indexOf("<svg ");
        if (root >= 0)
            out.insert(root + 5, "xmlns:xlink=\"http://www.w3.org/1999/xlink\" ");
        return out;
    }

    // Owns a libwmf session, with its own copy of the metafile, and ends it on every path.
    class WmfSession {
    public:
        explicit WmfSession(const QByteArray& bytes)
            : m_copy(bytes.constData(), bytes.size())
        {
        }
        ~WmfSession()
        {
            if (m_api)
                wmf_api_destroy(m_api);
        }
        WmfSession(const WmfSession&) = delete;
        WmfSession& operator=(const WmfSession&) = delete;

        // Opens the copy and scans it for the box its drawing covers; false when libwmf refuses.
        bool scan(wmfD_Rect* box)
        {
            wmfAPI_Options options {};
            options.function = wmf_svg_function;
            const unsigned long flags
                = WMF_OPT_FUNCTION | WMF_OPT_IGNORE_NONFATAL | WMF_OPT_NO_ERROR | WMF_OPT_NO_DEBUG;
            if (wmf_api_create(&m_api, flags, &options) != wmf_E_None)
                return false;
            if (wmf_mem_open(
                    m_api, reinterpret_cast<unsigned char*>(m_copy.data()), long(m_copy.size()))
                != wmf_E_None)
                return false;
            *box = wmfD_Rect {};
            return wmf_scan(m_api, 0, box) == wmf_E_None;
        }

        // Plays the scanned metafile as SVG text, mapping the box to a picture of the given size.
        QByteArray svg(wmfD_Rect box, const QSize& size)
        {
            wmf_svg_t* device = WMF_SVG_GetData(m_api);
            device->out = wmf_stream_create(m_api, nullptr); // text kept in memory
            if (!device->out)
                return QByteArray();
            device->bbox = box;
            device->width = unsigned(size.width());
            device->height = unsigned(size.height());
            device->flags |= WMF_SVG_INLINE_IMAGES;
            const wmf_error_t played = wmf_play(m_api, 0, &box);
            char* text = nullptr;
            unsigned long length = 0;
            wmf_stream_destroy(m_api, device->out, &text, &length);
            device->out = nullptr;
            if (played != wmf_E_None || !text)
                return QByteArray();
            // The text itself belongs to the session.
            return repairedSvg(QByteArray(text, qsizetype(length)));
        }

    private:
        QByteArray m_copy;
        wmfAPI* m_api = nullptr;
    };

    // The metafile with a pixel at two opposite corners of its frame, just before the end: libwmf
    // maps what it scans to the picture, so the frame must be part of it for the drawing to keep
    // its place even when it does not reach the frame's edges.
    QByteArray withFrameCorners(const QByteArray& bytes, const WindowsMetafileLayout& layout)
    {
        const auto pixel = [](QPoint p) {
            QByteArray record(14, '\0');
            qToLittleEndian<quint32>(7, record.data());
            qToLittleEndian<quint16>(0x041F, record.data() + 4); // set pixel: colour, y, x
            qToLittleEndian<qint16>(qint16(qBound(-32768, p.y(), 32767)), record.data() + 10);
            qToLittleEndian<qint16>(qint16(qBound(-32768, p.x(), 32767)), record.data() + 12);
            return record;
        };
        QByteArray probe = bytes.left(layout.endRecord);
        probe += pixel(layout.frame.topLeft());
        probe
            += pixel(layout.frame.topLeft() + QPoint(layout.frame.width(), layout.frame.height()));
        probe += bytes.mid(layout.endRecord);
        const quint32 words = word32(bytes, PlaceableSize + 6) + 14;
        qToLittleEndian<quint32>(words, probe.data() + PlaceableSize + 6);
        return probe;
    }

    // The metafile as libwmf gets it: ended by a closing record of its own size, with the
    // header's total size and longest record set to what the records hold, since libwmf sizes
    // its buffers by the header.
    QByteArray normalised(const QByteArray& bytes, const WindowsMetafileLayout& layout)
    {
        QByteArray copy = bytes.left(layout.endRecord + 6);
        qToLittleEndian<quint32>(3, copy.data() + layout.endRecord);
        qToLittleEndian<quint32>(
            quint32((copy.size() - PlaceableSize) / 2), copy.data() + PlaceableSize + 6);
        // The frame's corner pixels are 7 words long.
        qToLittleEndian<quint32>(
            std::max<quint32>(layout.longestRecord, 7), copy.data() + PlaceableSize + 12);
        return copy;
    }

    QImage drawWindowsMetafile(const QByteArray& original)
    {
        const WindowsMetafileLayout layout = windowsMetafileLayout(original);
        if (layout.size.isEmpty())
            return QImage();
        const QByteArray bytes = normalised(original, layout);
        wmfD_Rect frame {};
        WmfSession probe(withFrameCorners(bytes, layout));
        if (!probe.scan(&frame))
            return QImage();
        WmfSession session(bytes);
        wmfD_Rect drawn {};
        if (!session.scan(&drawn))
            return QImage();
        const QByteArray svg = session.svg(frame, layout.size);
        if (svg.isEmpty())
            return QImage();
        return renderSvg(svg, layout.size);
    }

    // Enhanced metafile: a header record (type 1) with bounds, frame (in hundredths of a
    // millimetre) and the " EMF" signature, then records of 4-byte aligned sizes up to the
    // end-of-file record (type 14).
    constexpr quint32 EmfSignature = 0x464D4520;
    constexpr qsizetype EmfHeaderSize = 88;

    bool isEnhancedMetafile(const QByteArray& bytes)
    {
        return bytes.size() >= EmfHeaderSize && word32(bytes, 0) == 1
            && word32(bytes, 40) == EmfSignature;
    }

    // What the record walk of an enhanced metafile gives: the picture size, and the records that
    // libemf2svg gets.
    struct EnhancedMetafileLayout {
        QSize size;
        QByteArray played;
    };

    // --- soundness of enhanced metafile records ---
    // libemf2svg reads the fixed fields of a record, and the arrays, strings and bitmaps that
    // the record points to, without checking them against the record's size; a record whose
    // parts lie outside it makes the whole file not valid.

    // The fixed part of each record type in bytes, header included; 0 for numbers that are no
    // record type.
    constexpr std::array<quint8, 123> EmfFixedSize = {
        0, 88, 28, 28, 28, 28, 28, 32, 32, 16, // 0-9
        16, 16, 16, 16, 20, 20, 12, 12, 12, 12, // 10-19
        12, 12, 12, 32, 12, 12, 16, 16, 8, 24, // 20-29
        24, 24, 24, 8, 12, 32, 36, 12, 28, 24, // 30-39
        12, 28, 24, 24, 32, 40, 40, 40, 12, 16, // 40-49
        20, 16, 8, 24, 16, 40, 28, 12, 12, 8, // 50-59
        8, 8, 24, 24, 24, 8, 8, 12, 8, 0, // 60-69
        12, 32, 40, 28, 28, 16, 100, 108, 128, 140, // 70-79
        76, 80, 104, 76, 76, 28, 28, 28, 28, 28, // 80-89
        32, 32, 28, 32, 32, 52, 40, 40, 12, 12, // 90-99
        12, 12, 12, 12, 48, 16, 16, 0, 36, 16, // 100-109
        20, 24, 20, 20, 108, 12, 108, 0, 36, 12, // 110-119
        16, 24, 12, // 120-122
    };

    // Whether `count` items of `size` bytes from `offset` on lie within a record of `length`
    // bytes, after its fixed part.
    bool within(qint64 offset, qint64 count, qint64 size, qint64 fixed, qint64 length)
    {
        return offset >= fixed && count >= 0 && offset + count * size <= length;
    }

    // A device-independent bitmap that a record carries: its header of `headerBytes` at
    // `header`, its pixels of `pixelBytes` at `pixels` (offsets within the record at `at`). The
    // header's size is checked against the limits; for uncompressed pixels, their rows must all
    // be there.
    bool soundBitmap(const QByteArray& bytes, qsizetype at, quint32 fixed, quint32 length,
        qint64 header, qint64 headerBytes, qint64 pixels, qint64 pixelBytes)
    {
        if (headerBytes == 0 && pixelBytes == 0)
            return true;
        if (headerBytes < 12 || !within(header, headerBytes, 1, fixed, length)
            || !within(pixels, pixelBytes, 1, fixed, length))
            return false;
        const qsizetype h = at + header;
        const quint32 headerSize = word32(bytes, h);
        if (headerSize < 12 || headerSize > headerBytes)
            return false;
        const auto size = bitmapHeaderSize(bytes, h);
        if (!size)
            return false;
        checkSize(size->first, size->second);
        const bool core = headerSize == 12;
        if (!core && headerSize < 16)
            return false;
        const int bits = core ? word16(bytes, h + 10) : word16(bytes, h + 14);
        const quint32 compression = !core && headerSize >= 20 ? word32(bytes, h + 16) : 0;
        if (compression != 0 && compression != 3)
            return true; // run-length, JPEG or PNG data: read by its own decoder
        if (bits != 1 && bits != 4 && bits != 8 && bits != 16 && bits != 24 && bits != 32)
            return false;
        const qint64 stride = ((qint64(size->first) * bits + 31) / 32) * 4;
        return stride * qint64(size->second) <= pixelBytes;
    }

    bool soundText(const QByteArray& bytes, qsizetype at, quint32 length, qsizetype text,
        qint64 fixed, int charSize)
    {
        const qint64 chars = word32(bytes, at + text + 8);
        const qint64 string = word32(bytes, at + text + 12);
        const quint32 options = word32(bytes, at + text + 16);
        const qint64 spacing = word32(bytes, at + text + 36);
        if (chars == 0)
            return true;
        if (!within(string, chars, charSize, fixed, length))
            return false;
        constexpr quint32 VerticalSpacing = 0x2000;
        return spacing == 0
            || within(spacing, chars, (options & VerticalSpacing) ? 8 : 4, fixed, length);
    }

    bool soundEnhancedRecord(const QByteArray& bytes, qsizetype at, quint32 type, quint32 length)
    {
        if (type >= EmfFixedSize.size() || EmfFixedSize[type] == 0 || length < EmfFixedSize[type])
            return false;
        const quint32 fixed = EmfFixedSize[type];
        const auto u = [&](qsizetype offset) { return qint64(word32(bytes, at + offset)); };
        const auto bitmap = [&](qsizetype offsets) {
            return soundBitmap(bytes, at, fixed, length, u(offsets), u(offsets + 4), u(offsets + 8),
                u(offsets + 12));
        };
        switch (type) {
        case 2:
        case 3:
        case 4:
        case 5:
        case 6: // polygons and lines of 32-bit points
            return within(fixed, u(24), 8, fixed, length);
        case 85:
        case 86:
        case 87:
        case 88:
        case 89: // the same with 16-bit points
            return within(fixed, u(24), 4, fixed, length);
        case 7:
        case 8: // several of them
            return within(fixed, u(24), 4, fixed, length)
                && within(fixed + 4 * u(24), u(28), 8, fixed, length);
        case 90:
        case 91:
            return within(fixed, u(24), 4, fixed, length)
                && within(fixed + 4 * u(24), u(28), 4, fixed, length);
        case 56: // points with a type byte each
            return within(fixed, u(24), 9, fixed, length);
        case 92:
            return within(fixed, u(24), 5, fixed, length);
        case 83: // text in 8-bit and 16-bit characters
            return soundText(bytes, at, length, 36, fixed, 1);
        case 84:
            return soundText(bytes, at, length, 36, fixed, 2);
        case 96:
        case 97: { // several texts
            if (!within(fixed, u(36), 40, fixed, length))
                return false;
            for (qint64 i = 0; i < u(36); ++i)
                if (!soundText(bytes, at, length, 40 + 40 * i, fixed, type == 96 ? 1 : 2))
                    return false;
            return true;
        }
        case 108: { // small text: 8-bit or 16-bit characters, after a rectangle unless left out
            const quint32 options = word32(bytes, at + 20);
            const qint64 text = (options & 0x100) ? fixed : fixed + 16;
            return within(text, u(16), (options & 0x200) ? 1 : 2, fixed, length);
        }
        case 76:
        case 77:
        case 114:
        case 116: // bitmaps copied to the picture
            return bitmap(84);
        case 78: // with a mask
            return bitmap(84) && bitmap(112);
        case 79:
            return bitmap(96) && bitmap(124);
        case 80:
        case 81:
            return bitmap(48);
        case 93:
        case 94: // brushes of a bitmap
            return bitmap(16);
        case 95: // pens, with a bitmap and their dash lengths
            return bitmap(12) && within(fixed, u(48), 4, fixed, length);
        case 14: // the end, with a palette before its last field
            return within(u(12), u(8), 4, 16, qint64(length) - 4) || u(8) == 0;
        case 70: // comments
            return within(fixed, u(8), 1, fixed, length);
        case 71:
        case 72:
        case 73:
        case 74:
        case 75: { // regions
            const qint64 data = type == 71 ? 32 : type == 72 ? 40 : type == 75 ? 16 : 28;
            const qint64 dataSize = type == 75 ? u(8) : u(24);
            if (!within(data, dataSize, 1, fixed, length))
                return false;
            if (dataSize == 0)
                return true;
            if (dataSize < 32)
                return false;
            return within(32, u(data + 8), 16, 32, dataSize);
        }
        case 49: // palettes
            return within(fixed, word16(bytes, at + 14), 4, fixed, length);
        case 50:
            return within(fixed, u(16), 4, fixed, length);
        case 118: // gradients: vertices, then triangles or rectangles
            return within(fixed, u(24), 16, fixed, length)
                && within(fixed + 16 * u(24), u(28), u(32) == 2 ? 12 : 8, fixed, length);
        default:
            return true;
        }
    }

    // The header record: its description and pixel format lie within it. libemf2svg reads a
    // description wherever its place is given: two strings of 16-bit characters, each ended by
    // a zero, which it looks for without a limit.
    bool soundEnhancedHeader(const QByteArray& bytes, quint32 type, quint32 length)
    {
        if (type != 1 || length < EmfHeaderSize)
            return false;
        const qint64 descriptionChars = word32(bytes, 60);
        const qint64 description = word32(bytes, 64);
        if (description != 0) {
            if (!within(description, descriptionChars, 2, EmfHeaderSize, length))
                return false;
            int ends = 0;
            for (qint64 at = description; at + 2 <= length && ends < 2; at += 2)
                ends += word16(bytes, at) == 0;
            if (ends < 2)
                return false;
        }
        // The fields of the header end where its description starts.
        const qint64 fields = description != 0 ? std::min<qint64>(description, length) : length;
        constexpr quint32 WithPixelFormat = 100;
        if (fields >= WithPixelFormat && word32(bytes, 88) != 0
            && !within(word32(bytes, 92), word32(bytes, 88), 1, WithPixelFormat, length))
            return false;
        return true;
    }

    // Text records whose characters are glyph numbers of the writer's font: libemf2svg maps
    // them through a font it looks up with fontconfig, which is slow, gives wrong characters
    // for a substituted font, and ends fontconfig under Qt's feet (a crash). They are left out.
    bool isGlyphText(const QByteArray& bytes, qsizetype at, quint32 type, quint32 length)
    {
        constexpr quint32 GlyphIndex = 0x10;
        return (type == 83 || type == 84) && length >= 56
            && (word32(bytes, at + 52) & GlyphIndex) != 0;
    }

    // Walks the records of an enhanced metafile. The size stays empty when its records are not
    // sound: sizes that are not 4-byte multiples, that run past the end, or no closing record.
    EnhancedMetafileLayout enhancedMetafileLayout(const QByteArray& bytes)
    {
        EnhancedMetafileLayout layout;
        QByteArray played;
        quint32 records = 0;
        qsizetype at = 0;
        for (;;) {
            if (bytes.size() - at < 8)
                return layout;
            const quint32 type = word32(bytes, at);
            const quint32 length = word32(bytes, at + 4);
            if (length < 8 || length % 4 != 0 || length > quint32(bytes.size() - at))
                return layout;
            if (at == 0 ? !soundEnhancedHeader(bytes, type, length)
                        : !soundEnhancedRecord(bytes, at, type, length))
                return layout;
            if (!isGlyphText(bytes, at, type, length)) {
                played.append(bytes.constData() + at, length);
                ++records;
                // A pen of the simple kind that is wider than one unit is drawn at its width by
                // the system; libemf2svg does so only for pens marked geometric.
                constexpr quint32 Geometric = 0x10000;
                if (type == 38 && int32(bytes, at + 16) > 1) {
                    char* style = played.data() + played.size() - length + 12;
                    qToLittleEndian<quint32>(qFromLittleEndian<quint32>(style) | Geometric, style);
                }
            }
            if (type == 14) // end of the metafile
                break;
            at += qsizetype(length);
        }
        // The header counts what is played.
        qToLittleEndian<quint32>(quint32(played.size()), played.data() + 48);
        qToLittleEndian<quint32>(records, played.data() + 52);

        // The frame gives the size; bounds in device pixels stand in when it is empty.
        const double frameWidth = double(int32(bytes, 32)) - int32(bytes, 24);
        const double frameHeight = double(int32(bytes, 36)) - int32(bytes, 28);
        layout.size
            = pixelSize(frameWidth * PixelsPerInch / 2540.0, frameHeight * PixelsPerInch / 2540.0);
        if (layout.size.isEmpty()) {
            layout.size = pixelSize(double(int32(bytes, 16)) - int32(bytes, 8) + 1,
                double(int32(bytes, 20)) - int32(bytes, 12) + 1);
        } else if (int32(bytes, 72) > 0 && int32(bytes, 76) > 0 && int32(bytes, 80) > 0
            && int32(bytes, 84) > 0) {
            // libemf2svg draws the bounds, the box of what is drawn, onto the picture; the
            // picture is the frame, so the bounds it gets are the frame's, in the reference
            // device's pixels.
            const double perMmX = double(int32(bytes, 72)) / int32(bytes, 80);
            const double perMmY = double(int32(bytes, 76)) / int32(bytes, 84);
            const auto device = [](double hundredths, double perMm) {
                return qint32(qBound(-2e9, std::nearbyint(hundredths / 100 * perMm), 2e9));
            };
            const QRect bounds(
                QPoint(device(int32(bytes, 24), perMmX), device(int32(bytes, 28), perMmY)),
                QPoint(device(int32(bytes, 32), perMmX), device(int32(bytes, 36), perMmY)));
            qToLittleEndian<qint32>(bounds.left(), played.data() + 8);
            qToLittleEndian<qint32>(bounds.top(), played.data() + 12);
            qToLittleEndian<qint32>(bounds.right(), played.data() + 16);
            qToLittleEndian<qint32>(bounds.bottom(), played.data() + 20);
        }
        // libemf2svg divides by the bounds' width and height.
        if (int32(played, 16) == int32(played, 8) || int32(played, 20) == int32(played, 12))
            layout.size = QSize();
        layout.played = played;
        return layout;
    }

    QImage drawEnhancedMetafile(const QByteArray& bytes)
    {
        EnhancedMetafileLayout layout = enhancedMetafileLayout(bytes);
        if (layout.size.isEmpty())
            return QImage();
        generatorOptions options {};
        options.nameSpace = nullptr;
        options.verbose = false;
        options.emfplus = true;
        options.svgDelimiter = true;
        options.imgWidth = layout.size.width();
        options.imgHeight = layout.size.height();
        char* text = nullptr;
        size_t length = 0;
        const int done
            = emf2svg(layout.played.data(), size_t(layout.played.size()), &text, &length, &options);
        const QByteArray svg = text ? QByteArray(text, qsizetype(length)) : QByteArray();
        std::free(text);
        if (!done || svg.isEmpty())
            return QImage();
        return renderSvg(svg, layout.size);
    }

    // A metafile is told by its content, whichever of the two extensions it carries.
    QImage drawMetafile(const QByteArray& bytes)
    {
        if (isEnhancedMetafile(bytes))
            return drawEnhancedMetafile(bytes);
        return drawWindowsMetafile(bytes);
    }

    // Files larger than any picture within the limits are refused before they are read.
    qint64 maxBytes(Format format)
    {
        return format == Format::WindowsMetafile || format == Format::EnhancedMetafile
            ? MaxMetafileBytes
            : MaxRasterBytes;
    }

    [[noreturn]] void fileTooLarge(qint64 bytes)
    {
        throw AppError(QStringLiteral("Picture file is too large: %1 bytes").arg(bytes));
    }

} // namespace

QImage decode(const QByteArray& bytes, Format format)
{
    if (bytes.size() > maxBytes(format))
        fileTooLarge(bytes.size());
    QImage image;
    switch (format) {
    case Format::Bitmap: {
        checkBitmapSize(bytes);
        Reader reader(bytes, "bmp");
        reader.checkDeclaredSize();
        image = reader.read();
        if (image.isNull())
            throw AppError(QStringLiteral("Bitmap image is not valid"));
        break;
    }
    case Format::Icon: {
        checkIconSize(bytes);
        Reader reader(bytes, "ico");
        reader.checkDeclaredSize();
        image = reader.read();
        if (image.isNull())
            throw AppError(QStringLiteral("Icon image is not valid"));
        break;
    }
    case Format::WindowsMetafile:
    case Format::EnhancedMetafile:
        image = drawMetafile(bytes);
        if (image.isNull())
            throw AppError(QStringLiteral("Metafile is not valid"));
        break;
    case Format::General: {
        Reader reader(bytes, nullptr);
        // The general reader reads bitmaps and icons too, with the same headers to check.
        if (reader.format() == "bmp")
            checkBitmapSize(bytes);
        else if (reader.format() == "ico" || reader.format() == "cur")
            checkIconSize(bytes);
        reader.checkDeclaredSize();
        image = reader.read();
        if (image.isNull())
            throw AppError(reader.errorString());
        break;
    }
    }
    return image;
}

QImage load(const QString& fileName)
{
    const Format format = formatOf(fileName);

    // The whole file is read first, so an unreadable file is told apart from bad content.
    QFile file(fileName);
    if (fileName.isEmpty() || QFileInfo(fileName).isDir() || !file.open(QIODevice::ReadOnly))
        throw AppError(QStringLiteral("Cannot open file %1").arg(fileName));
    if (file.size() > maxBytes(format))
        fileTooLarge(file.size());
    const QByteArray bytes = file.readAll();
    if (file.error() != QFileDevice::NoError)
        throw AppError(QStringLiteral("Cannot open file %1").arg(fileName));
    file.close();
    return decode(bytes, format);
}

} // namespace PictureLoader
