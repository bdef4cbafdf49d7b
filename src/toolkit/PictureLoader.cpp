#include "PictureLoader.h"

#include "store/AppError.h"

#include <QBuffer>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>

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

    // Decodes the bytes in the one format the extension named; the content is not sniffed, so a
    // file whose extension lies is refused as not valid rather than read as something else.
    QImage decode(const QByteArray& bytes, const char* format)
    {
        QBuffer buffer;
        buffer.setData(bytes);
        buffer.open(QIODevice::ReadOnly);
        QImageReader reader(&buffer, format);
        reader.setDecideFormatFromContent(false);
        return reader.read();
    }

} // namespace

QImage load(const QString& fileName)
{
    const Format format = formatOf(fileName);

    // The whole file is read first, so an unreadable file is told apart from bad content.
    QFile file(fileName);
    if (fileName.isEmpty() || QFileInfo(fileName).isDir() || !file.open(QIODevice::ReadOnly))
        throw AppError(QStringLiteral("Cannot open file %1").arg(fileName));
    const QByteArray bytes = file.readAll();
    if (file.error() != QFileDevice::NoError)
        throw AppError(QStringLiteral("Cannot open file %1").arg(fileName));
    file.close();

    QImage image;
    switch (format) {
    case Format::Bitmap:
        image = decode(bytes, "bmp");
        if (image.isNull())
            throw AppError(QStringLiteral("Bitmap image is not valid"));
        break;
    case Format::Icon:
        image = decode(bytes, "ico");
        if (image.isNull())
            throw AppError(QStringLiteral("Icon image is not valid"));
        break;
    case Format::WindowsMetafile:
    case Format::EnhancedMetafile: {
        // Metafiles are drawn only where an image reader for them is installed.
        const char* name = format == Format::WindowsMetafile ? "wmf" : "emf";
        if (QImageReader::supportedImageFormats().contains(name))
            image = decode(bytes, name);
        if (image.isNull())
            throw AppError(QStringLiteral("Metafile is not valid"));
        break;
    }
    case Format::General: {
        QBuffer buffer;
        buffer.setData(bytes);
        buffer.open(QIODevice::ReadOnly);
        QImageReader reader(&buffer);
        image = reader.read();
        if (image.isNull())
            throw AppError(reader.errorString());
        break;
    }
    }
    return image;
}

} // namespace PictureLoader
