/*
 * Keeps the exam history in an encrypted SQLite file with two tables: one row per attempt, and one
 * row per answered item, joined by ATT_ID. Every public operation first calls open, which makes a
 * single connection on demand. open tries each session password until one reads the file, then
 * either creates the schema in an empty file or checks the version and columns of an existing one.
 * The connection lives in Private until close or destruction. Writes go through inTransaction, so
 * an attempt and its items are committed or rolled back together. load reads both tables inside
 * one transaction and merges them in a single ordered pass.
 */
#include "AttemptsStore.h"

#include "store/AppError.h"
#include "store/CipherDb.h"
#include "store/TableDir.h"
#include "store/TableSession.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <sqlite3.h>

#include <algorithm>

using namespace CipherDb;

namespace {

constexpr int SchemaVersion = 1;

// Passed whole to execOrFail inside open's transaction on an empty file. answers is WITHOUT ROWID
// with (ATT_ID, ITEM_NO) as key, so an item number appears at most once per attempt.
const char* const CreateSql
    = "CREATE TABLE attempts ("
      "ATT_ID INTEGER PRIMARY KEY AUTOINCREMENT, TAKEN_AT TEXT NOT NULL, "
      "EXAMINEE TEXT NOT NULL, EXAM_TITLE TEXT NOT NULL, SOURCE INTEGER NOT NULL, "
      "ITEMS INTEGER NOT NULL, CORRECT INTEGER NOT NULL, SCORE REAL NOT NULL, "
      "SHOWN_SCORE INTEGER NOT NULL, PASSED INTEGER NOT NULL, SECONDS_USED INTEGER NOT NULL, "
      "SECONDS_LIMIT INTEGER NOT NULL);"
      "CREATE TABLE answers ("
      "ATT_ID INTEGER NOT NULL, ITEM_NO INTEGER NOT NULL, Q_OR_NUMBER INTEGER NOT NULL, "
      "SECTION INTEGER NOT NULL, CHOSEN INTEGER NOT NULL, CORRECT INTEGER NOT NULL, "
      "MARKED INTEGER NOT NULL, PRIMARY KEY (ATT_ID, ITEM_NO)) WITHOUT ROWID;"
      "PRAGMA user_version = 1;";

// checkColumns requires each of these names; extra columns in a file are tolerated, and a missing
// one makes it Damaged. The names must be upper case, because the names found in the file are
// upper-cased before comparison.
const char* const AttemptColumns[] = { "ATT_ID", "TAKEN_AT", "EXAMINEE", "EXAM_TITLE", "SOURCE",
    "ITEMS", "CORRECT", "SCORE", "SHOWN_SCORE", "PASSED", "SECONDS_USED", "SECONDS_LIMIT" };
const char* const AnswerColumns[]
    = { "ATT_ID", "ITEM_NO", "Q_OR_NUMBER", "SECTION", "CHOSEN", "CORRECT", "MARKED" };

// Finalizes a statement when it goes out of scope.
struct Statement {
    sqlite3_stmt* s = nullptr;
    Statement() = default;
    // Copying is deleted so that two objects can never finalize the same statement handle.
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;
    ~Statement()
    {
        if (s)
            sqlite3_finalize(s);
    }
};

// Builds the place part of error messages, e.g. /data/t/att.DAT gives "Table file att.DAT in
// /data/t", with the folder in native separators.
QString locationText(const QString& path)
{
    return QStringLiteral("Table file %1 in %2")
        .arg(QFileInfo(path).fileName(), QDir::toNativeSeparators(QFileInfo(path).absolutePath()));
}

QString textColumn(sqlite3_stmt* st, int column)
{
    // The text is fetched before sqlite3_column_bytes so that the byte count refers to the UTF-8
    // form; a NULL column gives a null pointer and so a null QString.
    const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(st, column));
    return text ? QString::fromUtf8(text, sqlite3_column_bytes(st, column)) : QString();
}

void bindText(sqlite3_stmt* st, int param, const QString& text)
{
    const QByteArray utf8 = text.toUtf8();
    // SQLITE_TRANSIENT makes SQLite copy the bytes, which is needed because utf8 is destroyed when
    // this function returns, before the statement is stepped.
    sqlite3_bind_text(st, param, utf8.constData(), int(utf8.size()), SQLITE_TRANSIENT);
}

// Dates are kept in UTC, so that a change of time zone or summer time keeps their order.
QString dateText(const QDateTime& when)
{
    return when.toUTC().toString(Qt::ISODate);
}

QDateTime dateFrom(const QString& text)
{
    QDateTime when = QDateTime::fromString(text, Qt::ISODate);
    // An unparsable text is returned as the invalid QDateTime. A valid value, stored in UTC, comes
    // back in local time, so T12:00:00Z reads as 13:00 in a zone one hour ahead.
    return when.isValid() ? when.toLocalTime() : when;
}

} // namespace

// Holds the one open connection (null while closed) and the optional session given to the
// constructor.
struct AttemptsStore::Private {
    sqlite3* db = nullptr;
    TableSession* session = nullptr;

    // Without a session from the constructor, TableSession::instance() supplies the passwords and
    // the lock timing.
    TableSession& sess() const { return session ? *session : TableSession::instance(); }

    void closeDb()
    {
        if (db)
            sqlite3_close(db);
        // Resetting to null lets open make a fresh connection on the next operation; a second call
        // then does nothing.
        db = nullptr;
    }

    sqlite3_stmt* prepare(Statement& st, const char* sql, const QString& path)
    {
        // A length of -1 makes SQLite read sql up to its terminating NUL. st owns the handle, so
        // it is finalized on every exit, including a throw from failWith.
        const int rc = sqlite3_prepare_v2(db, sql, -1, &st.s, nullptr);
        if (rc != SQLITE_OK)
            failWith(rc, path, db);
        return st.s;
    }

    // Runs the writes in one transaction: all of them are kept, or none.
    template <typename Writes> void inTransaction(const QString& path, Writes writes)
    {
        // IMMEDIATE takes the write lock at the start, so a competing writer is met here, within
        // the busy timeout, rather than half-way through the writes.
        execOrFail(db, "BEGIN IMMEDIATE", path);
        try {
            writes();
            execOrFail(db, "COMMIT", path);
        } catch (...) {
            // exec returns a code instead of throwing, so a failing rollback cannot replace the
            // original exception, which is rethrown unchanged.
            exec(db, "ROLLBACK");
            throw;
        }
    }
};

namespace {

void checkColumns(
    sqlite3* db, const char* table, const char* const* columns, int count, const QString& path)
{
    // table is one of the two fixed names passed by checkSchema, so it is joined into the SQL
    // rather than bound. table_info gives one row per column, with the name in column 1.
    const QByteArray sql = QByteArray("PRAGMA table_info(") + table + ")";
    Statement st;
    int rc = sqlite3_prepare_v2(db, sql.constData(), -1, &st.s, nullptr);
    if (rc != SQLITE_OK)
        failWith(rc, path, db);
    QStringList found;
    while ((rc = sqlite3_step(st.s)) == SQLITE_ROW)
        found << textColumn(st.s, 1).toUpper();
    if (rc != SQLITE_DONE)
        failWith(rc, path, db);
    // A file without the table gives no rows, so its first required column is missing and it is
    // reported as Damaged as well.
    for (int i = 0; i < count; ++i) {
        if (!found.contains(QLatin1String(columns[i])))
            throw AppError(
                QStringLiteral("%1 is not a Korvane attempts table").arg(locationText(path)),
                AppError::Kind::Damaged);
    }
}

void checkSchema(sqlite3* db, const QString& path)
{
    // A file that was never given a version reads 0 and passes this test; only the column check
    // then decides.
    const int version = queryText(db, "PRAGMA user_version").toInt();
    if (version > SchemaVersion)
        throw AppError(QStringLiteral("%1 was written by a newer version of the program and "
                                      "cannot be read by this one")
                           .arg(locationText(path)));
    checkColumns(db, "attempts", AttemptColumns, int(std::size(AttemptColumns)), path);
    checkColumns(db, "answers", AnswerColumns, int(std::size(AnswerColumns)), path);
}

} // namespace

QString AttemptsStore::fileName()
{
    return QStringLiteral("korvaneatt.DAT");
}

QString AttemptsStore::defaultPath()
{
    return QDir(TableDir::path()).absoluteFilePath(fileName());
}

// The path is made absolute once, so a later change of the working folder does not move the file.
AttemptsStore::AttemptsStore(QString path, TableSession* session)
    : d(std::make_unique<Private>())
    , m_path(QFileInfo(path).absoluteFilePath())
{
    d->session = session;
}

AttemptsStore::~AttemptsStore()
{
    d->closeDb();
}

bool AttemptsStore::exists() const
{
    return QFileInfo::exists(m_path);
}

void AttemptsStore::close()
{
    d->closeDb();
}

void AttemptsStore::open(bool create)
{
    // Every operation calls open first; this keeps one connection until close is called.
    if (d->db)
        return;
    const bool existed = QFileInfo::exists(m_path);
    // No file and no permission to create one: the connection stays null, and each caller treats
    // that as an empty history.
    if (!existed && !create)
        return;
    const QStringList& passwords = d->sess().passwords();
    if (passwords.isEmpty())
        throw AppError(QStringLiteral("%1 cannot be opened: no data-file password has been given")
                           .arg(locationText(m_path)));
    // The folder is made only for a new file; mkpath also succeeds when the folder already exists.
    if (!existed && !QDir().mkpath(QFileInfo(m_path).absolutePath()))
        throw AppError(QStringLiteral("%1 cannot be made: its folder cannot be made")
                           .arg(locationText(m_path)));
    // Total wait for a locked file, e.g. 10 retries of 200 ms give a 2000 ms busy timeout.
    const int busyMs = d->sess().lockRetryCount() * d->sess().lockWaitTime();
    const QByteArray nativePath = m_path.toUtf8();
    // CREATE is added only when the file was missing, so a file removed meanwhile makes the open
    // fail instead of starting an empty history.
    const int flags
        = SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX | (existed ? 0 : SQLITE_OPEN_CREATE);

    // Each password the session knows is tried on a fresh connection; a new file takes the
    // first one.
    for (const QString& password : passwords) {
        sqlite3* conn = nullptr;
        int rc = sqlite3_open_v2(nativePath.constData(), &conn, flags, nullptr);
        try {
            if (rc != SQLITE_OK)
                failWith(rc, m_path, conn);
            sqlite3_busy_timeout(conn, busyMs);
            // With extended codes on, the check below masks rc with 0xff to get the primary code.
            sqlite3_extended_result_codes(conn, 1);
            applyKey(conn, password, m_path);
            // The first read of the schema is what shows a wrong key: the file then looks like no
            // database at all (SQLITE_NOTADB).
            rc = exec(conn, "SELECT count(*) FROM sqlite_master");
            // A wrong key moves on to the next password. For the last password the error is not
            // skipped, and failWith reports it.
            if ((rc & 0xff) == SQLITE_NOTADB && &password != &passwords.back()) {
                sqlite3_close(conn);
                continue;
            }
            if (rc != SQLITE_OK)
                failWith(rc, m_path, conn);
            if (queryText(conn, "SELECT count(*) FROM sqlite_master").toInt() == 0) {
                // A new file, or one whose making was cut short: it holds no table yet.
                execOrFail(conn, "PRAGMA journal_mode = WAL", m_path);
                // The journal mode was set just before this, outside the transaction, because it
                // cannot be switched to WAL inside one.
                execOrFail(conn, "BEGIN IMMEDIATE", m_path);
                // Counted again under the write lock: another process may have made the tables
                // between the first count and BEGIN IMMEDIATE, and CreateSql would then fail on
                // the existing tables.
                if (queryText(conn, "SELECT count(*) FROM sqlite_master").toInt() == 0)
                    execOrFail(conn, CreateSql, m_path);
                execOrFail(conn, "COMMIT", m_path);
            } else {
                // Checked before anything is written, so a foreign file is left as it was.
                checkSchema(conn, m_path);
                if (queryText(conn, "PRAGMA journal_mode")
                        .compare(QLatin1String("wal"), Qt::CaseInsensitive)
                    != 0)
                    execOrFail(conn, "PRAGMA journal_mode = WAL", m_path);
            }
            // Durable against a crash of the program; the disk is not flushed after each write.
            execOrFail(conn, "PRAGMA synchronous = NORMAL", m_path);
        } catch (...) {
            // This also runs when the last password is wrong; the connection is closed before any
            // file is removed.
            sqlite3_close(conn);
            // A half-made file is no table: nothing of it is left behind.
            if (!existed) {
                // The three names are the database itself and the WAL and shared-memory files that
                // SQLite makes beside it in WAL mode. An existing file is never removed.
                for (const char* suffix : { "", "-wal", "-shm" })
                    QFile::remove(m_path + QLatin1String(suffix));
            }
            throw;
        }
        d->db = conn;
        return;
    }
}

std::vector<Attempt> AttemptsStore::load()
{
    // false: reading never makes a file; without one, the result is an empty vector.
    open(false);
    std::vector<Attempt> attempts;
    if (!d->db)
        return attempts;
    // Read in one transaction, so that both tables are seen as of the same moment.
    execOrFail(d->db, "BEGIN", m_path);
    try {
        Statement st;
        // The query sorts by ATT_ID; with AUTOINCREMENT the ids only grow, so this is the order of
        // insertion.
        d->prepare(st,
            "SELECT ATT_ID, TAKEN_AT, EXAMINEE, EXAM_TITLE, SOURCE, ITEMS, CORRECT, SCORE, "
            "SHOWN_SCORE, PASSED, SECONDS_USED, SECONDS_LIMIT FROM attempts ORDER BY ATT_ID",
            m_path);
        int rc;
        while ((rc = sqlite3_step(st.s)) == SQLITE_ROW) {
            Attempt a;
            a.id = sqlite3_column_int64(st.s, 0);
            a.takenAt = dateFrom(textColumn(st.s, 1));
            a.examinee = textColumn(st.s, 2);
            a.examTitle = textColumn(st.s, 3);
            // Any stored value other than UserSet's reads as Bank, so an unknown number does not
            // fail the load.
            a.source = sqlite3_column_int(st.s, 4) == int(AttemptSource::UserSet)
                ? AttemptSource::UserSet
                : AttemptSource::Bank;
            a.items = sqlite3_column_int(st.s, 5);
            a.correct = sqlite3_column_int(st.s, 6);
            a.score = sqlite3_column_double(st.s, 7);
            a.shownScore = sqlite3_column_int(st.s, 8);
            a.passed = sqlite3_column_int(st.s, 9) != 0;
            a.secondsUsed = sqlite3_column_int64(st.s, 10);
            a.secondsLimit = sqlite3_column_int64(st.s, 11);
            // A negative stored count is clamped to 0, so it cannot turn into a huge size_t.
            a.answers.reserve(size_t(qMax(0, a.items)));
            attempts.push_back(std::move(a));
        }
        if (rc != SQLITE_DONE)
            failWith(rc, m_path, d->db);

        Statement items;
        d->prepare(items,
            "SELECT ATT_ID, Q_OR_NUMBER, SECTION, CHOSEN, CORRECT, MARKED FROM answers "
            "ORDER BY ATT_ID, ITEM_NO",
            m_path);
        // Both are in ATT_ID order: the items are handed out in one pass.
        size_t at = 0;
        while ((rc = sqlite3_step(items.s)) == SQLITE_ROW) {
            const qint64 id = sqlite3_column_int64(items.s, 0);
            // Example: attempt ids 3, 5, 9 and item ids 3, 3, 4, 5. at stays at 0 for both 3s; the
            // 4 moves at to index 1 (id 5), does not match and is skipped; the 5 then matches at
            // index 1.
            while (at < attempts.size() && attempts[at].id < id)
                ++at;
            if (at >= attempts.size() || attempts[at].id != id)
                continue; // an item without its attempt is left out
            AnsweredItem item;
            item.orNumber = sqlite3_column_int64(items.s, 1);
            item.section = sqlite3_column_int(items.s, 2);
            // Only the low six bits of the stored value are kept, e.g. 0x45 gives 0x05.
            item.chosen = quint8(sqlite3_column_int(items.s, 3) & 0x3f);
            item.correct = sqlite3_column_int(items.s, 4) != 0;
            item.marked = sqlite3_column_int(items.s, 5) != 0;
            attempts[at].answers.push_back(item);
        }
        if (rc != SQLITE_DONE)
            failWith(rc, m_path, d->db);
    } catch (...) {
        // Rolling back leaves the connection outside any transaction for the next call.
        exec(d->db, "ROLLBACK");
        throw;
    }
    // Committing a read-only transaction changes nothing, so its result is ignored.
    exec(d->db, "COMMIT");
    return attempts;
}

int AttemptsStore::count()
{
    // Counting never makes a file; the prepared query returns exactly one row.
    open(false);
    if (!d->db)
        return 0;
    Statement st;
    d->prepare(st, "SELECT count(*) FROM attempts", m_path);
    const int rc = sqlite3_step(st.s);
    if (rc != SQLITE_ROW)
        failWith(rc, m_path, d->db);
    return sqlite3_column_int(st.s, 0);
}

qint64 AttemptsStore::append(const Attempt& a)
{
    // true: the first attempt makes the file and its tables.
    open(true);
    qint64 id = 0;
    d->inTransaction(m_path, [&] {
        Statement st;
        d->prepare(st,
            "INSERT INTO attempts (TAKEN_AT, EXAMINEE, EXAM_TITLE, SOURCE, ITEMS, CORRECT, "
            "SCORE, SHOWN_SCORE, PASSED, SECONDS_USED, SECONDS_LIMIT) "
            "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)",
            m_path);
        // Written as UTC ISO text, which dateFrom turns back into local time on load.
        bindText(st.s, 1, dateText(a.takenAt));
        bindText(st.s, 2, a.examinee);
        bindText(st.s, 3, a.examTitle);
        sqlite3_bind_int(st.s, 4, int(a.source));
        sqlite3_bind_int(st.s, 5, a.items);
        sqlite3_bind_int(st.s, 6, a.correct);
        sqlite3_bind_double(st.s, 7, a.score);
        sqlite3_bind_int(st.s, 8, a.shownScore);
        sqlite3_bind_int(st.s, 9, a.passed ? 1 : 0);
        sqlite3_bind_int64(st.s, 10, a.secondsUsed);
        sqlite3_bind_int64(st.s, 11, a.secondsLimit);
        int rc = sqlite3_step(st.s);
        if (rc != SQLITE_DONE)
            failWith(rc, m_path, d->db);
        // Read on the same connection inside the transaction, right after the insert, so it is
        // this attempt's new id.
        id = sqlite3_last_insert_rowid(d->db);

        Statement item;
        d->prepare(item,
            "INSERT INTO answers (ATT_ID, ITEM_NO, Q_OR_NUMBER, SECTION, CHOSEN, CORRECT, "
            "MARKED) VALUES (?, ?, ?, ?, ?, ?, ?)",
            m_path);
        // Items are numbered from 1 in vector order; load sorts by ITEM_NO, so the order comes
        // back unchanged.
        int number = 0;
        for (const AnsweredItem& answer : a.answers) {
            ++number;
            // Reset lets one prepared statement serve every item; each pass overwrites all seven
            // bindings.
            sqlite3_reset(item.s);
            sqlite3_bind_int64(item.s, 1, id);
            sqlite3_bind_int(item.s, 2, number);
            sqlite3_bind_int64(item.s, 3, answer.orNumber);
            sqlite3_bind_int(item.s, 4, answer.section);
            sqlite3_bind_int(item.s, 5, answer.chosen);
            sqlite3_bind_int(item.s, 6, answer.correct ? 1 : 0);
            sqlite3_bind_int(item.s, 7, answer.marked ? 1 : 0);
            rc = sqlite3_step(item.s);
            if (rc != SQLITE_DONE)
                failWith(rc, m_path, d->db);
            // A throw from the callback rolls back the whole attempt, so a test can check that
            // nothing half-written remains.
            if (onItemWritten)
                onItemWritten(number);
        }
    });
    // Reached only after COMMIT has succeeded; any failure rethrows out of inTransaction.
    return id;
}

void AttemptsStore::remove(qint64 id)
{
    open(false);
    if (!d->db)
        return;
    // Items are deleted before their attempt, in one transaction. An unknown id deletes nothing
    // and is not an error.
    d->inTransaction(m_path, [&] {
        for (const char* sql :
            { "DELETE FROM answers WHERE ATT_ID = ?", "DELETE FROM attempts WHERE ATT_ID = ?" }) {
            Statement st;
            d->prepare(st, sql, m_path);
            sqlite3_bind_int64(st.s, 1, id);
            const int rc = sqlite3_step(st.s);
            if (rc != SQLITE_DONE)
                failWith(rc, m_path, d->db);
        }
    });
}

void AttemptsStore::removeAll()
{
    open(false);
    if (!d->db)
        return;
    d->inTransaction(
        m_path, [&] { execOrFail(d->db, "DELETE FROM answers; DELETE FROM attempts;", m_path); });
}
