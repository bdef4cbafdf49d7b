/*
 * Maps three font family names to lists of fallback faces, so that text asking for those names is
 * drawn with a listed face that is installed. Also builds fonts sized in pixels, whose height does
 * not change with the screen's dots per inch.
 */
#include "Fonts.h"

#include <QStringList>

namespace Fonts {
void installSubstitutes()
{
    const QStringList sans { QStringLiteral("Liberation Sans"), QStringLiteral("Arimo"),
                             QStringLiteral("DejaVu Sans") };
    QFont::insertSubstitutions(QStringLiteral("MS Sans Serif"), sans);
    QFont::insertSubstitutions(QStringLiteral("Arial"), sans);
    QFont::insertSubstitutions(QStringLiteral("Verdana"),
                               { QStringLiteral("DejaVu Sans"), QStringLiteral("Liberation Sans") });
}

QFont pixelFont(const QString& family, int pixels, bool bold, bool italic)
{
    QFont f(family);
    f.setPixelSize(pixels);
    f.setBold(bold);
    f.setItalic(italic);
    return f;
}
} // namespace Fonts
