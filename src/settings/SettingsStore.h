#pragma once

#include "Settings.h"

#include <QList>
#include <QMap>
#include <QString>
#include <QVariant>

#include <functional>
#include <memory>
#include <optional>
#include <utility>

class QSettings;

// The per-user store of the options: twenty named text values under "Korvane 4.0"/"Options".
// On Windows that is the registry key HKEY_CURRENT_USER\Korvane 4.0\Options; elsewhere the file
// "Korvane 4.0.conf" in the user's configuration folder, group [Options]. Every value is text.
// The file is never rewritten in place: a new one is written beside it and put in its place in
// one step, so that a crash, a kill or a full disk while saving leaves the old file or the new
// one, never a mixture.
class SettingsStore {
public:
    static constexpr const char* KeyName = "Korvane 4.0";
    static constexpr const char* GroupName = "Options";

    // Opens the store; with a file path, that file (of the same plain text format) stands in for
    // the user's store, which is how tests keep away from the real configuration. Opening creates
    // the key where the store has keys (the registry); a file is only written by save().
    explicit SettingsStore(const QString& filePath = QString());
    ~SettingsStore();
    SettingsStore(const SettingsStore&) = delete;
    SettingsStore& operator=(const SettingsStore&) = delete;

    // The file that holds the user's options on this system (not used on Windows).
    static QString defaultFilePath();
    // Where this store lives: a file path, or the registry key.
    QString location() const;

    // Reads the options, every missing or unreadable value as its default.
    Settings load(const QString& windowsDir) const;
    // Writes all twenty values, changed or not. Throws AppError when the store cannot be written
    // ("Failed to set data for '%s'" with the name of the first value, or "Failed to create key
    // %s"); none of the values is then written.
    void save(const Settings& settings);

    // One named value of the Options group: its text, or nothing when it is missing or not text.
    std::optional<QString> readText(const QString& name) const;
    // Sets one named value of the Options group (written out by save() or when the store closes;
    // a failure when it closes goes unreported).
    void writeText(const QString& name, const QString& text);

    // The options as they are when nothing is stored.
    static Settings defaults(const QString& windowsDir);

    // Reading the options from any source of named values: a value that is missing, not text, or
    // not a number where a number is expected gives that option's default, and reading goes on.
    static Settings readSettings(
        const std::function<QVariant(const QString& name)>& valueOf, const QString& windowsDir);
    // The twenty values in the order they are written, as (name, text).
    static QList<std::pair<QString, QString>> storedValues(const Settings& settings);

    // The text of a stored value, or nothing when the value is missing or of another type.
    static std::optional<QString> textOf(const QVariant& value);
    // A signed 32-bit decimal integer (optional sign, digits only), or nothing.
    static std::optional<qint32> parseDecimal(const QString& text);

private:
    // The file store: writes every value of the file as it is now plus the values set since, in
    // one step. False when the file could not be replaced; the old file is then unchanged.
    bool writeFile();

    // The file store: its path, every value it held ("group/name" -> text) and those set since.
    QString m_filePath;
    QMap<QString, QString> m_values;
    QMap<QString, QString> m_pending;
    // The registry store (Windows only).
    std::unique_ptr<QSettings> m_registry;
};
