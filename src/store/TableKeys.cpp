/*
 * Keeps each table file's derived key for the run, indexed by salt and password, and lets the slow
 * derivation run ahead on a background thread. Each Entry holds a shared Slot: prefetch gives a
 * reference to a worker task, and find waits on the slot's condition variable until the worker
 * marks it ready. Because the worker holds its own reference, clear can drop the entries while a
 * derivation is still running. It sets forgotten, and the worker then wipes its result instead of
 * storing it.
 */
#include "TableKeys.h"

#include <QCryptographicHash>
#include <QFile>
#include <QPasswordDigestor>
#include <QThreadPool>

#include <condition_variable>
#include <mutex>

namespace {

constexpr int KeySize = 32; // AES-256

// Overwrites the bytes of an array that nothing else shares.
void wipe(QByteArray& bytes)
{
    if (bytes.isEmpty())
        return;
    // Writes through a volatile pointer so the zeroing is kept before the array is cleared.
    volatile char* p = bytes.data();
    for (qsizetype i = 0; i < bytes.size(); ++i)
        p[i] = 0;
    bytes.clear();
}

// One worker: the keys are not needed at once, and the other processors stay free for the
// windows.
QThreadPool& workers()
{
    // The pool is made on first use and limited to one thread, so prefetched derivations run one
    // at a time.
    static QThreadPool* pool = [] {
        static QThreadPool p;
        p.setMaxThreadCount(1);
        return &p;
    }();
    return *pool;
}

} // namespace

// Shared with the worker that derives the key; the list of entries itself is only used on the
// thread of the tables.
struct TableKeys::Slot {
    std::mutex mutex;
    std::condition_variable done;
    bool ready = false;
    bool forgotten = false; // the worker wipes what it derived instead of keeping it
    QByteArray key;
};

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
    // Example: 64 hexadecimal characters of the 32-byte key followed by 32 of the 16-byte salt,
    // inside x'...', make a 99-byte value.
    QByteArray raw = "x'" + hex + salt.toHex() + "'";
    wipe(secret);
    wipe(key);
    wipe(hex);
    return raw;
}

TableKeys::Entry* TableKeys::entryFor(const QByteArray& salt, const QString& password)
{
    for (Entry& e : m_entries) {
        if (e.salt == salt && e.password == password)
            return &e;
    }
    return nullptr;
}

QByteArray TableKeys::find(const QByteArray& salt, const QString& password)
{
    const Entry* e = entryFor(salt, password);
    if (!e)
        return {};
    Slot& slot = *e->slot;
    std::unique_lock lock(slot.mutex);
    // Blocks the tables' thread until a prefetch finishes; an entry made by remember is ready at
    // once.
    slot.done.wait(lock, [&] { return slot.ready; });
    return slot.key;
}

void TableKeys::remember(const QByteArray& salt, const QString& password, const QByteArray& key)
{
    auto slot = std::make_shared<Slot>();
    slot->ready = true;
    slot->key = key;
    // An existing entry gets the new ready slot. A worker still deriving for the old slot keeps
    // its own reference and fills only that one.
    if (Entry* e = entryFor(salt, password)) {
        e->slot = slot;
        return;
    }
    m_entries.push_back({ salt, password, slot });
}

void TableKeys::prefetch(const QByteArray& salt, const QString& password, int iterations)
{
    // An empty salt means the file could not be read, and an existing entry means the key is known
    // or under way, so each salt and password pair is derived at most once.
    if (salt.isEmpty() || password.isEmpty() || entryFor(salt, password))
        return;
    auto slot = std::make_shared<Slot>();
    m_entries.push_back({ salt, password, slot });
    countDerivation();
    workers().start([slot, salt, password, iterations] {
        QByteArray key = derive(password, salt, iterations);
        const std::lock_guard lock(slot->mutex);
        // forgotten is set by clear under this same mutex, so a result finished after clear is
        // wiped, never kept.
        if (slot->forgotten)
            wipe(key);
        else
            slot->key = key;
        slot->ready = true;
        slot->done.notify_all();
    });
}

void TableKeys::waitForDerivations()
{
    for (const Entry& e : m_entries) {
        std::unique_lock lock(e.slot->mutex);
        e.slot->done.wait(lock, [&] { return e.slot->ready; });
    }
}

void TableKeys::clear()
{
    for (Entry& e : m_entries) {
        const std::lock_guard lock(e.slot->mutex);
        e.slot->forgotten = true;
        wipe(e.slot->key);
    }
    m_entries.clear();
}
