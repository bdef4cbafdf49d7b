#include "SettingsStore.h"

#include "SystemDirs.h"
#include "store/AppError.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QSettings>
#include <QStandardPaths>

#include <limits>

#ifdef Q_OS_WIN
#include <windows.h>
#endif

namespace {

// The options file is plain "name=text" lines under "[group]" headers, read and written by our
// own functions rather than through QSettings' INI format: that one reads an unquoted comma as a
// list and texts beginning with "@" as encoded objects of other types, so a hand-edited path
// such as "/opt/a,b/calc" would not come back as text. Here every value is text exactly as it
// stands, a damaged file yields whatever lines can be read, and nothing in it stops the program
// starting.

// Only this much of the file is read; an options file is a few hundred bytes.
constexpr qint64 MaxFileBytes = 32 * 1024 * 1024;

QString unescape(const QString& raw)
{
    QString text;
    text.reserve(raw.size());
    for (qsizetype i = 0; i < raw.size(); ++i) {
        const QChar ch = raw.at(i);
        if (ch != QLatin1Char('\\') || i + 1 == raw.size()) {
            text.append(ch);
            continue;
        }
        const QChar next = raw.at(i + 1);
        switch (next.unicode()) {
        case '\\':
            text.append(QLatin1Char('\\'));
            break;
        case '"':
            text.append(QLatin1Char('"'));
            break;
        case 'n':
            text.append(QLatin1Char('\n'));
            break;
        case 'r':
            text.append(QLatin1Char('\r'));
            break;
        case 't':
            text.append(QLatin1Char('\t'));
            break;
        case '0':
            text.append(QChar(0));
            break;
        default:
            // Not one of ours (a hand-written Windows path, say): keep it as it stands.
            text.append(ch);
            text.append(next);
            break;
        }
        ++i;
    }
    return text;
}

QString escape(const QString& text)
{
    const bool quoted = !text.isEmpty()
        && (text.front().isSpace() || text.back().isSpace() || text.front() == QLatin1Char('"'));
    QString raw;
    raw.reserve(text.size() + 2);
    if (quoted)
        raw.append(QLatin1Char('"'));
    for (const QChar ch : text) {
        switch (ch.unicode()) {
        case '\\':
            raw.append(QLatin1String("\\\\"));
            break;
        case '\n':
            raw.append(QLatin1String("\\n"));
            break;
        case '\r':
            raw.append(QLatin1String("\\r"));
            break;
        case '\t':
            raw.append(QLatin1String("\\t"));
            break;
        case 0:
            raw.append(QLatin1String("\\0"));
            break;
        case '"':
            if (quoted)
                raw.append(QLatin1String("\\\""));
            else
                raw.append(ch);
            break;
        default:
            raw.append(ch);
        }
    }
    if (quoted)
        raw.append(QLatin1Char('"'));
    return raw;
}

// Every value of the file as "group/name" -> text. A file that is missing or cannot be read holds
// nothing.
QMap<QString, QString> readPlainIni(const QString& path)
{
    QMap<QString, QString> map;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return map;
    const QString content = QString::fromUtf8(file.read(MaxFileBytes));
    QString prefix;
    qsizetype start = 0;
    while (start <= content.size()) {
        qsizetype end = start;
        while (end < content.size() && content.at(end) != QLatin1Char('\n')
            && content.at(end) != QLatin1Char('\r'))
            ++end;
        const QString line = content.mid(start, end - start).trimmed();
        start = end + 1;
        if (line.isEmpty() || line.front() == QLatin1Char(';') || line.front() == QLatin1Char('#'))
            continue;
        if (line.front() == QLatin1Char('[')) {
            qsizetype close = line.lastIndexOf(QLatin1Char(']'));
            if (close < 0)
                close = line.size();
            const QString group = line.mid(1, close - 1).trimmed();
            prefix = group.isEmpty() ? QString() : group + QLatin1Char('/');
            continue;
        }
        const qsizetype equals = line.indexOf(QLatin1Char('='));
        if (equals <= 0)
            continue; // not a value line: skipped
        const QString key = line.left(equals).trimmed();
        if (key.isEmpty())
            continue;
        QString raw = line.mid(equals + 1).trimmed();
        if (raw.size() >= 2 && raw.front() == QLatin1Char('"') && raw.back() == QLatin1Char('"'))
            raw = raw.mid(1, raw.size() - 2);
        map.insert(prefix + key, unescape(raw));
    }
    // Whatever the file held, what could be read is what it says: never a format error.
    return map;
}

// Group and value names that the writer can put on a line and read back unchanged.
bool isPlainName(const QString& name)
{
    if (name.isEmpty())
        return false;
    for (const QChar ch : name) {
        const char16_t c = ch.unicode();
        const bool ok = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9')
            || c == '_' || c == '-' || c == '.' || c == ' ';
        if (!ok)
            return false;
    }
    return name.trimmed() == name;
}

QByteArray plainIniText(const QMap<QString, QString>& map)
{
    // Values grouped by the path before the last "/"; names the file cannot hold (left over from
    // a damaged file) are dropped rather than written back.
    QMap<QString, QList<std::pair<QString, QString>>> groups;
    for (auto it = map.constBegin(); it != map.constEnd(); ++it) {
        const qsizetype slash = it.key().lastIndexOf(QLatin1Char('/'));
        const QString group = slash < 0 ? QString() : it.key().left(slash);
        const QString name = it.key().mid(slash + 1);
        if (!isPlainName(name) || (!group.isEmpty() && !isPlainName(group)))
            continue;
        groups[group].append({ name, it.value() });
    }
    QString out;
    for (auto it = groups.constBegin(); it != groups.constEnd(); ++it) {
        if (!it.key().isEmpty()) {
            if (!out.isEmpty())
                out.append(QLatin1Char('\n'));
            out.append(QLatin1Char('[') + it.key() + QLatin1String("]\n"));
        }
        for (const auto& [name, text] : it.value())
            out.append(name + QLatin1Char('=') + escape(text) + QLatin1Char('\n'));
    }
    return out.toUtf8();
}

QString valueKey(const QString& name)
{
    return QLatin1String(SettingsStore::GroupName) + QLatin1Char('/') + name;
}

} // namespace

SettingsStore::SettingsStore(const QString& filePath)
{
#ifdef Q_OS_WIN
    if (filePath.isEmpty()) {
        // Opening creates the key, as it always has; the Options subkey comes with the first write.
        HKEY key = nullptr;
        const std::wstring keyName = QString::fromLatin1(KeyName).toStdWString();
        if (::RegCreateKeyExW(HKEY_CURRENT_USER, keyName.c_str(), 0, nullptr,
                REG_OPTION_NON_VOLATILE, KEY_READ | KEY_WRITE, nullptr, &key, nullptr)
            == ERROR_SUCCESS)
            ::RegCloseKey(key);
        m_registry = std::make_unique<QSettings>(
            QStringLiteral("HKEY_CURRENT_USER\\") + QLatin1String(KeyName),
            QSettings::NativeFormat);
        return;
    }
#endif
    m_filePath = filePath.isEmpty() ? defaultFilePath() : filePath;
    m_values = readPlainIni(m_filePath);
}

SettingsStore::~SettingsStore()
{
    if (!m_pending.isEmpty())
        writeFile();
}

QString SettingsStore::defaultFilePath()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation)
        + QLatin1Char('/') + QLatin1String(KeyName) + QStringLiteral(".conf");
}

QString SettingsStore::location() const
{
    return m_registry ? m_registry->fileName() : m_filePath;
}

std::optional<QString> SettingsStore::readText(const QString& name) const
{
    if (m_registry)
        return textOf(m_registry->value(valueKey(name)));
    const auto it = m_values.constFind(valueKey(name));
    if (it == m_values.constEnd())
        return std::nullopt;
    return *it;
}

void SettingsStore::writeText(const QString& name, const QString& text)
{
    if (m_registry) {
        m_registry->setValue(valueKey(name), text);
        return;
    }
    m_values.insert(valueKey(name), text);
    m_pending.insert(valueKey(name), text);
}

Settings SettingsStore::load(const QString& windowsDir) const
{
    return readSettings(
        [this](const QString& name) {
            if (m_registry)
                return m_registry->value(valueKey(name));
            const auto it = m_values.constFind(valueKey(name));
            return it == m_values.constEnd() ? QVariant() : QVariant(*it);
        },
        windowsDir);
}

void SettingsStore::save(const Settings& settings)
{
    const auto values = storedValues(settings);
    const QString failure = QStringLiteral("Failed to set data for '%1'").arg(values.first().first);
#ifdef Q_OS_WIN
    if (m_registry) {
        // The subkey comes with the first write; a key that cannot be made is reported as such.
        HKEY key = nullptr;
        const std::wstring keyName
            = (QString::fromLatin1(KeyName) + QLatin1Char('\\') + QString::fromLatin1(GroupName))
                  .toStdWString();
        if (::RegCreateKeyExW(HKEY_CURRENT_USER, keyName.c_str(), 0, nullptr,
                REG_OPTION_NON_VOLATILE, KEY_WRITE, nullptr, &key, nullptr)
            != ERROR_SUCCESS)
            throw AppError(QStringLiteral("Failed to create key %1").arg(QLatin1String(GroupName)));
        ::RegCloseKey(key);
        for (const auto& [name, text] : values)
            m_registry->setValue(valueKey(name), text);
        m_registry->sync();
        if (m_registry->status() != QSettings::NoError)
            throw AppError(failure);
        return;
    }
#endif
    for (const auto& [name, text] : values)
        m_pending.insert(valueKey(name), text);
    if (!writeFile())
        throw AppError(failure);
}

bool SettingsStore::writeFile()
{
    // What the file holds now (another part of the program may have written it since it was
    // read), with the values set here on top.
    QMap<QString, QString> values
        = QFileInfo::exists(m_filePath) ? readPlainIni(m_filePath) : m_values;
    for (auto it = m_pending.constBegin(); it != m_pending.constEnd(); ++it)
        values.insert(it.key(), it.value());
    // Whatever happens, these values are not tried again when the store closes.
    m_pending.clear();

    const QFileInfo info(m_filePath);
    if (!QDir().mkpath(info.absolutePath()))
        return false;
    // The new text goes into a temporary file in the same folder, which is flushed to the disk
    // and then renamed over the old file; any failure before the rename removes it again.
    QSaveFile file(m_filePath);
    file.setDirectWriteFallback(false);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    // The text is flushed here, not by commit(): a failure of that last flush (a full disk) would
    // otherwise go unnoticed and the short file would take the old one's place.
    const QByteArray text = plainIniText(values);
    if (file.write(text) != text.size() || !file.flush()) {
        file.cancelWriting(); // the temporary file goes with the object
        return false;
    }
    if (!file.commit())
        return false;
    m_values = values;
    return true;
}

Settings SettingsStore::defaults(const QString& windowsDir)
{
    Settings settings;
    settings.CalcPath = SystemDirs::defaultCalcPath(windowsDir);
    return settings;
}

Settings SettingsStore::readSettings(
    const std::function<QVariant(const QString& name)>& valueOf, const QString& windowsDir)
{
    const auto text = [&](const QString& name) { return textOf(valueOf(name)); };
    const auto integer = [&](const QString& name, qint32 fallback) {
        const std::optional<QString> stored = text(name);
        if (!stored)
            return fallback;
        return parseDecimal(*stored).value_or(fallback);
    };
    const auto boolean
        = [&](const QString& name, bool fallback) { return integer(name, fallback ? 1 : 0) != 0; };
    const auto readFont = [&](const QString& prefix, FontSetting& font) {
        if (const std::optional<QString> name = text(prefix + QStringLiteral("FontName"))) {
            const QString face = FontSettings::clippedName(*name);
            if (!face.isEmpty())
                font.name = face;
        }
        font.color = quint32(integer(prefix + QStringLiteral("FontColor"), qint32(font.color)));
        font.size = integer(prefix + QStringLiteral("FontSize"), font.size);
        // Style is only ever added to the design font, which has none.
        if (boolean(prefix + QStringLiteral("FontBold"), false))
            font.bold = true;
        if (boolean(prefix + QStringLiteral("FontItalic"), false))
            font.italic = true;
    };

    Settings settings;
    readFont(QStringLiteral("Q"), settings.QuestionFont);
    readFont(QStringLiteral("A"), settings.AnswersFont);
    readFont(QStringLiteral("EXP"), settings.ExplanationFont);
    settings.ShowLearnBtn = boolean(QStringLiteral("ShowLearnBtn"), false);
    settings.ShowCalcBtn = boolean(QStringLiteral("ShowCalcBtn"), true);
    settings.TimerOn = boolean(QStringLiteral("TimerOn"), true);
    settings.DefaultTime = integer(QStringLiteral("DefaultTime"), 90);
    const std::optional<QString> calcPath = text(QStringLiteral("CalcPath"));
    settings.CalcPath = calcPath ? *calcPath : SystemDirs::defaultCalcPath(windowsDir);
    return settings;
}

QList<std::pair<QString, QString>> SettingsStore::storedValues(const Settings& settings)
{
    const auto flag = [](bool value) { return value ? QStringLiteral("1") : QStringLiteral("0"); };
    const auto number = [](qint64 value) { return QString::number(value); };
    const auto colour = [](quint32 value) { return QString::number(qint32(value)); };
    const FontSetting& q = settings.QuestionFont;
    const FontSetting& a = settings.AnswersFont;
    const FontSetting& e = settings.ExplanationFont;
    return {
        { QStringLiteral("QFontName"), FontSettings::clippedName(q.name) },
        { QStringLiteral("QFontColor"), colour(q.color) },
        { QStringLiteral("QFontSize"), number(q.size) },
        { QStringLiteral("DefaultTime"), number(settings.DefaultTime) },
        { QStringLiteral("QFontBold"), flag(q.bold) },
        { QStringLiteral("QFontItalic"), flag(q.italic) },
        { QStringLiteral("AFontName"), FontSettings::clippedName(a.name) },
        { QStringLiteral("AFontColor"), colour(a.color) },
        { QStringLiteral("AFontSize"), number(a.size) },
        { QStringLiteral("AFontBold"), flag(a.bold) },
        { QStringLiteral("AFontItalic"), flag(a.italic) },
        { QStringLiteral("EXPFontName"), FontSettings::clippedName(e.name) },
        { QStringLiteral("EXPFontColor"), colour(e.color) },
        { QStringLiteral("EXPFontSize"), number(e.size) },
        { QStringLiteral("EXPFontBold"), flag(e.bold) },
        { QStringLiteral("EXPFontItalic"), flag(e.italic) },
        { QStringLiteral("ShowLearnBtn"), flag(settings.ShowLearnBtn) },
        { QStringLiteral("TimerOn"), flag(settings.TimerOn) },
        { QStringLiteral("ShowCalcBtn"), flag(settings.ShowCalcBtn) },
        { QStringLiteral("CalcPath"), settings.CalcPath },
    };
}

std::optional<QString> SettingsStore::textOf(const QVariant& value)
{
    if (value.metaType().id() != QMetaType::QString)
        return std::nullopt;
    return value.toString();
}

std::optional<qint32> SettingsStore::parseDecimal(const QString& text)
{
    qsizetype i = 0;
    bool negative = false;
    if (i < text.size() && (text.at(i) == QLatin1Char('+') || text.at(i) == QLatin1Char('-'))) {
        negative = text.at(i) == QLatin1Char('-');
        ++i;
    }
    if (i == text.size())
        return std::nullopt;
    // Accumulated as a negative number so that the smallest 32-bit value fits.
    qint64 value = 0;
    constexpr qint64 limit = qint64(std::numeric_limits<qint32>::max()) + 1;
    for (; i < text.size(); ++i) {
        const char16_t c = text.at(i).unicode();
        if (c < '0' || c > '9')
            return std::nullopt;
        value = value * 10 - (c - '0');
        if (value < -limit)
            return std::nullopt;
    }
    if (!negative) {
        value = -value;
        if (value > std::numeric_limits<qint32>::max())
            return std::nullopt;
    }
    return qint32(value);
}
