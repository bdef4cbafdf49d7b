#pragma once
// The reference of the exam set benchmarks: the 20,000 benchmark records appended to a table file
// in one transaction through the bare engine, with the table layer's settings and nothing else.

#include "BenchRecords.h"

#include <QByteArray>
#include <QString>

#include <sqlite3.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <random>
#include <vector>

namespace RawAppend {

// The records as UTF-8, in a random order of their own.
struct RawRecord {
    qint64 exam;
    qint64 sect;
    QByteArray text;
    QByteArray expl;
    bool multiple;
    std::array<QByteArray, 6> choices;
    std::array<bool, 6> keys;
    QByteArray sim, pict1, pict2, memo;
    qint64 qid;
};

inline const std::vector<RawRecord>& rawRecords()
{
    static const std::vector<RawRecord> all = [] {
        std::vector<RawRecord> v;
        qint64 qid = 0;
        for (const BenchRecords::Record& r : BenchRecords::records()) {
            RawRecord w { r.exam, r.sect, r.text.toUtf8(), r.expl.toUtf8(), r.multiple, {}, r.keys,
                r.sim.toUtf8(), r.pict1.toUtf8(), r.pict2.toUtf8(), r.memo.toUtf8(), ++qid };
            for (size_t k = 0; k < 6; ++k)
                w.choices[k] = r.choices[k].toUtf8();
            v.push_back(w);
        }
        std::shuffle(v.begin(), v.end(), std::mt19937(12345));
        return v;
    }();
    return all;
}

inline void bindText(sqlite3_stmt* st, int i, const QByteArray& s)
{
    sqlite3_bind_text(st, i, s.constData(), int(s.size()), SQLITE_STATIC);
}

inline bool check(sqlite3* db, int rc, int wanted = SQLITE_OK)
{
    if (rc != wanted)
        std::fprintf(stderr, "engine: %s\n", sqlite3_errmsg(db));
    return rc == wanted;
}

// Opens the file with the key given (a password or a raw key x'...'; empty for a plain file) and
// the same settings as the table layer (cipher parameters, WAL, exclusive use), empties it and
// appends every record in one transaction.
inline bool appendRaw(const QString& path, const QByteArray& key)
{
    sqlite3* db = nullptr;
    sqlite3_open_v2(path.toUtf8().constData(), &db, SQLITE_OPEN_READWRITE, nullptr);
    bool ok = true;
    if (!key.isEmpty()) {
        sqlite3_key(db, key.constData(), int(key.size()));
        ok = check(db,
            sqlite3_exec(db,
                "PRAGMA cipher_page_size = 4096; PRAGMA kdf_iter = 64000; "
                "PRAGMA cipher_use_hmac = ON;",
                nullptr, nullptr, nullptr));
    }
    ok = ok
        && check(db,
            sqlite3_exec(db,
                "PRAGMA locking_mode = EXCLUSIVE; PRAGMA journal_mode = WAL; "
                "PRAGMA synchronous = NORMAL; DELETE FROM questions;",
                nullptr, nullptr, nullptr));
    ok = ok && check(db, sqlite3_exec(db, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr));
    sqlite3_stmt* st = nullptr;
    ok = ok
        && check(db,
            sqlite3_prepare_v2(db,
                "INSERT INTO questions (Q_EXAM_N, Q_SECT, Q_TEXT, Q_EXPL, Q_TYPE, Q1, Q2, Q3, Q4, "
                "Q5, Q6, A1, A2, A3, A4, A5, A6, Q_SIM, PICT1, PICT2, Q_OR_NUMBER, U_MEMO) "
                "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)",
                -1, &st, nullptr));
    for (const RawRecord& r : rawRecords()) {
        if (!ok)
            break;
        sqlite3_bind_int64(st, 1, r.exam);
        sqlite3_bind_int64(st, 2, r.sect);
        bindText(st, 3, r.text);
        bindText(st, 4, r.expl);
        sqlite3_bind_int(st, 5, r.multiple ? 1 : 0);
        for (size_t k = 0; k < 6; ++k) {
            bindText(st, 6 + int(k), r.choices[k]);
            sqlite3_bind_int(st, 12 + int(k), r.keys[k] ? 1 : 0);
        }
        bindText(st, 18, r.sim);
        bindText(st, 19, r.pict1);
        bindText(st, 20, r.pict2);
        sqlite3_bind_int64(st, 21, r.qid);
        bindText(st, 22, r.memo);
        ok = check(db, sqlite3_step(st), SQLITE_DONE);
        sqlite3_reset(st);
    }
    sqlite3_finalize(st);
    ok = ok && check(db, sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr));
    sqlite3_close(db);
    return ok;
}

// Writes a plain copy of an encrypted table file (the engine's export), for reference runs.
inline bool exportPlain(const QString& encrypted, const QString& plain, const QByteArray& key)
{
    sqlite3* db = nullptr;
    // Created by the attach below, which opens files as the connection does.
    sqlite3_open_v2(
        encrypted.toUtf8().constData(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
    sqlite3_key(db, key.constData(), int(key.size()));
    bool ok = check(db,
        sqlite3_exec(db,
            "PRAGMA cipher_page_size = 4096; PRAGMA kdf_iter = 64000; PRAGMA cipher_use_hmac = ON;",
            nullptr, nullptr, nullptr));
    sqlite3_stmt* attach = nullptr;
    ok = ok
        && check(
            db, sqlite3_prepare_v2(db, "ATTACH DATABASE ?1 AS plain KEY ''", -1, &attach, nullptr));
    const QByteArray plainPath = plain.toUtf8();
    if (ok) {
        sqlite3_bind_text(attach, 1, plainPath.constData(), int(plainPath.size()), SQLITE_STATIC);
        ok = check(db, sqlite3_step(attach), SQLITE_DONE);
    }
    sqlite3_finalize(attach);
    ok = ok
        && check(db,
            sqlite3_exec(db, "SELECT sqlcipher_export('plain'); DETACH DATABASE plain;", nullptr,
                nullptr, nullptr));
    sqlite3_close(db);
    return ok;
}

} // namespace RawAppend
