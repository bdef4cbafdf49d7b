/*
 * Keeps one running instance per lock name. tryLock takes a non-blocking exclusive flock on a
 * per-user file named from a hash of the lock name and keeps its descriptor open until
 * destruction. A later start fails to lock and calls activateFirstInstance, which sends "activate"
 * over a local socket named from the same file. The first instance, once listening, answers by
 * emitting activationRequested; listen does nothing until the lock is held.
 */
#include "SingleInstance.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFileInfo>
#include <QLocalServer>
#include <QLocalSocket>
#include <QStandardPaths>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

QString SingleInstance::defaultTitle(const QString& programFile)
{
    // For example "/x/QUIZ.Run.exe" becomes "QUIZ.Run.exe", then "QUIZ" after the cut at the first
    // dot, then "Quiz".
    QString name = QFileInfo(programFile).fileName();
    const qsizetype dot = name.indexOf(QLatin1Char('.'));
    if (dot >= 0)
        name.truncate(dot);
    // A one-character name is returned as it is, and an empty name stays empty.
    if (name.size() > 1)
        name = name.left(1) + name.mid(1).toLower();
    return name;
}

QString SingleInstance::instanceMutexName(const QString& title)
{
    return QStringLiteral("PREVINST:") + title.left(512);
}

QString SingleInstance::lockDir()
{
    QString dir = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    if (dir.isEmpty()) {
        // Without a runtime folder, a per-user folder under the temporary folder is used; mode
        // 0700 keeps other users out of it.
        dir = QDir::tempPath() + QStringLiteral("/korvane-") + QString::number(getuid());
        QDir().mkpath(dir);
        ::chmod(QFile::encodeName(dir).constData(), 0700);
    }
    return dir;
}

SingleInstance::SingleInstance(const QString& lockName, QObject* parent)
    : QObject(parent)
    , m_name(lockName)
{
}

SingleInstance::~SingleInstance()
{
    if (m_fd >= 0)
        ::close(m_fd); // closing the descriptor drops the lock
}

QString SingleInstance::lockFilePath() const
{
    // The lock name may hold any character; a hash keeps the file name safe and still tells
    // names that differ only in letter case apart.
    const QByteArray hash
        = QCryptographicHash::hash(m_name.toUtf8(), QCryptographicHash::Sha256).toHex().left(32);
    // left(32) keeps 32 hex characters, that is 128 bits of the digest.
    return lockDir() + QStringLiteral("/korvane-") + QString::fromLatin1(hash) + QStringLiteral(".lock");
}

QString SingleInstance::serverName() const
{
    // completeBaseName drops ".lock"; the user id keeps the socket names of different users apart.
    return QFileInfo(lockFilePath()).completeBaseName() + QStringLiteral("-") + QString::number(getuid());
}

bool SingleInstance::tryLock()
{
    // A repeat call after success keeps the lock it has instead of opening a second descriptor.
    if (m_fd >= 0)
        return true;
    const QByteArray path = QFile::encodeName(lockFilePath());
    // O_CREAT lets the first start create the file; O_CLOEXEC keeps the descriptor, and with it
    // the lock, out of child processes.
    const int fd = ::open(path.constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (fd < 0)
        return false;
    // LOCK_NB makes a held lock fail at once instead of waiting; the descriptor is closed, so a
    // failed try leaves nothing open.
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        ::close(fd);
        return false;
    }
    m_fd = fd;
    return true;
}

void SingleInstance::listen()
{
    if (m_server || m_fd < 0)
        return;
    m_server = new QLocalServer(this);
    // Only processes of the same user may connect.
    m_server->setSocketOptions(QLocalServer::UserAccessOption);
    QLocalServer::removeServer(serverName()); // a stale socket of a killed instance
    if (!m_server->listen(serverName()))
        return;
    connect(m_server, &QLocalServer::newConnection, this, [this] {
        while (QLocalSocket* socket = m_server->nextPendingConnection()) {
            connect(socket, &QLocalSocket::readyRead, this, [this, socket] {
                // Only data starting with "activate" counts; the socket is disconnected after its
                // first read either way.
                if (socket->readAll().startsWith("activate"))
                    Q_EMIT activationRequested();
                socket->disconnectFromServer();
            });
            // Each socket frees itself once its connection ends.
            connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
        }
    });
}

bool SingleInstance::activateFirstInstance(int timeoutMs) const
{
    QLocalSocket socket;
    socket.connectToServer(serverName());
    if (!socket.waitForConnected(timeoutMs))
        return false;
    socket.write("activate\n");
    // True only when the message was written within the timeout; no reply is awaited, so it does
    // not show that the first instance acted on it.
    const bool written = socket.waitForBytesWritten(timeoutMs);
    socket.disconnectFromServer();
    return written;
}
