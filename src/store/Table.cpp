/*
 * Gives one-record-at-a-time access to the questions table of one table file: open, move, read
 * fields, edit, post, delete, filter and transactions, with change and state signals for the
 * linked controls. open keys and checks the file, then reads the Q_IDs of all records (all) and of
 * the visible ones (vis) into sorted vectors; the current record is an index into vis. Field
 * values are read lazily into a few cached blocks of visible records. An edit works on an
 * in-memory buffer that post writes out. Every move first posts or cancels a pending edit through
 * checkBrowseMode.
 */
#include "Table.h"
#include "TableDir.h"

#include "AppError.h"
#include "CipherDb.h"
#include "FilterExpression.h"
#include "QuestionRecord.h"
#include "TableKeys.h"
#include "TableSession.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <sqlite3.h>

#include <algorithm>
#include <array>
#include <bitset>
#include <optional>
#include <string>
#include <vector>

namespace {

using namespace CipherDb;
using QuestionFields::Kind;
constexpr int FieldCount = QuestionFields::Count;

// Rows are read in blocks of visible records, so walking the table costs one statement per
// block instead of one per record; a few blocks stay cached.
constexpr int BlockSize = 256;
// Once all four slots hold blocks, the least recently used one is refilled for the next block
// needed.
constexpr int MaxBlocks = 4;

// Q_ID is the row key with AUTOINCREMENT, so the engine assigns it on insert. The index on
// Q_EXAM_N serves filters on that field.
const char* const CreateSql = "CREATE TABLE questions ("
                              "Q_ID INTEGER PRIMARY KEY AUTOINCREMENT, "
                              "Q_EXAM_N INTEGER, Q_SECT INTEGER, Q_TEXT TEXT, Q_EXPL TEXT, "
                              "Q_TYPE INTEGER, "
                              "Q1 TEXT, Q2 TEXT, Q3 TEXT, Q4 TEXT, Q5 TEXT, Q6 TEXT, "
                              "A1 INTEGER, A2 INTEGER, A3 INTEGER, A4 INTEGER, A5 INTEGER, "
                              "A6 INTEGER, Q_SIM TEXT, PICT1 TEXT, PICT2 TEXT, "
                              "Q_OR_NUMBER INTEGER, U_MEMO TEXT);"
                              "CREATE INDEX questions_exam ON questions(Q_EXAM_N);";

// The field names as stored, made once: they go with every change notification.
const QString& canonicalName(int field)
{
    // Built on the first call and returned by reference, so notifications do not build a new
    // string each time.
    static const std::array<QString, FieldCount> names = [] {
        std::array<QString, FieldCount> out;
        for (int i = 0; i < FieldCount; ++i)
            out[size_t(i)] = QString::fromLatin1(QuestionFields::name(i));
        return out;
    }();
    return names[size_t(field)];
}

// The comma-separated names of the fields from index from on. open passes 1 to leave Q_ID to the
// engine.
QByteArray columnList(int from)
{
    QByteArray cols;
    for (int i = from; i < FieldCount; ++i) {
        if (i > from)
            cols += ", ";
        cols += QuestionFields::name(i);
    }
    return cols;
}

// One field value as read from the file; texts point into the block's arena.
struct Cell {
    // Only the member that matches type is meaningful: i for integers, f for floats, off and len
    // for texts in the arena.
    qint64 i = 0;
    double f = 0;
    quint32 off = 0;
    quint32 len = 0;
    int type = SQLITE_NULL;
};

struct Block {
    int start = -1; // index of the first visible record in the block
    int count = 0;
    // The useCounter value at the block's last use, used to pick the block to reuse.
    quint64 lastUse = 0;
    std::bitset<FieldCount> loaded; // the fields read into the cells so far
    std::vector<Cell> cells; // count × FieldCount
    std::vector<char> present; // false when the record vanished from the file
    // The bytes of all text cells of the block, one after another. Cells keep offsets, not
    // pointers, so the string may grow.
    std::string arena;
};

// A prepared block query reading Q_ID and some fields, in this order.
struct ColumnQuery {
    sqlite3_stmt* st = nullptr;
    // The query's columns after Q_ID: column j + 1 holds field fields[j].
    std::vector<int> fields;
};

// Finalizes a statement when it goes out of scope.
struct Statement {
    sqlite3_stmt* s = nullptr;
    Statement() = default;
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;
    ~Statement()
    {
        if (s)
            sqlite3_finalize(s);
    }
};

QString nativeDir(const QString& path)
{
    return QDir::toNativeSeparators(QFileInfo(path).absolutePath());
}

QString fileOf(const QString& path)
{
    return QFileInfo(path).fileName();
}

// Opens a connection to the file, keyed with the key given (none: a plain file), and reads the
// first page. Returns nullptr and the engine's code when the key does not open the file; any other
// failure is thrown.
sqlite3* openKeyed(
    const QString& path, const QByteArray* key, bool exclusiveUse, int busyMs, int* rc)
{
    sqlite3* conn = nullptr;
    // One thread uses a table at a time: the engine need not lock around every column read.
    *rc = sqlite3_open_v2(
        path.toUtf8().constData(), &conn, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX, nullptr);
    // Any throw closes the connection before passing on, so the caller never receives a
    // half-set-up connection.
    try {
        if (*rc != SQLITE_OK)
            failWith(*rc, path, conn);
        // busyMs is how long the engine keeps retrying a locked file before it gives up with BUSY.
        sqlite3_busy_timeout(conn, busyMs);
        // Extended codes are turned on; failureText masks them back to the primary code.
        sqlite3_extended_result_codes(conn, 1);
        if (key)
            applyKey(conn, *key, path);
        // Set before the first read, so the lock is taken with it and never shared memory.
        if (exclusiveUse)
            execOrFail(conn, "PRAGMA locking_mode = EXCLUSIVE", path);
        *rc = exec(conn, "SELECT count(*) FROM sqlite_master");
        // With a wrong key the first page cannot be read and the count fails with NOTADB. That
        // case closes the connection and returns null with rc set, so connect can try the next
        // key.
        if ((*rc & 0xff) == SQLITE_NOTADB) {
            sqlite3_close(conn);
            return nullptr;
        }
        if (*rc != SQLITE_OK)
            failWith(*rc, path, conn);
    } catch (...) {
        sqlite3_close(conn);
        throw;
    }
    return conn;
}

bool isEditState(Table::State s)
{
    return s == Table::Edit || s == Table::Insert;
}

// Converts a stored value to the kind the program uses for the field, whatever the engine stored.
// An integer 1 in a Text field gives "1", a float 2.7 in an Integer field gives 2, and a text
// "0012" in an Integer field gives 12.
QVariant cellToVariant(const Cell& c, const Block& b, Kind kind)
{
    switch (c.type) {
    case SQLITE_NULL:
        return {};
    case SQLITE_INTEGER:
        if (kind == Kind::Boolean)
            return QVariant(c.i != 0);
        if (kind == Kind::Text)
            return QVariant(QString::number(c.i));
        return QVariant(qlonglong(c.i));
    case SQLITE_FLOAT:
        if (kind == Kind::Boolean)
            return QVariant(c.f != 0);
        if (kind == Kind::Text)
            return QVariant(QString::number(c.f));
        return QVariant(qlonglong(c.f));
    default: {
        const QString text = QString::fromUtf8(b.arena.data() + c.off, c.len);
        if (kind == Kind::Integer)
            return QVariant(qlonglong(textToInteger(text)));
        // A text is true when its leading number is not zero or it reads "true" in any letter
        // case: "True" and "5x" are true, while "no" and "0" are false.
        if (kind == Kind::Boolean)
            return QVariant(textToInteger(text) != 0
                || text.trimmed().compare(QLatin1String("true"), Qt::CaseInsensitive) == 0);
        return QVariant(text);
    }
    }
}

// No value reads as 0 and a text reads by its leading number, matching the filter's rule. Other
// types go through QVariant's own conversion.
qint64 variantToInteger(const QVariant& v)
{
    if (!v.isValid())
        return 0;
    if (v.typeId() == QMetaType::QString)
        return textToInteger(v.toString());
    return v.toLongLong();
}

} // namespace

struct Table::Private {
    Table* q = nullptr;
    QString name;
    // Null means the process-wide TableSession; see sess().
    TableSession* session = nullptr;
    QString filterText;
    std::optional<FilterExpression> filter;
    // The filter applies only while filtered is on and a filter is set. Setting the text alone
    // changes nothing visible.
    bool filtered = false;
    // Takes effect at open; setExclusive refuses while the file is open.
    bool exclusive = false;

    sqlite3* db = nullptr;
    QString path;
    // Block queries by the set of fields they read (as a bit mask).
    mutable std::vector<std::pair<unsigned long, ColumnQuery>> columnQueries;
    sqlite3_stmt* insertStmt = nullptr;
    // Set by beginTransaction. Cleared by commit, rollback, close, or afterWriteFailure when the
    // engine ended the transaction on its own.
    bool inTransaction = false;

    State state = Inactive;
    std::vector<qint64> all; // every Q_ID in the file, ascending
    std::vector<qint64> vis; // the Q_IDs visible under the filter, ascending
    // -1 when no visible record is current.
    int pos = -1; // index into vis of the current record
    // bof is set by first and by a prior that finds no earlier record; eof by last and by a next
    // that finds no later one. Landing on a record clears both.
    bool bof = true;
    bool eof = true;

    mutable std::vector<Block> blocks; // at most MaxBlocks
    mutable quint64 useCounter = 0;
    mutable int lastBlock = -1; // the block of the last read, tried first
    // Fields read lately: a new block reads these at once, any other field only when asked for,
    // so a walk costs about what a query of just the fields used would.
    mutable std::bitset<FieldCount> hotFields;

    // The record being edited or inserted, and the fields written since.
    std::array<QVariant, FieldCount> buf;
    std::bitset<FieldCount> modified;
    // Where the table was when append began, so that cancel, or a post the filter hides, can
    // return there.
    int posBeforeInsert = -1;
    // The record last posted, served from memory until the file is read again.
    qint64 postedId = 0;
    std::array<QVariant, FieldCount> postedRow;

    // The nesting depth of disableControls; while it is above zero, notify sends nothing.
    int holdCount = 0;

    TableSession& sess() const { return session ? *session : TableSession::instance(); }
    QString displayPath() const
    {
        // Before open, path is empty, so messages name the file relative to the current folder.
        return path.isEmpty() ? QDir::current().absoluteFilePath(name) : path;
    }

    [[noreturn]] void fail(int rc) const { failWith(rc, displayPath(), db); }

    void checkOpen() const
    {
        if (!db)
            throw AppError(QStringLiteral("Table file %1 is not open").arg(name));
    }

    int fieldIndex(const QString& field) const
    {
        const int idx = QuestionFields::indexOf(field);
        if (idx < 0)
            throw AppError(QStringLiteral("Field %1 not found in table file %2").arg(field, name));
        return idx;
    }

    void setState(State s)
    {
        if (state == s)
            return;
        state = s;
        Q_EMIT q->stateChanged();
    }

    void notify(const QString& field = QString())
    {
        // An empty field name tells links that the whole record may have changed.
        if (holdCount == 0)
            Q_EMIT q->dataChanged(field);
    }

    // Drops an edit in progress without a word: the record buffer is emptied, state Browse.
    void dropEdit()
    {
        modified.reset();
        buf = {};
        setState(Browse);
    }

    // Back to browsing after a post, a cancel or a delete: the new current record is shown.
    void backToBrowse()
    {
        modified.reset();
        buf = {};
        // Both flags are true only on an empty table; otherwise the new current record is neither
        // before the first nor past the last.
        bof = eof = vis.empty();
        setState(Browse);
        notify();
    }

    // The visible record at the current place is gone; the next one (or the last) takes its place.
    void dropVisibleAtCurrent()
    {
        // pos must lie inside vis. Removing the last entry moves pos to the new last one, and
        // removing the only one leaves pos at -1.
        vis.erase(vis.begin() + pos);
        if (pos >= int(vis.size()))
            pos = int(vis.size()) - 1;
    }

    void dropCache()
    {
        blocks.clear();
        lastBlock = -1;
        // The posted row belongs to the previous reading, so clearing postedId sends reads back to
        // the file.
        postedId = 0;
    }

    sqlite3* connect(bool exclusiveUse);
    sqlite3* setUp(sqlite3* conn, bool exclusiveUse) const;
    void checkSchema(sqlite3* conn) const;
    std::vector<qint64> readIds(bool applyFilter) const;
    void reload(qint64 keepId);
    bool filterMatches(const std::array<QVariant, FieldCount>& row) const;
    bool isVisibleNow() const { return filtered && filter.has_value(); }

    Block& blockFor(int index) const;
    const ColumnQuery& columnQuery(const std::bitset<FieldCount>& fields) const;
    void readColumns(Block& b, const std::bitset<FieldCount>& fields) const;
    // Where the value of a field of the current record is: in memory or in a cached block.
    struct Source {
        const QVariant* v = nullptr;
        const Cell* c = nullptr;
        const Block* b = nullptr;
    };
    Source locate(int idx) const;
    QVariant variantAt(int idx) const;

    void checkBrowseMode();
    void moveTo(int index);
    void closeConnection();
    void bindRow(sqlite3_stmt* st, int firstParam, const std::bitset<FieldCount>& which) const;
    void afterWriteFailure(int rc);
};

Table::Table(QObject* parent)
    : QObject(parent)
    , d(std::make_unique<Private>())
{
    d->q = this;
}

Table::~Table()
{
    d->closeConnection();
}

void Table::setTableName(const QString& fileName)
{
    d->name = fileName;
}

QString Table::tableName() const
{
    return d->name;
}

void Table::setSession(TableSession* session)
{
    d->session = session;
}

QString Table::filePath() const
{
    return d->db ? d->path : QString();
}

void Table::createFile(const QString& filePath, const QString& password)
{
    const QString path = QFileInfo(filePath).absoluteFilePath();
    if (QFileInfo::exists(path))
        throw AppError(QStringLiteral("Table file %1 in %2 already exists")
                           .arg(fileOf(path), nativeDir(path)));
    if (password.isEmpty())
        throw AppError(QStringLiteral("Table file %1 in %2 cannot be made without a password")
                           .arg(fileOf(path), nativeDir(path)));
    sqlite3* db = nullptr;
    const int rc = sqlite3_open_v2(
        path.toUtf8().constData(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
    struct Closer {
        sqlite3* db;
        ~Closer() { sqlite3_close(db); }
    } closer { db };
    try {
        if (rc != SQLITE_OK)
            failWith(rc, path, db);
        applyKey(db, password.toUtf8(), path);
        execOrFail(db, "PRAGMA journal_mode = WAL", path);
        execOrFail(db, "PRAGMA synchronous = NORMAL", path);
        execOrFail(db, CreateSql, path);
    } catch (...) {
        // A half-made file is no table: nothing of it is left behind.
        sqlite3_close(closer.db);
        closer.db = nullptr;
        for (const char* suffix : { "", "-wal", "-shm" })
            QFile::remove(path + QLatin1String(suffix));
        throw;
    }
}

sqlite3* Table::Private::connect(bool exclusiveUse)
{
    const QString p = displayPath();
    const QFileInfo info(p);
    // Checked here so that a missing path, or a folder in its place, gets a plain message rather
    // than an engine code.
    if (!info.exists())
        throw AppError(
            QStringLiteral("Table file %1 not found in %2").arg(fileOf(p), nativeDir(p)));
    if (!info.isFile())
        throw AppError(
            QStringLiteral("Table file %1 in %2 is not a file").arg(fileOf(p), nativeDir(p)));
    TableSession& session = sess();
    // The session's retry count times its wait time. For example, 10 retries of 100 ms let the
    // engine wait 1000 ms for a lock.
    const int busyMs = session.lockRetryCount() * session.lockWaitTime();
    int rc = SQLITE_OK;
    // A plain session opens without a key. A file that still reads as no table gives NOTADB,
    // thrown as a Damaged error.
    if (!session.encrypted()) {
        sqlite3* conn = openKeyed(p, nullptr, exclusiveUse, busyMs, &rc);
        if (!conn)
            throw failure(rc, p, QString::fromUtf8(sqlite3_errstr(rc)));
        return setUp(conn, exclusiveUse);
    }
    const QStringList& passwords = session.passwords();
    if (passwords.isEmpty())
        throw AppError(QStringLiteral("Table file %1 in %2 cannot be opened: no data-file password "
                                      "has been given")
                           .arg(fileOf(p), nativeDir(p)));

    // The key of this file for a password is derived once and then given to the engine as it
    // is, so opening the file again costs no derivation.
    TableKeys& keys = session.derivedKeys();
    // The salt is read from the file itself. When none is read, only the engine's own derivation
    // from the password is tried.
    const QByteArray salt = TableKeys::fileSalt(p);
    // Each password the session knows is tried on a fresh connection.
    for (const QString& password : passwords) {
        if (!salt.isEmpty()) {
            // An empty result means that no key is known yet for this salt and password.
            QByteArray key = keys.find(salt, password);
            const bool derived = key.isEmpty();
            if (derived) {
                key = TableKeys::derive(password, salt, KdfIterations);
                keys.countDerivation();
            }
            if (sqlite3* conn = openKeyed(p, &key, exclusiveUse, busyMs, &rc)) {
                // A new key is remembered only after it has opened the file, so a wrong password
                // never enters the cache.
                if (derived)
                    keys.remember(salt, password, key);
                return setUp(conn, exclusiveUse);
            }
            // Not taken: the password is wrong, or the file was replaced since its salt was
            // read. The engine's own derivation from the password answers as it always did.
        }
        // The password itself goes to the engine, which derives the key with the kdf_iter set in
        // applyKey. This is counted as a derivation too.
        const QByteArray secret = password.toUtf8();
        keys.countDerivation();
        if (sqlite3* conn = openKeyed(p, &secret, exclusiveUse, busyMs, &rc))
            return setUp(conn, exclusiveUse);
        // Earlier passwords that fail just move on to the next one; once the last one fails, the
        // code of that last try is thrown.
        if (&password == &passwords.back())
            throw failure(rc, p, QString::fromUtf8(sqlite3_errstr(rc)));
    }
    failWith(SQLITE_NOTADB, p, nullptr);
}

sqlite3* Table::Private::setUp(sqlite3* conn, bool exclusiveUse) const
{
    const QString p = displayPath();
    try {
        // Checked before anything is written, so a foreign file is left as it was.
        checkSchema(conn);
        // WAL is set only when the file is not in it already, so reopening such a file writes
        // nothing here.
        if (queryText(conn, "PRAGMA journal_mode")
                .compare(QLatin1String("wal"), Qt::CaseInsensitive)
            != 0)
            execOrFail(conn, "PRAGMA journal_mode = WAL", p);
        // Durable against a crash of the program; the disk is not flushed after each write.
        execOrFail(conn, "PRAGMA synchronous = NORMAL", p);
        if (exclusiveUse) {
            // Holding the write lock once keeps it (locking_mode) until the file is closed.
            execOrFail(conn, "BEGIN EXCLUSIVE", p);
            execOrFail(conn, "COMMIT", p);
        }
    } catch (...) {
        // The connection is closed on any failure, as openKeyed does, so connect never passes on a
        // half-set-up connection.
        sqlite3_close(conn);
        throw;
    }
    return conn;
}

void Table::Private::checkSchema(sqlite3* conn) const
{
    Statement st;
    const QString p = displayPath();
    const int rc = sqlite3_prepare_v2(conn, "PRAGMA table_info(questions)", -1, &st.s, nullptr);
    if (rc != SQLITE_OK)
        failWith(rc, p, conn);
    // Each of the field names must appear as a column, letter case ignored; extra columns are
    // allowed. A file without a questions table returns no rows and fails as Damaged.
    std::bitset<FieldCount> found;
    int step;
    while ((step = sqlite3_step(st.s)) == SQLITE_ROW) {
        const QString col
            = QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st.s, 1)));
        const int idx = QuestionFields::indexOf(col);
        if (idx >= 0)
            found.set(idx);
    }
    if (step != SQLITE_DONE)
        failWith(step, p, conn);
    if (!found.all())
        throw AppError(QStringLiteral("Table file %1 in %2 is not a Korvane question table")
                           .arg(fileOf(p), nativeDir(p)),
            AppError::Kind::Damaged);
}

std::vector<qint64> Table::Private::readIds(bool applyFilter) const
{
    QByteArray sql = "SELECT Q_ID FROM questions";
    // The condition holds only a fixed field name, an operator and one "?".
    if (applyFilter)
        sql += " WHERE " + filter->sqlCondition().toLatin1();
    Statement st;
    int rc = sqlite3_prepare_v2(db, sql.constData(), -1, &st.s, nullptr);
    if (rc != SQLITE_OK)
        fail(rc);
    // The filter's number is bound as a parameter, never written into the SQL.
    if (applyFilter)
        sqlite3_bind_int64(st.s, 1, filter->value());
    std::vector<qint64> ids;
    while ((rc = sqlite3_step(st.s)) == SQLITE_ROW)
        ids.push_back(sqlite3_column_int64(st.s, 0));
    if (rc != SQLITE_DONE)
        fail(rc);
    // Read through the small exam index when the engine prefers it, so order here.
    std::sort(ids.begin(), ids.end());
    return ids;
}

void Table::Private::reload(qint64 keepId)
{
    // The cached blocks index into vis, which is about to be replaced, so they go first.
    dropCache();
    all = readIds(false);
    // Without an active filter every record is visible, and vis is a copy of all.
    vis = isVisibleNow() ? readIds(true) : all;
    pos = -1;
    if (!vis.empty()) {
        // vis is sorted, so keepId is found by binary search. If it is gone, or is 0, the first
        // visible record becomes current. For example, with vis {3, 7, 9}, keepId 7 gives pos 1
        // and keepId 8 gives pos 0.
        const auto it = std::lower_bound(vis.begin(), vis.end(), keepId);
        pos = (it != vis.end() && *it == keepId) ? int(it - vis.begin()) : 0;
    }
    bof = pos <= 0;
    eof = vis.empty();
}

bool Table::Private::filterMatches(const std::array<QVariant, FieldCount>& row) const
{
    // Checks a row held in memory the way the SQL condition checks the file: no value reads 0, and
    // a text reads by its leading number.
    if (!isVisibleNow())
        return true;
    return filter->matches(variantToInteger(row[filter->field()]));
}

Block& Table::Private::blockFor(int index) const
{
    // The block of the last read is tried first, the usual case during a walk.
    if (lastBlock >= 0 && lastBlock < int(blocks.size())) {
        Block& b = blocks[size_t(lastBlock)];
        if (b.start >= 0 && index >= b.start && index < b.start + b.count)
            return b;
    }
    // Blocks start at multiples of BlockSize in vis, so index 600 belongs to the block that starts
    // at 512.
    const int start = index - index % BlockSize;
    for (Block& b : blocks) {
        if (b.start == start) {
            b.lastUse = ++useCounter;
            lastBlock = int(&b - blocks.data());
            return b;
        }
    }
    Block* slot;
    if (int(blocks.size()) < MaxBlocks) {
        blocks.emplace_back();
        slot = &blocks.back();
    } else {
        // With every slot full, the block with the lowest lastUse is refilled.
        slot = &*std::min_element(blocks.begin(), blocks.end(),
            [](const Block& a, const Block& b) { return a.lastUse < b.lastUse; });
    }
    Block& b = *slot;
    // start is set to -1 while the block is rebuilt, and again if the read throws, so a
    // half-filled block never matches a later lookup.
    b.start = -1; // not valid until filled
    // The last block may be short: with 600 visible records, the block at 512 holds 88.
    b.count = std::min(BlockSize, int(vis.size()) - start);
    b.cells.resize(size_t(b.count) * FieldCount);
    b.present.assign(size_t(b.count), 0);
    b.arena.clear();
    b.loaded.reset();
    const int first = start;
    b.start = first;
    try {
        // Only the fields read lately are loaded now. Any other field is read later, one at a
        // time, through locate.
        readColumns(b, hotFields);
    } catch (...) {
        b.start = -1;
        throw;
    }
    b.lastUse = ++useCounter;
    lastBlock = int(&b - blocks.data());
    return b;
}

const ColumnQuery& Table::Private::columnQuery(const std::bitset<FieldCount>& fields) const
{
    // The field set as a bit mask is the cache key; all the fields fit in an unsigned long.
    const unsigned long key = fields.to_ulong();
    for (const auto& entry : columnQueries) {
        if (entry.first == key)
            return entry.second;
    }
    // Once 16 statements are cached, all of them are finalized and the cache starts over, which
    // bounds how many stay prepared.
    if (columnQueries.size() >= 16) {
        for (auto& entry : columnQueries)
            sqlite3_finalize(entry.second.st);
        columnQueries.clear();
    }
    ColumnQuery query;
    QByteArray sql = "SELECT Q_ID";
    // Q_ID, field 0, is always column 0, so the loop starts at field 1.
    for (int f = 1; f < FieldCount; ++f) {
        if (fields.test(size_t(f))) {
            sql += QByteArray(", ") + QuestionFields::name(f);
            query.fields.push_back(f);
        }
    }
    // The query covers the block's range of ids. Records inside that range that the filter hides
    // come back too, and readColumns skips them.
    sql += " FROM questions WHERE Q_ID >= ?1 AND Q_ID <= ?2 ORDER BY Q_ID";
    const int rc = sqlite3_prepare_v2(db, sql.constData(), -1, &query.st, nullptr);
    if (rc != SQLITE_OK) {
        sqlite3_finalize(query.st);
        fail(rc);
    }
    columnQueries.emplace_back(key, query);
    return columnQueries.back().second;
}

void Table::Private::readColumns(Block& b, const std::bitset<FieldCount>& wanted) const
{
    // Only fields not yet loaded are read. Q_ID is taken out because it is column 0 of every
    // query, and its loaded bit marks whether the block has been read at all.
    std::bitset<FieldCount> fields = wanted & ~b.loaded;
    fields.reset(QuestionFields::Q_ID);
    const bool firstRead = !b.loaded.test(QuestionFields::Q_ID);
    // A first read goes ahead even with no other field, to learn which records are present.
    if (!firstRead && fields.none())
        return;
    const ColumnQuery& query = columnQuery(fields);
    sqlite3_stmt* st = query.st;
    const int nFields = int(query.fields.size());
    const int* fieldList = query.fields.data();
    // Records that vanished from the file meanwhile read as empty.
    for (int k = 0; k < b.count; ++k) {
        for (int j = 0; j < nFields; ++j)
            b.cells[size_t(k) * FieldCount + size_t(fieldList[j])].type = SQLITE_NULL;
    }
    const int start = b.start;
    sqlite3_reset(st);
    sqlite3_bind_int64(st, 1, vis[size_t(start)]);
    sqlite3_bind_int64(st, 2, vis[size_t(start + b.count - 1)]);
    int k = 0;
    int rc;
    // Both the rows and the block's slice of vis are in ascending Q_ID, so one merge pass pairs
    // them. With the slice {4, 6, 9} and rows 4, 5, 6, 9, row 5 is skipped and k ends at 3. A
    // visible id with no row keeps present at 0.
    while ((rc = sqlite3_step(st)) == SQLITE_ROW) {
        const qint64 id = sqlite3_column_int64(st, 0);
        // Records hidden by the filter lie between the visible ones: skip them.
        while (k < b.count && vis[size_t(start + k)] < id)
            ++k;
        // A row past the block's last visible id ends the pass.
        if (k >= b.count)
            break;
        if (vis[size_t(start + k)] != id)
            continue;
        Cell* row = &b.cells[size_t(k) * FieldCount];
        // Presence and Q_ID are recorded on the block's first read only.
        if (firstRead) {
            b.present[size_t(k)] = 1;
            row[QuestionFields::Q_ID].type = SQLITE_INTEGER;
            row[QuestionFields::Q_ID].i = id;
        }
        for (int j = 0; j < nFields; ++j) {
            Cell& c = row[fieldList[j]];
            // One call per column; the value accessors below take no engine lock.
            sqlite3_value* v = sqlite3_column_value(st, j + 1);
            c.type = sqlite3_value_type(v);
            switch (c.type) {
            case SQLITE_INTEGER:
                c.i = sqlite3_value_int64(v);
                break;
            case SQLITE_FLOAT:
                c.f = sqlite3_value_double(v);
                break;
            case SQLITE_TEXT:
            // Blobs are kept as text, and the type is rewritten to TEXT, so the readers handle a
            // single case.
            case SQLITE_BLOB: {
                const char* text = reinterpret_cast<const char*>(sqlite3_value_text(v));
                const int len = sqlite3_value_bytes(v);
                c.type = SQLITE_TEXT;
                // Offsets are stored rather than pointers, since appending may move the arena's
                // buffer.
                c.off = quint32(b.arena.size());
                c.len = quint32(len);
                b.arena.append(text ? text : "", size_t(len));
                break;
            }
            default:
                break;
            }
        }
        ++k;
    }
    const int stepRc = rc;
    // The cached statement is reset before any throw, so it is ready for its next use and holds no
    // open read.
    sqlite3_reset(st);
    if (stepRc != SQLITE_ROW && stepRc != SQLITE_DONE)
        fail(stepRc);
    // Fields are marked loaded only after a full pass, so after a failure they are read again next
    // time.
    b.loaded |= fields;
    b.loaded.set(QuestionFields::Q_ID);
}

Table::Private::Source Table::Private::locate(int idx) const
{
    Source s;
    // During an edit or insert, every field comes from the edit buffer, never from the file.
    if (isEditState(state)) {
        s.v = &buf[size_t(idx)];
        return s;
    }
    if (pos < 0 || pos >= int(vis.size()))
        return s;
    // The record just posted is served from postedRow; post emptied the blocks, and this saves
    // reading the record back.
    if (postedId != 0 && vis[size_t(pos)] == postedId) {
        s.v = &postedRow[size_t(idx)];
        return s;
    }
    Block& b = blockFor(pos);
    if (!b.loaded.test(size_t(idx))) {
        // The field joins hotFields, so later blocks read it with their first query.
        hotFields.set(size_t(idx));
        std::bitset<FieldCount> one;
        one.set(size_t(idx));
        readColumns(b, one);
    }
    const int k = pos - b.start;
    // A visible record missing from the file gives an empty Source, which the readers treat as
    // null.
    if (!b.present[size_t(k)])
        return s;
    s.b = &b;
    s.c = &b.cells[size_t(k) * FieldCount + size_t(idx)];
    return s;
}

QVariant Table::Private::variantAt(int idx) const
{
    const Source s = locate(idx);
    if (s.v)
        return *s.v;
    if (s.c)
        return cellToVariant(*s.c, *s.b, QuestionFields::kind(idx));
    return {};
}

void Table::Private::checkBrowseMode()
{
    if (!isEditState(state))
        return;
    // A pending edit with changes is posted and one without changes is cancelled. Moving away from
    // an edited record therefore writes it, and a failed post throws before the move.
    if (modified.any())
        q->post();
    else
        q->cancel();
}

void Table::Private::moveTo(int index)
{
    // Landing on a record clears both flags, even at either end.
    pos = index;
    bof = false;
    eof = false;
    notify();
}

void Table::Private::closeConnection()
{
    if (!db)
        return;
    // An open transaction is rolled back before closing, so its writes never reach the file.
    if (inTransaction)
        exec(db, "ROLLBACK");
    inTransaction = false;
    // Every prepared statement is finalized before sqlite3_close, which does not close a
    // connection with statements still open.
    for (auto& entry : columnQueries)
        sqlite3_finalize(entry.second.st);
    columnQueries.clear();
    // hotFields is cleared as well, so a reopened table starts reading lazily again.
    hotFields.reset();
    if (insertStmt)
        sqlite3_finalize(insertStmt);
    insertStmt = nullptr;
    sqlite3_close(db);
    db = nullptr;
    path.clear();
    all.clear();
    vis.clear();
    pos = -1;
    bof = eof = true;
    dropCache();
    modified.reset();
    buf = {};
}

void Table::Private::bindRow(
    sqlite3_stmt* st, int firstParam, const std::bitset<FieldCount>& which) const
{
    // Parameters are numbered in field order from firstParam, one for each set bit. post relies on
    // this order for both its insert and its update.
    int param = firstParam;
    for (int f = 0; f < FieldCount; ++f) {
        if (!which.test(size_t(f)))
            continue;
        const QVariant& v = buf[size_t(f)];
        // An invalid value, as setNull writes, is stored as NULL.
        if (!v.isValid()) {
            sqlite3_bind_null(st, param);
        } else {
            switch (QuestionFields::kind(f)) {
            case Kind::Integer:
                sqlite3_bind_int64(st, param, v.toLongLong());
                break;
            case Kind::Boolean:
                sqlite3_bind_int(st, param, v.toBool() ? 1 : 0);
                break;
            case Kind::Text: {
                // A QString is converted in place; any other type goes through toString first.
                const QByteArray text = v.typeId() == QMetaType::QString
                    ? static_cast<const QString*>(v.constData())->toUtf8()
                    : v.toString().toUtf8();
                sqlite3_bind_text(st, param, text.constData(), int(text.size()), SQLITE_TRANSIENT);
                break;
            }
            }
        }
        ++param;
    }
}

void Table::Private::afterWriteFailure(int rc)
{
    // Some failures (disk full, I/O) make the engine roll the whole transaction back.
    if (inTransaction && sqlite3_get_autocommit(db)) {
        inTransaction = false;
        const qint64 keep = (pos >= 0 && pos < int(vis.size())) ? vis[size_t(pos)] : 0;
        try {
            reload(keep);
        } catch (const AppError&) {
        }
    }
    fail(rc);
}

void Table::open()
{
    // Opening a table that is already open does nothing.
    if (d->db)
        return;
    if (d->name.isEmpty())
        throw AppError(QStringLiteral("No table file name has been given"));
    // The path is set before connect, which names it in messages; on failure it is cleared again.
    d->path = QDir(TableDir::path()).absoluteFilePath(d->name);
    try {
        d->db = d->connect(d->exclusive);
        // Prepared once for each open and reused by every post of a new record. Q_ID is left out
        // so the engine assigns it, which leaves one parameter for each of the other fields.
        QByteArray insert = "INSERT INTO questions (" + columnList(1) + ") VALUES (?";
        for (int i = 2; i < FieldCount; ++i)
            insert += ", ?";
        insert += ")";
        const int rc = sqlite3_prepare_v2(d->db, insert.constData(), -1, &d->insertStmt, nullptr);
        if (rc != SQLITE_OK)
            d->fail(rc);
        // 0 is no Q_ID, so the first visible record becomes current.
        d->reload(0);
    } catch (...) {
        d->closeConnection();
        d->path.clear();
        throw;
    }
    // State and notification come last, after every step that can throw.
    d->setState(Browse);
    d->notify();
}

void Table::prefetchKey()
{
    TableSession& session = d->sess();
    // Nothing is done for a plain session or for a table without a name.
    if (!session.encrypted() || d->name.isEmpty())
        return;
    QString path;
    try {
        path = QDir(TableDir::path()).absoluteFilePath(d->name);
    } catch (const AppError&) {
        return; // told when the table is opened
    }
    const QByteArray salt = TableKeys::fileSalt(path);
    // Key derivation is started ahead of open for each password the session knows, so a later open
    // may find the key ready.
    for (const QString& password : session.passwords())
        session.derivedKeys().prefetch(salt, password, KdfIterations);
}

void Table::close()
{
    if (!d->db)
        return;
    d->closeConnection();
    d->setState(Inactive);
    d->notify();
}

bool Table::isOpen() const
{
    return d->db != nullptr;
}

Table::State Table::state() const
{
    return d->state;
}

void Table::setFilter(const QString& text)
{
    std::optional<FilterExpression> parsed;
    // The text is parsed first, so a bad filter throws before anything changes; a blank text
    // clears the filter.
    if (!text.trimmed().isEmpty())
        parsed = FilterExpression::parse(text);
    // Only an applied filter changes what is visible. Only then is a pending edit finished and the
    // table reloaded; with filtered off, the new text just waits.
    if (d->db && d->filtered)
        d->checkBrowseMode();
    d->filterText = text;
    d->filter = parsed;
    if (d->db && d->filtered) {
        // Reloading with 0 makes the first visible record current.
        d->reload(0);
        d->notify();
    }
}

QString Table::filter() const
{
    return d->filterText;
}

void Table::setFiltered(bool on)
{
    if (d->filtered == on)
        return;
    // A pending edit is posted or cancelled before the visible records change.
    if (d->db)
        d->checkBrowseMode();
    d->filtered = on;
    if (d->db) {
        d->reload(0);
        d->notify();
    }
}

bool Table::filtered() const
{
    return d->filtered;
}

void Table::setExclusive(bool on)
{
    if (d->db)
        throw AppError(
            QStringLiteral("Exclusive use of table file %1 can only be changed while it is "
                           "closed")
                .arg(d->name));
    d->exclusive = on;
}

bool Table::exclusive() const
{
    return d->exclusive;
}

int Table::recordCount() const
{
    // Counts the visible records only.
    return int(d->vis.size());
}

bool Table::isEmpty() const
{
    return d->vis.empty();
}

void Table::first()
{
    d->checkOpen();
    d->checkBrowseMode();
    // On an empty table pos stays -1 and both bof and eof end up true.
    d->pos = d->vis.empty() ? -1 : 0;
    d->bof = true;
    d->eof = d->vis.empty();
    d->notify();
}

void Table::last()
{
    d->checkOpen();
    d->checkBrowseMode();
    // On an empty table this gives -1.
    d->pos = int(d->vis.size()) - 1;
    d->eof = true;
    d->bof = d->vis.empty();
    d->notify();
}

void Table::next()
{
    d->checkOpen();
    d->checkBrowseMode();
    // At the last record nothing moves and no notification goes out; only eof is set.
    if (d->pos + 1 < int(d->vis.size())) {
        d->moveTo(d->pos + 1);
        return;
    }
    d->eof = true;
    d->bof = d->vis.empty();
}

void Table::prior()
{
    d->checkOpen();
    d->checkBrowseMode();
    // At the first record nothing moves and no notification goes out; only bof is set.
    if (d->pos > 0) {
        d->moveTo(d->pos - 1);
        return;
    }
    d->bof = true;
    d->eof = d->vis.empty();
}

bool Table::eof() const
{
    return d->db ? d->eof : true;
}

bool Table::bof() const
{
    return d->db ? d->bof : true;
}

int Table::recNo() const
{
    // The number is the record's place among all records, counting from 1, not among the visible
    // ones. With all {2, 5, 8} and the filter showing {5, 8}, the record with Q_ID 8 is number 3.
    // It is 0 while inserting or when there is no current record.
    if (!d->db || d->state == Insert || d->pos < 0 || d->pos >= int(d->vis.size()))
        return 0;
    const qint64 id = d->vis[size_t(d->pos)];
    return int(std::lower_bound(d->all.begin(), d->all.end(), id) - d->all.begin()) + 1;
}

void Table::setRecNo(int recordNumber)
{
    d->checkOpen();
    d->checkBrowseMode();
    if (recordNumber < 1 || recordNumber > int(d->all.size()))
        throw AppError(QStringLiteral("Table file %1 has no record number %2 (it holds %3 records)")
                           .arg(d->name)
                           .arg(recordNumber)
                           .arg(d->all.size()));
    // The number counts over all records, so it can name a record that the filter hides; such a
    // record cannot become current.
    const qint64 id = d->all[size_t(recordNumber - 1)];
    const auto it = std::lower_bound(d->vis.begin(), d->vis.end(), id);
    if (it == d->vis.end() || *it != id)
        throw AppError(
            QStringLiteral("Record number %1 of table file %2 is hidden by the filter %3")
                .arg(recordNumber)
                .arg(d->name, d->filterText));
    d->moveTo(int(it - d->vis.begin()));
}

bool Table::findKey(qint64 qid)
{
    d->checkOpen();
    d->checkBrowseMode();
    // Only visible ids are searched. A hidden or unknown Q_ID returns false and leaves the table
    // where it was.
    const auto it = std::lower_bound(d->vis.begin(), d->vis.end(), qid);
    if (it == d->vis.end() || *it != qid)
        return false;
    d->moveTo(int(it - d->vis.begin()));
    return true;
}

void Table::refresh()
{
    d->checkOpen();
    d->checkBrowseMode();
    // Reads the file again and keeps the current record when it is still visible, so inserts and
    // deletes made by other programs show up.
    const qint64 keep = d->pos >= 0 ? d->vis[size_t(d->pos)] : 0;
    d->reload(keep);
    d->notify();
}

std::vector<qint64> Table::keys() const
{
    // A copy of the visible Q_IDs in ascending order.
    return d->vis;
}

QVariant Table::value(const QString& field) const
{
    d->checkOpen();
    // An unknown field name throws rather than giving a null.
    return d->variantAt(d->fieldIndex(field));
}

qint64 Table::asInteger(const QString& field) const
{
    d->checkOpen();
    const int idx = d->fieldIndex(field);
    const Private::Source s = d->locate(idx);
    // A cell read from the file is converted directly, without building a QVariant.
    if (s.c) {
        switch (s.c->type) {
        case SQLITE_INTEGER:
            return s.c->i;
        case SQLITE_FLOAT:
            return qint64(s.c->f);
        case SQLITE_TEXT:
            return textToInteger(QString::fromUtf8(s.b->arena.data() + s.c->off, s.c->len));
        default:
            return 0;
        }
    }
    return s.v ? variantToInteger(*s.v) : 0;
}

QString Table::asString(const QString& field) const
{
    d->checkOpen();
    const int idx = d->fieldIndex(field);
    const Private::Source s = d->locate(idx);
    if (s.c) {
        switch (s.c->type) {
        case SQLITE_TEXT:
            return QString::fromUtf8(s.b->arena.data() + s.c->off, s.c->len);
        case SQLITE_NULL:
            return {};
        default:
            return cellToVariant(*s.c, *s.b, Kind::Text).toString();
        }
    }
    if (!s.v || !s.v->isValid())
        return {};
    // A Boolean field held in memory reads "True" or "False". A cell read from the file reads as
    // its stored text or number.
    if (QuestionFields::kind(idx) == Kind::Boolean)
        return s.v->toBool() ? QStringLiteral("True") : QStringLiteral("False");
    return s.v->toString();
}

bool Table::asBoolean(const QString& field) const
{
    d->checkOpen();
    const int idx = d->fieldIndex(field);
    const Private::Source s = d->locate(idx);
    if (s.c) {
        if (s.c->type == SQLITE_INTEGER)
            return s.c->i != 0;
        return cellToVariant(*s.c, *s.b, Kind::Boolean).toBool();
    }
    if (!s.v || !s.v->isValid())
        return false;
    // A text follows the same rule as cellToVariant: a non-zero leading number or "true" in any
    // letter case.
    if (s.v->typeId() == QMetaType::QString)
        return textToInteger(s.v->toString()) != 0
            || s.v->toString().trimmed().compare(QLatin1String("true"), Qt::CaseInsensitive) == 0;
    return s.v->toBool();
}

bool Table::isNull(const QString& field) const
{
    d->checkOpen();
    const int idx = d->fieldIndex(field);
    const Private::Source s = d->locate(idx);
    // A record missing from the file counts as null too.
    if (s.c)
        return s.c->type == SQLITE_NULL;
    return !s.v || !s.v->isValid();
}

void Table::setValue(const QString& field, const QVariant& value)
{
    d->checkOpen();
    const int idx = d->fieldIndex(field);
    const QString& canonical = canonicalName(idx);
    // Writes go only to the edit buffer; the file changes at post.
    if (!isEditState(d->state))
        throw AppError(
            QStringLiteral("Table file %1 is not being edited: field %2 cannot be written")
                .arg(d->name, canonical));
    // Q_ID is assigned by the engine on insert and is the record's key, so it cannot be set.
    if (idx == QuestionFields::Q_ID)
        throw AppError(
            QStringLiteral("Field Q_ID of table file %1 is given by the table and cannot be "
                           "written")
                .arg(d->name));
    const Kind kind = QuestionFields::kind(idx);
    const int type = value.typeId();
    // The usual case: the value already has the field's own type.
    if ((kind == Kind::Text && type == QMetaType::QString)
        || (kind == Kind::Integer && type == QMetaType::LongLong)
        || (kind == Kind::Boolean && type == QMetaType::Bool)) {
        d->buf[size_t(idx)] = value;
        d->modified.set(size_t(idx));
        // The canonical name is sent whatever letter case the caller used.
        d->notify(canonical);
        return;
    }
    QVariant stored;
    if (value.isValid()) {
        switch (kind) {
        case Kind::Integer: {
            bool ok = true;
            qlonglong n = 0;
            // For an Integer field a text must be a whole number after trimming: " 42 " gives 42,
            // while "" or "4x" throws. true and false give 1 and 0.
            if (value.typeId() == QMetaType::QString) {
                const QString text = value.toString().trimmed();
                if (!text.isEmpty())
                    n = text.toLongLong(&ok);
                else
                    ok = false;
            } else if (value.typeId() == QMetaType::Bool) {
                n = value.toBool() ? 1 : 0;
            } else {
                // Any other type goes through QVariant's conversion, and a value it cannot convert
                // throws.
                n = value.toLongLong(&ok);
            }
            if (!ok)
                throw AppError(QStringLiteral("\"%1\" is not a valid whole number for field %2")
                                   .arg(value.toString(), canonical));
            stored = QVariant(n);
            break;
        }
        case Kind::Boolean:
            // For a Boolean field a text is true when it reads "true" or has a non-zero leading
            // number, the same rule used for stored texts.
            if (value.typeId() == QMetaType::QString) {
                const QString text = value.toString().trimmed();
                stored = QVariant(text.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0
                    || textToInteger(text) != 0);
            } else {
                stored = QVariant(value.toBool());
            }
            break;
        case Kind::Text:
            stored = QVariant(value.toString());
            break;
        }
    }
    // An invalid value stays invalid and is later written as NULL.
    d->buf[size_t(idx)] = std::move(stored);
    d->modified.set(size_t(idx));
    d->notify(canonical);
}

void Table::setNull(const QString& field)
{
    setValue(field, QVariant());
}

void Table::append()
{
    d->checkOpen();
    d->checkBrowseMode();
    // The buffer starts with every field empty, and any field not set is inserted as NULL.
    d->posBeforeInsert = d->pos;
    d->buf = {};
    d->modified.reset();
    d->bof = d->eof = false;
    d->setState(Insert);
    d->notify();
}

void Table::insert()
{
    // Records stay in Q_ID order, so a new record always takes its place at the end.
    append();
}

void Table::edit()
{
    d->checkOpen();
    if (isEditState(d->state))
        return;
    // An empty table has no record to edit, so a new record is started instead.
    if (d->vis.empty()) {
        append();
        return;
    }
    // All fields of the record are read at once for the edit buffer.
    if (!(d->postedId != 0 && d->vis[size_t(d->pos)] == d->postedId)) {
        // The block read fills every field, so the buffer below needs no reads field by field. A
        // record just posted already holds all its fields in memory.
        std::bitset<FieldCount> all;
        all.set();
        d->readColumns(d->blockFor(d->pos), all);
    }
    // The buffer copies the current values and modified is cleared, so post writes only the fields
    // set after this.
    for (int f = 0; f < FieldCount; ++f)
        d->buf[size_t(f)] = d->variantAt(f);
    d->modified.reset();
    d->setState(Edit);
}

void Table::post()
{
    d->checkOpen();
    if (!isEditState(d->state))
        return;
    sqlite3* db = d->db;
    // A new record is inserted with every field but Q_ID, unset ones as NULL.
    if (d->state == Insert) {
        sqlite3_stmt* st = d->insertStmt;
        sqlite3_reset(st);
        std::bitset<FieldCount> fields;
        fields.set();
        fields.reset(QuestionFields::Q_ID);
        d->bindRow(st, 1, fields);
        const int rc = sqlite3_step(st);
        sqlite3_reset(st);
        if (rc != SQLITE_DONE)
            d->afterWriteFailure(rc);
        const qint64 id = sqlite3_last_insert_rowid(db);
        d->buf[QuestionFields::Q_ID] = QVariant(qlonglong(id));
        d->dropCache();
        d->all.insert(std::lower_bound(d->all.begin(), d->all.end(), id), id);
        // A new record that the filter hides goes into all but not into vis.
        if (d->filterMatches(d->buf)) {
            const auto at = d->vis.insert(std::lower_bound(d->vis.begin(), d->vis.end(), id), id);
            d->pos = int(at - d->vis.begin());
            d->postedId = id;
            // Swapping moves the buffer into postedRow without a copy; backToBrowse then clears
            // the old row, which is now in buf.
            std::swap(d->postedRow, d->buf);
        } else {
            // The new record is hidden by the filter: go back to where the table was.
            d->pos = std::min(d->posBeforeInsert, int(d->vis.size()) - 1);
            if (d->pos < 0 && !d->vis.empty())
                d->pos = 0;
        }
    } else {
        const qint64 id = d->vis[size_t(d->pos)];
        // Only modified fields are written, and with none the file is left alone.
        if (d->modified.any()) {
            QByteArray sql = "UPDATE questions SET ";
            bool firstCol = true;
            for (int f = 0; f < FieldCount; ++f) {
                if (!d->modified.test(size_t(f)))
                    continue;
                if (!firstCol)
                    sql += ", ";
                firstCol = false;
                // With Q_TEXT and A1 modified this gives "UPDATE questions SET Q_TEXT = ?, A1 = ?
                // WHERE Q_ID = ?". Q_TEXT is bound as 1, A1 as 2 and the id as 3.
                sql += QByteArray(QuestionFields::name(f)) + " = ?";
            }
            sql += " WHERE Q_ID = ?";
            Statement st;
            int rc = sqlite3_prepare_v2(db, sql.constData(), -1, &st.s, nullptr);
            if (rc != SQLITE_OK)
                d->fail(rc);
            d->bindRow(st.s, 1, d->modified);
            sqlite3_bind_int64(st.s, int(d->modified.count()) + 1, id);
            rc = sqlite3_step(st.s);
            if (rc != SQLITE_DONE)
                d->afterWriteFailure(rc);
            // No changed row means the record is no longer in the file.
            if (sqlite3_changes(db) == 0)
                throw AppError(
                    QStringLiteral("The record with Q_ID %1 in table file %2 was deleted by "
                                   "another program")
                        .arg(id)
                        .arg(d->name));
        }
        d->dropCache();
        // The edited record is checked against the filter with its new values.
        if (d->filterMatches(d->buf)) {
            d->postedId = id;
            std::swap(d->postedRow, d->buf);
        } else {
            // The changed record no longer passes the filter: the next one becomes current.
            d->dropVisibleAtCurrent();
        }
    }
    d->backToBrowse();
}

void Table::cancel()
{
    if (!d->db || !isEditState(d->state))
        return;
    // Cancelling an insert returns to the record that was current before append, or to the nearest
    // one if records have gone since. Cancelling an edit stays on its record.
    if (d->state == Insert) {
        d->pos = std::min(d->posBeforeInsert, int(d->vis.size()) - 1);
        if (d->pos < 0 && !d->vis.empty())
            d->pos = 0;
    }
    d->backToBrowse();
}

void Table::remove()
{
    d->checkOpen();
    // Deleting a record that is still being inserted just discards it.
    if (d->state == Insert) {
        cancel();
        return;
    }
    if (d->vis.empty() || d->pos < 0)
        throw AppError(QStringLiteral("Table file %1 has no record to delete").arg(d->name));
    const qint64 id = d->vis[size_t(d->pos)];
    Statement st;
    int rc = sqlite3_prepare_v2(d->db, "DELETE FROM questions WHERE Q_ID = ?", -1, &st.s, nullptr);
    if (rc != SQLITE_OK)
        d->fail(rc);
    sqlite3_bind_int64(st.s, 1, id);
    rc = sqlite3_step(st.s);
    if (rc != SQLITE_DONE)
        d->afterWriteFailure(rc);
    d->dropCache();
    // The id is present in all, since it came from vis.
    d->all.erase(std::lower_bound(d->all.begin(), d->all.end(), id));
    d->dropVisibleAtCurrent();
    d->backToBrowse();
}

void Table::emptyTable(FreedSpace freed)
{
    // Only a table set for exclusive use can be emptied, whether open or closed.
    if (!d->exclusive)
        throw AppError(
            QStringLiteral("Table file %1 can only be emptied while it is in exclusive use")
                .arg(d->name));
    // Deleting the sequence row restarts the AUTOINCREMENT numbering, so the next new record gets
    // Q_ID 1 again.
    static const char* const sql = "DELETE FROM questions;"
                                   "DELETE FROM sqlite_sequence WHERE name = 'questions';";
    // The engine overwrites every page it frees; told to keep them as they are, it does not for
    // this one emptying, which for a large table is several times faster.
    const bool keep = freed == FreedSpace::Keep;
    if (!d->db) {
        // A closed table is emptied through a connection of its own.
        d->path = QDir(TableDir::path()).absoluteFilePath(d->name);
        sqlite3* conn = nullptr;
        try {
            // connect(true) takes the exclusive lock, so emptying fails if another program holds
            // the file.
            conn = d->connect(true);
            if (keep)
                execOrFail(conn, "PRAGMA secure_delete = 0", d->path);
            execOrFail(conn, sql, d->path);
        } catch (...) {
            sqlite3_close(conn);
            d->path.clear();
            throw;
        }
        sqlite3_close(conn);
        d->path.clear();
        return;
    }
    // An edit in progress is dropped without posting, since its record is about to go.
    if (isEditState(d->state))
        d->dropEdit();
    // The current secure_delete setting is read first so that it can be put back after emptying.
    const QByteArray overwrite = keep ? "PRAGMA secure_delete = "
            + QByteArray::number(queryText(d->db, "PRAGMA secure_delete").toInt())
                                      : QByteArray();
    if (keep)
        exec(d->db, "PRAGMA secure_delete = 0");
    const int rc = exec(d->db, sql);
    if (keep)
        exec(d->db, overwrite.constData());
    // The setting is restored before any failure is reported.
    if (rc != SQLITE_OK)
        d->afterWriteFailure(rc);
    d->dropCache();
    d->all.clear();
    d->vis.clear();
    d->pos = -1;
    d->bof = d->eof = true;
    d->notify();
}

void Table::beginTransaction()
{
    d->checkOpen();
    if (d->inTransaction)
        throw AppError(
            QStringLiteral("A transaction is already running on table file %1").arg(d->name));
    // IMMEDIATE takes the write lock at once, so a busy file fails here rather than at the first
    // write.
    const int rc = exec(d->db, "BEGIN IMMEDIATE");
    if (rc != SQLITE_OK)
        d->fail(rc);
    d->inTransaction = true;
}

void Table::commit()
{
    d->checkOpen();
    if (!d->inTransaction)
        throw AppError(QStringLiteral("No transaction is running on table file %1").arg(d->name));
    const int rc = exec(d->db, "COMMIT");
    // afterWriteFailure throws, and it clears inTransaction only when the engine has already ended
    // the transaction.
    if (rc != SQLITE_OK)
        d->afterWriteFailure(rc);
    d->inTransaction = false;
}

void Table::rollback()
{
    d->checkOpen();
    if (!d->inTransaction)
        throw AppError(QStringLiteral("No transaction is running on table file %1").arg(d->name));
    // A pending edit is dropped, not posted, since the transaction's writes are being undone.
    if (isEditState(d->state))
        d->dropEdit();
    const qint64 keep = d->pos >= 0 ? d->vis[size_t(d->pos)] : 0;
    const int rc = exec(d->db, "ROLLBACK");
    // Cleared even when the rollback itself fails.
    d->inTransaction = false;
    if (rc != SQLITE_OK)
        d->fail(rc);
    // Records inserted or deleted in the transaction come and go again through the reload, and the
    // current record is kept where it still exists.
    d->reload(keep);
    d->notify();
}

Table::Bookmark Table::bookmark() const
{
    // A bookmark is the Q_ID of the current record, or 0 when there is none. It finds the record
    // again after reloads and filter changes for as long as the record stays visible.
    if (!d->db || d->pos < 0 || d->pos >= int(d->vis.size()))
        return 0;
    return d->vis[size_t(d->pos)];
}

void Table::gotoBookmark(Bookmark mark)
{
    d->checkOpen();
    // A zero bookmark, as an empty table gives, is ignored.
    if (mark == 0)
        return;
    d->checkBrowseMode();
    const auto it = std::lower_bound(d->vis.begin(), d->vis.end(), mark);
    if (it == d->vis.end() || *it != mark)
        throw AppError(
            QStringLiteral("The bookmarked record (Q_ID %1) is no longer in table file %2")
                .arg(mark)
                .arg(d->name));
    d->moveTo(int(it - d->vis.begin()));
}

void Table::freeBookmark(Bookmark)
{
    // Bookmarks are plain keys: nothing to release.
}

void Table::disableControls()
{
    // Calls nest; dataChanged is held back until an equal number of enableControls calls.
    ++d->holdCount;
}

void Table::enableControls()
{
    // Extra calls are ignored, so the count never goes below zero.
    if (d->holdCount == 0)
        return;
    // One general notification stands for all the ones held back, since the links cannot know
    // which fields changed.
    if (--d->holdCount == 0)
        Q_EMIT dataChanged(QString());
}

bool Table::controlsDisabled() const
{
    return d->holdCount > 0;
}
