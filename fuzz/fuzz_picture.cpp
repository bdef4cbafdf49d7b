// libFuzzer target: decodes each input as the exhibit windows would decode a picture file of one
// format, chosen when the target is built (KORVANE_FUZZ_FORMATS). A refusal with a message is a
// fine outcome; a crash, a hang or an excessive allocation is a fault.
#include "store/AppError.h"
#include "toolkit/PictureLoader.h"

#include <QByteArray>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>

#include <cstddef>
#include <cstdint>
#include <initializer_list>

namespace {
using PictureLoader::Format;
constexpr std::initializer_list<Format> Formats { KORVANE_FUZZ_FORMATS };
}

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    // Drawn text needs fonts, and fonts need the application object; no screen is needed.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    qputenv("QT_LOGGING_RULES", "*.debug=false;qt.svg.warning=false");
    static QGuiApplication app(*argc, *argv);
    // The font setup happens once, here, rather than within the time of the first input.
    QImage warm(64, 16, QImage::Format_ARGB32_Premultiplied);
    QPainter painter(&warm);
    painter.drawText(2, 12, QStringLiteral("Exhibit"));
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    // The bytes are not copied, so a read past the end of the input is caught.
    const QByteArray bytes
        = QByteArray::fromRawData(reinterpret_cast<const char*>(data), qsizetype(size));
    for (Format format : Formats) {
        try {
            const QImage image = PictureLoader::decode(bytes, format);
            // What the loader hands out stays within its limits.
            if (image.width() > PictureLoader::MaxSide || image.height() > PictureLoader::MaxSide
                || qint64(image.width()) * image.height() > PictureLoader::MaxPixels)
                __builtin_trap();
        } catch (const AppError&) {
        }
    }
    return 0;
}
