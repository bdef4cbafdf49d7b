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
QByteArray windowsMetafileWithText()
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
    const QByteArray text("Exhibit\0", 8); // padded to whole words
    Bytes textOut;
    textOut.u32(3 + 1 + text.size() / 2 + 2).u16(0x0521).u16(7).append(text).u16(150).u16(150);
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

    // Text in a metafile is drawn in its place and at its size.
    void metafileText()
    {
        QFile file(m_dir.filePath(QStringLiteral("label.wmf")));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(windowsMetafileWithText());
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

    // The exhibits shipped with the program all load.
    void shippedExhibits()
    {
        const QDir dir(TestSupport::sourceDir() + QStringLiteral("/data/exhibits"));
        const QStringList files = dir.entryList({ QStringLiteral("*.bmp") }, QDir::Files);
        QVERIFY(!files.isEmpty());
        for (const QString& f : files) {
            QSize size;
            QCOMPARE(failureOf(dir.filePath(f), &size), QString());
            QVERIFY2(size.width() > 50 && size.height() > 50, qPrintable(f));
        }
    }

private:
    QTemporaryDir m_dir;
    QString m_oldCurrent;
};

KORVANE_TEST_MAIN(TestPictureLoader)
#include "tst_pictureloader.moc"
