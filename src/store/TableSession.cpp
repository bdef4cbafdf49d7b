/*
 * Holds the program-wide table session, with the known passwords, their derived keys and the lock
 * retry settings, and reads the data-file password from the deployment settings file.
 */
#include "TableSession.h"

#include <QDir>
#include <QFileInfo>
#include <QSettings>

TableSession& TableSession::instance()
{
    static TableSession session;
    return session;
}

void TableSession::addPassword(const QString& password)
{
    // Empty passwords and duplicates are skipped, so each distinct password is listed once.
    if (password.isEmpty() || m_passwords.contains(password))
        return;
    m_passwords.append(password);
}

void TableSession::removeAllPasswords()
{
    m_passwords.clear();
    // The keys go with the passwords, so no derived key outlives the password it came from.
    m_keys.clear();
}

void TableSession::setLockRetry(int count, int waitMs)
{
    // Negative values clamp to zero.
    m_lockRetryCount = qMax(0, count);
    m_lockWaitTime = qMax(0, waitMs);
}

QString TableSession::deploymentPassword(const QString& programDir)
{
    return passwordFromSettings(QDir(programDir).filePath(QStringLiteral("korvane.ini")));
}

QString TableSession::passwordFromSettings(const QString& settingsFile)
{
    if (!QFileInfo(settingsFile).isFile())
        return {};
    const QSettings settings(settingsFile, QSettings::IniFormat);
    const QVariant value = settings.value(QStringLiteral("Data/Password"));
    // An unquoted value with commas comes back as a list; the password is the whole line.
    if (value.typeId() == QMetaType::QStringList)
        return value.toStringList().join(QLatin1Char(','));
    return value.toString();
}
