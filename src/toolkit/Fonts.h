#pragma once

#include <QFont>
#include <QString>

// The program's font names ("MS Sans Serif", "Arial", "Verdana") mapped to installed faces.
namespace Fonts {
void installSubstitutes();
// A font of the given face and pixel height, optionally bold and italic.
QFont pixelFont(const QString& family, int pixels, bool bold = false, bool italic = false);
} // namespace Fonts
