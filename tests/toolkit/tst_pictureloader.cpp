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

// The failure text of a load, or an empty text when the picture loaded.
QString failureOf(const QString& name, QSize* size = nullptr)
{
    try {
        const QImage image = PictureLoader::load(name);
        if (size)
            *size = image.size();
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
