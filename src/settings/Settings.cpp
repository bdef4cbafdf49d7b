#include "Settings.h"

#include <QGuiApplication>
#include <QPalette>
#include <QScreen>

#include <algorithm>
#include <cmath>

namespace FontSettings {

QString clippedName(const QString& name)
{
    if (name.size() <= FontSetting::MaxNameLength)
        return name;
    int length = FontSetting::MaxNameLength;
    if (name.at(length - 1).isHighSurrogate())
        --length;
    return name.left(length);
}

namespace {
    // The palette of the running application, or Qt's default one before there is an application.
    QPalette currentPalette()
    {
        if (qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
            return QGuiApplication::palette();
        return QPalette();
    }

    // Windows system colour numbers (the low byte of a system colour value) and the palette role
    // that plays the same part on this desktop.
    bool systemColorRole(quint32 index, QPalette::ColorGroup& group, QPalette::ColorRole& role)
    {
        group = QPalette::Active;
        switch (index) {
        case 0: // scroll bar
        case 4: // menu
        case 15: // button face
        case 30: // menu bar
            role = QPalette::Button;
            return true;
        case 1: // desktop
        case 12: // application workspace
            role = QPalette::Dark;
            return true;
        case 2: // active caption
        case 13: // highlight
        case 27: // gradient of the active caption
        case 29: // menu highlight
            role = QPalette::Highlight;
            return true;
        case 3: // inactive caption
        case 28: // gradient of the inactive caption
            group = QPalette::Inactive;
            role = QPalette::Highlight;
            return true;
        case 5: // window background
            role = QPalette::Base;
            return true;
        case 6: // window frame
        case 21: // 3D dark shadow
            role = QPalette::Shadow;
            return true;
        case 7: // menu text
        case 8: // window text
            role = QPalette::WindowText;
            return true;
        case 9: // caption text
        case 14: // highlighted text
            role = QPalette::HighlightedText;
            return true;
        case 10: // active border
        case 11: // inactive border
            role = QPalette::Window;
            return true;
        case 16: // button shadow
            role = QPalette::Mid;
            return true;
        case 17: // grey text
            group = QPalette::Disabled;
            role = QPalette::Text;
            return true;
        case 18: // button text
            role = QPalette::ButtonText;
            return true;
        case 19: // inactive caption text
            group = QPalette::Inactive;
            role = QPalette::HighlightedText;
            return true;
        case 20: // button highlight
            role = QPalette::Light;
            return true;
        case 22: // 3D light
            role = QPalette::Midlight;
            return true;
        case 23: // tooltip text
            role = QPalette::ToolTipText;
            return true;
        case 24: // tooltip background
            role = QPalette::ToolTipBase;
            return true;
        case 26: // hot-tracked item
            role = QPalette::Link;
            return true;
        default:
            return false;
        }
    }
} // namespace

QColor toQColor(quint32 value)
{
    if (value & 0x80000000u) {
        QPalette::ColorGroup group;
        QPalette::ColorRole role;
        if ((value & 0x7FFFFF00u) == 0 && systemColorRole(value & 0xFFu, group, role))
            return currentPalette().color(group, role);
        return QColor(Qt::black);
    }
    return QColor(int(value & 0xFFu), int((value >> 8) & 0xFFu), int((value >> 16) & 0xFFu));
}

quint32 fromQColor(const QColor& color)
{
    const QColor rgb = color.toRgb();
    return quint32(rgb.red()) | (quint32(rgb.green()) << 8) | (quint32(rgb.blue()) << 16);
}

void applyFontSetting(QFont& font, QColor& color, const FontSetting& setting)
{
    const QString name = clippedName(setting.name);
    if (!name.isEmpty())
        font.setFamily(name);
    color = toQColor(setting.color);
    font.setPointSize(std::clamp(setting.size, MinPointSize, MaxPointSize));
    if (setting.bold)
        font.setBold(true);
    if (setting.italic)
        font.setItalic(true);
}

FontSetting fontSettingFrom(const QFont& font, const QColor& color)
{
    FontSetting setting;
    setting.name = clippedName(font.family());
    setting.color = fromQColor(color);
    double points = font.pointSizeF();
    if (points <= 0) {
        // A font sized in pixels: convert at the screen's resolution (96 without a screen).
        double dpi = 96;
        if (qobject_cast<QGuiApplication*>(QCoreApplication::instance())
            && QGuiApplication::primaryScreen())
            dpi = QGuiApplication::primaryScreen()->logicalDotsPerInchY();
        points = font.pixelSize() * 72.0 / dpi;
    }
    // Whole points, halves to the even neighbour like every other rounding of the program.
    setting.size = int(std::nearbyint(points));
    setting.bold = font.bold();
    setting.italic = font.italic();
    return setting;
}

} // namespace FontSettings
