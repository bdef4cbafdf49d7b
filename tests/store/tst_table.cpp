/*
 * Exercises Table, a record cursor over the questions table of an SQLCipher-encrypted SQLite file,
 * together with TableSession, which holds passwords, the lock retry and a counter of key
 * derivations. Each test runs in a fresh temporary directory that is also the working directory.
 * It builds files with makeTable and drives Table through opening, navigation, filters, edit,
 * insert, post and cancel, transactions, emptying and bookmarks, watching dataChanged and
 * stateChanged through QSignalSpy. Tests that need a second process run this same executable again
 * with a --child- argument and the password on stdin, and main sends such runs to runChild instead
 * of the test runner.
 */
#include "TestSupport.h"

#include "store/AppError.h"
#include "store/Table.h"
#include "store/TableSession.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

#include <sqlite3.h>
#include <sys/resource.h>

#include <csignal>
#include <iostream>
#include <string>

namespace {

// Every file made here uses this password unless a test passes another. m_session and every Child
// know only this one, so a file made with any other password fails to open for them.
const QString TestPassword = QStringLiteral("T3st#Pass-word");

// Exam number and section written into Q_EXAM_N and Q_SECT for one record.
struct Rec {
    int exam;
    int sect;
};

// Makes a table file holding one record per entry, texts "Question <n>" in order.
void makeTable(
    const QString& path, const QList<Rec>& records, const QString& password = TestPassword)
{
    // createFile refuses a path that already exists, so the path must be new. The appends sit
    // inside one transaction that is committed at the end. Keys on a new file are handed out from
    // 1 in order, so record n gets Q_ID n and the text "Question n"; the later tests rely on this.
    Table::createFile(path, password);
    TableSession session;
    session.addPassword(password);
    Table t;
    t.setSession(&session);
    t.setTableName(path);
    t.open();
    t.beginTransaction();
    int n = 0;
    for (const Rec& r : records) {
        ++n;
        t.append();
        t.setValue(QStringLiteral("Q_EXAM_N"), r.exam);
        t.setValue(QStringLiteral("Q_SECT"), r.sect);
        t.setValue(QStringLiteral("Q_TEXT"), QStringLiteral("Question %1").arg(n));
        t.post();
    }
    t.commit();
    t.close();
}

// Every record goes into section 1; only the exam number varies.
QList<Rec> exams(const QList<int>& examNumbers)
{
    QList<Rec> out;
    for (int e : examNumbers)
        out.append({ e, 1 });
    return out;
}

// Returns the text of the AppError thrown by f, or an empty string if f returns normally. Other
// exception types pass through. Callers test the result with contains(), so a call that does not
// throw fails those checks.
QString errorOf(const std::function<void()>& f)
{
    try {
        f();
    } catch (const AppError& e) {
        return e.text();
    }
    return {};
}

// A file that cannot be opened, such as a missing one, reads as an empty array, so
// before-and-after comparisons also hold for files that do not exist.
QByteArray fileBytes(const QString& path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return f.readAll();
}

// ---- the test program re-invoked as a second process ----------------------------------------

int runChild(const QString& mode, const QString& path)
{
    std::string password;
    std::getline(std::cin, password);
    TableSession session;
    session.addPassword(QString::fromStdString(password));
    session.setLockRetry(3, 100);
    Table t;
    t.setSession(&session);
    t.setTableName(path);
    auto say = [](const QString& text) { std::cout << text.toStdString() << std::endl; };
    try {
        // Opens the table with exclusive use, reports "ready", then blocks on stdin until the
        // parent writes a line, keeping the lock the whole time.
        if (mode == QLatin1String("--child-hold-exclusive")) {
            t.setExclusive(true);
            t.open();
            say(QStringLiteral("ready"));
            std::string line;
            std::getline(std::cin, line);
            t.close();
            return 0;
        }
        // Prints the record count, so the parent can tell both that a shared open worked and what
        // it saw.
        if (mode == QLatin1String("--child-open")) {
            t.open();
            say(QStringLiteral("opened %1").arg(t.recordCount()));
            return 0;
        }
        // Writes "Written by the child i" records and reports "ready" after the 300th post; the
        // parent kills it after that line. In transaction mode nothing has been committed when the
        // kill lands. In post mode every post before the kill was a write of its own.
        if (mode == QLatin1String("--child-write-transaction")
            || mode == QLatin1String("--child-write-posts")) {
            t.open();
            const bool inTransaction = mode == QLatin1String("--child-write-transaction");
            if (inTransaction)
                t.beginTransaction();
            for (int i = 1; i <= 200000; ++i) {
                t.append();
                t.setValue(
                    QStringLiteral("Q_TEXT"), QStringLiteral("Written by the child %1").arg(i));
                t.setValue(QStringLiteral("Q_EXAM_N"), 5);
                t.post();
                if (i == 300)
                    say(QStringLiteral("ready"));
            }
            return 0;
        }
        if (mode == QLatin1String("--child-fill")) {
            t.open();
            // Writes beyond this size fail as they would on a full disk.
            std::signal(SIGXFSZ, SIG_IGN);
            // The soft and hard limits are both set to 512 KiB. SIGXFSZ, whose default action ends
            // the process, is ignored above, so an oversized write fails with an error instead.
            struct rlimit limit;
            limit.rlim_cur = limit.rlim_max = 512 * 1024;
            setrlimit(RLIMIT_FSIZE, &limit);
            // Texts of 4000 characters over 100000 records go far past the limit, so "no error" is
            // printed only if no write ever fails.
            const QString big(4000, QLatin1Char('x'));
            for (int i = 0; i < 100000; ++i) {
                t.append();
                t.setValue(QStringLiteral("Q_TEXT"), big);
                t.post();
            }
            say(QStringLiteral("no error"));
            return 0;
        }
    } catch (const AppError& e) {
        say(QStringLiteral("error: ") + e.text());
        return 0;
    }
    return 2;
}

// A second process running this test program in one of the modes above.
class Child {
public:
    Child(const QString& mode, const QString& path)
    {
        m_process.setProgram(QCoreApplication::applicationFilePath());
        m_process.setArguments({ mode, path });
        m_process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        m_process.start();
        m_process.waitForStarted();
        m_process.write((TestPassword + QLatin1Char('\n')).toUtf8());
    }
    // Kills a child that is still running, so a test that fails midway leaves no process behind
    // holding a lock on the file.
    ~Child()
    {
        if (m_process.state() != QProcess::NotRunning) {
            m_process.kill();
            m_process.waitForFinished();
        }
    }
    // Waits up to timeoutMs for a complete line, polling every 100 ms. It stops early once the
    // process has exited with no whole line left. It returns the trimmed line, or an empty string
    // on timeout or exit.
    QString readLine(int timeoutMs = 30000)
    {
        QElapsedTimer timer;
        timer.start();
        while (!m_process.canReadLine() && timer.elapsed() < timeoutMs) {
            if (!m_process.waitForReadyRead(100) && m_process.state() == QProcess::NotRunning
                && !m_process.canReadLine())
                break;
        }
        return QString::fromUtf8(m_process.readLine()).trimmed();
    }
    void write(const QByteArray& text) { m_process.write(text); }
    void kill()
    {
        m_process.kill();
        m_process.waitForFinished();
    }
    // Returns true only if the child exits within 30 seconds.
    bool finish() { return m_process.waitForFinished(30000); }

private:
    QProcess m_process;
};

} // namespace

// The question table: records, record numbers, filters, editing, notifications and failures,
// all on real files.
class TableTest : public QObject {
    Q_OBJECT

private:
    // A new directory is made in init() and removed in cleanup(), so no test sees another test's
    // files.
    std::unique_ptr<QTemporaryDir> m_dir;
    // Working directory from before the tests, put back in cleanup().
    QString m_oldCwd;
    // Shared by the tables that prepare() sets up. It holds only TestPassword.
    TableSession m_session;

    // Absolute path inside the test directory, used for building and inspecting files. Tables
    // themselves get bare names.
    QString path(const QString& name) const { return m_dir->filePath(name); }
    // The bare name is resolved against the working directory when the table is opened, not here.
    void prepare(Table& t, const QString& name)
    {
        t.setSession(&m_session);
        t.setTableName(name);
    }

private Q_SLOTS:
    void initTestCase()
    {
        TestSupport::initTestEnvironment();
        m_oldCwd = QDir::currentPath();
        m_session.addPassword(TestPassword);
    }

    // Making the temporary directory the working directory lets the bare table names refer to
    // files in it.
    void init()
    {
        m_dir = std::make_unique<QTemporaryDir>();
        QVERIFY(m_dir->isValid());
        QDir::setCurrent(m_dir->path());
    }

    void cleanup()
    {
        QDir::setCurrent(m_oldCwd);
        m_dir.reset();
    }

    // stateChanged fires only on a real change of state, so a second open or a second close adds
    // no signal. Reading a field of a closed table raises a "not open" error.
    void openCloseAndState()
    {
        makeTable(path(QStringLiteral("ces.DAT")), exams({ 1, 2 }));
        Table t;
        prepare(t, QStringLiteral("ces.DAT"));
        QSignalSpy states(&t, &Table::stateChanged);
        QVERIFY(!t.isOpen());
        QCOMPARE(t.state(), Table::Inactive);
        t.open();
        QVERIFY(t.isOpen());
        QCOMPARE(t.state(), Table::Browse);
        QCOMPARE(t.recordCount(), 2);
        QCOMPARE(t.recNo(), 1);
        QCOMPARE(t.filePath(), path(QStringLiteral("ces.DAT")));
        QCOMPARE(states.count(), 1);
        t.next();
        t.open(); // opening an open table does nothing: the record stays
        QCOMPARE(t.recNo(), 2);
        QCOMPARE(states.count(), 1);
        t.close();
        QVERIFY(!t.isOpen());
        QCOMPARE(t.state(), Table::Inactive);
        QCOMPARE(states.count(), 2);
        t.close();
        QCOMPARE(states.count(), 2);
        QVERIFY(errorOf([&] {
            t.asString(QStringLiteral("Q_TEXT"));
        }).contains(QLatin1String("not open")));
    }

    // The same bare name opens the file of whichever directory is current at open(), not the one
    // current at setTableName(). Here that gives 3 records from b, then 1 from a.
    void opensFromTheWorkingDirectoryAtOpenTime()
    {
        QDir(m_dir->path()).mkdir(QStringLiteral("a"));
        QDir(m_dir->path()).mkdir(QStringLiteral("b"));
        makeTable(path(QStringLiteral("a/korvane.DAT")), exams({ 1 }));
        makeTable(path(QStringLiteral("b/korvane.DAT")), exams({ 1, 2, 3 }));
        Table t;
        QDir::setCurrent(path(QStringLiteral("a")));
        prepare(t, QStringLiteral("korvane.DAT"));
        QDir::setCurrent(path(QStringLiteral("b")));
        t.open();
        QCOMPARE(t.recordCount(), 3);
        t.close();
        QDir::setCurrent(path(QStringLiteral("a")));
        t.open();
        QCOMPARE(t.recordCount(), 1);
    }

    // The message gives the bare name and the directory in native separators. The directory is
    // still empty afterwards, so open() never creates a missing file.
    void missingFileIsNotCreated()
    {
        Table t;
        prepare(t, QStringLiteral("ces.DAT"));
        const QString error = errorOf([&] { t.open(); });
        QCOMPARE(error,
            QStringLiteral("Table file ces.DAT not found in %1")
                .arg(QDir::toNativeSeparators(m_dir->path())));
        QVERIFY(!t.isOpen());
        QVERIFY(QDir(m_dir->path()).entryList(QDir::NoDotAndDotDot | QDir::AllEntries).isEmpty());
    }

    // An existing file is refused and left byte for byte as it was, an empty password is refused,
    // and a missing parent directory is reported. Afterwards ces.DAT is the only entry in the
    // directory, so neither refused call left a file behind.
    void createFileRefusesToOverwrite()
    {
        makeTable(path(QStringLiteral("ces.DAT")), exams({ 1, 2 }));
        const QByteArray before = fileBytes(path(QStringLiteral("ces.DAT")));
        QVERIFY(errorOf([&] {
            Table::createFile(path(QStringLiteral("ces.DAT")), TestPassword);
        }).contains(QLatin1String("already exists")));
        QCOMPARE(fileBytes(path(QStringLiteral("ces.DAT"))), before);
        QVERIFY(errorOf([&] {
            Table::createFile(path(QStringLiteral("new.DAT")), QString());
        }).contains(QLatin1String("without a password")));
        const QString error = errorOf(
            [&] { Table::createFile(path(QStringLiteral("no/such/new.DAT")), TestPassword); });
        QVERIFY2(error.startsWith(QLatin1String("Table file new.DAT in ")), qPrintable(error));
        QCOMPARE(QDir(m_dir->path()).entryList(QDir::NoDotAndDotDot | QDir::AllEntries),
            QStringList({ QStringLiteral("ces.DAT") }));
    }

    // Exams 1,1,1,2,2,0,3 sit on Q_IDs 1 to 7. Under a filter, recNo stays the record's position
    // in the whole table rather than its position among the visible records. So the first match of
    // Q_EXAM_N=2 is recNo 4, and next() past the last match sets eof but stays on 5.
    void recordNumbersUnderFilter()
    {
        // The first three records belong to exam A, the fourth and fifth to exam B.
        makeTable(path(QStringLiteral("korvane.DAT")), exams({ 1, 1, 1, 2, 2, 0, 3 }));
        Table t;
        prepare(t, QStringLiteral("korvane.DAT"));
        t.setFilter(QStringLiteral("Q_EXAM_N=2"));
        t.setFiltered(true);
        t.open();
        QCOMPARE(t.recordCount(), 2);
        QCOMPARE(t.recNo(), 4);
        QCOMPARE(t.asInteger(QStringLiteral("Q_ID")), 4);
        t.next();
        QCOMPARE(t.recNo(), 5);
        QCOMPARE(t.asString(QStringLiteral("Q_TEXT")), QStringLiteral("Question 5"));
        t.next();
        QVERIFY(t.eof());
        QCOMPARE(t.recNo(), 5);

        // Changing the filter of an open, filtered table applies it at once and moves to the first
        // visible record: six records are not exam 0, and the first is recNo 1.
        t.setFilter(QStringLiteral("Q_EXAM_N<>0"));
        QCOMPARE(t.recordCount(), 6);
        QCOMPARE(t.recNo(), 1);
        t.setRecNo(7);
        QCOMPARE(t.asInteger(QStringLiteral("Q_EXAM_N")), 3);
        // Record 6 has exam 0 and is hidden, so it is refused by name and the cursor stays on 7.
        // Numbers 0 and 8 fall outside 1 to 7.
        QVERIFY(errorOf([&] { t.setRecNo(6); }).contains(QLatin1String("hidden by the filter")));
        QCOMPARE(t.recNo(), 7);
        QVERIFY(errorOf([&] { t.setRecNo(8); }).contains(QLatin1String("has no record number 8")));
        QVERIFY(errorOf([&] { t.setRecNo(0); }).contains(QLatin1String("has no record number 0")));

        // Turning filtering off shows all 7 records and moves to the first.
        t.setFiltered(false);
        QCOMPARE(t.recordCount(), 7);
        QCOMPARE(t.recNo(), 1);
        t.setRecNo(6);
        QCOMPARE(t.asInteger(QStringLiteral("Q_EXAM_N")), 0);
    }

    // The records used are (exam, section) (1,1), (1,4), (0,1), (0,2), (7,2), (2,3). For example,
    // "Q_EXAM_N >= 2" matches records 5 and 6, giving count 2 and first recNo 5. Q_OR_NUMBER and
    // Q_TYPE are never set, yet every record passes "=0", so a missing value compares as 0. An
    // empty filter, or filtering switched off, shows all six. With no match, the count and recNo
    // are 0.
    void filterTakesEffectWhenOpened_data()
    {
        QTest::addColumn<QString>("filter");
        QTest::addColumn<bool>("filtered");
        QTest::addColumn<int>("count");
        QTest::addColumn<int>("firstRecNo");
        QTest::newRow("exam 1") << "Q_EXAM_N=1" << true << 2 << 1;
        QTest::newRow("exam 7") << "Q_EXAM_N=7" << true << 1 << 5;
        QTest::newRow("in an exam") << "Q_EXAM_N<>0" << true << 4 << 1;
        QTest::newRow("no exam") << "q_exam_n = 0" << true << 2 << 3;
        QTest::newRow("less") << "Q_EXAM_N<2" << true << 4 << 1;
        QTest::newRow("greater or equal") << "Q_EXAM_N >= 2" << true << 2 << 5;
        QTest::newRow("less or equal") << "Q_EXAM_N<=0" << true << 2 << 3;
        QTest::newRow("greater") << " Q_EXAM_N>6 " << true << 1 << 5;
        QTest::newRow("section") << "Q_SECT=4" << true << 1 << 2;
        QTest::newRow("no value reads 0") << "Q_OR_NUMBER=0" << true << 6 << 1;
        QTest::newRow("boolean field") << "Q_TYPE=0" << true << 6 << 1;
        QTest::newRow("filter off") << "Q_EXAM_N=7" << false << 6 << 1;
        QTest::newRow("empty filter") << "" << true << 6 << 1;
        QTest::newRow("nothing matches") << "Q_EXAM_N=5" << true << 0 << 0;
    }
    // The filter is set before open(), and filter() returns the text exactly as given, not
    // normalised. The walk also checks that Q_ID strictly rises.
    void filterTakesEffectWhenOpened()
    {
        QFETCH(QString, filter);
        QFETCH(bool, filtered);
        QFETCH(int, count);
        QFETCH(int, firstRecNo);
        makeTable(path(QStringLiteral("korvane.DAT")),
            { { 1, 1 }, { 1, 4 }, { 0, 1 }, { 0, 2 }, { 7, 2 }, { 2, 3 } });
        Table t;
        prepare(t, QStringLiteral("korvane.DAT"));
        t.setFilter(filter);
        t.setFiltered(filtered);
        QCOMPARE(t.filter(), filter);
        t.open();
        QCOMPARE(t.recordCount(), count);
        QCOMPARE(t.isEmpty(), count == 0);
        QCOMPARE(t.recNo(), firstRecNo);
        // Every visible record passes, walking in Q_ID order.
        int seen = 0;
        qint64 lastId = 0;
        for (t.first(); !t.eof(); t.next()) {
            QVERIFY(t.asInteger(QStringLiteral("Q_ID")) > lastId);
            lastId = t.asInteger(QStringLiteral("Q_ID"));
            ++seen;
        }
        QCOMPARE(seen, count);
    }

    // The rows are texts parse() refuses. "Q_EXAM_N=<1" fails because "=<" is not a comparison.
    void badFilterIsRefused_data()
    {
        QTest::addColumn<QString>("filter");
        QTest::newRow("unknown field") << "Q_EXAMS=1";
        QTest::newRow("no number") << "Q_EXAM_N=";
        QTest::newRow("text number") << "Q_EXAM_N='1'";
        QTest::newRow("sql") << "Q_EXAM_N=1 OR 1=1";
        QTest::newRow("two operators") << "Q_EXAM_N=<1";
        QTest::newRow("no field") << "=1";
    }
    // The refusal message contains the offending text. The filter in force before, and the single
    // record it shows, stay unchanged.
    void badFilterIsRefused()
    {
        QFETCH(QString, filter);
        makeTable(path(QStringLiteral("korvane.DAT")), exams({ 1, 2 }));
        Table t;
        prepare(t, QStringLiteral("korvane.DAT"));
        t.setFilter(QStringLiteral("Q_EXAM_N=2"));
        t.setFiltered(true);
        t.open();
        const QString error = errorOf([&] { t.setFilter(filter); });
        QVERIFY2(error.contains(filter), qPrintable(error));
        // The earlier filter stays in force.
        QCOMPARE(t.filter(), QStringLiteral("Q_EXAM_N=2"));
        QCOMPARE(t.recordCount(), 1);
    }

    // Exams are 1,2,1,2,1. A filter set while filtering is off changes neither the count nor the
    // position. Switching filtering on moves to the first exam 2 record (recNo 2), and a new
    // filter moves to the first record it shows (recNo 1). Moves and view changes signal
    // dataChanged with an empty field name.
    void changingTheFilterMovesToTheFirstRecord()
    {
        makeTable(path(QStringLiteral("korvane.DAT")), exams({ 1, 2, 1, 2, 1 }));
        Table t;
        prepare(t, QStringLiteral("korvane.DAT"));
        t.open();
        t.last();
        QSignalSpy changes(&t, &Table::dataChanged);
        t.setFilter(QStringLiteral("Q_EXAM_N=2"));
        QCOMPARE(t.recordCount(), 5); // filtering still off
        QCOMPARE(t.recNo(), 5);
        t.setFiltered(true);
        QCOMPARE(t.recordCount(), 2);
        QCOMPARE(t.recNo(), 2);
        t.next();
        t.setFilter(QStringLiteral("Q_EXAM_N=1"));
        QCOMPARE(t.recordCount(), 3);
        QCOMPARE(t.recNo(), 1);
        QVERIFY(changes.count() >= 3);
        QCOMPARE(changes.last().at(0).toString(), QString());
    }

    // With three records, bof holds on the first one, and prior() there neither moves nor signals.
    // next() on the last record sets eof but stays on record 3 and signals nothing, whereas last()
    // sets eof at once. The five signals come from next, next, first, last and prior; each carries
    // an empty field name.
    void navigation()
    {
        makeTable(path(QStringLiteral("ces.DAT")), exams({ 1, 1, 1 }));
        Table t;
        prepare(t, QStringLiteral("ces.DAT"));
        t.open();
        QVERIFY(t.bof());
        QVERIFY(!t.eof());
        QCOMPARE(t.recNo(), 1);
        QSignalSpy changes(&t, &Table::dataChanged);
        t.prior();
        QVERIFY(t.bof());
        QCOMPARE(t.recNo(), 1);
        QCOMPARE(changes.count(), 0);
        t.next();
        QVERIFY(!t.bof());
        QVERIFY(!t.eof());
        QCOMPARE(t.recNo(), 2);
        t.next();
        QCOMPARE(t.recNo(), 3);
        QVERIFY(!t.eof());
        QCOMPARE(changes.count(), 2);
        t.next();
        QVERIFY(t.eof());
        QCOMPARE(t.recNo(), 3);
        QCOMPARE(t.asString(QStringLiteral("Q_TEXT")), QStringLiteral("Question 3"));
        QCOMPARE(changes.count(), 2);
        t.first();
        QCOMPARE(t.recNo(), 1);
        QVERIFY(t.bof());
        QVERIFY(!t.eof());
        t.last();
        QCOMPARE(t.recNo(), 3);
        QVERIFY(t.eof());
        t.prior();
        QCOMPARE(t.recNo(), 2);
        QVERIFY(!t.eof());
        QCOMPARE(changes.count(), 5);
        for (const QVariantList& args : changes)
            QCOMPARE(args.at(0).toString(), QString());
    }

    // An empty table is at both bof and eof with recNo 0, and every move is a silent no-op. Reads
    // give 0, an empty string and false, bookmark() gives 0, and only remove() raises an error.
    void emptyTableNavigation()
    {
        Table::createFile(path(QStringLiteral("korvaneusr.DAT")), TestPassword);
        Table t;
        prepare(t, QStringLiteral("korvaneusr.DAT"));
        t.open();
        QVERIFY(t.isEmpty());
        QVERIFY(t.eof());
        QVERIFY(t.bof());
        QCOMPARE(t.recNo(), 0);
        t.first();
        t.next();
        t.last();
        t.prior();
        QVERIFY(t.eof());
        QCOMPARE(t.asInteger(QStringLiteral("Q_SECT")), 0);
        QCOMPARE(t.asString(QStringLiteral("Q_TEXT")), QString());
        QVERIFY(!t.asBoolean(QStringLiteral("A1")));
        QCOMPARE(t.bookmark(), 0);
        QVERIFY(errorOf([&] { t.remove(); }).contains(QLatin1String("no record to delete")));
    }

    // Record n holds exam (n−1) % 3 + 1, so exam 2 sits at n = 3k − 1 for k = 1 to 500: 2, 5, …,
    // 1499. Walking backwards must meet exactly these, from k = 500 down to 1.
    void walkingAcrossManyBlocks()
    {
        // Exams 1..3 in turn, so a filter hides two records of every three.
        QList<int> examNumbers;
        for (int i = 0; i < 1500; ++i)
            examNumbers.append(i % 3 + 1);
        makeTable(path(QStringLiteral("korvane.DAT")), exams(examNumbers));
        Table t;
        prepare(t, QStringLiteral("korvane.DAT"));
        t.open();
        int n = 0;
        for (t.first(); !t.eof(); t.next()) {
            ++n;
            QCOMPARE(t.recNo(), n);
            QCOMPARE(t.asString(QStringLiteral("Q_TEXT")), QStringLiteral("Question %1").arg(n));
        }
        QCOMPARE(n, 1500);
        // Backwards, and jumping about, under a filter.
        t.setFilter(QStringLiteral("Q_EXAM_N=2"));
        t.setFiltered(true);
        QCOMPARE(t.recordCount(), 500);
        int k = 500;
        for (t.last(); !t.bof(); t.prior()) {
            QCOMPARE(t.recNo(), 3 * k - 1);
            QCOMPARE(
                t.asString(QStringLiteral("Q_TEXT")), QStringLiteral("Question %1").arg(3 * k - 1));
            --k;
        }
        QCOMPARE(k, 0);
        // Each jump lands on an exam 2 record: 752 = 3·251 − 1 and 1100 = 3·367 − 1. The field
        // name in lower case must find Q_TEXT.
        for (int recNo : { 1499, 2, 752, 1100, 5, 1499 }) {
            t.setRecNo(recNo);
            QCOMPARE(t.asInteger(QStringLiteral("Q_EXAM_N")), 2);
            QCOMPARE(
                t.asString(QStringLiteral("q_text")), QStringLiteral("Question %1").arg(recNo));
        }
    }

    // Record i holds exam i % 2, so filter exam 1 shows the odd records, and every jump target is
    // odd. For 305 and 5 a note exists (multiples of 5). 699 = 3·233 has A3 set, while 301 has
    // neither. Record 303 gets section 303 % 6 + 1 = 4 and Q_OR_NUMBER 1303, and these, Q1 and A3
    // must survive the edit of U_MEMO alone.
    void fieldsFirstReadLateAreRight()
    {
        // Fields are read from the file as they are first asked for: a field asked for late,
        // and an edit, must still see every field of the right record.
        Table::createFile(path(QStringLiteral("korvane.DAT")), TestPassword);
        {
            // The writing table lives in its own block, so it is gone before t opens the file.
            Table w;
            prepare(w, QStringLiteral("korvane.DAT"));
            w.open();
            w.beginTransaction();
            for (int i = 1; i <= 700; ++i) {
                w.append();
                w.setValue(QStringLiteral("Q_EXAM_N"), i % 2);
                w.setValue(QStringLiteral("Q_SECT"), i % 6 + 1);
                w.setValue(QStringLiteral("Q_TEXT"), QStringLiteral("Text %1").arg(i));
                w.setValue(QStringLiteral("Q1"), QStringLiteral("Choice %1").arg(i));
                w.setValue(QStringLiteral("A3"), i % 3 == 0);
                w.setValue(QStringLiteral("Q_OR_NUMBER"), 1000 + i);
                if (i % 5 == 0)
                    w.setValue(QStringLiteral("U_MEMO"), QStringLiteral("Note %1").arg(i));
                w.post();
            }
            w.commit();
        }
        Table t;
        prepare(t, QStringLiteral("korvane.DAT"));
        t.setFilter(QStringLiteral("Q_EXAM_N=1"));
        t.setFiltered(true);
        t.open();
        for (t.first(); !t.eof(); t.next())
            QVERIFY(t.asString(QStringLiteral("Q_TEXT")).startsWith(QLatin1String("Text ")));
        for (int recNo : { 301, 5, 699, 305 }) {
            t.setRecNo(recNo);
            QCOMPARE(t.asInteger(QStringLiteral("Q_SECT")), recNo % 6 + 1);
            QCOMPARE(t.asInteger(QStringLiteral("Q_OR_NUMBER")), 1000 + recNo);
            QCOMPARE(t.asString(QStringLiteral("U_MEMO")),
                recNo % 5 == 0 ? QStringLiteral("Note %1").arg(recNo) : QString());
            QCOMPARE(t.isNull(QStringLiteral("U_MEMO")), recNo % 5 != 0);
            QCOMPARE(t.asBoolean(QStringLiteral("A3")), recNo % 3 == 0);
            QCOMPARE(t.asString(QStringLiteral("Q_TEXT")), QStringLiteral("Text %1").arg(recNo));
        }
        t.setRecNo(303);
        t.edit();
        t.setValue(QStringLiteral("U_MEMO"), QStringLiteral("Changed"));
        t.post();
        t.close();
        t.setFiltered(false);
        t.open();
        t.setRecNo(303);
        QCOMPARE(t.asString(QStringLiteral("U_MEMO")), QStringLiteral("Changed"));
        QCOMPARE(t.asString(QStringLiteral("Q1")), QStringLiteral("Choice 303"));
        QCOMPARE(t.asInteger(QStringLiteral("Q_SECT")), 303 % 6 + 1);
        QVERIFY(t.asBoolean(QStringLiteral("A3")));
        QCOMPARE(t.asInteger(QStringLiteral("Q_OR_NUMBER")), 1303);
        // Record 304 is even and was hidden under the filter, and it is read here for the first
        // time.
        t.next();
        QCOMPARE(t.asString(QStringLiteral("Q1")), QStringLiteral("Choice 304"));
    }

    // With exams 1,1,2,2 under filter exam 2, key 1 exists but is hidden, and key 99 does not
    // exist. Both return false, leave the cursor on 4 and signal nothing. Key 3 is visible: the
    // cursor moves to recNo 3 with exactly one dataChanged.
    void findKeyLeavesTheRecordWhenThereIsNone()
    {
        makeTable(path(QStringLiteral("korvane.DAT")), exams({ 1, 1, 2, 2 }));
        Table t;
        prepare(t, QStringLiteral("korvane.DAT"));
        t.setFilter(QStringLiteral("Q_EXAM_N=2"));
        t.setFiltered(true);
        t.open();
        t.next();
        QCOMPARE(t.recNo(), 4);
        QSignalSpy changes(&t, &Table::dataChanged);
        QVERIFY(!t.findKey(1)); // exists, but hidden by the filter
        QVERIFY(!t.findKey(99));
        QCOMPARE(t.recNo(), 4);
        QCOMPARE(changes.count(), 0);
        QVERIFY(t.findKey(3));
        QCOMPARE(t.recNo(), 3);
        QCOMPARE(t.asInteger(QStringLiteral("Q_ID")), 3);
        QCOMPARE(changes.count(), 1);
    }

    // Field names ignore letter case. Text "42" is stored into an integer field as 42. value()
    // returns qlonglong for integers and bool for booleans, and an unset field is null, reads as
    // 0, empty or false, and gives an invalid QVariant. An unknown name raises an error naming the
    // field and table.
    void fieldAccess()
    {
        Table::createFile(path(QStringLiteral("ces.DAT")), TestPassword);
        Table t;
        prepare(t, QStringLiteral("ces.DAT"));
        t.open();
        t.append();
        t.setValue(QStringLiteral("Q_Text"), QStringLiteral("Which protocol …?"));
        t.setValue(QStringLiteral("q_sect"), 3);
        t.setValue(QStringLiteral("Q_TYPE"), true);
        t.setValue(QStringLiteral("a2"), true);
        t.setValue(QStringLiteral("A3"), false);
        t.setValue(QStringLiteral("Q_OR_NUMBER"), QStringLiteral("42"));
        t.setValue(QStringLiteral("Q1"), QStringLiteral("Ünïcode ✓"));
        t.post();
        t.close();
        t.open();
        QCOMPARE(t.asString(QStringLiteral("Q_TEXT")), QStringLiteral("Which protocol …?"));
        QCOMPARE(t.asString(QStringLiteral("q_text")), QStringLiteral("Which protocol …?"));
        QCOMPARE(t.asInteger(QStringLiteral("Q_SECT")), 3);
        QCOMPARE(t.asInteger(QStringLiteral("Q_OR_NUMBER")), 42);
        QVERIFY(t.asBoolean(QStringLiteral("Q_TYPE")));
        QVERIFY(t.asBoolean(QStringLiteral("A2")));
        QVERIFY(!t.asBoolean(QStringLiteral("A3")));
        QVERIFY(!t.isNull(QStringLiteral("A3")));
        QCOMPARE(t.asString(QStringLiteral("Q1")), QStringLiteral("Ünïcode ✓"));
        QCOMPARE(t.value(QStringLiteral("Q_SECT")), QVariant(qlonglong(3)));
        QCOMPARE(t.value(QStringLiteral("A2")), QVariant(true));
        // Fields without a value.
        QVERIFY(t.isNull(QStringLiteral("Q_EXAM_N")));
        QCOMPARE(t.asInteger(QStringLiteral("Q_EXAM_N")), 0);
        QCOMPARE(t.asString(QStringLiteral("U_MEMO")), QString());
        QVERIFY(!t.asBoolean(QStringLiteral("A6")));
        QVERIFY(!t.value(QStringLiteral("PICT1")).isValid());
        // Unknown names.
        QCOMPARE(errorOf([&] { t.asString(QStringLiteral("Q_TEXTS")); }),
            QStringLiteral("Field Q_TEXTS not found in table file ces.DAT"));
        QVERIFY(errorOf([&] { t.value(QStringLiteral("Q7")); }).contains(QLatin1String("Q7")));
        // Writing needs edit or insert.
        QVERIFY(errorOf([&] {
            t.setValue(QStringLiteral("Q_TEXT"), 1);
        }).contains(QLatin1String("not being edited")));
        t.edit();
        QVERIFY(errorOf([&] {
            t.setValue(QStringLiteral("Q_ID"), 5);
        }).contains(QLatin1String("Q_ID")));
        QVERIFY(errorOf([&] {
            t.setValue(QStringLiteral("Q_SECT"), QStringLiteral("three"));
        }).contains(QLatin1String("three")));
        // The refused writes left the edit going and the record as it was, so the post keeps
        // section 3 and stores the null text.
        t.setNull(QStringLiteral("Q_TEXT"));
        QVERIFY(t.isNull(QStringLiteral("Q_TEXT")));
        t.post();
        QVERIFY(t.isNull(QStringLiteral("Q_TEXT")));
        QCOMPARE(t.asInteger(QStringLiteral("Q_SECT")), 3);
    }

    // Records 1 to 3 exist. append() enters Insert with recNo 0 and a null Q_ID, and post() hands
    // out key 4, which is also recNo 4. Both steps signal a state change, two in all.
    void appendAndPostGiveTheKey()
    {
        makeTable(path(QStringLiteral("korvaneusr.DAT")), exams({ 0, 0, 0 }));
        Table t;
        prepare(t, QStringLiteral("korvaneusr.DAT"));
        t.open();
        t.setRecNo(2);
        QSignalSpy states(&t, &Table::stateChanged);
        t.append();
        QCOMPARE(t.state(), Table::Insert);
        QCOMPARE(t.recNo(), 0);
        QVERIFY(t.isNull(QStringLiteral("Q_ID")));
        t.setValue(QStringLiteral("Q_TEXT"), QStringLiteral("New one"));
        t.post();
        QCOMPARE(t.state(), Table::Browse);
        QCOMPARE(states.count(), 2);
        QCOMPARE(t.asInteger(QStringLiteral("Q_ID")), 4);
        QCOMPARE(t.recNo(), 4);
        QCOMPARE(t.recordCount(), 4);
        QCOMPARE(t.asString(QStringLiteral("Q_TEXT")), QStringLiteral("New one"));
        // insert() also adds at the end: records stay in Q_ID order.
        t.first();
        t.insert();
        t.setValue(QStringLiteral("Q_TEXT"), QStringLiteral("Inserted"));
        t.post();
        QCOMPARE(t.asInteger(QStringLiteral("Q_ID")), 5);
        QCOMPARE(t.recNo(), 5);
        // Cancelling an insert goes back to the record before it.
        t.setRecNo(2);
        t.append();
        t.setValue(QStringLiteral("Q_TEXT"), QStringLiteral("Dropped"));
        t.cancel();
        QCOMPARE(t.recNo(), 2);
        QCOMPARE(t.recordCount(), 5);
        // Deleted keys are not given again.
        t.last();
        t.remove();
        t.append();
        t.post();
        QCOMPARE(t.asInteger(QStringLiteral("Q_ID")), 6);
        t.close();
        t.open();
        QCOMPARE(t.recordCount(), 5);
        t.last();
        QCOMPARE(t.asInteger(QStringLiteral("Q_ID")), 6);
    }

    // Rows cover 7 moves × edit or insert × modified or not, 28 in all.
    void movingWhileEditing_data()
    {
        QTest::addColumn<QString>("move");
        QTest::addColumn<bool>("inserting");
        QTest::addColumn<bool>("modified");
        for (const char* move :
            { "next", "prior", "first", "last", "setRecNo", "findKey", "append" }) {
            for (bool inserting : { false, true }) {
                for (bool modified : { false, true }) {
                    QTest::addRow("%s %s %s", move, inserting ? "insert" : "edit",
                        modified ? "modified" : "unmodified")
                        << QString::fromLatin1(move) << inserting << modified;
                }
            }
        }
    }
    // Moving away from an edit or an insert posts it when a field was changed and drops it when
    // none was. An unchanged insert therefore leaves 3 records, and a changed one adds "Changed"
    // as a fourth. The cancel() afterwards cannot undo a post that already happened. For the
    // "append" move, the posted record stays and the new empty insert is what cancel() drops.
    void movingWhileEditing()
    {
        QFETCH(QString, move);
        QFETCH(bool, inserting);
        QFETCH(bool, modified);
        makeTable(path(QStringLiteral("ces.DAT")), exams({ 1, 1, 1 }));
        Table t;
        prepare(t, QStringLiteral("ces.DAT"));
        t.open();
        t.setRecNo(2);
        if (inserting)
            t.append();
        else
            t.edit();
        if (modified)
            t.setValue(QStringLiteral("Q_TEXT"), QStringLiteral("Changed"));
        if (move == QLatin1String("next"))
            t.next();
        else if (move == QLatin1String("prior"))
            t.prior();
        else if (move == QLatin1String("first"))
            t.first();
        else if (move == QLatin1String("last"))
            t.last();
        else if (move == QLatin1String("setRecNo"))
            t.setRecNo(1);
        else if (move == QLatin1String("findKey"))
            QVERIFY(t.findKey(3));
        else
            t.append();
        if (move != QLatin1String("append"))
            QCOMPARE(t.state(), Table::Browse);
        t.cancel();
        t.close();
        t.open();
        QCOMPARE(t.recordCount(), inserting && modified ? 4 : 3);
        QStringList texts;
        for (t.first(); !t.eof(); t.next())
            texts << t.asString(QStringLiteral("Q_TEXT"));
        QStringList expected { QStringLiteral("Question 1"), QStringLiteral("Question 2"),
            QStringLiteral("Question 3") };
        if (modified && inserting)
            expected << QStringLiteral("Changed");
        if (modified && !inserting)
            expected[1] = QStringLiteral("Changed");
        QCOMPARE(texts, expected);
    }

    // Closing during an edit throws the change away, as cancel() does; the stored text stays
    // "Question 1".
    void closeCancelsAnUnpostedEdit()
    {
        makeTable(path(QStringLiteral("ces.DAT")), exams({ 1 }));
        Table t;
        prepare(t, QStringLiteral("ces.DAT"));
        t.open();
        t.edit();
        t.setValue(QStringLiteral("Q_TEXT"), QStringLiteral("Changed"));
        t.close();
        QCOMPARE(t.state(), Table::Inactive);
        t.open();
        QCOMPARE(t.asString(QStringLiteral("Q_TEXT")), QStringLiteral("Question 1"));
        t.edit();
        t.setValue(QStringLiteral("Q_TEXT"), QStringLiteral("Changed"));
        t.cancel();
        QCOMPARE(t.asString(QStringLiteral("Q_TEXT")), QStringLiteral("Question 1"));
    }

    // a and b both start editing record 1 before either posts. b's post of Q_SECT does not
    // overwrite a's U_MEMO, so each post writes only the fields it changed. a sees b's changes,
    // and b's later append, only after refresh(), which puts a back on record 1.
    void editOnlyWritesChangedFields()
    {
        // Two tables on one file: each writes its own field, neither undoes the other's.
        makeTable(path(QStringLiteral("korvane.DAT")), exams({ 1 }));
        Table a;
        Table b;
        prepare(a, QStringLiteral("korvane.DAT"));
        prepare(b, QStringLiteral("korvane.DAT"));
        a.open();
        b.open();
        a.edit();
        b.edit();
        a.setValue(QStringLiteral("U_MEMO"), QStringLiteral("my note"));
        b.setValue(QStringLiteral("Q_SECT"), 6);
        a.post();
        b.post();
        a.refresh();
        QCOMPARE(a.asString(QStringLiteral("U_MEMO")), QStringLiteral("my note"));
        QCOMPARE(a.asInteger(QStringLiteral("Q_SECT")), 6);
        // An append by one is seen by the other after a refresh.
        b.append();
        b.post();
        QCOMPARE(a.recordCount(), 1);
        a.refresh();
        QCOMPARE(a.recordCount(), 2);
        QCOMPARE(a.recNo(), 1);
    }

    // edit() on an empty table has no record to edit, so it switches to Insert.
    void editOnAnEmptyTableInserts()
    {
        Table::createFile(path(QStringLiteral("korvaneusr.DAT")), TestPassword);
        Table t;
        prepare(t, QStringLiteral("korvaneusr.DAT"));
        t.open();
        t.edit();
        QCOMPARE(t.state(), Table::Insert);
        t.setValue(QStringLiteral("Q_TEXT"), QStringLiteral("first"));
        t.post();
        QCOMPARE(t.recordCount(), 1);
    }

    // All three records are exam 2 under filter exam 2. Posting record 2 with exam 4 hides it: the
    // count drops to 2 and the cursor moves to record 3. A new exam 5 record is stored but not
    // shown, and the cursor stays on 3. Without the filter there are 4 records.
    void postedRecordHiddenByTheFilterLeavesTheView()
    {
        makeTable(path(QStringLiteral("korvane.DAT")), exams({ 2, 2, 2 }));
        Table t;
        prepare(t, QStringLiteral("korvane.DAT"));
        t.setFilter(QStringLiteral("Q_EXAM_N=2"));
        t.setFiltered(true);
        t.open();
        t.next();
        t.edit();
        t.setValue(QStringLiteral("Q_EXAM_N"), 4);
        t.post();
        QCOMPARE(t.recordCount(), 2);
        QCOMPARE(t.recNo(), 3);
        // A new record hidden by the filter is stored but not shown.
        t.append();
        t.setValue(QStringLiteral("Q_EXAM_N"), 5);
        t.post();
        QCOMPARE(t.recordCount(), 2);
        QCOMPARE(t.recNo(), 3);
        t.setFiltered(false);
        QCOMPARE(t.recordCount(), 4);
    }

    // Removing record 2 moves to the record after it, which now has recNo 2 and Q_ID 3. Removing
    // the last record moves back to the new last one, again Q_ID 3.
    void removeMovesToTheNextRecord()
    {
        makeTable(path(QStringLiteral("korvaneusr.DAT")), exams({ 1, 1, 1, 1 }));
        Table t;
        prepare(t, QStringLiteral("korvaneusr.DAT"));
        t.open();
        t.setRecNo(2);
        t.remove();
        QCOMPARE(t.recordCount(), 3);
        QCOMPARE(t.recNo(), 2);
        QCOMPARE(t.asInteger(QStringLiteral("Q_ID")), 3);
        t.last();
        t.remove();
        QCOMPARE(t.recNo(), 2);
        QCOMPARE(t.asInteger(QStringLiteral("Q_ID")), 3);
        t.close();
        t.open();
        QCOMPARE(t.recordCount(), 2);
        QVERIFY(t.findKey(3));
        QCOMPARE(t.recNo(), 2); // record numbers count the records there are: gaps close
    }

    // emptyTable() needs exclusive use. setExclusive() is refused while the table is open, so the
    // open table stays shared with 3 records. Opened exclusively, emptying signals dataChanged
    // once and restarts keys at 1.
    void emptyNeedsExclusiveUse()
    {
        makeTable(path(QStringLiteral("ces.DAT")), exams({ 1, 2, 3 }));
        Table t;
        prepare(t, QStringLiteral("ces.DAT"));
        t.open();
        QVERIFY(errorOf([&] { t.emptyTable(); }).contains(QLatin1String("exclusive use")));
        QVERIFY(errorOf([&] { t.setExclusive(true); }).contains(QLatin1String("closed")));
        QVERIFY(!t.exclusive());
        QCOMPARE(t.recordCount(), 3);
        t.close();
        QVERIFY(errorOf([&] { t.emptyTable(); }).contains(QLatin1String("exclusive use")));

        t.setExclusive(true);
        t.open();
        QSignalSpy changes(&t, &Table::dataChanged);
        t.emptyTable();
        QVERIFY(t.isEmpty());
        QCOMPARE(changes.count(), 1);
        t.append();
        t.post();
        QCOMPARE(t.asInteger(QStringLiteral("Q_ID")), 1); // keys start again
        t.close();

        // A closed table in exclusive use is emptied too (the exam set before assembly).
        t.emptyTable();
        QVERIFY(!t.isOpen());
        t.open();
        QVERIFY(t.isEmpty());
    }

    // Emptying overwrites what it frees unless told to keep it, and only that one emptying keeps
    // it: what is removed afterwards is overwritten again. Seen in a plain file, where texts can
    // be looked for in the bytes.
    void emptyingOverwritesFreedSpaceUnlessToldNotTo_data()
    {
        QTest::addColumn<bool>("keep");
        QTest::addColumn<bool>("closed"); // emptied through a connection of its own
        QTest::newRow("overwrite") << false << false;
        QTest::newRow("keep") << true << false;
        QTest::newRow("overwrite, closed") << false << true;
        QTest::newRow("keep, closed") << true << true;
    }
    // The file is a plain SQLite database with the questions columns built by hand, opened through
    // an unencrypted session, so record texts can be searched for in the raw bytes. "FIRST-RECORD"
    // survives only with Keep. The later record, written and removed after the emptying, must
    // never be found.
    void emptyingOverwritesFreedSpaceUnlessToldNotTo()
    {
        QFETCH(bool, keep);
        QFETCH(bool, closed);
        const QString file = path(QStringLiteral("plain.DAT"));
        {
            sqlite3* db = nullptr;
            QCOMPARE(sqlite3_open(file.toUtf8().constData(), &db), SQLITE_OK);
            QCOMPARE(
                sqlite3_exec(db,
                    "CREATE TABLE questions (Q_ID INTEGER PRIMARY KEY AUTOINCREMENT, "
                    "Q_EXAM_N INTEGER, Q_SECT INTEGER, Q_TEXT TEXT, Q_EXPL TEXT, Q_TYPE "
                    "INTEGER, Q1 TEXT, Q2 TEXT, Q3 TEXT, Q4 TEXT, Q5 TEXT, Q6 TEXT, A1 INTEGER, "
                    "A2 INTEGER, A3 INTEGER, A4 INTEGER, A5 INTEGER, A6 INTEGER, Q_SIM TEXT, "
                    "PICT1 TEXT, PICT2 TEXT, Q_OR_NUMBER INTEGER, U_MEMO TEXT)",
                    nullptr, nullptr, nullptr),
                SQLITE_OK);
            sqlite3_close(db);
        }
        TableSession plain;
        plain.setEncrypted(false);
        Table t;
        t.setSession(&plain);
        t.setTableName(QStringLiteral("plain.DAT"));
        t.setExclusive(true);
        t.open();
        auto write = [&](const QString& text, int count) {
            t.beginTransaction();
            for (int i = 0; i < count; ++i) {
                t.append();
                t.setValue(QStringLiteral("Q_TEXT"), QStringLiteral("%1 %2").arg(text).arg(i));
                t.post();
            }
            t.commit();
        };
        write(QStringLiteral("FIRST-RECORD"), 300);
        if (closed)
            t.close();
        t.emptyTable(keep ? Table::FreedSpace::Keep : Table::FreedSpace::Overwrite);
        t.open();
        QVERIFY(t.isEmpty());
        write(QStringLiteral("LATER-RECORD"), 1);
        t.remove();
        t.close(); // everything is in the file itself now
        const QByteArray bytes = fileBytes(file);
        QCOMPARE(bytes.contains("FIRST-RECORD"), keep);
        QVERIFY(!bytes.contains("LATER-RECORD"));
    }

    // A second beginTransaction() and a commit() without a transaction are both refused. Inside
    // the second transaction, 50 + 20 − 1 = 69 records are visible; rollback() brings back 50 on
    // the spot and after reopening, with the last record still Q_OR_NUMBER 50.
    void transactions()
    {
        Table::createFile(path(QStringLiteral("ces.DAT")), TestPassword);
        Table t;
        prepare(t, QStringLiteral("ces.DAT"));
        t.open();
        t.beginTransaction();
        QVERIFY(errorOf([&] { t.beginTransaction(); }).contains(QLatin1String("already")));
        for (int i = 1; i <= 50; ++i) {
            t.append();
            t.setValue(QStringLiteral("Q_OR_NUMBER"), i);
            t.post();
        }
        t.commit();
        QVERIFY(errorOf([&] { t.commit(); }).contains(QLatin1String("No transaction")));
        t.setRecNo(10);
        t.beginTransaction();
        for (int i = 0; i < 20; ++i) {
            t.append();
            t.post();
        }
        t.setRecNo(3);
        t.remove();
        QCOMPARE(t.recordCount(), 69);
        t.rollback();
        QCOMPARE(t.recordCount(), 50);
        t.close();
        t.open();
        QCOMPARE(t.recordCount(), 50);
        t.last();
        QCOMPARE(t.asInteger(QStringLiteral("Q_OR_NUMBER")), 50);
        // Closing with a transaction running drops its writes.
        t.beginTransaction();
        t.append();
        t.post();
        t.close();
        t.open();
        QCOMPARE(t.recordCount(), 50);
    }

    // disableControls() nests: two calls need two enableControls() before controlsDisabled() turns
    // false. Moves made meanwhile signal nothing, the final release signals dataChanged once with
    // an empty field name, and a surplus release is ignored. The cursor returns to record 3
    // through the bookmark.
    void bookmarksAndHeldNotifications()
    {
        makeTable(path(QStringLiteral("ces.DAT")), exams({ 1, 1, 1, 1 }));
        Table t;
        prepare(t, QStringLiteral("ces.DAT"));
        t.open();
        t.setRecNo(3);
        QSignalSpy changes(&t, &Table::dataChanged);
        const Table::Bookmark mark = t.bookmark();
        t.disableControls();
        t.disableControls();
        QVERIFY(t.controlsDisabled());
        int walked = 0;
        for (t.first(); !t.eof(); t.next())
            ++walked;
        QCOMPARE(walked, 4);
        t.gotoBookmark(mark);
        t.freeBookmark(mark);
        QCOMPARE(t.recNo(), 3);
        t.enableControls();
        QVERIFY(t.controlsDisabled());
        QCOMPARE(changes.count(), 0);
        t.enableControls();
        QVERIFY(!t.controlsDisabled());
        QCOMPARE(changes.count(), 1);
        QCOMPARE(changes.at(0).at(0).toString(), QString());
        t.enableControls(); // one release too many does nothing
        QCOMPARE(changes.count(), 1);
        // A bookmark of a deleted record is refused and the record stays.
        t.first();
        const Table::Bookmark gone = t.bookmark();
        t.remove();
        QVERIFY(errorOf([&] { t.gotoBookmark(gone); }).contains(QLatin1String("no longer")));
        QCOMPARE(t.recNo(), 1);
    }

    // open() signals one data change and one state change. Each setValue signals dataChanged with
    // the field name in upper case. next() during an edit posts, so the state returns to Browse,
    // then moves.
    void notifications()
    {
        makeTable(path(QStringLiteral("ces.DAT")), exams({ 1, 1 }));
        Table t;
        prepare(t, QStringLiteral("ces.DAT"));
        QSignalSpy changes(&t, &Table::dataChanged);
        QSignalSpy states(&t, &Table::stateChanged);
        t.open();
        QCOMPARE(changes.count(), 1);
        QCOMPARE(states.count(), 1);
        t.edit();
        QCOMPARE(states.count(), 2);
        QCOMPARE(t.state(), Table::Edit);
        t.setValue(QStringLiteral("q_text"), QStringLiteral("x"));
        QCOMPARE(changes.last().at(0).toString(), QStringLiteral("Q_TEXT"));
        t.setValue(QStringLiteral("A1"), true);
        QCOMPARE(changes.last().at(0).toString(), QStringLiteral("A1"));
        t.next(); // posts, then moves
        QCOMPARE(states.count(), 3);
        QCOMPARE(t.state(), Table::Browse);
        QCOMPARE(changes.last().at(0).toString(), QString());
        t.append();
        QCOMPARE(states.count(), 4);
        t.cancel();
        QCOMPARE(states.count(), 5);
        // Each of the four moves lands on a different record (1, 2, 1, 2), and each signals once.
        const int before = changes.count();
        t.findKey(1);
        t.setRecNo(2);
        t.first();
        t.last();
        QCOMPARE(changes.count(), before + 4);
        t.close();
        QCOMPARE(states.count(), 6);
        QCOMPARE(t.state(), Table::Inactive);
    }

    // Each row damages ces.DAT in a different way. The expected fragment must appear in the open
    // error.
    void openFailures_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("expected");
        QTest::newRow("wrong password") << "wrong password"
                                        << "the password was not accepted";
        QTest::newRow("not a database") << "garbage"
                                        << "file is encrypted or is not a database";
        QTest::newRow("plain database") << "plain"
                                        << "it is not a Korvane table";
        QTest::newRow("foreign table") << "foreign"
                                       << "is not a Korvane question table";
        QTest::newRow("empty file") << "empty"
                                    << "is not a Korvane question table";
        QTest::newRow("damaged start") << "damaged"
                                       << "ces.DAT in";
        QTest::newRow("folder") << "folder"
                                << "is not a file";
        QTest::newRow("no password") << "no password"
                                     << "no data-file password";
    }
    // A good file with 2 records is made first. The open error must contain the expected fragment
    // and the bare name with its directory, but never the password. Afterwards the directory
    // listing, the damaged file's bytes and the good file's bytes must all be unchanged, and the
    // good file must still open through another session.
    void openFailures()
    {
        QFETCH(QString, kind);
        QFETCH(QString, expected);
        const QString file = path(QStringLiteral("ces.DAT"));
        makeTable(path(QStringLiteral("korvane.DAT")), exams({ 1, 2 }));
        TableSession session;
        session.addPassword(TestPassword);
        if (kind == QLatin1String("wrong password")) {
            makeTable(file, exams({ 1 }), QStringLiteral("another-secret"));
        } else if (kind == QLatin1String("garbage")) {
            QFile f(file);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write(QByteArray(20000, 'k'));
        } else if (kind == QLatin1String("plain")) {
            sqlite3* db = nullptr;
            QCOMPARE(sqlite3_open(file.toUtf8().constData(), &db), SQLITE_OK);
            QCOMPARE(sqlite3_exec(db, "CREATE TABLE t(x); INSERT INTO t VALUES (1)", nullptr,
                         nullptr, nullptr),
                SQLITE_OK);
            sqlite3_close(db);
        } else if (kind == QLatin1String("foreign")) {
            // Opens the encrypted file with its key and page size and replaces the questions table
            // with one of two columns, so the file decrypts but has the wrong shape.
            Table::createFile(file, TestPassword);
            sqlite3* db = nullptr;
            QCOMPARE(sqlite3_open(file.toUtf8().constData(), &db), SQLITE_OK);
            const QByteArray key = TestPassword.toUtf8();
            sqlite3_key(db, key.constData(), int(key.size()));
            sqlite3_exec(db, "PRAGMA cipher_page_size = 4096", nullptr, nullptr, nullptr);
            QCOMPARE(sqlite3_exec(db, "DROP TABLE questions; CREATE TABLE questions(Q_ID, Q_TEXT)",
                         nullptr, nullptr, nullptr),
                SQLITE_OK);
            sqlite3_close(db);
        } else if (kind == QLatin1String("empty")) {
            QFile f(file);
            QVERIFY(f.open(QIODevice::WriteOnly));
        } else if (kind == QLatin1String("damaged")) {
            // 400 records span several 4096-byte pages. The writes overwrite 3000 bytes inside the
            // third page and the first 600 bytes of the file.
            QList<int> many(400, 1);
            makeTable(file, exams(many));
            QFile f(file);
            QVERIFY(f.open(QIODevice::ReadWrite));
            f.seek(4096 * 2 + 100);
            f.write(QByteArray(3000, '\xAA'));
            f.seek(0);
            f.write(QByteArray(600, '\x55'));
        } else if (kind == QLatin1String("folder")) {
            QVERIFY(QDir(m_dir->path()).mkdir(QStringLiteral("ces.DAT")));
        } else if (kind == QLatin1String("no password")) {
            makeTable(file, exams({ 1 }));
            session.removeAllPasswords();
        }
        const QStringList filesBefore
            = QDir(m_dir->path()).entryList(QDir::NoDotAndDotDot | QDir::AllEntries);
        const QByteArray bytesBefore = fileBytes(file);
        const QByteArray bankBefore = fileBytes(path(QStringLiteral("korvane.DAT")));

        Table t;
        t.setSession(&session);
        t.setTableName(QStringLiteral("ces.DAT"));
        const QString error = errorOf([&] { t.open(); });
        QVERIFY2(error.contains(expected), qPrintable(error));
        QVERIFY2(error.contains(
                     QStringLiteral("ces.DAT in %1").arg(QDir::toNativeSeparators(m_dir->path()))),
            qPrintable(error));
        QVERIFY(!error.contains(TestPassword));
        QVERIFY(!t.isOpen());
        QCOMPARE(t.state(), Table::Inactive);
        // Nothing else was touched, and the failing file is as it was.
        QCOMPARE(
            QDir(m_dir->path()).entryList(QDir::NoDotAndDotDot | QDir::AllEntries), filesBefore);
        QCOMPARE(fileBytes(file), bytesBefore);
        QCOMPARE(fileBytes(path(QStringLiteral("korvane.DAT"))), bankBefore);
        // The other table still opens.
        Table bank;
        bank.setSession(&m_session);
        bank.setTableName(QStringLiteral("korvane.DAT"));
        bank.open();
        QCOMPARE(bank.recordCount(), 2);
    }

    // More than eight pages are required, so that overwriting 64 bytes in every second page from
    // page 1 on hits several pages. The damage may surface at open() or while the texts are read,
    // and either way the error names the file and its directory and says "damaged".
    void damagedPagesAreReported()
    {
        QList<int> many(600, 1);
        makeTable(path(QStringLiteral("ces.DAT")), exams(many));
        const qint64 size = QFileInfo(path(QStringLiteral("ces.DAT"))).size();
        QVERIFY(size > 8 * 4096);
        {
            QFile f(path(QStringLiteral("ces.DAT")));
            QVERIFY(f.open(QIODevice::ReadWrite));
            for (qint64 page = 1; page < size / 4096; page += 2) {
                f.seek(page * 4096 + 500);
                f.write(QByteArray(64, '\x5A'));
            }
        }
        Table t;
        prepare(t, QStringLiteral("ces.DAT"));
        const QString error = errorOf([&] {
            t.open();
            for (t.first(); !t.eof(); t.next())
                t.asString(QStringLiteral("Q_TEXT"));
        });
        QVERIFY2(error.startsWith(QStringLiteral("Table file ces.DAT in %1")
                                      .arg(QDir::toNativeSeparators(m_dir->path())))
                && (error.contains(QLatin1String("damaged"))),
            qPrintable(error));
    }

    // The session's passwords are tried in turn: two wrong ones fail, and the third opens the
    // file.
    void everyPasswordOfTheSessionIsTried()
    {
        makeTable(path(QStringLiteral("korvane.DAT")), exams({ 1, 2 }));
        TableSession session;
        session.addPassword(QStringLiteral("first-wrong-one"));
        session.addPassword(QStringLiteral("second-wrong"));
        session.addPassword(TestPassword);
        Table t;
        t.setSession(&session);
        t.setTableName(QStringLiteral("korvane.DAT"));
        t.open();
        QCOMPARE(t.recordCount(), 2);
    }

    // A file's key is derived once in a run, however often the file is opened, shared or
    // exclusive, or emptied while closed; another file has its own key.
    void keyIsDerivedOncePerFile()
    {
        makeTable(path(QStringLiteral("korvane.DAT")), exams({ 1, 2, 3 }));
        makeTable(path(QStringLiteral("ces.DAT")), exams({ 4 }));
        TableSession session;
        session.addPassword(QStringLiteral("a-wrong-one-first"));
        session.addPassword(TestPassword);
        Table bank;
        bank.setSession(&session);
        bank.setTableName(QStringLiteral("korvane.DAT"));
        bank.setFilter(QStringLiteral("Q_EXAM_N<>2"));
        bank.setFiltered(true);
        for (int i = 0; i < 5; ++i) {
            bank.open();
            QCOMPARE(bank.recordCount(), 2);
            bank.close();
        }
        // The wrong password costs its tries each time; the right one was derived once.
        const int afterBank = session.derivedKeys().derivations();
        bank.open();
        bank.close();
        const int perOpenOfWrong = session.derivedKeys().derivations() - afterBank;
        QCOMPARE(afterBank, 1 + 5 * perOpenOfWrong);

        session.removeAllPasswords();
        session.addPassword(TestPassword);
        Table ces;
        ces.setSession(&session);
        ces.setTableName(QStringLiteral("ces.DAT"));
        ces.setExclusive(true);
        const int before = session.derivedKeys().derivations();
        ces.emptyTable(); // through a connection of its own
        ces.open();
        ces.append();
        ces.setValue(QStringLiteral("Q_TEXT"), QStringLiteral("new"));
        ces.post();
        ces.close();
        ces.open();
        QCOMPARE(ces.recordCount(), 1);
        ces.close();
        bank.open(); // its key was forgotten with the passwords
        QCOMPARE(bank.recordCount(), 2);
        bank.close();
        bank.open();
        bank.close();
        QCOMPARE(session.derivedKeys().derivations(), before + 2);
    }

    // A key derived in the background before the first opening is the one the opening uses; a
    // file replaced meanwhile is opened with a key of its own.
    void keyPrefetchedBeforeTheFirstOpening()
    {
        makeTable(path(QStringLiteral("korvane.DAT")), exams({ 1, 2, 3 }));
        makeTable(path(QStringLiteral("ces.DAT")), exams({ 4 }));
        TableSession session;
        session.addPassword(TestPassword);
        Table bank;
        bank.setSession(&session);
        bank.setTableName(QStringLiteral("korvane.DAT"));
        Table ces;
        ces.setSession(&session);
        ces.setTableName(QStringLiteral("ces.DAT"));
        Table missing;
        missing.setSession(&session);
        missing.setTableName(QStringLiteral("missing.DAT"));
        bank.prefetchKey();
        ces.prefetchKey();
        missing.prefetchKey(); // nothing to read: nothing done, and nothing said
        QCOMPARE(session.derivedKeys().derivations(), 2);
        bank.open();
        QCOMPARE(bank.recordCount(), 3);
        QCOMPARE(session.derivedKeys().derivations(), 2);

        // The exam set is replaced after its key was prefetched.
        for (const char* suffix : { "", "-wal", "-shm" })
            QFile::remove(path(QStringLiteral("ces.DAT")) + QLatin1String(suffix));
        makeTable(path(QStringLiteral("ces.DAT")), exams({ 5, 5 }));
        ces.open();
        QCOMPARE(ces.recordCount(), 2);
        QCOMPARE(session.derivedKeys().derivations(), 3);
        QVERIFY(errorOf([&] { missing.open(); }).contains(QLatin1String("not found")));
    }

    // A file replaced on disk between two opens is read afresh, and whatever is wrong with the new
    // file is reported exactly as to a session that never opened the old one.
    void replacedFileIsReadAfresh_data()
    {
        QTest::addColumn<QString>("replacement");
        QTest::addColumn<int>("records"); // -1: the open fails
        QTest::addColumn<bool>("newKey"); // a key derived for the new file
        QTest::newRow("another bank") << "another bank" << 5 << true;
        QTest::newRow("an earlier copy of the same file") << "earlier copy" << 3 << false;
        QTest::newRow("another password") << "another password" << -1 << true;
        // A failing file is tried with the password itself as well, which costs a derivation.
        QTest::newRow("damaged after its salt") << "damaged after salt" << -1 << true;
        QTest::newRow("damaged from the start") << "garbage" << -1 << true;
        QTest::newRow("plain database") << "plain" << -1 << true;
        QTest::newRow("empty file") << "empty" << -1 << true;
        QTest::newRow("missing") << "missing" << -1 << false;
        QTest::newRow("locked by another program") << "locked" << 3 << false;
    }
    // The warm session opens the file once (1 derivation) and appends a fourth record, so copy.DAT
    // is an earlier 3-record copy. After the replacement, a cold session and the warm table both
    // try to open, and their errors must be identical, both empty when the open works. The earlier
    // copy and the locked copy reuse the warm key. Reopening a file that worked derives nothing
    // more.
    void replacedFileIsReadAfresh()
    {
        QFETCH(QString, replacement);
        QFETCH(int, records);
        QFETCH(bool, newKey);
        const QString file = path(QStringLiteral("korvane.DAT"));
        const QString copy = path(QStringLiteral("copy.DAT"));
        makeTable(file, exams({ 1, 2, 3 }));
        QVERIFY(QFile::copy(file, copy));
        TableSession warm;
        warm.addPassword(TestPassword);
        warm.setLockRetry(3, 100);
        Table t;
        t.setSession(&warm);
        t.setTableName(QStringLiteral("korvane.DAT"));
        t.open();
        t.append();
        t.setValue(QStringLiteral("Q_TEXT"), QStringLiteral("only in the newer file"));
        t.post();
        QCOMPARE(t.recordCount(), 4);
        t.close();
        const int derivedBefore = warm.derivedKeys().derivations();
        QCOMPARE(derivedBefore, 1);

        // Deletes the file with its SQLite -wal and -shm side files.
        auto removeFile = [&] {
            for (const char* suffix : { "", "-wal", "-shm" })
                QFile::remove(file + QLatin1String(suffix));
        };
        std::unique_ptr<Child> holder;
        if (replacement == QLatin1String("another bank")) {
            removeFile();
            makeTable(file, exams({ 5, 5, 5, 5, 5 }));
        } else if (replacement == QLatin1String("earlier copy")) {
            removeFile();
            QVERIFY(QFile::copy(copy, file));
        } else if (replacement == QLatin1String("another password")) {
            removeFile();
            makeTable(file, exams({ 1 }), QStringLiteral("another-secret"));
        } else if (replacement == QLatin1String("damaged after salt")) {
            QFile f(file);
            QVERIFY(f.open(QIODevice::ReadWrite));
            f.seek(100);
            f.write(QByteArray(600, '\x55'));
        } else if (replacement == QLatin1String("garbage")) {
            removeFile();
            QFile f(file);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write(QByteArray(20000, 'k'));
        } else if (replacement == QLatin1String("plain")) {
            removeFile();
            sqlite3* db = nullptr;
            QCOMPARE(sqlite3_open(file.toUtf8().constData(), &db), SQLITE_OK);
            QCOMPARE(sqlite3_exec(db, "CREATE TABLE t(x); INSERT INTO t VALUES (1)", nullptr,
                         nullptr, nullptr),
                SQLITE_OK);
            sqlite3_close(db);
        } else if (replacement == QLatin1String("empty")) {
            removeFile();
            QFile f(file);
            QVERIFY(f.open(QIODevice::WriteOnly));
        } else if (replacement == QLatin1String("missing")) {
            removeFile();
        } else if (replacement == QLatin1String("locked")) {
            removeFile();
            QVERIFY(QFile::copy(copy, file));
            // The child holds the copy open with exclusive use until it is told to quit. Both
            // opens fail with the lock error; the warm table then opens once the child has
            // finished.
            holder = std::make_unique<Child>(QStringLiteral("--child-hold-exclusive"), file);
            QCOMPARE(holder->readLine(), QStringLiteral("ready"));
        }

        TableSession cold;
        cold.addPassword(TestPassword);
        cold.setLockRetry(3, 100);
        Table fresh;
        fresh.setSession(&cold);
        fresh.setTableName(QStringLiteral("korvane.DAT"));
        const QString coldError = errorOf([&] { fresh.open(); });
        const QString warmError = errorOf([&] { t.open(); });
        QCOMPARE(warmError, coldError);
        if (replacement == QLatin1String("locked")) {
            QVERIFY2(warmError.contains(QLatin1String("is locked by another program")),
                qPrintable(warmError));
            holder->write("quit\n");
            QVERIFY(holder->finish());
            t.open();
        }
        if (records < 0) {
            QVERIFY(!warmError.isEmpty());
            QVERIFY(!t.isOpen());
        } else {
            QVERIFY2(t.isOpen(), qPrintable(warmError));
            QCOMPARE(t.recordCount(), records);
            QVERIFY(t.asString(QStringLiteral("Q_TEXT")).startsWith(QLatin1String("Question")));
            t.close();
            // Opened again, the new file needs no new key.
            const int derived = warm.derivedKeys().derivations();
            t.open();
            t.close();
            QCOMPARE(warm.derivedKeys().derivations(), derived);
        }
        QCOMPARE(warm.derivedKeys().derivations() > derivedBefore, newKey);
    }

    // A session for plain copies of the tables opens unencrypted files only.
    void plainSessionOpensUnencryptedFiles()
    {
        makeTable(path(QStringLiteral("korvane.DAT")), exams({ 1, 2 }));
        const QString plainPath = path(QStringLiteral("plain.DAT"));
        sqlite3* db = nullptr;
        QCOMPARE(
            sqlite3_open(path(QStringLiteral("korvane.DAT")).toUtf8().constData(), &db), SQLITE_OK);
        const QByteArray key = TestPassword.toUtf8();
        sqlite3_key(db, key.constData(), int(key.size()));
        // These cipher settings must be applied before the first read, to match the ones the file
        // was written with.
        QCOMPARE(sqlite3_exec(db,
                     "PRAGMA cipher_page_size = 4096; PRAGMA kdf_iter = 64000; "
                     "PRAGMA cipher_use_hmac = ON;",
                     nullptr, nullptr, nullptr),
            SQLITE_OK);
        sqlite3_stmt* attach = nullptr;
        QCOMPARE(sqlite3_prepare_v2(db, "ATTACH DATABASE ?1 AS plain KEY ''", -1, &attach, nullptr),
            SQLITE_OK);
        const QByteArray plainUtf8 = plainPath.toUtf8();
        sqlite3_bind_text(attach, 1, plainUtf8.constData(), int(plainUtf8.size()), SQLITE_STATIC);
        QCOMPARE(sqlite3_step(attach), SQLITE_DONE);
        sqlite3_finalize(attach);
        QCOMPARE(sqlite3_exec(db, "SELECT sqlcipher_export('plain');", nullptr, nullptr, nullptr),
            SQLITE_OK);
        sqlite3_close(db);
        QVERIFY(fileBytes(plainPath).startsWith("SQLite format 3"));

        TableSession plain;
        plain.setEncrypted(false);
        Table t;
        t.setSession(&plain);
        t.setTableName(QStringLiteral("plain.DAT"));
        t.open();
        QCOMPARE(t.recordCount(), 2);
        QCOMPARE(t.asString(QStringLiteral("Q_TEXT")), QStringLiteral("Question 1"));
        t.close();
        t.setTableName(QStringLiteral("korvane.DAT"));
        QVERIFY(errorOf([&] { t.open(); }).contains(QLatin1String("cannot be opened")));
        QCOMPARE(plain.derivedKeys().derivations(), 0);
    }

    // The file has no plain SQLite header, and it opens read-only only with page size 4096, 64000
    // key derivation iterations and HMAC on; any failure leaves the count at -1.
    void filesUseTheExplicitCipherSettings()
    {
        makeTable(path(QStringLiteral("korvane.DAT")), exams({ 1, 2, 3 }));
        QVERIFY(!fileBytes(path(QStringLiteral("korvane.DAT"))).startsWith("SQLite format 3"));
        auto countWith = [&](const char* settings) {
            sqlite3* db = nullptr;
            sqlite3_open_v2(path(QStringLiteral("korvane.DAT")).toUtf8().constData(), &db,
                SQLITE_OPEN_READONLY, nullptr);
            const QByteArray key = TestPassword.toUtf8();
            sqlite3_key(db, key.constData(), int(key.size()));
            sqlite3_exec(db, settings, nullptr, nullptr, nullptr);
            sqlite3_stmt* st = nullptr;
            int count = -1;
            if (sqlite3_prepare_v2(db, "SELECT count(*) FROM questions", -1, &st, nullptr)
                    == SQLITE_OK
                && sqlite3_step(st) == SQLITE_ROW)
                count = sqlite3_column_int(st, 0);
            sqlite3_finalize(st);
            sqlite3_close(db);
            return count;
        };
        QCOMPARE(countWith("PRAGMA cipher_page_size = 4096; PRAGMA kdf_iter = 64000; "
                           "PRAGMA cipher_use_hmac = ON;"),
            3);
        // With the engine's own defaults the file does not open: the settings are really ours.
        QCOMPARE(countWith(""), -1);
    }

    // The child holds the file exclusively. With 3 tries 100 ms apart, open() must fail with the
    // lock error only after at least 250 ms. Once the child quits, the same Table opens.
    void lockedByAnotherProcess()
    {
        makeTable(path(QStringLiteral("ces.DAT")), exams({ 1, 2 }));
        Child holder(QStringLiteral("--child-hold-exclusive"), path(QStringLiteral("ces.DAT")));
        QCOMPARE(holder.readLine(), QStringLiteral("ready"));

        TableSession session;
        session.addPassword(TestPassword);
        session.setLockRetry(3, 100);
        Table t;
        t.setSession(&session);
        t.setTableName(QStringLiteral("ces.DAT"));
        QElapsedTimer timer;
        timer.start();
        const QString error = errorOf([&] { t.open(); });
        QVERIFY2(error.contains(QLatin1String("is locked by another program")), qPrintable(error));
        QVERIFY(error.startsWith(QLatin1String("Table file ces.DAT in ")));
        // The retries were waited for before giving up.
        QVERIFY2(timer.elapsed() >= 250, qPrintable(QString::number(timer.elapsed())));
        QVERIFY(!t.isOpen());

        holder.write("quit\n");
        QVERIFY(holder.finish());
        t.open();
        QCOMPARE(t.recordCount(), 2);
    }

    // A shared open lets another process open and count 3 records. An exclusive open locks the
    // child out, still does so after an append and post, and lets it in after close(), when it
    // sees 4 records.
    void exclusiveUseLocksOutOtherProcesses()
    {
        makeTable(path(QStringLiteral("ces.DAT")), exams({ 1, 2, 3 }));
        {
            // Shared use: another process opens the same file.
            Table t;
            prepare(t, QStringLiteral("ces.DAT"));
            t.open();
            Child other(QStringLiteral("--child-open"), path(QStringLiteral("ces.DAT")));
            QCOMPARE(other.readLine(), QStringLiteral("opened 3"));
        }
        Table t;
        prepare(t, QStringLiteral("ces.DAT"));
        t.setExclusive(true);
        t.open();
        {
            Child other(QStringLiteral("--child-open"), path(QStringLiteral("ces.DAT")));
            const QString line = other.readLine();
            QVERIFY2(line.startsWith(QLatin1String("error: Table file ces.DAT in"))
                    && line.contains(QLatin1String("is locked by another program")),
                qPrintable(line));
        }
        // Writing keeps the lock; closing releases it.
        t.append();
        t.post();
        {
            Child other(QStringLiteral("--child-open"), path(QStringLiteral("ces.DAT")));
            QVERIFY(other.readLine().contains(QLatin1String("locked")));
        }
        t.close();
        Child other(QStringLiteral("--child-open"), path(QStringLiteral("ces.DAT")));
        QCOMPARE(other.readLine(), QStringLiteral("opened 4"));
    }

    void killedWhileWritingLeavesTheEarlierContent_data()
    {
        QTest::addColumn<QString>("mode");
        QTest::newRow("in a transaction") << "--child-write-transaction";
        QTest::newRow("posting one by one") << "--child-write-posts";
    }
    // Whatever happens, the first three records survive. A killed transaction leaves exactly 3.
    // Killed posting leaves at least 303, in order, with text index i holding "Written by the
    // child i−2". The table must still take a new record.
    void killedWhileWritingLeavesTheEarlierContent()
    {
        QFETCH(QString, mode);
        makeTable(path(QStringLiteral("ces.DAT")), exams({ 1, 2, 3 }));
        {
            Child writer(mode, path(QStringLiteral("ces.DAT")));
            QCOMPARE(writer.readLine(), QStringLiteral("ready"));
            writer.kill();
        }
        Table t;
        prepare(t, QStringLiteral("ces.DAT"));
        t.open();
        QStringList texts;
        for (t.first(); !t.eof(); t.next())
            texts << t.asString(QStringLiteral("Q_TEXT"));
        QVERIFY(texts.size() >= 3);
        QCOMPARE(texts.mid(0, 3),
            QStringList({ QStringLiteral("Question 1"), QStringLiteral("Question 2"),
                QStringLiteral("Question 3") }));
        if (mode == QLatin1String("--child-write-transaction")) {
            QCOMPARE(texts.size(), 3); // the unfinished transaction left nothing
        } else {
            QVERIFY(texts.size() >= 3 + 300); // every finished post stays
            for (int i = 3; i < texts.size(); ++i)
                QCOMPARE(texts.at(i), QStringLiteral("Written by the child %1").arg(i - 2));
        }
        // And the table can be written again.
        t.append();
        t.post();
        QCOMPARE(t.recordCount(), texts.size() + 1);
    }

    // The child reports a write failure as either a full disk or a read/write error and exits. The
    // file then still opens in this process, with at least the two original records and the first
    // one intact.
    void diskFullIsReportedAndTheTableSurvives()
    {
        makeTable(path(QStringLiteral("ces.DAT")), exams({ 1, 2 }));
        {
            Child filler(QStringLiteral("--child-fill"), path(QStringLiteral("ces.DAT")));
            const QString line = filler.readLine();
            QVERIFY2(line.startsWith(QLatin1String("error: Table file ces.DAT in"))
                    && (line.contains(QLatin1String("the disk is full"))
                        || line.contains(QLatin1String("cannot be read or written"))),
                qPrintable(line));
            QVERIFY(filler.finish());
        }
        Table t;
        prepare(t, QStringLiteral("ces.DAT"));
        t.open();
        QVERIFY(t.recordCount() >= 2);
        QCOMPARE(t.asString(QStringLiteral("Q_TEXT")), QStringLiteral("Question 1"));
    }
};

// A run whose first argument starts with --child- gets only a QCoreApplication and never enters
// QTest. argv[1] is the mode and argv[2] the path, as Child passes them.
int main(int argc, char** argv)
{
    if (argc >= 3 && QByteArray(argv[1]).startsWith("--child-")) {
        QCoreApplication app(argc, argv);
        return runChild(QString::fromLocal8Bit(argv[1]), QString::fromLocal8Bit(argv[2]));
    }
    QApplication app(argc, argv);
    TableTest test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "tst_table.moc"
