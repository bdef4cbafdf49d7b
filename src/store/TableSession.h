#pragma once

#include "TableKeys.h"

#include <QString>
#include <QStringList>

// The engine session all question tables belong to: its name, the data-file passwords it
// knows, the keys derived from them for the run, and the lock retry settings. Passwords and keys
// are never logged or shown.
class TableSession {
public:
    static TableSession& instance();

    QString sessionName() const { return QStringLiteral("Vantrel"); }
    void addPassword(const QString& password);
    void removeAllPasswords(); // the keys derived from them are forgotten too
    const QStringList& passwords() const { return m_passwords; }

    // The table files' keys, derived once per file and password in this run.
    TableKeys& derivedKeys() { return m_keys; }
    const TableKeys& derivedKeys() const { return m_keys; }

    // Unencrypted tables, opened without a password: only for measuring the table layer against
    // plain copies of its files. The program's own session always encrypts.
    void setEncrypted(bool on) { m_encrypted = on; }
    bool encrypted() const { return m_encrypted; }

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
    TableKeys m_keys;
    bool m_encrypted = true;
    int m_lockRetryCount = 15;
    int m_lockWaitTime = 100;
};
