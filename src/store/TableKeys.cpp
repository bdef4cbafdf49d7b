#include "TableKeys.h"

#include <QCryptographicHash>
#include <QFile>
#include <QPasswordDigestor>

namespace {

constexpr int KeySize = 32; // AES-256

// Overwrites the bytes of an array that nothing else shares.
void wipe(QByteArray& bytes)
{
    if (bytes.isEmpty())
        return;
    volatile char* p = bytes.data();
    for (qsizetype i = 0; i < bytes.size(); ++i)
        p[i] = 0;
    bytes.clear();
}

} // namespace

TableKeys::~TableKeys()
{
    clear();
}

QByteArray TableKeys::fileSalt(const QString& path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly | QIODevice::Unbuffered))
        return {};
    QByteArray salt = f.read(SaltSize);
    if (salt.size() != SaltSize)
        return {};
    return salt;
}

QByteArray TableKeys::derive(const QString& password, const QByteArray& salt, int iterations)
{
    QByteArray secret = password.toUtf8();
    QByteArray key = QPasswordDigestor::deriveKeyPbkdf2(
        QCryptographicHash::Sha1, secret, salt, iterations, KeySize);
    QByteArray hex = key.toHex();
    QByteArray raw = "x'" + hex + salt.toHex() + "'";
    wipe(secret);
    wipe(key);
    wipe(hex);
    return raw;
}

QByteArray TableKeys::find(const QByteArray& salt, const QString& password) const
{
    for (const Entry& e : m_entries) {
        if (e.salt == salt && e.password == password)
            return e.key;
    }
    return {};
}

void TableKeys::remember(const QByteArray& salt, const QString& password, const QByteArray& key)
{
    for (Entry& e : m_entries) {
        if (e.salt == salt && e.password == password) {
            e.key = key;
            return;
        }
    }
    m_entries.push_back({ salt, password, key });
}

void TableKeys::clear()
{
    for (Entry& e : m_entries)
        wipe(e.key);
    m_entries.clear();
}
