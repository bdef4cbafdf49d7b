// Loading exhibit pictures: the format by extension, and the texts of every failure.
#include "TestSupport.h"
#include "app/KorvaneApplication.h"
#include "store/AppError.h"
#include "toolkit/PictureLoader.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QImageWriter>
#include <QMap>
#include <QProcess>
#include <QtEndian>
#include <unistd.h>

namespace {

QByteArray encoded(const QSize& size, const char* format, QColor color = Qt::darkBlue)
{
    QImage image(size, QImage::Format_ARGB32);
    image.fill(color);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, format);
    return bytes;
}

// Little-endian record writer for the metafiles the tests draw.
class Bytes {
public:
    Bytes& u16(int v)
    {
        char b[2];
        qToLittleEndian<quint16>(quint16(v), b);
        m_data.append(b, 2);
        return *this;
    }
    Bytes& u32(qint64 v)
    {
        char b[4];
        qToLittleEndian<quint32>(quint32(v), b);
        m_data.append(b, 4);
        return *this;
    }
    Bytes& append(const QByteArray& more)
    {
        m_data.append(more);
        return *this;
    }
    QByteArray data() const { return m_data; }

private:
    QByteArray m_data;
};

// A colour in the metafiles' layout, 0x00BBGGRR.
quint32 colorRef(QColor c)
{
    return quint32(c.red()) | quint32(c.green()) << 8 | quint32(c.blue()) << 16;
}

// One Windows metafile record: its size in 16-bit words, its function and its parameters.
QByteArray wmfRecord(int function, const QList<int>& params)
{
    Bytes r;
    r.u32(3 + params.size()).u16(function);
    for (int p : params)
        r.u16(p);
    return r.data();
}

// A placeable Windows metafile, 1440 units per inch, 2400 × 1200 units (160 × 80 pixels at
// 96 per inch): a red filled rectangle over the left half and a blue line 4 pixels thick across
// the right half at mid-height.
// A padding record of the given size (an escape with no meaning) stands before the end when asked;
// the map mode is set first when one is given; the bounding box and the window may start elsewhere
// than at 0,0.
QByteArray windowsMetafile(
    int inch = 1440, qint64 paddingWords = 0, int mapMode = 0, QPoint origin = QPoint())
{
    const quint32 red = colorRef(Qt::red);
    const quint32 blue = colorRef(Qt::blue);
    const int x = origin.x();
    const int y = origin.y();
    QByteArray records;
    if (mapMode)
        records += wmfRecord(0x0103, { mapMode });
    records += wmfRecord(0x020B, { y, x }); // window origin y, x
    records += wmfRecord(0x020C, { 1200, 2400 }); // window extent y, x
    // brush: solid red; pen: solid red 1 unit; both selected
    records += wmfRecord(0x02FC, { 0, int(red & 0xFFFF), int(red >> 16), 0 });
    records += wmfRecord(0x02FA, { 0, 1, 0, int(red & 0xFFFF), int(red >> 16) });
    records += wmfRecord(0x012D, { 0 });
    records += wmfRecord(0x012D, { 1 });
    records
        += wmfRecord(0x041B, { y + 1200, x + 1200, y, x }); // rectangle bottom, right, top, left
    // pen: solid blue, 60 units wide
    records += wmfRecord(0x02FA, { 0, 60, 0, int(blue & 0xFFFF), int(blue >> 16) });
    records += wmfRecord(0x012D, { 2 });
    records += wmfRecord(0x0214, { y + 600, x + 1500 }); // move to y, x
    records += wmfRecord(0x0213, { y + 600, x + 2300 }); // line to y, x
    if (paddingWords > 0) {
        Bytes padding;
        padding.u32(3 + paddingWords).u16(0x0626).append(QByteArray(paddingWords * 2, '\0'));
        records += padding.data();
    }
    records += wmfRecord(0x0000, {}); // end of the metafile

    Bytes placeable;
    placeable.u32(0x9AC6CDD7).u16(0).u16(x).u16(y).u16(x + 2400).u16(y + 1200).u16(inch).u32(0);
    quint16 checksum = 0;
    const QByteArray head = placeable.data();
    for (int i = 0; i < head.size(); i += 2)
        checksum ^= qFromLittleEndian<quint16>(head.constData() + i);
    placeable.u16(checksum);

    Bytes header;
    header.u16(1).u16(9).u16(0x0300).u32((18 + records.size()) / 2).u16(3);
    header.u32(std::max<qint64>(8, 3 + paddingWords)).u16(0);
    return placeable.data() + header.data() + records;
}

// A placeable Windows metafile of 2400 × 1200 units at 1440 per inch (160 × 80 pixels) that
// writes "Exhibit" in black in a font 300 units (20 pixels) high, its top left corner at 150,150.
QByteArray windowsMetafileWithText(QByteArray text = QByteArray("Exhibit"))
{
    QByteArray records;
    records += wmfRecord(0x020B, { 0, 0 });
    records += wmfRecord(0x020C, { 1200, 2400 });
    Bytes font; // height, width, escapement, orientation, weight, 8 flag bytes, face name
    font.u16(-300).u16(0).u16(0).u16(0).u16(700).append(QByteArray(8, '\0'));
    font.append(QByteArray("Arial\0\0\0", 8));
    Bytes createFont;
    createFont.u32(3 + font.data().size() / 2).u16(0x02FB).append(font.data());
    records += createFont.data();
    records += wmfRecord(0x012D, { 0 });
    const int count = int(text.size());
    if (text.size() % 2)
        text += '\0'; // padded to whole words
    Bytes textOut;
    textOut.u32(3 + 1 + text.size() / 2 + 2).u16(0x0521).u16(count).append(text).u16(150).u16(150);
    records += textOut.data();
    records += wmfRecord(0x0000, {});

    Bytes placeable;
    placeable.u32(0x9AC6CDD7).u16(0).u16(0).u16(0).u16(2400).u16(1200).u16(1440).u32(0);
    quint16 checksum = 0;
    const QByteArray head = placeable.data();
    for (int i = 0; i < head.size(); i += 2)
        checksum ^= qFromLittleEndian<quint16>(head.constData() + i);
    placeable.u16(checksum);
    Bytes header;
    header.u16(1).u16(9).u16(0x0300).u32((18 + records.size()) / 2).u16(1).u32(20).u16(0);
    return placeable.data() + header.data() + records;
}

// One enhanced metafile record: type, size in bytes, and its 32-bit parameters.
QByteArray emfRecord(int type, const QList<qint64>& params)
{
    Bytes r;
    r.u32(type).u32(8 + 4 * params.size());
    for (qint64 p : params)
        r.u32(p);
    return r.data();
}

// An enhanced metafile framed at 2 × 1 inches (192 × 96 pixels at 96 per inch), drawn in
// pixels: a green filled rectangle over the left half and a blue line 4 pixels thick across the
// right half at mid-height.
QByteArray enhancedMetafile()
{
    const quint32 green = colorRef(QColor(0, 128, 0));
    const quint32 blue = colorRef(Qt::blue);
    QByteArray records;
    records += emfRecord(39, { 1, 0, green, 0 }); // brush 1: solid green
    records += emfRecord(38, { 2, 0, 1, 0, green }); // pen 2: solid green
    records += emfRecord(37, { 1 });
    records += emfRecord(37, { 2 });
    records += emfRecord(43, { 0, 0, 96, 96 }); // rectangle left, top, right, bottom
    records += emfRecord(38, { 3, 0, 4, 0, blue }); // pen 3: solid blue, 4 wide
    records += emfRecord(37, { 3 });
    records += emfRecord(27, { 110, 48 }); // move to x, y
    records += emfRecord(54, { 180, 48 }); // line to x, y
    records += emfRecord(14, { 0, 16, 20 }); // end of the metafile

    const int headerSize = 88;
    const int recordCount = 1 + 10;
    Bytes header;
    header.u32(1).u32(headerSize);
    header.u32(0).u32(0).u32(191).u32(95); // bounds in pixels, inclusive
    header.u32(0).u32(0).u32(5080).u32(2540); // frame in hundredths of a millimetre
    header.u32(0x464D4520).u32(0x10000).u32(headerSize + records.size()).u32(recordCount);
    header.u16(4).u16(0); // handles, reserved
    header.u32(0).u32(0).u32(0); // description length and offset, palette entries
    header.u32(960).u32(960).u32(254).u32(254); // reference device: 96 pixels per inch
    return header.data() + records;
}

// The same bytes with a 32-bit value put at a place.
QByteArray patched(QByteArray bytes, qsizetype at, quint32 value)
{
    qToLittleEndian<quint32>(value, bytes.data() + at);
    return bytes;
}

// A Windows bitmap file of the given header kind that declares a size and carries the pixel
// rows it needs for 1 bit a pixel, or none.
QByteArray bitmapFile(qint64 width, qint64 height, bool core = false, bool rows = false)
{
    const qint64 stride = ((width + 31) / 32) * 4;
    const qint64 pixels = rows ? stride * std::abs(height) : 0;
    const int header = core ? 12 : 40;
    const int palette = core ? 6 : 8;
    Bytes b;
    b.u16('B' | 'M' << 8).u32(14 + header + palette + pixels).u32(0).u32(14 + header + palette);
    if (core)
        b.u32(12).u16(int(width)).u16(int(height)).u16(1).u16(1);
    else
        b.u32(40).u32(width).u32(height).u16(1).u16(1).u32(0).u32(pixels).u32(0).u32(0).u32(0).u32(
            0);
    b.append(core ? QByteArray("\0\0\0\xff\xff\xff", 6) : QByteArray("\0\0\0\0\xff\xff\xff\0", 8));
    b.append(QByteArray(pixels, '\x55'));
    return b.data();
}

// An icon file whose one directory entry (0 × 0, that is 256 × 256) holds the given picture.
QByteArray iconFile(const QByteArray& picture)
{
    Bytes b;
    b.u16(0).u16(1).u16(1);
    b.u16(0).u16(0).u16(1).u16(32).u32(picture.size()).u32(6 + 16);
    b.append(picture);
    return b.data();
}

// The CRC of PNG chunks.
quint32 crc32(const QByteArray& bytes)
{
    quint32 crc = 0xFFFFFFFF;
    for (char c : bytes) {
        crc ^= quint8(c);
        for (int k = 0; k < 8; ++k)
            crc = (crc >> 1) ^ (0xEDB88320 & (0 - (crc & 1)));
    }
    return ~crc;
}

// A real PNG whose header chunk declares another size, with its checksum set right.
QByteArray pngDeclaring(quint32 width, quint32 height)
{
    QByteArray png = encoded(QSize(4, 4), "PNG");
    qToBigEndian<quint32>(width, png.data() + 16);
    qToBigEndian<quint32>(height, png.data() + 20);
    qToBigEndian<quint32>(crc32(png.mid(12, 17)), png.data() + 29);
    return png;
}

// A real JPEG whose frame header declares another size.
QByteArray jpegDeclaring(quint16 width, quint16 height)
{
    QByteArray jpeg = encoded(QSize(8, 8), "JPEG");
    const qsizetype frame = jpeg.indexOf(QByteArray("\xff\xc0", 2));
    qToBigEndian<quint16>(height, jpeg.data() + frame + 5);
    qToBigEndian<quint16>(width, jpeg.data() + frame + 7);
    return jpeg;
}

// A placeable Windows metafile with another bounding box and units per inch, its checksum set
// right.
QByteArray placeableWith(QByteArray wmf, int right, int bottom, int inch)
{
    qToLittleEndian<qint16>(qint16(right), wmf.data() + 10);
    qToLittleEndian<qint16>(qint16(bottom), wmf.data() + 12);
    qToLittleEndian<quint16>(quint16(inch), wmf.data() + 14);
    quint16 checksum = 0;
    for (int i = 0; i < 20; i += 2)
        checksum ^= qFromLittleEndian<quint16>(wmf.constData() + i);
    qToLittleEndian<quint16>(checksum, wmf.data() + 20);
    return wmf;
}

// An enhanced metafile with more records before its end, the header's counts set right.
QByteArray enhancedWith(const QByteArray& records)
{
    QByteArray emf = enhancedMetafile();
    const qsizetype end = emf.size() - 20;
    emf.insert(end, records);
    qToLittleEndian<quint32>(quint32(emf.size()), emf.data() + 48);
    return emf;
}

// An enhanced metafile record of raw bytes after its type and size.
QByteArray emfRaw(int type, const QByteArray& body)
{
    Bytes r;
    r.u32(type).u32(8 + body.size()).append(body);
    return r.data();
}

// A record that stretches a 2 × 2 bitmap of one colour over a rectangle of the picture; the
// bitmap header may declare another size and the pixels may be cut short.
QByteArray stretchedBitmap(
    QRect to, QColor color, qint64 width = 2, qint64 height = 2, qint64 pixelBytes = -1)
{
    Bytes pixels;
    for (int i = 0; i < 4; ++i)
        pixels.u32(
            colorRef(color) >> 16 | (colorRef(color) & 0xFF00) | (colorRef(color) & 0xFF) << 16);
    const QByteArray bits = pixelBytes < 0 ? pixels.data() : pixels.data().left(pixelBytes);
    Bytes header;
    header.u32(40)
        .u32(width)
        .u32(height)
        .u16(1)
        .u16(32)
        .u32(0)
        .u32(bits.size())
        .u32(0)
        .u32(0)
        .u32(0)
        .u32(0);
    Bytes body; // bounds, destination, source, header and pixel places, usage, operation
    body.u32(to.left()).u32(to.top()).u32(to.right()).u32(to.bottom());
    body.u32(to.left()).u32(to.top()).u32(0).u32(0).u32(2).u32(2);
    body.u32(80).u32(40).u32(120).u32(bits.size()).u32(0).u32(0x00CC0020);
    body.u32(to.width()).u32(to.height());
    body.append(header.data()).append(bits);
    return emfRaw(81, body.data());
}

// A text record of 16-bit characters at a place, drawn by glyph numbers when asked.
QByteArray textRecord(QPoint at, const QString& text, bool glyphNumbers = false)
{
    Bytes body;
    body.u32(0).u32(0).u32(-1).u32(-1).u32(1).u32(0).u32(0); // bounds, mode, scales
    const int count = int(text.size());
    const int dx = 76 + ((count * 2 + 3) / 4) * 4;
    body.u32(at.x()).u32(at.y()).u32(count).u32(76).u32(glyphNumbers ? 0x10 : 0);
    body.u32(0).u32(0).u32(0).u32(0).u32(dx);
    for (QChar c : text)
        body.u16(c.unicode());
    while ((body.data().size() + 8) % 4)
        body.append(QByteArray(1, '\0'));
    for (int i = 0; i < count; ++i)
        body.u32(12);
    return emfRaw(84, body.data());
}

// A font record: 20 pixels high, bold Arial.
QByteArray fontRecord(int slot)
{
    Bytes body;
    body.u32(slot).u32(-20).u32(0).u32(0).u32(0).u32(700).u32(0).u32(0);
    const QString face = QStringLiteral("Arial");
    for (int i = 0; i < 32; ++i)
        body.u16(i < face.size() ? face.at(i).unicode() : 0);
    return emfRaw(82, body.data());
}

// Whether any pixel in the rectangle is drawn.
bool inked(const QImage& image, QRect area)
{
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            if (image.pixelColor(x, y).alpha() > 128)
                return true;
    return false;
}

// The failure text of a load, or an empty text when the picture loaded.
QString failureOf(const QString& name, QSize* size = nullptr, QImage* picture = nullptr)
{
    try {
        const QImage image = PictureLoader::load(name);
        if (size)
            *size = image.size();
        if (picture)
            *picture = image;
        return QString();
    } catch (const AppError& e) {
        return e.text();
    }
}

} // namespace

class TestPictureLoader : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase()
    {
        TestSupport::initTestEnvironment();
        QVERIFY(m_dir.isValid());
        m_oldCurrent = QDir::currentPath();
        QDir::setCurrent(m_dir.path()); // bare names are read from the working directory
    }
    void cleanupTestCase() { QDir::setCurrent(m_oldCurrent); }

    void formats_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("format"); // -1: refused
        QTest::newRow("bmp") << "net.bmp" << int(PictureLoader::Format::Bitmap);
        QTest::newRow("BMP") << "NET.BMP" << int(PictureLoader::Format::Bitmap);
        QTest::newRow("ico") << "app.Ico" << int(PictureLoader::Format::Icon);
        QTest::newRow("wmf") << "chart.wmf" << int(PictureLoader::Format::WindowsMetafile);
        QTest::newRow("emf") << "chart.EMF" << int(PictureLoader::Format::EnhancedMetafile);
        QTest::newRow("none") << "diagram" << int(PictureLoader::Format::General);
        QTest::newRow("dot in folder") << "pics.v2/diagram" << int(PictureLoader::Format::General);
        QTest::newRow("gif") << "diagram.gif" << -1;
        QTest::newRow("png") << "diagram.png" << -1;
        QTest::newRow("bmp inside") << "net.bmp.txt" << -1;
    }
    void formats()
    {
        QFETCH(QString, name);
        QFETCH(int, format);
        if (format >= 0) {
            QCOMPARE(int(PictureLoader::formatOf(name)), format);
        } else {
            QString text;
            try {
                PictureLoader::formatOf(name);
            } catch (const AppError& e) {
                text = e.text();
            }
            QCOMPARE(text,
                QStringLiteral("Unknown picture file extension (.%1)")
                    .arg(QFileInfo(name).suffix()));
        }
    }

    // Files on disk against the picture or the text the user sees.
    void load_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QByteArray>("content"); // "<missing>" writes no file, "<dir>" a folder
        QTest::addColumn<QSize>("size");
        QTest::addColumn<QString>("error");
        const QByteArray bmp = encoded(QSize(123, 45), "BMP");
        const QByteArray png = encoded(QSize(20, 30), "PNG");
        const QByteArray ico = encoded(QSize(32, 32), "ICO");
        QTest::newRow("bitmap") << "net.bmp" << bmp << QSize(123, 45) << "";
        QTest::newRow("bitmap, upper-case extension") << "NET2.BMP" << bmp << QSize(123, 45) << "";
        QTest::newRow("icon") << "app.ico" << ico << QSize(32, 32) << "";
        QTest::newRow("no extension, png inside") << "diagram" << png << QSize(20, 30) << "";
        QTest::newRow("no extension, bitmap inside") << "diagram2" << bmp << QSize(123, 45) << "";
        QTest::newRow("gif refused before reading")
            << "diagram.gif" << png << QSize() << "Unknown picture file extension (.gif)";
        QTest::newRow("upper-case refused")
            << "diagram.GIF" << png << QSize() << "Unknown picture file extension (.GIF)";
        QTest::newRow("missing") << "absent.bmp" << QByteArray("<missing>") << QSize()
                                 << "Cannot open file absent.bmp";
        QTest::newRow("missing in a folder") << "sub/absent.ico" << QByteArray("<missing>")
                                             << QSize() << "Cannot open file sub/absent.ico";
        QTest::newRow("folder") << "folder.bmp" << QByteArray("<dir>") << QSize()
                                << "Cannot open file folder.bmp";
        QTest::newRow("broken bitmap") << "broken.bmp" << QByteArray("BM not really a bitmap")
                                       << QSize() << "Bitmap image is not valid";
        QTest::newRow("empty bitmap")
            << "empty.bmp" << QByteArray() << QSize() << "Bitmap image is not valid";
        QTest::newRow("png named bmp")
            << "png.bmp" << png << QSize() << "Bitmap image is not valid";
        QTest::newRow("broken icon")
            << "broken.ico" << QByteArray(64, 'x') << QSize() << "Icon image is not valid";
        QTest::newRow("bitmap named ico")
            << "bmp.ico" << bmp << QSize() << "Icon image is not valid";
        QTest::newRow("broken metafile")
            << "broken.wmf" << QByteArray(64, 'x') << QSize() << "Metafile is not valid";
        const QString invalid = QStringLiteral("Metafile is not valid");
        const QByteArray wmf = windowsMetafile();
        const QByteArray emf = enhancedMetafile();
        QTest::newRow("empty wmf") << "empty.wmf" << QByteArray() << QSize() << invalid;
        QTest::newRow("empty emf") << "empty.emf" << QByteArray() << QSize() << invalid;
        QTest::newRow("garbage emf")
            << "garbage.emf" << QByteArray(300, '\x7f') << QSize() << invalid;
        QTest::newRow("wmf without its end record")
            << "cut1.wmf" << wmf.left(wmf.size() - 6) << QSize() << invalid;
        QTest::newRow("wmf cut inside a record")
            << "cut2.wmf" << wmf.left(wmf.size() - 11) << QSize() << invalid;
        QTest::newRow("wmf cut inside its header")
            << "cut3.wmf" << wmf.left(30) << QSize() << invalid;
        QTest::newRow("wmf with a wrong checksum")
            << "sum.wmf" << patched(wmf, 18, 0x12345678) << QSize() << invalid;
        QTest::newRow("wmf without placeable header")
            << "bare.wmf" << wmf.mid(22) << QSize() << invalid;
        QTest::newRow("wmf with zero units per inch")
            << "inch.wmf" << windowsMetafile(0) << QSize() << invalid;
        QTest::newRow("wmf record longer than the file")
            << "long.wmf" << patched(wmf, 40, 0x7FFFFFFF) << QSize() << invalid;
        QTest::newRow("wmf record of no size")
            << "zero.wmf" << patched(wmf, 40, 0) << QSize() << invalid;
        QTest::newRow("emf without its end record")
            << "cut1.emf" << emf.left(emf.size() - 20) << QSize() << invalid;
        QTest::newRow("emf cut inside a record")
            << "cut2.emf" << emf.left(emf.size() - 30) << QSize() << invalid;
        QTest::newRow("emf cut inside its header")
            << "cut3.emf" << emf.left(60) << QSize() << invalid;
        QTest::newRow("emf record longer than the file")
            << "long.emf" << patched(emf, 92, 0x7FFFFFF0) << QSize() << invalid;
        QTest::newRow("emf record of no size")
            << "zero.emf" << patched(emf, 92, 0) << QSize() << invalid;
        QTest::newRow("emf record size not aligned")
            << "odd.emf" << patched(emf, 92, 26) << QSize() << invalid;
        QTest::newRow("emf with an empty frame and bounds")
            << "flat.emf" << patched(patched(emf, 16, 0xFFFFFFFF), 32, 0) << QSize() << invalid;
        QTest::newRow("bitmap named wmf") << "bmp.wmf" << bmp << QSize() << invalid;
        QTest::newRow("bitmap named emf") << "bmp.emf" << bmp << QSize() << invalid;
        // The same picture with a long record loads until the file passes 32 MB.
        QTest::newRow("wmf of 1 MB")
            << "big.wmf" << windowsMetafile(1440, 512 * 1024) << QSize(160, 80) << "";
        QTest::newRow("wmf over 32 MB") << "huge.wmf" << windowsMetafile(1440, 16 * 1024 * 1024 + 1)
                                        << QSize() << "Picture file is too large: 33554610 bytes";
    }
    void load()
    {
        QFETCH(QString, name);
        QFETCH(QByteArray, content);
        if (content == "<dir>") {
            QVERIFY(QDir(m_dir.path()).mkpath(name));
        } else if (content != "<missing>") {
            QFile file(m_dir.filePath(name));
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write(content);
        }
        QSize size;
        const QString error = failureOf(name, &size);
        QTEST(error, "error");
        QTEST(size, "size");
    }

    // Metafiles are drawn at their own size, 96 pixels per inch, with each shape in its place and
    // nothing drawn elsewhere. A metafile is told by its content, whichever extension it has.
    void metafiles_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<QSize>("size");
        QTest::addColumn<QColor>("fill");
        QTest::addColumn<QPoint>("fillAt");
        QTest::addColumn<QPoint>("lineAt");
        QTest::addColumn<QPoint>("blankAt");
        const QByteArray wmf = windowsMetafile();
        const QByteArray emf = enhancedMetafile();
        const QColor red(Qt::red);
        const QColor green(0, 128, 0);
        QTest::newRow("wmf") << "chart.wmf" << wmf << QSize(160, 80) << red << QPoint(40, 40)
                             << QPoint(120, 40) << QPoint(120, 15);
        QTest::newRow("WMF") << "CHART.WMF" << wmf << QSize(160, 80) << red << QPoint(40, 40)
                             << QPoint(120, 40) << QPoint(120, 65);
        QTest::newRow("wmf at 576 units per inch")
            << "wide.wmf" << windowsMetafile(576) << QSize(400, 200) << red << QPoint(100, 100)
            << QPoint(300, 100) << QPoint(300, 40);
        QTest::newRow("wmf in anisotropic mapping")
            << "aniso.wmf" << windowsMetafile(1440, 0, 8) << QSize(160, 80) << red << QPoint(40, 40)
            << QPoint(120, 40) << QPoint(120, 15);
        QTest::newRow("wmf whose box starts elsewhere")
            << "moved.wmf" << windowsMetafile(1440, 0, 8, QPoint(300, -200)) << QSize(160, 80)
            << red << QPoint(40, 40) << QPoint(120, 40) << QPoint(120, 15);
        QTest::newRow("emf") << "pie.emf" << emf << QSize(192, 96) << green << QPoint(48, 48)
                             << QPoint(145, 48) << QPoint(145, 15);
        QTest::newRow("EMF") << "PIE.EmF" << emf << QSize(192, 96) << green << QPoint(20, 80)
                             << QPoint(170, 48) << QPoint(170, 80);
        QTest::newRow("enhanced metafile named wmf")
            << "pie.wmf" << emf << QSize(192, 96) << green << QPoint(48, 48) << QPoint(145, 48)
            << QPoint(145, 15);
        QTest::newRow("windows metafile named emf")
            << "chart.emf" << wmf << QSize(160, 80) << red << QPoint(40, 40) << QPoint(120, 40)
            << QPoint(120, 15);
    }
    void metafiles()
    {
        QFETCH(QString, name);
        QFETCH(QByteArray, content);
        QFETCH(QSize, size);
        QFETCH(QColor, fill);
        QFETCH(QPoint, fillAt);
        QFETCH(QPoint, lineAt);
        QFETCH(QPoint, blankAt);
        QFile file(m_dir.filePath(name));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(content);
        file.close();
        QImage image;
        QCOMPARE(failureOf(name, nullptr, &image), QString());
        QCOMPARE(image.size(), size);
        QCOMPARE(image.pixelColor(fillAt), fill);
        QCOMPARE(image.pixelColor(lineAt), QColor(Qt::blue));
        QCOMPARE(image.pixelColor(blankAt).alpha(), 0);
        // The rectangle ends at the middle: the drawing keeps its place in the frame even though
        // it does not reach the frame's right edge.
        QCOMPARE(image.pixelColor(size.width() / 2 - 3, fillAt.y()), fill);
        QCOMPARE(image.pixelColor(size.width() / 2 + 3, fillAt.y()).alpha(), 0);
        QCOMPARE(image.pixelColor(2, 2), fill);
        QCOMPARE(image.pixelColor(size.width() - 2, size.height() - 2).alpha(), 0);
    }

    // Text in a metafile is drawn in its place and at its size, whatever its characters.
    void metafileText_data()
    {
        QTest::addColumn<QByteArray>("text");
        QTest::newRow("plain") << QByteArray("Exhibit");
        QTest::newRow("markup characters") << QByteArray("R&D <5>");
        QTest::newRow("8-bit characters") << QByteArray("Gr\xf6\xdf"
                                                        "e \xa9");
        QTest::newRow("control characters") << QByteArray("Ex\x01hi\x1b"
                                                          "bit");
    }
    void metafileText()
    {
        QFETCH(QByteArray, text);
        QFile file(m_dir.filePath(QStringLiteral("label.wmf")));
        QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(windowsMetafileWithText(text));
        file.close();
        QImage image;
        QCOMPARE(failureOf(QStringLiteral("label.wmf"), nullptr, &image), QString());
        QCOMPARE(image.size(), QSize(160, 80));
        // The ink lies within the text's line: from 10,10, about 20 pixels high.
        QRect ink;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                if (image.pixelColor(x, y).alpha() > 128) {
                    QCOMPARE(image.pixelColor(x, y).red() < 64, true);
                    ink |= QRect(x, y, 1, 1);
                }
        QVERIFY2(ink.left() >= 9 && ink.left() <= 14, qPrintable(QString::number(ink.left())));
        QVERIFY2(ink.top() >= 9 && ink.top() <= 18, qPrintable(QString::number(ink.top())));
        QVERIFY2(
            ink.bottom() >= 20 && ink.bottom() <= 31, qPrintable(QString::number(ink.bottom())));
        QVERIFY2(ink.right() >= 50 && ink.right() <= 110, qPrintable(QString::number(ink.right())));
    }

    // Damage anywhere in a metafile gives the picture or the reader's message, never a crash.
    void damagedMetafiles_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QByteArray>("content");
        QTest::newRow("wmf") << "damaged.wmf" << windowsMetafile();
        QTest::newRow("emf") << "damaged.emf" << enhancedMetafile();
    }
    void damagedMetafiles()
    {
        QFETCH(QString, name);
        QFETCH(QByteArray, content);
        const QByteArray values[]
            = { QByteArray("\xff\xff", 2), QByteArray("\x00\x00", 2), QByteArray("\x00\x80", 2) };
        int loaded = 0;
        int refused = 0;
        for (qsizetype at = 0; at + 1 < content.size(); ++at) {
            for (const QByteArray& value : values) {
                QByteArray damaged = content;
                damaged.replace(at, 2, value);
                QFile file(m_dir.filePath(name));
                QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
                file.write(damaged);
                file.close();
                const QString error = failureOf(name);
                QVERIFY2(error.isEmpty() || error == QStringLiteral("Metafile is not valid")
                        || error == QStringLiteral("Metafile is too complex to draw")
                        || error.startsWith(QStringLiteral("Picture is too large: ")),
                    qPrintable(QStringLiteral("%1 at %2").arg(error).arg(at)));
                (error.isEmpty() ? loaded : refused)++;
            }
        }
        // Both outcomes occur: damage to drawing values still draws, damage to the structure not.
        QVERIFY(loaded > 0);
        QVERIFY(refused > 0);
    }

    // An absolute path names that file, wherever the working directory is.
    void absolutePath()
    {
        QTemporaryDir other;
        QVERIFY(other.isValid());
        const QString path = other.filePath(QStringLiteral("wan1.bmp"));
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(encoded(QSize(7, 9), "BMP"));
        file.close();
        QSize size;
        QCOMPARE(failureOf(path, &size), QString());
        QCOMPARE(size, QSize(7, 9));
        QCOMPARE(
            failureOf(QStringLiteral("wan1.bmp")), QStringLiteral("Cannot open file wan1.bmp"));
    }

    // A file that exists but cannot be read is reported like a missing one.
    void unreadable()
    {
        if (::geteuid() == 0)
            QSKIP("file permissions do not bind the super-user");
        const QString name = QStringLiteral("locked.bmp");
        QFile file(m_dir.filePath(name));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(encoded(QSize(5, 5), "BMP"));
        file.close();
        QVERIFY(file.setPermissions(QFileDevice::WriteOwner));
        QCOMPARE(failureOf(name), QStringLiteral("Cannot open file locked.bmp"));
    }

    // A picture that declares a huge size is refused with its size, before it is allocated,
    // whatever its format; one at the limits loads.
    void hugePictures_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<QString>("error");
        QTest::addColumn<QSize>("size");
        const QString huge = QStringLiteral("Picture is too large: 100000 x 100000 pixels");
        QTest::newRow("bitmap") << "huge.bmp" << bitmapFile(100000, 100000) << huge << QSize();
        QTest::newRow("bitmap stored top down")
            << "huge2.bmp" << bitmapFile(100000, -100000) << huge << QSize();
        QTest::newRow("bitmap with the short header")
            << "huge3.bmp" << bitmapFile(65535, 65535, true)
            << "Picture is too large: 65535 x 65535 pixels" << QSize();
        QTest::newRow("bitmap as wide as allowed")
            << "wide.bmp" << bitmapFile(16384, 1, false, true) << "" << QSize(16384, 1);
        QTest::newRow("bitmap a pixel wider")
            << "wider.bmp" << bitmapFile(16385, 1, false, true)
            << "Picture is too large: 16385 x 1 pixels" << QSize();
        QTest::newRow("bitmap of too many pixels")
            << "many.bmp" << bitmapFile(8192, 4097) << "Picture is too large: 8192 x 4097 pixels"
            << QSize();
        QTest::newRow("bitmap read without extension")
            << "hugebitmap" << bitmapFile(100000, 100000) << huge << QSize();
        QTest::newRow("icon holding a PNG picture")
            << "huge.ico" << iconFile(pngDeclaring(100000, 100000)) << huge << QSize();
        // An icon's bitmap header counts the mask rows in its height.
        QTest::newRow("icon holding a bitmap")
            << "huge2.ico" << iconFile(bitmapFile(100000, 200000).mid(14)) << huge << QSize();
        QTest::newRow("PNG without extension")
            << "hugepng" << pngDeclaring(100000, 100000) << huge << QSize();
        QTest::newRow("JPEG without extension")
            << "hugejpeg" << jpegDeclaring(50000, 40000)
            << "Picture is too large: 50000 x 40000 pixels" << QSize();
        // 3125 units at 3 units per inch are 100000 pixels at 96 per inch.
        QTest::newRow("Windows metafile")
            << "huge.wmf" << placeableWith(windowsMetafile(), 3125, 3125, 3) << huge << QSize();
        // 2645833 hundredths of a millimetre are 100000 pixels.
        QTest::newRow("enhanced metafile")
            << "huge.emf" << patched(patched(enhancedMetafile(), 32, 2645833), 36, 2645833) << huge
            << QSize();
        QTest::newRow("bitmap inside an enhanced metafile")
            << "hugebits.emf"
            << enhancedWith(stretchedBitmap(QRect(0, 0, 20, 20), Qt::red, 100000, 100000)) << huge
            << QSize();
    }
    void hugePictures()
    {
        QFETCH(QString, name);
        QFETCH(QByteArray, content);
        QFile file(m_dir.filePath(name));
        QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(content);
        file.close();
        QSize size;
        QTEST(failureOf(name, &size), "error");
        QTEST(size, "size");
    }

    // libwmf's drawing put right: fills stay solid while the background mode is transparent, and
    // open lines are not filled.
    void windowsMetafileFills()
    {
        const QByteArray wmf = windowsMetafile();
        // Before the end record: transparent background, then a V of two lines in blue.
        QByteArray records = wmfRecord(0x0102, { 1 });
        records += wmfRecord(0x0325, { 3, 1700, 100, 1900, 1100, 2100, 100 });
        QByteArray drawn = wmf;
        drawn.insert(wmf.size() - 6, records);
        qToLittleEndian<quint32>(
            quint32((drawn.size() - 22) / 2), drawn.data() + 22 + 6); // total words
        QFile file(m_dir.filePath(QStringLiteral("fills.wmf")));
        QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(drawn);
        file.close();
        QImage image;
        QCOMPARE(failureOf(QStringLiteral("fills.wmf"), nullptr, &image), QString());
        QCOMPARE(image.size(), QSize(160, 80));
        QCOMPARE(image.pixelColor(40, 40), QColor(Qt::red));
        // Inside the V, between its arms: nothing drawn.
        QCOMPARE(image.pixelColor(127, 15).alpha(), 0);
        QVERIFY(inked(image, QRect(112, 3, 6, 6)));
    }

    // A small metafile that would paint a large picture over and over is refused before it is
    // drawn; the same drawing done a few times is drawn.
    void complexMetafiles_data()
    {
        QTest::addColumn<int>("rectangles");
        QTest::addColumn<QString>("error");
        QTest::newRow("5 full fills") << 5 << "";
        QTest::newRow("1000 full fills") << 1000 << "Metafile is too complex to draw";
    }
    // Outlines cost by their whole length, also outside the picture.
    void longOutlines_data()
    {
        QTest::addColumn<int>("reach");
        QTest::addColumn<QString>("error");
        QTest::newRow("a line across the picture") << 200 << "";
        QTest::newRow("a line 30000 pixels on") << 30000 << "";
        QTest::newRow("a line a million pixels on") << 1000000 << "Metafile is too complex to draw";
    }
    void longOutlines()
    {
        QFETCH(int, reach);
        Bytes line; // 32-bit points: 0,0 to reach,reach
        line.u32(4).u32(28 + 16).u32(0).u32(0).u32(reach).u32(reach).u32(2);
        line.u32(0).u32(0).u32(reach).u32(reach);
        QFile file(m_dir.filePath(QStringLiteral("long.emf")));
        QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(enhancedWith(line.data()));
        file.close();
        QTEST(failureOf(QStringLiteral("long.emf")), "error");
    }

    void complexMetafiles()
    {
        QFETCH(int, rectangles);
        // 4000 × 4000 pixels: 30000 units at 720 per inch.
        QByteArray records = wmfRecord(0x020B, { 0, 0 }) + wmfRecord(0x020C, { 30000, 30000 });
        records += wmfRecord(0x02FC, { 0, 0x00FF, 0, 0 }) + wmfRecord(0x012D, { 0 });
        for (int i = 0; i < rectangles; ++i)
            records += wmfRecord(0x041B, { 30000, 30000, 0, 0 });
        records += wmfRecord(0x0000, {});
        Bytes placeable;
        placeable.u32(0x9AC6CDD7).u16(0).u16(0).u16(0).u16(30000).u16(30000).u16(720).u32(0);
        quint16 checksum = 0;
        const QByteArray head = placeable.data();
        for (int i = 0; i < 20; i += 2)
            checksum ^= qFromLittleEndian<quint16>(head.constData() + i);
        placeable.u16(checksum);
        Bytes header;
        header.u16(1).u16(9).u16(0x0300).u32((18 + records.size()) / 2).u16(1).u32(7).u16(0);
        QFile file(m_dir.filePath(QStringLiteral("fills.wmf")));
        QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(placeable.data() + header.data() + records);
        file.close();
        QSize size;
        QTEST(failureOf(QStringLiteral("fills.wmf"), &size), "error");
        QCOMPARE(size, rectangles < 100 ? QSize(4000, 4000) : QSize());
    }

    // An enhanced metafile is drawn in its frame: a drawing that covers only the middle of the
    // frame (its bounds say so) stays in the middle, at its size.
    void enhancedFrame()
    {
        const quint32 green = colorRef(QColor(0, 128, 0));
        QByteArray records;
        records += emfRecord(39, { 1, 0, green, 0 });
        records += emfRecord(37, { 1 });
        records += emfRecord(43, { 48, 24, 144, 72 });
        records += emfRecord(14, { 0, 16, 20 });
        Bytes header;
        header.u32(1).u32(88);
        header.u32(48).u32(24).u32(143).u32(71); // bounds: what is drawn, in pixels
        header.u32(0).u32(0).u32(5080).u32(2540); // frame: 2 × 1 inches
        header.u32(0x464D4520).u32(0x10000).u32(88 + records.size()).u32(5);
        header.u16(2).u16(0).u32(0).u32(0).u32(0);
        header.u32(960).u32(960).u32(254).u32(254);
        QFile file(m_dir.filePath(QStringLiteral("middle.emf")));
        QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(header.data() + records);
        file.close();
        QImage image;
        QCOMPARE(failureOf(QStringLiteral("middle.emf"), nullptr, &image), QString());
        QCOMPARE(image.size(), QSize(192, 96));
        QCOMPARE(image.pixelColor(96, 48), QColor(0, 128, 0));
        QCOMPARE(image.pixelColor(52, 28), QColor(0, 128, 0));
        QCOMPARE(image.pixelColor(40, 48).alpha(), 0);
        QCOMPARE(image.pixelColor(150, 48).alpha(), 0);
        QCOMPARE(image.pixelColor(96, 15).alpha(), 0);
        QCOMPARE(image.pixelColor(96, 80).alpha(), 0);
    }

    // A bitmap inside a Windows metafile is drawn in its place; one that declares a huge size
    // is refused before libwmf allocates it.
    void windowsMetafileBitmaps_data()
    {
        QTest::addColumn<qint64>("side");
        QTest::addColumn<QString>("error");
        QTest::newRow("2 x 2") << qint64(2) << "";
        QTest::newRow("100000 x 100000")
            << qint64(100000) << "Picture is too large: 100000 x 100000 pixels";
    }
    void windowsMetafileBitmaps()
    {
        QFETCH(qint64, side);
        Bytes dib; // a 32-bit bitmap of magenta pixels, two rows of two
        dib.u32(40).u32(side).u32(side).u16(1).u16(32).u32(0).u32(16).u32(0).u32(0).u32(0).u32(0);
        for (int i = 0; i < 4; ++i)
            dib.u32(0x00FF00FF);
        Bytes record; // stretched bitmap: copy, colours in the bitmap, source, destination
        record.u32(3 + 11 + dib.data().size() / 2).u16(0x0F43);
        record.u32(0x00CC0020).u16(0).u16(2).u16(2).u16(0).u16(0);
        record.u16(600).u16(600).u16(300).u16(1700); // 40 × 40 pixels from 113,20
        record.append(dib.data());
        QByteArray drawn = windowsMetafile();
        drawn.insert(drawn.size() - 6, record.data());
        qToLittleEndian<quint32>(quint32((drawn.size() - 22) / 2), drawn.data() + 22 + 6);
        QFile file(m_dir.filePath(QStringLiteral("bitmap.wmf")));
        QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(drawn);
        file.close();
        QImage image;
        QTEST(failureOf(QStringLiteral("bitmap.wmf"), nullptr, &image), "error");
        if (side == 2)
            QCOMPARE(image.pixelColor(133, 30), QColor(Qt::magenta));
    }

    // The header's description: two strings, each ended by a zero, within the header.
    void enhancedDescription_data()
    {
        QTest::addColumn<QByteArray>("description");
        QTest::addColumn<bool>("valid");
        QTest::newRow("none") << QByteArray() << true;
        QTest::newRow("program and title") << QStringLiteral("Korvane").toUtf8()
                + QByteArray("\0", 1) + QStringLiteral("Rack").toUtf8()
                + QByteArray("\0\0", 2) << true;
        QTest::newRow("without its ends") << QByteArray("Korvane") << false;
        QTest::newRow("one string only") << QByteArray("Korvane\0", 8) << false;
    }
    void enhancedDescription()
    {
        QFETCH(QByteArray, description);
        QFETCH(bool, valid);
        QByteArray emf = enhancedMetafile();
        if (!description.isEmpty()) {
            // As 16-bit characters after the 88 bytes of the header, which grows by them.
            QByteArray wide;
            for (char c : description)
                wide += QByteArray(1, c) + QByteArray(1, '\0');
            while (wide.size() % 4)
                wide += '\0';
            emf.insert(88, wide);
            qToLittleEndian<quint32>(quint32(88 + wide.size()), emf.data() + 4);
            qToLittleEndian<quint32>(quint32(emf.size()), emf.data() + 48);
            qToLittleEndian<quint32>(quint32(description.size()), emf.data() + 60);
            qToLittleEndian<quint32>(88, emf.data() + 64);
        }
        QFile file(m_dir.filePath(QStringLiteral("described.emf")));
        QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(emf);
        file.close();
        QSize size;
        QCOMPARE(failureOf(QStringLiteral("described.emf"), &size),
            valid ? QString() : QStringLiteral("Metafile is not valid"));
        QCOMPARE(size, valid ? QSize(192, 96) : QSize());
    }

    // Text whose characters are glyph numbers of the writer's font is left out; other text is
    // drawn.
    void glyphNumberText()
    {
        // Both on the right half, which is blank but for the line across its middle.
        QByteArray records = fontRecord(4) + emfRecord(37, { 4 });
        records += textRecord(QPoint(112, 8), QStringLiteral("ABC"), true);
        records += textRecord(QPoint(112, 60), QStringLiteral("ABC"));
        QFile file(m_dir.filePath(QStringLiteral("glyphs.emf")));
        QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(enhancedWith(records));
        file.close();
        QImage image;
        for (int i = 0; i < 3; ++i) // fontconfig stays usable after each
            QCOMPARE(failureOf(QStringLiteral("glyphs.emf"), nullptr, &image), QString());
        QVERIFY(!inked(image, QRect(100, 0, 92, 40)));
        QVERIFY(inked(image, QRect(100, 56, 92, 40)));
    }

    // Records whose arrays, strings or bitmaps lie outside them make the file not valid; sound
    // ones are drawn.
    void enhancedRecords_data()
    {
        QTest::addColumn<QByteArray>("records");
        QTest::addColumn<bool>("valid");
        Bytes line;
        line.u32(87).u32(28 + 8).u32(0).u32(0).u32(10).u32(10).u32(2);
        line.u16(1).u16(1).u16(9).u16(9);
        QTest::newRow("sound line") << line.data() << true;
        QTest::newRow("line with more points than it holds")
            << patched(line.data(), 24, 3) << false;
        QTest::newRow("line with a point count beyond 32 bits")
            << patched(line.data(), 24, 0xFFFFFFFF) << false;
        QTest::newRow("record shorter than its fields") << line.data().left(16) << false;
        QTest::newRow("text") << textRecord(QPoint(5, 5), QStringLiteral("Hi")) << true;
        QTest::newRow("text whose characters lie beyond it")
            << patched(textRecord(QPoint(5, 5), QStringLiteral("Hi")), 44, 50) << false;
        QTest::newRow("text whose spacing lies beyond it")
            << patched(textRecord(QPoint(5, 5), QStringLiteral("Hi")), 72, 200) << false;
        QTest::newRow("text record cut to its header") << emfRaw(84, QByteArray(8, '\0')) << false;
        QTest::newRow("bitmap") << stretchedBitmap(QRect(150, 60, 30, 30), Qt::magenta) << true;
        QTest::newRow("bitmap with rows missing")
            << stretchedBitmap(QRect(150, 60, 30, 30), Qt::magenta, 2, 2, 12) << false;
        QTest::newRow("bitmap header beyond the record")
            << patched(stretchedBitmap(QRect(150, 60, 30, 30), Qt::magenta), 48, 400) << false;
        QTest::newRow("no such record type") << emfRaw(200, QByteArray(8, '\0')) << false;
        QTest::newRow("comment longer than its record")
            << emfRaw(70, Bytes().u32(100).u32(0).data()) << false;
    }
    void enhancedRecords()
    {
        QFETCH(QByteArray, records);
        QFETCH(bool, valid);
        QFile file(m_dir.filePath(QStringLiteral("records.emf")));
        QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(enhancedWith(records));
        file.close();
        QImage image;
        const QString error = failureOf(QStringLiteral("records.emf"), nullptr, &image);
        QCOMPARE(error, valid ? QString() : QStringLiteral("Metafile is not valid"));
        if (QByteArray(QTest::currentDataTag()) == "bitmap")
            QCOMPARE(image.pixelColor(165, 75), QColor(Qt::magenta));
    }

    // Inputs that the fuzzing of the loader found faults with, kept: each gives a picture
    // within the limits or a message, in every format its folder is fuzzed in.
    void fuzzFindings_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QList<int>>("formats");
        const QDir root(
            TestSupport::sourceDir() + QStringLiteral("/tests/toolkit/fuzz-regressions"));
        const QList<int> metafile { int(PictureLoader::Format::WindowsMetafile),
            int(PictureLoader::Format::EnhancedMetafile) };
        const QList<std::pair<QString, QList<int>>> folders {
            { QStringLiteral("wmf"), metafile },
            { QStringLiteral("emf"), metafile },
            { QStringLiteral("bitmap"),
                { int(PictureLoader::Format::Bitmap), int(PictureLoader::Format::Icon),
                    int(PictureLoader::Format::General) } },
        };
        int count = 0;
        for (const auto& [folder, formats] : folders) {
            const QDir dir(root.filePath(folder));
            for (const QString& f : dir.entryList(QDir::Files, QDir::Name)) {
                QTest::newRow(qPrintable(folder + QLatin1Char('/') + f))
                    << dir.filePath(f) << formats;
                ++count;
            }
        }
        QVERIFY(count >= 4);
    }
    void fuzzFindings()
    {
        QFETCH(QString, path);
        QFETCH(QList<int>, formats);
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QByteArray bytes = file.readAll();
        for (int format : formats) {
            try {
                const QImage image = PictureLoader::decode(bytes, PictureLoader::Format(format));
                QVERIFY(!image.isNull());
                QVERIFY(image.width() <= PictureLoader::MaxSide);
                QVERIFY(image.height() <= PictureLoader::MaxSide);
            } catch (const AppError& e) {
                QVERIFY(!e.text().isEmpty());
            }
        }
    }

    // What the kept inputs must give.
    void fuzzFindingOutcomes_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<int>("format");
        QTest::addColumn<QString>("error");
        QTest::addColumn<QSize>("size");
        const QString root
            = TestSupport::sourceDir() + QStringLiteral("/tests/toolkit/fuzz-regressions/");
        // The rack elevation with a header that claims a 3 GB record: libwmf no longer
        // allocates it, and the picture is drawn.
        QTest::newRow("longest record of 3 GB")
            << root + QStringLiteral("wmf/longest-record-of-3-gb.wmf")
            << int(PictureLoader::Format::WindowsMetafile) << "" << QSize(640, 540);
        // A bitmap copy whose bitmap header would run past the record's end: libwmf read it
        // from the records that follow and asked for 12 GB.
        QTest::newRow("bitmap header past the end of its record")
            << root + QStringLiteral("wmf/bitmap-header-past-the-end-of-its-record.wmf")
            << int(PictureLoader::Format::WindowsMetafile) << "Metafile is not valid" << QSize();
        // Pattern brushes whose bitmap headers give no size of their own and run past the
        // record: libwmf worked for minutes on a bitmap 14 million rows high, and on one of
        // no rows.
        QTest::newRow("brush bitmap header of no size")
            << root + QStringLiteral("wmf/brush-bitmap-header-of-no-size.wmf")
            << int(PictureLoader::Format::WindowsMetafile) << "Metafile is not valid" << QSize();
        QTest::newRow("brush bitmap of no rows")
            << root + QStringLiteral("wmf/brush-bitmap-of-no-rows.wmf")
            << int(PictureLoader::Format::WindowsMetafile) << "Metafile is not valid" << QSize();
        // A frame 20 times wider than the bounds: drawn in the frame quickly, not stretched.
        QTest::newRow("frame far wider than its bounds")
            << root + QStringLiteral("emf/frame-far-wider-than-its-bounds.emf")
            << int(PictureLoader::Format::EnhancedMetafile) << "" << QSize(13025, 420);
        // Painting follows outlines far outside the picture; this one would take a second.
        QTest::newRow("shapes far outside the picture")
            << root + QStringLiteral("emf/shapes-far-outside-the-picture.emf")
            << int(PictureLoader::Format::EnhancedMetafile) << "Metafile is too complex to draw"
            << QSize();
        // A line that runs 7.7 million pixels down: two seconds of painting, most of it outside.
        QTest::newRow("line millions of pixels long")
            << root + QStringLiteral("emf/line-millions-of-pixels-long.emf")
            << int(PictureLoader::Format::EnhancedMetafile) << "Metafile is too complex to draw"
            << QSize();
        // libemf2svg read the header's description past the end of the buffer.
        QTest::newRow("description beyond the header")
            << root + QStringLiteral("emf/description-beyond-the-header.emf")
            << int(PictureLoader::Format::EnhancedMetafile) << "Metafile is not valid" << QSize();
        // A reference device of next to no width made libemf2svg divide by zero; Qt then took
        // seconds over text at places that are not numbers.
        QTest::newRow("reference device of no width")
            << root + QStringLiteral("emf/reference-device-of-no-width.emf")
            << int(PictureLoader::Format::EnhancedMetafile) << "Metafile is not valid" << QSize();
        QTest::newRow("text record shorter than its fields")
            << root + QStringLiteral("emf/text-record-shorter-than-its-fields.emf")
            << int(PictureLoader::Format::EnhancedMetafile) << "Metafile is not valid" << QSize();
        QTest::newRow("bitmap taller than the limit, read without extension")
            << root
                + QStringLiteral("bitmap/bitmap-taller-than-the-limit-read-by-the-general-reader")
            << int(PictureLoader::Format::General) << "Picture is too large: 560 x 44540 pixels"
            << QSize();
    }
    void fuzzFindingOutcomes()
    {
        QFETCH(QString, path);
        QFETCH(int, format);
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QByteArray bytes = file.readAll();
        QString error;
        QSize size;
        try {
            size = PictureLoader::decode(bytes, PictureLoader::Format(format)).size();
        } catch (const AppError& e) {
            error = e.text();
        }
        QTEST(error, "error");
        QTEST(size, "size");
    }

    // The exhibits shipped with the program all load: bitmaps, icons, both kinds of metafile and
    // pictures without extension, each of them present.
    void shippedExhibits_data()
    {
        QTest::addColumn<QString>("file");
        const QDir dir(TestSupport::sourceDir() + QStringLiteral("/data/exhibits"));
        QMap<QString, int> kinds;
        for (const QString& f : dir.entryList(QDir::Files, QDir::Name)) {
            QTest::newRow(qPrintable(f)) << dir.filePath(f);
            kinds[QFileInfo(f).suffix().toLower()]++;
        }
        QVERIFY(kinds.value(QStringLiteral("bmp")) >= 1);
        QVERIFY(kinds.value(QStringLiteral("wmf")) >= 2);
        QVERIFY(kinds.value(QStringLiteral("emf")) >= 2);
        QVERIFY(kinds.value(QStringLiteral("ico")) >= 1);
        QVERIFY(kinds.value(QString()) >= 1);
    }
    void shippedExhibits()
    {
        QFETCH(QString, file);
        QSize size;
        QImage image;
        QCOMPARE(failureOf(file, &size, &image), QString());
        QVERIFY(size.width() >= 64 && size.height() >= 64);
        // A drawing, not an empty ground: more than one colour.
        const QColor first = image.pixelColor(0, 0);
        bool varied = false;
        for (int y = 0; y < image.height() && !varied; y += 3)
            for (int x = 0; x < image.width() && !varied; x += 3)
                varied = image.pixelColor(x, y) != first;
        QVERIFY(varied);
    }

    // The generator makes the shipped metafiles exactly as they are committed, and the other
    // pictures at their sizes.
    void generatorReproducesExhibits()
    {
        const QString tool = TestSupport::binaryDir() + QStringLiteral("/tools/makeexhibits");
        QVERIFY2(QFileInfo(tool).isExecutable(), qPrintable(tool));
        QTemporaryDir out;
        QVERIFY(out.isValid());
        QProcess run;
        run.start(tool, { out.path() });
        QVERIFY(run.waitForFinished(60000));
        QCOMPARE(run.exitCode(), 0);
        const QDir made(out.path());
        const QDir shipped(TestSupport::sourceDir() + QStringLiteral("/data/exhibits"));
        const QStringList files = made.entryList(QDir::Files, QDir::Name);
        QVERIFY(files.size() >= 6);
        for (const QString& f : files) {
            QFile a(made.filePath(f));
            QFile b(shipped.filePath(f));
            QVERIFY2(a.open(QIODevice::ReadOnly) && b.open(QIODevice::ReadOnly), qPrintable(f));
            const QString suffix = QFileInfo(f).suffix().toLower();
            if (suffix == QLatin1String("wmf") || suffix == QLatin1String("emf")) {
                QVERIFY2(a.readAll() == b.readAll(), qPrintable(f));
            } else {
                QSize madeSize;
                QSize shippedSize;
                QCOMPARE(failureOf(made.filePath(f), &madeSize), QString());
                QCOMPARE(failureOf(shipped.filePath(f), &shippedSize), QString());
                QCOMPARE(madeSize, shippedSize);
            }
        }
    }

private:
    QTemporaryDir m_dir;
    QString m_oldCurrent;
};

KORVANE_TEST_MAIN(TestPictureLoader)
#include "tst_pictureloader.moc"
