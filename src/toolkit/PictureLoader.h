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

// Reads the picture. The name is used as it stands: an absolute path names that file, a relative
// one is resolved against the working directory. Throws AppError with "Cannot open file <name>"
// for a file that is missing or cannot be read, and with the reader's message (such as "Bitmap
// image is not valid") for content that is not a picture of its format. Metafiles, a Windows one
// with its placeable header or an enhanced one under either metafile extension, are drawn at 96
// pixels per inch on a transparent ground; one that is damaged, cut short or over 32 MB gives
// "Metafile is not valid".
QImage load(const QString& fileName);

} // namespace PictureLoader
