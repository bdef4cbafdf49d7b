#pragma once

#include <QImage>
#include <QString>

// Loads an exhibit picture, choosing the format by the file name's extension: "bmp" (Windows
// bitmap), "ico" (Windows icon), "wmf" and "emf" (metafiles), or none (any picture format the
// general reader recognises from the content). Every failure throws AppError with the text the
// user sees.
namespace PictureLoader {

enum class Format { Bitmap, Icon, WindowsMetafile, EnhancedMetafile, General };

// The format for a file name, by its extension without regard to case. Throws AppError
// "Unknown picture file extension (.xyz)" for an extension outside the list.
Format formatOf(const QString& fileName);

// The largest picture taken, in pixels a side and in all. A picture that declares more is
// refused with "Picture is too large: <width> x <height> pixels" before anything of that size
// is allocated, whatever its format.
constexpr int MaxSide = 16384;
constexpr qint64 MaxPixels = 32 * 1024 * 1024;

// Reads the picture. The name is used as it stands: an absolute path names that file, a relative
// one is resolved against the working directory. Throws AppError with "Cannot open file <name>"
// for a file that is missing or cannot be read, and otherwise as decode() does. A file larger
// than any picture within the limits (32 MB for a metafile, 256 MB for others) is refused with
// "Picture file is too large: <n> bytes" before it is read.
QImage load(const QString& fileName);

// Decodes the bytes of a picture file in the given format. Throws AppError with the reader's
// message (such as "Bitmap image is not valid") for content that is not a picture of its
// format, and with the texts above for a picture or file that is too large. Metafiles, a
// Windows one with its placeable header or an enhanced one under either metafile extension,
// are drawn at 96 pixels per inch on a transparent ground; one that is damaged or cut short
// gives "Metafile is not valid", one whose drawing would keep the program busy for more than
// about a second gives "Metafile is too complex to draw".
QImage decode(const QByteArray& bytes, Format format);

} // namespace PictureLoader
