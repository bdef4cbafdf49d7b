#pragma once

#include <QString>
#include <QStringList>

// The engine session all question tables belong to: its name, the data-file passwords it
// knows, and the lock retry settings. Passwords are never logged or shown.
class TableSession {
public:
    static TableSession& instance();

    QString sessionName() const { return QStringLiteral("Vantrel"); }
    void addPassword(const QString& password);
    void removeAllPasswords();
    const QStringList& passwords() const { return m_passwords; }

    int lockRetryCount() const { return m_lockRetryCount; }
    int lockWaitTime() const { return m_lockWaitTime; } // milliseconds
    void setLockRetry(int count, int waitMs);

    // The data-file password from the deployment settings file beside the program
    // ("korvane.ini", [Data] Password); empty when the file or the value is missing.
    static QString deploymentPassword(const QString& programDir);
    // The same value from a settings file given by its path.
    static QString passwordFromSettings(const QString& settingsFile);

private:
    QStringList m_passwords;
    int m_lockRetryCount = 15;
    int m_lockWaitTime = 100;
};
