#include "CipherDb.h"

#include <QDir>
#include <QFileInfo>
#include <QStorageInfo>

#include <sqlite3.h>

namespace {

// The file's absolute folder, written with the platform's separators, for messages.
QString nativeDir(const QString& path)
{
    return QDir::toNativeSeparators(QFileInfo(path).absolutePath());
}

QString fileOf(const QString& path)
{
    return QFileInfo(path).fileName();
}

} // namespace

namespace CipherDb {

// The user-visible text of an engine failure: which file, where, and what is wrong in plain
// words, followed by the engine's own words. Never carries the password.
QString failureText(int rc, const QString& path, const QString& engineText)
{
    const QString where = QStringLiteral("Table file %1 in %2").arg(fileOf(path), nativeDir(path));
    // Extended result codes carry the primary code in the low byte, so an extended code such as
    // SQLITE_IOERR_WRITE still lands on the SQLITE_IOERR case.
    switch (rc & 0xff) {
    case SQLITE_BUSY:
    case SQLITE_LOCKED:
        return QStringLiteral("%1 is locked by another program (%2)").arg(where, engineText);
    case SQLITE_NOTADB:
        return QStringLiteral(
            "%1 cannot be opened: it is damaged, it is not a Korvane table, or the "
            "password was not accepted (%2)")
            .arg(where, engineText);
    case SQLITE_CORRUPT:
        return QStringLiteral("%1 is damaged (%2)").arg(where, engineText);
    case SQLITE_FULL:
        return QStringLiteral("%1 cannot be written: the disk is full (%2)").arg(where, engineText);
    case SQLITE_READONLY:
    case SQLITE_PERM:
        return QStringLiteral("%1 cannot be written: the file or its folder is read-only (%2)")
            .arg(where, engineText);
    case SQLITE_IOERR:
        // A write to a full disk can come back as a plain I/O error. With less than 64 KiB free in
        // the file's folder, the message says the disk is full instead.
        if (QStorageInfo(QFileInfo(path).absolutePath()).bytesAvailable() < 64 * 1024)
            return QStringLiteral("%1 cannot be written: the disk is full (%2)")
                .arg(where, engineText);
        return QStringLiteral("%1 cannot be read or written (%2)").arg(where, engineText);
    case SQLITE_CANTOPEN:
        return QStringLiteral("%1 cannot be opened (%2)").arg(where, engineText);
    case SQLITE_NOMEM:
        return QStringLiteral("%1: there is not enough memory (%2)").arg(where, engineText);
    default:
        return QStringLiteral("%1: %2").arg(where, engineText);
    }
}

AppError failure(int rc, const QString& path, const QString& engineText)
{
    // Only a file the key could not read as a table, or a damaged one, counts as Damaged. Every
    // other code, busy and locked included, gives a General error.
    const bool damaged = (rc & 0xff) == SQLITE_NOTADB || (rc & 0xff) == SQLITE_CORRUPT;
    return AppError(failureText(rc, path, engineText),
        damaged ? AppError::Kind::Damaged : AppError::Kind::General);
}

[[noreturn]] void failWith(int rc, const QString& path, sqlite3* db)
{
    // The connection's last message is preferred. When there is no connection, or the message
    // still reads "not an error" because the failure came from elsewhere, the generic text for the
    // code is used.
    QString engine = db ? QString::fromUtf8(sqlite3_errmsg(db)) : QString();
    if (engine.isEmpty() || engine == QLatin1String("not an error"))
        engine = QString::fromUtf8(sqlite3_errstr(rc));
    throw failure(rc, path, engine);
}

// Runs one or more statements and discards their rows. It returns the engine's code and never
// throws.
int exec(sqlite3* db, const char* sql)
{
    return sqlite3_exec(db, sql, nullptr, nullptr, nullptr);
}

void execOrFail(sqlite3* db, const char* sql, const QString& path)
{
    const int rc = exec(db, sql);
    if (rc != SQLITE_OK)
        failWith(rc, path, db);
}

// The first column of the first row of a statement as text; empty when there is no row.
QString queryText(sqlite3* db, const char* sql)
{
    sqlite3_stmt* st = nullptr;
    if (sqlite3_prepare_v2(db, sql, -1, &st, nullptr) != SQLITE_OK) {
        sqlite3_finalize(st);
        return {};
    }
    QString text;
    if (sqlite3_step(st) == SQLITE_ROW)
        text = QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, 0)));
    sqlite3_finalize(st);
    return text;
}

// Keys the connection and sets the cipher parameters. Must run before the first read.
void applyKey(sqlite3* db, const QByteArray& key, const QString& path)
{
    // A keying failure is reported as a file that cannot be opened.
    if (sqlite3_key(db, key.constData(), int(key.size())) != SQLITE_OK)
        failWith(SQLITE_CANTOPEN, path, db);
    const QString version = queryText(db, "PRAGMA cipher_version");
    if (version.isEmpty())
        throw AppError(
            QStringLiteral("Table file %1 in %2 cannot be opened: the table engine of this "
                           "program has no encryption support")
                .arg(fileOf(path), nativeDir(path)));
    const QByteArray pageSize = "PRAGMA cipher_page_size = " + QByteArray::number(CipherPageSize);
    const QByteArray kdf = "PRAGMA kdf_iter = " + QByteArray::number(KdfIterations);
    execOrFail(db, pageSize.constData(), path);
    execOrFail(db, kdf.constData(), path);
    if (version.section(QLatin1Char('.'), 0, 0).toInt() >= 4) {
        execOrFail(db, "PRAGMA cipher_hmac_algorithm = HMAC_SHA1", path);
        execOrFail(db, "PRAGMA cipher_kdf_algorithm = PBKDF2_HMAC_SHA1", path);
    } else {
        execOrFail(db, "PRAGMA cipher_use_hmac = ON", path);
    }
}

} // namespace CipherDb
