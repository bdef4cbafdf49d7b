#include "PictureLoader.h"

#include "store/AppError.h"

#include <QBuffer>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <QPainter>
#include <QSvgRenderer>
#include <QtEndian>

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
            if (size.isValid())
                checkSize(size.width(), size.height());
        }
        QImage read() { return m_reader.read(); }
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
    // rows stored top down). Nothing when the header is cut short.
    std::optional<std::pair<double, double>> bitmapHeaderSize(const QByteArray& bytes, qsizetype at)
    {
        if (at < 0 || bytes.size() - at < 12)
            return std::nullopt;
        const quint32 headerSize = word32(bytes, at);
        if (headerSize == 12)
            return std::pair<double, double>(word16(bytes, at + 4), word16(bytes, at + 6));
        if (headerSize < 16 || bytes.size() - at < 16)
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

    // Draws SVG text into a transparent picture of the given size.
    QImage renderSvg(const QByteArray& svg, const QSize& size)
    {
        QSvgRenderer renderer(svg);
        if (!renderer.isValid())
            return QImage();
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
    };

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
            QByteArray svg(text, qsizetype(length)); // the text itself belongs to the session
            // libwmf draws every fill half transparent while the background mode is transparent,
            // which nearly every metafile with text sets; that mode only concerns the gaps of
            // hatches, dashes and text, so fills are drawn solid as the system draws them.
            svg.replace("fill-opacity:0.5;", "fill-opacity:1.0;");
            // Its open lines carry no fill, which SVG takes for a black one; the system never
            // fills a polyline.
            svg.replace("<polyline ", "<polyline fill=\"none\" ");
            return svg;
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

    QImage drawWindowsMetafile(const QByteArray& bytes)
    {
        const WindowsMetafileLayout layout = windowsMetafileLayout(bytes);
        if (layout.size.isEmpty())
            return QImage();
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

    // The picture size of an enhanced metafile, or an empty size when its records are not sound.
    QSize enhancedMetafileSize(const QByteArray& bytes)
    {
        qsizetype at = 0;
        for (;;) {
            if (bytes.size() - at < 8)
                return QSize();
            const quint32 type = word32(bytes, at);
            const quint32 length = word32(bytes, at + 4);
            if (length < 8 || length % 4 != 0 || length > quint32(bytes.size() - at))
                return QSize();
            if (at == 0 && length < EmfHeaderSize)
                return QSize();
            if (type == 14) // end of the metafile
                break;
            at += qsizetype(length);
        }
        // The frame gives the size; bounds in device pixels stand in when it is empty.
        const double frameWidth = double(int32(bytes, 32)) - int32(bytes, 24);
        const double frameHeight = double(int32(bytes, 36)) - int32(bytes, 28);
        const QSize framed
            = pixelSize(frameWidth * PixelsPerInch / 2540.0, frameHeight * PixelsPerInch / 2540.0);
        if (!framed.isEmpty())
            return framed;
        return pixelSize(double(int32(bytes, 16)) - int32(bytes, 8) + 1,
            double(int32(bytes, 20)) - int32(bytes, 12) + 1);
    }

    QImage drawEnhancedMetafile(const QByteArray& bytes)
    {
        const QSize size = enhancedMetafileSize(bytes);
        if (size.isEmpty())
            return QImage();
        QByteArray copy(bytes.constData(), bytes.size());
        generatorOptions options {};
        options.nameSpace = nullptr;
        options.verbose = false;
        options.emfplus = true;
        options.svgDelimiter = true;
        options.imgWidth = size.width();
        options.imgHeight = size.height();
        char* text = nullptr;
        size_t length = 0;
        const int done = emf2svg(copy.data(), size_t(copy.size()), &text, &length, &options);
        const QByteArray svg = text ? QByteArray(text, qsizetype(length)) : QByteArray();
        std::free(text);
        if (!done || svg.isEmpty())
            return QImage();
        return renderSvg(svg, size);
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
