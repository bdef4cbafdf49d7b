#pragma once

#include <QColor>
#include <QFont>
#include <QString>
#include <QtGlobal>

// One display font as the options keep it: face, colour, size in points, bold and italic.
struct FontSetting {
    // Longest face name a font can carry; longer names are cut.
    static constexpr int MaxNameLength = 31;

    QString name = QStringLiteral("MS Sans Serif"); // empty: leave the face as it is
    quint32 color = 0; // 0x00BBGGRR; the top bit set names a system colour
    int size = 10; // points
    bool bold = false;
    bool italic = false;

    friend bool operator==(const FontSetting&, const FontSetting&) = default;
};

// The options of the test window, loaded once when it is created and written by the options dialog.
struct Settings {
    static constexpr quint32 Navy = 0x800000; // 8388608: red 0, green 0, blue 128

    FontSetting QuestionFont;
    FontSetting AnswersFont;
    FontSetting ExplanationFont { QStringLiteral("MS Sans Serif"), Navy, 10, false, false };
    bool ShowLearnBtn = false;
    bool TimerOn = true;
    bool ShowCalcBtn = true;
    qint32 DefaultTime = 90; // minutes
    QString CalcPath; // the calculator program; the store fills in the default

    friend bool operator==(const Settings&, const Settings&) = default;
};

namespace FontSettings {
// Font sizes are kept within what a font can sensibly be drawn at; a stored size outside this range
// is brought to the nearest bound when the font is applied, so a broken store cannot make the
// window try to draw letters millions of points high.
constexpr int MinPointSize = 1;
constexpr int MaxPointSize = 1638;

// A face name cut to the longest a font carries (never in the middle of a surrogate pair).
QString clippedName(const QString& name);

// 0x00BBGGRR (or a system colour with the top bit set) as a QColor. System colours take the
// matching role of the application's palette; an unknown one reads as black.
QColor toQColor(quint32 value);
// A QColor as 0x00BBGGRR; the alpha channel is dropped.
quint32 fromQColor(const QColor& color);

// Applies a font setting to a live font and its text colour: an empty name keeps the face, the
// size is brought into range, bold and italic are only ever added, never taken away.
void applyFontSetting(QFont& font, QColor& color, const FontSetting& setting);

// The setting that describes a live font and its colour (what the options dialog stores).
FontSetting fontSettingFrom(const QFont& font, const QColor& color);
} // namespace FontSettings
