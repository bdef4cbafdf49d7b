#pragma once

#include "AppError.h"

#include <QByteArray>
#include <QString>

struct sqlite3;

// What every encrypted table file of the program shares: how a connection is keyed with the
// data-file password and how an engine failure reads to the user. Used by the question tables and
// by the attempts history.
namespace CipherDb {

// Cipher settings written explicitly so that a later engine version with other defaults opens
// the same files: 4096-byte pages, PBKDF2-HMAC-SHA1 with 64000 iterations, HMAC-SHA1 per page.
constexpr int CipherPageSize = 4096;
constexpr int KdfIterations = 64000;

// The user-visible text of an engine failure: which file, where, and what is wrong in plain
// words, followed by the engine's own words. Never carries the password.
QString failureText(int rc, const QString& path, const QString& engineText);
// The same as an error; a file that is no table or a damaged one gives AppError::Kind::Damaged.
AppError failure(int rc, const QString& path, const QString& engineText);
[[noreturn]] void failWith(int rc, const QString& path, sqlite3* db);

int exec(sqlite3* db, const char* sql);
void execOrFail(sqlite3* db, const char* sql, const QString& path);
// The first column of the first row of a statement as text; empty when there is no row.
QString queryText(sqlite3* db, const char* sql);

// Keys the connection with a password, or with a raw key and salt (x'<key><salt>'), and sets the
// cipher parameters. Must run before the first read.
void applyKey(sqlite3* db, const QByteArray& key, const QString& path);
inline void applyKey(sqlite3* db, const QString& password, const QString& path)
{
    applyKey(db, password.toUtf8(), path);
}

} // namespace CipherDb
