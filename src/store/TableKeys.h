#pragma once

#include <QByteArray>
#include <QString>

#include <memory>
#include <vector>

// The keys of the encrypted table files, kept in memory for the run. Deriving a key from the
// data-file password is slow on purpose (many rounds of PBKDF2 over the salt stored at the start
// of each file), so each file's key is derived once and then handed to the engine in its raw form.
// Keys belong to a file's salt, not to its name: a file replaced on disk has a salt of its own and
// gets its own key. A key is never written to disk or shown anywhere.
class TableKeys {
public:
    static constexpr int SaltSize = 16;

    TableKeys() = default;
    ~TableKeys();
    TableKeys(const TableKeys&) = delete;
    TableKeys& operator=(const TableKeys&) = delete;

    // The salt at the start of an encrypted table file; empty when the file cannot be read or is
    // too short to hold one.
    static QByteArray fileSalt(const QString& path);
    // The key that the engine derives from the password over this salt with this many rounds, in
    // the engine's raw-key form x'<key><salt>' (hexadecimal).
    static QByteArray derive(const QString& password, const QByteArray& salt, int iterations);

    // The key for this salt and password: remembered, or waited for while it is being derived in
    // the background; empty when there is none.
    QByteArray find(const QByteArray& salt, const QString& password);
    void remember(const QByteArray& salt, const QString& password, const QByteArray& key);
    // Starts deriving the key for this salt and password on a worker thread, unless it is known
    // or under way; find() takes it from there.
    void prefetch(const QByteArray& salt, const QString& password, int iterations);
    // Waits until every key being derived in the background is ready.
    void waitForDerivations();
    // Forgets every key, overwriting what it held.
    void clear();

    // How many keys were derived from a password in this run, by the program or by the engine.
    int derivations() const { return m_derivations; }
    void countDerivation() { ++m_derivations; }

private:
    struct Slot; // a key, known or being derived
    struct Entry {
        QByteArray salt;
        QString password;
        std::shared_ptr<Slot> slot;
    };
    Entry* entryFor(const QByteArray& salt, const QString& password);
    std::vector<Entry> m_entries;
    int m_derivations = 0;
};
