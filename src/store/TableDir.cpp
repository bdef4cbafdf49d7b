/*
 * Decides the folder the question tables are opened from and, when that is the user's data folder,
 * fills it from the shipped files. path() answers a test override first, then the deployment
 * choice, which is read once per program folder, and in the user folder it runs prepareUserFolder
 * once per run. Preparation copies missing scratch tables and compares a SHA-256 of the shipped
 * bank with a stamp file kept beside the user's bank. When they differ, a new bank is built from
 * the shipped one, the user's notes are carried into it, and it is renamed over the old bank.
 * Copies go through temporary names and a rename, so a half-written file never bears a table's
 * name.
 */
#include "TableDir.h"

#include "AppError.h"
#include "ProgramDir.h"
#include "Table.h"

#include <QCryptographicHash>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSettings>
#include <QStandardPaths>

#include <cstdio>

namespace {

// While non-empty, path() returns this folder, and neither the deployment settings nor the
// preparation are consulted.
QString g_override;
// Set only after prepareUserFolder returns, so a preparation that threw is tried again on the next
// path() call.
bool g_prepared = false;

const char* const BankName = "korvane.DAT";
// These scratch tables are copied only when missing; unlike the bank, a newer shipped copy never
// replaces them.
const char* const ScratchNames[] = { "ces.DAT", "korvaneusr.DAT" };
// Beside the user's bank: the hash of the shipped bank it was made from.
const char* const StampSuffix = ".shipped";

// The containing folder in the platform's separators, used only in error messages.
QString nativeDir(const QString& path)
{
    return QDir::toNativeSeparators(QFileInfo(path).absolutePath());
}

QString fileHash(const QString& path)
{
    // Throws AppError when the file cannot be opened, before anything is hashed.
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        throw AppError(QStringLiteral("Table file %1 in %2 cannot be read (%3)")
                           .arg(QFileInfo(path).fileName(), nativeDir(path), f.errorString()));
    QCryptographicHash hash(QCryptographicHash::Sha256);
    // Hashes the file as a stream, so the bank need not fit in memory; the result is 64 lowercase
    // hexadecimal characters.
    hash.addData(&f);
    return QString::fromLatin1(hash.result().toHex());
}

QString readStamp(const QString& path)
{
    // A missing or unreadable stamp reads as empty, which never equals a 64-character hash, so the
    // bank is then rebuilt as if the shipped one had changed.
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return QString::fromLatin1(f.readAll()).trimmed();
}

void writeStamp(const QString& path, const QString& hash)
{
    QFile f(path);
    // Truncates any earlier stamp; throws when the file cannot be opened or the write reports an
    // error.
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate) || f.write(hash.toLatin1()) < 0)
        throw AppError(QStringLiteral("File %1 in %2 cannot be written (%3)")
                           .arg(QFileInfo(path).fileName(), nativeDir(path), f.errorString()));
}

// Copies a shipped file into the user's folder through a temporary name, so that a copy cut short
// never looks like a table.
void copyIn(const QString& from, const QString& to)
{
    // The partial name is in the target's own folder, so the final rename stays within one file
    // system.
    const QString partial = to + QStringLiteral(".partial");
    // A leftover from an interrupted copy is removed first, because QFile::copy does not overwrite
    // an existing file.
    QFile::remove(partial);
    if (!QFile::copy(from, partial))
        throw AppError(QStringLiteral("Table file %1 cannot be copied from %2 to %3")
                           .arg(QFileInfo(from).fileName(), nativeDir(from), nativeDir(to)));
    // The shipped file may be read-only; the user's copy is written to.
    QFile::setPermissions(partial, QFile::ReadOwner | QFile::WriteOwner);
    if (std::rename(QFile::encodeName(partial).constData(), QFile::encodeName(to).constData())
        != 0) {
        // A partial copy that could not be renamed is removed, so no stray file stays beside the
        // tables.
        QFile::remove(partial);
        throw AppError(QStringLiteral("Table file %1 in %2 cannot be written")
                           .arg(QFileInfo(to).fileName(), nativeDir(to)));
    }
}

// Writes the notes of the user's bank into the new bank, record by record, by Q_ID.
void carryNotes(const QString& oldBank, const QString& newBank)
{
    // Both tables are opened by full path with the session's password, and the old bank is walked
    // in Q_ID order.
    Table from;
    from.setTableName(oldBank);
    from.open();
    Table to;
    to.setTableName(newBank);
    to.open();
    // All note writes share one transaction: they are fast, and on failure the rollback leaves the
    // new bank with none of the notes.
    to.beginTransaction();
    try {
        for (from.first(); !from.eof(); from.next()) {
            const QString note = from.asString(QStringLiteral("U_MEMO"));
            if (note.isEmpty())
                continue;
            // bookmark() is the current record's Q_ID, so the same question is looked up in the
            // new bank.
            if (!to.findKey(from.bookmark()))
                continue; // the question is no longer shipped; its note goes with the old copy
            // setValue needs Edit state, so each record is put into it first and posted before the
            // loop moves on.
            to.edit();
            to.setValue(QStringLiteral("U_MEMO"), note);
            to.post();
        }
        to.commit();
    } catch (...) {
        // The error goes on to replaceBank, which deletes the new files.
        to.rollback();
        throw;
    }
}

void replaceBank(const QString& shipped, const QString& userBank)
{
    // The new bank is built under a separate name, so the user's copy stays untouched until the
    // final rename.
    const QString fresh = userBank + QStringLiteral(".new");
    // Clears a ".new" bank and its -wal and -shm journals left by an interrupted attempt, so the
    // fresh copy is not opened together with old journals.
    for (const char* suffix : { "", "-wal", "-shm" })
        QFile::remove(fresh + QLatin1String(suffix));
    copyIn(shipped, fresh);
    try {
        carryNotes(userBank, fresh);
    } catch (...) {
        // Only the new files are removed. The user's bank stays as it was, and because the error
        // passes through prepareUserFolder before the stamp is written, the next run tries the
        // replacement again.
        for (const char* suffix : { "", "-wal", "-shm" })
            QFile::remove(fresh + QLatin1String(suffix));
        throw;
    }
    // Both tables are closed, so their journals are folded in; the new bank takes the old one's
    // place in one step.
    if (std::rename(QFile::encodeName(fresh).constData(), QFile::encodeName(userBank).constData())
        != 0)
        throw AppError(QStringLiteral("Table file %1 in %2 cannot be replaced")
                           .arg(QFileInfo(userBank).fileName(), nativeDir(userBank)));
    // These journals belonged to the file that was just replaced and are removed, so they are not
    // opened with the new bank.
    for (const char* suffix : { "-wal", "-shm" })
        QFile::remove(userBank + QLatin1String(suffix));
}

bool readDeployment()
{
    // Data/Tables in the settings file decides when it reads "user" or "program", in any letter
    // case; any other value, or no file, falls through to the folder test below.
    const QString ini = QDir(ProgramDir::path()).filePath(QStringLiteral("korvane.ini"));
    if (QFileInfo(ini).isFile()) {
        const QSettings settings(ini, QSettings::IniFormat);
        const QString where = settings.value(QStringLiteral("Data/Tables")).toString();
        if (where.compare(QLatin1String("user"), Qt::CaseInsensitive) == 0)
            return true;
        if (where.compare(QLatin1String("program"), Qt::CaseInsensitive) == 0)
            return false;
    }
    // Without a word from the deployment: a program folder the user cannot write to.
    return !QFileInfo(ProgramDir::path()).isWritable();
}

// Read once per program folder: every table open asks.
bool deploymentWantsUserFolder()
{
    // The answer is cached per program folder, so a different ProgramDir::path() reads the
    // settings again. An empty folder path is never taken as cached.
    static QString cachedFor;
    static bool cached = false;
    const QString dir = ProgramDir::path();
    if (cachedFor != dir || cachedFor.isEmpty()) {
        cached = readDeployment();
        cachedFor = dir;
    }
    return cached;
}

QString userFolder()
{
    return QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
}

} // namespace

namespace TableDir {

bool inUserFolder()
{
    // A test override always wins, so this is false whenever one is set.
    return g_override.isEmpty() && deploymentWantsUserFolder();
}

QString path()
{
    if (!g_override.isEmpty())
        return g_override;
    // Outside the user folder, tables are opened from the current working directory, the same
    // place a bare name opens from in Table.
    if (!deploymentWantsUserFolder())
        return QDir::currentPath();
    const QString dir = userFolder();
    // The first call in a run prepares the folder and may throw. Later calls return it without
    // hashing or copying.
    if (!g_prepared) {
        prepareUserFolder(ProgramDir::path(), dir);
        g_prepared = true;
    }
    return dir;
}

void setOverride(const QString& dir)
{
    g_override = dir;
}

void prepareUserFolder(const QString& shippedDir, const QString& userDir)
{
    // mkpath also succeeds when the folder already exists, so this throws only when it cannot be
    // made.
    if (!QDir().mkpath(userDir))
        throw AppError(QStringLiteral("The folder %1 for the question tables cannot be made")
                           .arg(QDir::toNativeSeparators(userDir)));
    const QDir shipped(shippedDir);
    const QDir user(userDir);
    for (const char* name : ScratchNames) {
        const QString target = user.filePath(QLatin1String(name));
        if (!QFileInfo::exists(target))
            copyIn(shipped.filePath(QLatin1String(name)), target);
    }
    const QString shippedBank = shipped.filePath(QLatin1String(BankName));
    const QString userBank = user.filePath(QLatin1String(BankName));
    const QString stamp = userBank + QLatin1String(StampSuffix);
    // The shipped bank is hashed even for a first copy, so the stamp records exactly which shipped
    // bank the user's copy came from.
    const QString hash = fileHash(shippedBank);
    // There are three cases. With no user bank, it is copied and stamped. With a stamp that
    // differs from the hash, the bank is rebuilt with the notes carried over. With a matching
    // stamp, nothing is done; for example, an update that ships a changed bank gives a new hash
    // and so triggers a rebuild.
    if (!QFileInfo::exists(userBank)) {
        copyIn(shippedBank, userBank);
        writeStamp(stamp, hash);
    } else if (readStamp(stamp) != hash) {
        replaceBank(shippedBank, userBank);
        writeStamp(stamp, hash);
    }
}

QString setAside(const QString& filePath)
{
    const QString stamp
        = QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd-HHmmss"));
    // The name grows a counter when another damaged copy was set aside in the same second, giving
    // <name>.damaged-<stamp>, then <name>.damaged-<stamp>-2, -3 and so on.
    QString target = filePath + QStringLiteral(".damaged-") + stamp;
    for (int n = 2; QFileInfo::exists(target); ++n)
        target = filePath + QStringLiteral(".damaged-%1-%2").arg(stamp).arg(n);
    if (!QFile::rename(filePath, target))
        throw AppError(QStringLiteral("Table file %1 in %2 is damaged and cannot be set aside")
                           .arg(QFileInfo(filePath).fileName(), nativeDir(filePath)));
    // Each journal keeps its -wal or -shm suffix after the new name, so the set-aside file and its
    // journals still pair. These renames are attempted without checking their result.
    for (const char* suffix : { "-wal", "-shm" }) {
        const QString journal = filePath + QLatin1String(suffix);
        if (QFileInfo::exists(journal))
            QFile::rename(journal, target + QLatin1String(suffix));
    }
    return target;
}

} // namespace TableDir
