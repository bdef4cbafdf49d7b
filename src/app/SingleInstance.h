#pragma once

#include <QObject>
#include <QString>

class QLocalServer;

// The single-instance rule: an exclusive lock on a file named from the instance lock name, held
// for the life of the process and released by the system when it ends, even when killed. The first
// instance also listens for a later start asking it to come forward.
class SingleInstance : public QObject {
    Q_OBJECT
public:
    // The title the application has before the program sets its own, from the program file name:
    // the name cut before its first ".", the first character kept, the rest in lower case.
    static QString defaultTitle(const QString& programFile);
    // "PREVINST:" followed by at most 512 characters of the default title.
    static QString instanceMutexName(const QString& title);
    // Folder for the lock files: the user's runtime folder, or a private per-user folder.
    static QString lockDir();

    explicit SingleInstance(const QString& lockName, QObject* parent = nullptr);
    ~SingleInstance() override;

    // Takes the lock; true when this process is the first instance.
    bool tryLock();
    bool isFirstInstance() const { return m_fd >= 0; }
    QString lockFilePath() const;

    // First instance: listen for activation requests (emits activationRequested).
    void listen();
    // Later instance: ask the first one to come forward. Returns whether it answered.
    bool activateFirstInstance(int timeoutMs = 500) const;

Q_SIGNALS:
    void activationRequested();

private:
    QString serverName() const;
    QString m_name;
    int m_fd = -1;
    QLocalServer* m_server = nullptr;
};
