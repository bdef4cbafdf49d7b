// The attempts table on real files: attempts and their items kept and read back, deleted one by
// one or all at once; a missing file is an empty history; a damaged file, a foreign table, a
// newer table and a wrong password are reported; an attempt is kept whole or not at all, also
// when the program is killed half-way through writing it.
#include "ProgressFixtures.h"
#include "TestSupport.h"
#include "app/KorvaneApplication.h"
#include "progress/AttemptsStore.h"
#include "store/AppError.h"
#include "store/Table.h"
#include "store/TableDir.h"
#include "store/TableSession.h"

#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <sqlite3.h>

#include <thread>

using ProgressFixtures::attempt;
using ProgressFixtures::day;

namespace {

const QString TestPassword = QStringLiteral("Tz4!kq9#Lm2wXa");

// A hundred items over the six sections, every third one wrong, every seventh marked.
Attempt hundredItems(int dayOfMonth)
{
    QStringList items;
    for (int n = 1; n <= 100; ++n)
        items << QStringLiteral("%1/%2%3%4")
                     .arg(n)
                     .arg(1 + n % 6)
                     .arg(n % 3 == 0 ? QLatin1Char('-') : QLatin1Char('+'))
                     .arg(n % 7 == 0 ? QStringLiteral("m") : QString());
    return attempt(items.join(QLatin1Char(' ')), day(dayOfMonth));
}

bool sameAttempt(const Attempt& a, const Attempt& b)
{
    if (a.takenAt != b.takenAt || a.examinee != b.examinee || a.examTitle != b.examTitle
        || a.source != b.source || a.items != b.items || a.correct != b.correct
        || a.score != b.score || a.shownScore != b.shownScore || a.passed != b.passed
        || a.secondsUsed != b.secondsUsed || a.secondsLimit != b.secondsLimit
        || a.answers.size() != b.answers.size())
        return false;
    for (size_t i = 0; i < a.answers.size(); ++i) {
        const AnsweredItem& x = a.answers[i];
        const AnsweredItem& y = b.answers[i];
        if (x.orNumber != y.orNumber || x.section != y.section || x.chosen != y.chosen
            || x.correct != y.correct || x.marked != y.marked)
            return false;
    }
    return true;
}

template <typename F> AppError errorOf(F f)
{
    try {
        f();
    } catch (const AppError& e) {
        return e;
    }
    return AppError(QString());
}

// Child: keeps a hundred-item attempt and stops half-way through its items, saying so, until it
// is killed.
int runChild(const QString& path)
{
    TableSession::instance().addPassword(TestPassword);
    AttemptsStore store(path);
    store.onItemWritten = [](int written) {
        if (written == 50) {
            fputs("half-way\n", stdout);
            fflush(stdout);
            for (;;)
                std::this_thread::sleep_for(std::chrono::seconds(1));
        }
    };
    try {
        store.append(hundredItems(20));
    } catch (const AppError& e) {
        fprintf(stdout, "error: %s\n", e.what());
    }
    return 0;
}

} // namespace

class TestAttemptsStore : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase()
    {
        TestSupport::initTestEnvironment();
        TableSession::instance().removeAllPasswords();
        TableSession::instance().addPassword(TestPassword);
    }
    void init()
    {
        m_dir = std::make_unique<QTemporaryDir>();
        QVERIFY(m_dir->isValid());
    }
    void cleanup() { m_dir.reset(); }

    void missingFileIsAnEmptyHistory()
    {
        AttemptsStore store(path());
        QVERIFY(store.load().empty());
        QCOMPARE(store.count(), 0);
        store.remove(1);
        store.removeAll();
        QVERIFY(!QFile::exists(path())); // only keeping an attempt makes the file
    }

    void keptAndReadBack()
    {
        std::vector<Attempt> kept = { hundredItems(10),
            attempt(QStringLiteral("7/2+ 8/3-m"), day(11), AttemptSource::UserSet,
                QStringLiteral("User Exam")) };
        kept[1].examinee = QStringLiteral("Zoë, \"Z\"\nÅngström");
        kept[1].answers[1].chosen = 0x2c;
        {
            AttemptsStore store(path());
            kept[0].id = store.append(kept[0]);
            kept[1].id = store.append(kept[1]);
            QVERIFY(kept[1].id > kept[0].id);
        }
        AttemptsStore store(path());
        const std::vector<Attempt> loaded = store.load();
        QCOMPARE(loaded.size(), size_t(2));
        for (size_t i = 0; i < 2; ++i) {
            QCOMPARE(loaded[i].id, kept[i].id);
            QVERIFY2(sameAttempt(loaded[i], kept[i]), qPrintable(QString::number(i)));
        }
        QCOMPARE(loaded[0].answers.size(), size_t(100));
        QCOMPARE(store.count(), 2);
    }

    // The file is encrypted with the data-file password: no text of it can be read in the clear.
    void fileIsEncrypted()
    {
        Attempt a = attempt(QStringLiteral("1/1+"), day(10));
        a.examinee = QStringLiteral("Plaintextname Findme");
        AttemptsStore(path()).append(a);
        AttemptsStore(path()).close();
        QByteArray all;
        for (const char* suffix : { "", "-wal" }) {
            QFile f(path() + QLatin1String(suffix));
            if (f.open(QIODevice::ReadOnly))
                all += f.readAll();
        }
        QVERIFY(!all.isEmpty());
        QVERIFY(!all.contains("Plaintextname"));
        QVERIFY(!all.contains("SQLite format 3"));
    }

    void deleting()
    {
        AttemptsStore store(path());
        const qint64 first = store.append(hundredItems(10));
        const qint64 second = store.append(hundredItems(11));
        const qint64 third = store.append(hundredItems(12));
        store.remove(second);
        store.remove(999); // none such: nothing happens
        std::vector<Attempt> left = AttemptsStore(path()).load();
        QCOMPARE(left.size(), size_t(2));
        QCOMPARE(left[0].id, first);
        QCOMPARE(left[1].id, third);
        QCOMPARE(left[1].answers.size(), size_t(100));
        // No item of the deleted attempt stays behind.
        QCOMPARE(answerRows(), 200);

        store.removeAll();
        QVERIFY(AttemptsStore(path()).load().empty());
        QCOMPARE(answerRows(), 0);
        // A new attempt after that gets a number never used before.
        QVERIFY(store.append(hundredItems(13)) > third);
    }

    // A failure while the items are written leaves nothing of the attempt.
    void failureKeepsNothing()
    {
        AttemptsStore store(path());
        store.append(hundredItems(10));
        store.onItemWritten = [](int written) {
            if (written == 30)
                throw AppError(QStringLiteral("stopped"));
        };
        QVERIFY_THROWS_EXCEPTION(AppError, store.append(hundredItems(11)));
        store.onItemWritten = nullptr;
        QCOMPARE(AttemptsStore(path()).count(), 1);
        QCOMPARE(answerRows(), 100);
        QCOMPARE(store.count(), 1);
    }

    // The program killed half-way through writing an attempt: the history afterwards holds the
    // earlier attempt whole and nothing of the one being written, and takes the next one.
    void killWhileWriting()
    {
        const Attempt before = hundredItems(10);
        AttemptsStore(path()).append(before);
        QProcess child;
        child.setProgram(QCoreApplication::applicationFilePath());
        child.setArguments({ QStringLiteral("--child-write"), path() });
        child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        child.start();
        QVERIFY(child.waitForStarted());
        QElapsedTimer timer;
        timer.start();
        while (!child.canReadLine() && timer.elapsed() < 30000)
            child.waitForReadyRead(100);
        QCOMPARE(QString::fromUtf8(child.readLine()).trimmed(), QStringLiteral("half-way"));
        // Half an attempt is in the journal of the child's open transaction now.
        child.kill();
        QVERIFY(child.waitForFinished());

        AttemptsStore store(path());
        const std::vector<Attempt> loaded = store.load();
        QCOMPARE(loaded.size(), size_t(1));
        QVERIFY(sameAttempt(loaded[0], before));
        QCOMPARE(answerRows(), 100);
        store.append(hundredItems(11));
        QCOMPARE(AttemptsStore(path()).count(), 2);
    }

    void damagedFiles_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("words");
        QTest::newRow("garbage") << "garbage"
                                 << "cannot be opened: it is damaged";
        QTest::newRow("question table") << "questions"
                                        << "is not a Korvane attempts table";
        QTest::newRow("another password") << "password"
                                          << "password was not accepted";
        QTest::newRow("damaged pages") << "pages"
                                       << "damaged";
    }
    void damagedFiles()
    {
        QFETCH(QString, kind);
        QFETCH(QString, words);
        if (kind == QLatin1String("garbage")) {
            QFile f(path());
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write(QByteArray(20000, '\x17'));
        } else if (kind == QLatin1String("questions")) {
            Table::createFile(path(), TestPassword);
        } else if (kind == QLatin1String("password")) {
            TableSession other;
            other.addPassword(QStringLiteral("another-password"));
            AttemptsStore(path(), &other).append(hundredItems(10));
        } else {
            AttemptsStore store(path());
            for (int d = 1; d <= 20; ++d)
                store.append(hundredItems(d));
            store.close();
            QFile f(path());
            QVERIFY(f.open(QIODevice::ReadWrite));
            const qint64 size = f.size();
            QVERIFY(size > 8 * 4096);
            for (qint64 page = 1; page < size / 4096; ++page) {
                f.seek(page * 4096 + 700);
                f.write(QByteArray(48, '\x5A'));
            }
        }
        const AppError e = errorOf([&] { AttemptsStore(path()).load(); });
        QVERIFY2(e.text().startsWith(QStringLiteral("Table file korvaneatt.DAT in %1")
                                         .arg(QDir::toNativeSeparators(m_dir->path())))
                && e.text().contains(words),
            qPrintable(e.text()));
        QCOMPARE(e.kind(), AppError::Kind::Damaged);
        QVERIFY(!e.text().contains(TestPassword));
        // Keeping an attempt fails the same way, and leaves the file as it was.
        const QByteArray before = fileBytes();
        QVERIFY_THROWS_EXCEPTION(AppError, AttemptsStore(path()).append(hundredItems(28)));
        QCOMPARE(fileBytes(), before);
    }

    // An empty file (its making cut short before anything was written) is a new history.
    void emptyFileIsANewHistory()
    {
        {
            QFile f(path());
            QVERIFY(f.open(QIODevice::WriteOnly));
        }
        QVERIFY(AttemptsStore(path()).load().empty());
        AttemptsStore(path()).append(hundredItems(10));
        QCOMPARE(AttemptsStore(path()).count(), 1);
    }

    // A table written by a later version of the program is not read as if it were this one's.
    void newerTableIsRefused()
    {
        AttemptsStore(path()).append(hundredItems(10));
        execOnFile("PRAGMA user_version = 2");
        const AppError e = errorOf([&] { AttemptsStore(path()).load(); });
        QVERIFY2(e.text().contains(QLatin1String("newer version")), qPrintable(e.text()));
        QCOMPARE(e.kind(), AppError::Kind::General);
    }

    void withoutPassword()
    {
        TableSession none;
        const AppError e = errorOf([&] { AttemptsStore(path(), &none).append(hundredItems(10)); });
        QVERIFY2(e.text().contains(QLatin1String("no data-file password")), qPrintable(e.text()));
        QVERIFY(!QFile::exists(path()));
    }

    // The file lives beside the question tables, wherever those are opened from.
    void besideTheTables()
    {
        TableDir::setOverride(m_dir->path());
        QCOMPARE(AttemptsStore::defaultPath(),
            QDir(m_dir->path()).absoluteFilePath(QStringLiteral("korvaneatt.DAT")));
        TableDir::setOverride(QString());
    }

private:
    QString path() const { return m_dir->filePath(QStringLiteral("korvaneatt.DAT")); }

    QByteArray fileBytes() const
    {
        QFile f(path());
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }

    // Runs SQL on the file through a keyed connection of its own.
    void execOnFile(const char* sql)
    {
        sqlite3* db = nullptr;
        QCOMPARE(sqlite3_open(path().toUtf8().constData(), &db), SQLITE_OK);
        const QByteArray key = TestPassword.toUtf8();
        sqlite3_key(db, key.constData(), int(key.size()));
        sqlite3_exec(db, "PRAGMA cipher_page_size = 4096; PRAGMA kdf_iter = 64000;", nullptr,
            nullptr, nullptr);
        sqlite3_exec(db, "PRAGMA cipher_use_hmac = ON", nullptr, nullptr, nullptr);
        QCOMPARE(sqlite3_exec(db, sql, nullptr, nullptr, nullptr), SQLITE_OK);
        sqlite3_close(db);
    }

    int answerRows()
    {
        sqlite3* db = nullptr;
        sqlite3_open(path().toUtf8().constData(), &db);
        const QByteArray key = TestPassword.toUtf8();
        sqlite3_key(db, key.constData(), int(key.size()));
        sqlite3_exec(db, "PRAGMA cipher_page_size = 4096; PRAGMA kdf_iter = 64000;", nullptr,
            nullptr, nullptr);
        sqlite3_stmt* st = nullptr;
        int n = -1;
        if (sqlite3_prepare_v2(db, "SELECT count(*) FROM answers", -1, &st, nullptr) == SQLITE_OK
            && sqlite3_step(st) == SQLITE_ROW)
            n = sqlite3_column_int(st, 0);
        sqlite3_finalize(st);
        sqlite3_close(db);
        return n;
    }

    std::unique_ptr<QTemporaryDir> m_dir;
};

int main(int argc, char** argv)
{
    if (argc >= 3 && QByteArray(argv[1]) == "--child-write") {
        QCoreApplication app(argc, argv);
        return runChild(QString::fromLocal8Bit(argv[2]));
    }
    KorvaneApplication app(argc, argv);
    TestAttemptsStore test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "tst_attemptsstore.moc"
