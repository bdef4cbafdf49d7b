// Assembling an exam set: which records are copied, in which order, with which fields; the
// progress it reports; and what a failure leaves behind. All on real table files.
#include "TestSupport.h"

#include "app/KorvaneApplication.h"
#include "exam/Assembly.h"
#include "store/AppError.h"
#include "store/QuestionRecord.h"
#include "store/Table.h"
#include "store/TableSession.h"

#include <QDir>
#include <QFile>
#include <QtTest>

#include <sys/resource.h>

#include <csignal>
#include <functional>

namespace {

const QTime SeedTime(12, 34, 56, 789);

enum class Kind { Bank, UserSet };

QString errorOf(const std::function<void()>& f)
{
    try {
        f();
    } catch (const AppError& e) {
        return e.text();
    }
    return {};
}

// All 23 fields of the current record, as stored (no value stays an invalid QVariant).
QVariantList rowOf(const Table& t)
{
    QVariantList row;
    for (int f = 0; f < QuestionFields::Count; ++f)
        row.append(t.value(QLatin1String(QuestionFields::name(f))));
    return row;
}

// What the exam set's record copied from the source's current record must hold, worked out
// field by field from the table of copied fields (Q_ID is the exam set's own).
QVariantList expectedCopy(const Table& source, Kind kind, qint64 examSetId)
{
    auto integer
        = [&](const char* f) { return QVariant(qlonglong(source.asInteger(QLatin1String(f)))); };
    auto text = [&](const char* f) { return QVariant(source.asString(QLatin1String(f))); };
    auto boolean = [&](const char* f) { return QVariant(source.asBoolean(QLatin1String(f))); };
    const bool bank = kind == Kind::Bank;
    return QVariantList {
        QVariant(qlonglong(examSetId)),
        bank ? integer("Q_EXAM_N") : QVariant(),
        integer("Q_SECT"),
        text("Q_TEXT"),
        text("Q_EXPL"),
        boolean("Q_TYPE"),
        text("Q1"),
        text("Q2"),
        text("Q3"),
        text("Q4"),
        text("Q5"),
        text("Q6"),
        boolean("A1"),
        boolean("A2"),
        boolean("A3"),
        boolean("A4"),
        boolean("A5"),
        boolean("A6"),
        bank ? text("Q_SIM") : QVariant(),
        bank ? text("PICT1") : QVariant(),
        bank ? text("PICT2") : QVariant(),
        QVariant(qlonglong(source.asInteger(QStringLiteral("Q_ID")))),
        text("U_MEMO"),
    };
}

// Records what an assembly reports, and can act at a given position (fail, or limit writes).
class RecordingProgress : public AssemblyProgress {
public:
    QStringList calls;
    QList<int> positions;
    std::function<void(int)> atPosition;
    std::function<void()> atEnd;
    void begin() override { calls << QStringLiteral("begin"); }
    void setMaximum(int maximum) override { calls << QStringLiteral("max %1").arg(maximum); }
    void setPosition(int position) override
    {
        positions << position;
        if (atPosition)
            atPosition(position);
    }
    void end() override
    {
        calls << QStringLiteral("end");
        if (atEnd)
            atEnd();
    }
};

struct UserRecord {
    int sect; // 0: no value
    QString text;
    bool multiple;
    QString memo; // empty: no value
};

} // namespace

class TestAssembly : public QObject {
    Q_OBJECT

private:
    std::unique_ptr<TestSupport::ProgramFolder> m_folder;
    QString m_password;

    void prepare(Table& t, const QString& name) { t.setTableName(name); }

    // Opens a bank table file under a filter, as the exam start does.
    void openFiltered(Table& bank, const QString& name, const QString& filter)
    {
        prepare(bank, name);
        bank.setFilter(filter);
        bank.setFiltered(true);
        bank.open();
    }

    // The exam set of one assembly with the given source and filter, compared record by record
    // with a plain run of the steps: the shuffle of the gathered numbers from the same seed,
    // then a key lookup on the source for each, copying the record it makes current.
    void checkAgainstPlainSteps(
        Table& source, Table& ces, Kind kind, int K, const AssemblyResult& result)
    {
        QList<qint64> A;
        source.first();
        while (!source.eof()) {
            A.append(
                kind == Kind::Bank ? source.recNo() : source.asInteger(QStringLiteral("Q_ID")));
            source.next();
        }
        RandomSource random(seedFromTimeOfDay(SeedTime));
        const QList<qint64> B = shuffleLiteral(A, K < 0 ? int(A.size()) : K, random);
        QCOMPARE(result.ItemCount, int(B.size()));
        QCOMPARE(ces.recordCount(), int(B.size()));
        QCOMPARE(result.FirstItemNo, B.isEmpty() ? 0 : 1);
        ces.first();
        for (int j = 0; j < B.size(); ++j) {
            source.findKey(B[j]);
            QCOMPARE(ces.recNo(), j + 1); // the item's place in the exam
            QCOMPARE(rowOf(ces), expectedCopy(source, kind, ces.asInteger(QStringLiteral("Q_ID"))));
            ces.next();
        }
        QVERIFY(ces.eof());
    }

    // The Q_IDs the bank shows under a filter.
    QList<qint64> idsUnder(const QString& filter)
    {
        Table bank;
        openFiltered(bank, QStringLiteral("korvane.DAT"), filter);
        QList<qint64> ids;
        for (bank.first(); !bank.eof(); bank.next())
            ids.append(bank.asInteger(QStringLiteral("Q_ID")));
        return ids;
    }

    QList<qint64> copiedIds(Table& ces)
    {
        QList<qint64> ids;
        for (ces.first(); !ces.eof(); ces.next())
            ids.append(ces.asInteger(QStringLiteral("Q_OR_NUMBER")));
        return ids;
    }

    void makeUserSet(const QList<UserRecord>& records, const QList<int>& deleteAt = {})
    {
        const QString path = m_folder->file(QStringLiteral("korvaneusr.DAT"));
        QFile::remove(path);
        QFile::remove(path + QStringLiteral("-wal"));
        QFile::remove(path + QStringLiteral("-shm"));
        Table::createFile(path, m_password);
        Table user;
        prepare(user, QStringLiteral("korvaneusr.DAT"));
        user.open();
        for (const UserRecord& r : records) {
            user.append();
            if (r.sect)
                user.setValue(QStringLiteral("Q_SECT"), r.sect);
            user.setValue(QStringLiteral("Q_TEXT"), r.text);
            user.setValue(QStringLiteral("Q_EXPL"), QStringLiteral("Because of ") + r.text);
            user.setValue(QStringLiteral("Q_TYPE"), r.multiple);
            user.setValue(QStringLiteral("Q1"), QStringLiteral("first"));
            user.setValue(QStringLiteral("Q2"), QStringLiteral("second"));
            user.setValue(QStringLiteral("A2"), true);
            // Fields a user exam does not take, even when the user set holds them.
            user.setValue(QStringLiteral("Q_EXAM_N"), 3);
            user.setValue(QStringLiteral("Q_SIM"), QStringLiteral("sim"));
            user.setValue(QStringLiteral("PICT1"), QStringLiteral("raid5.bmp"));
            user.setValue(QStringLiteral("PICT2"), QStringLiteral("wan1.bmp"));
            if (!r.memo.isEmpty())
                user.setValue(QStringLiteral("U_MEMO"), r.memo);
            user.post();
        }
        for (int recNo : deleteAt) {
            user.setRecNo(recNo);
            user.remove();
        }
        user.close();
    }

private Q_SLOTS:
    void initTestCase()
    {
        TestSupport::initTestEnvironment();
        m_folder = std::make_unique<TestSupport::ProgramFolder>();
        QVERIFY(m_folder->isValid());
        m_password = TableSession::deploymentPassword(m_folder->path());
        QVERIFY(!m_password.isEmpty());
        TableSession::instance().addPassword(m_password);
    }
    void cleanupTestCase() { m_folder.reset(); }

    // Every practice exam and all questions: each of the exam's questions exactly once, in the
    // order of the shuffle seeded by the time of day, with the fields copied.
    void bankExam_data()
    {
        QTest::addColumn<QString>("filter");
        QTest::addColumn<int>("count");
        for (int e = 1; e <= 7; ++e)
            QTest::addRow("exam %c", 'A' + e - 1)
                << QStringLiteral("Q_EXAM_N=%1").arg(e) << TestSupport::Bank::examItems(e);
        QTest::newRow("all questions")
            << QStringLiteral("Q_EXAM_N<>0") << TestSupport::Bank::inExams();
    }
    void bankExam()
    {
        QFETCH(QString, filter);
        QFETCH(int, count);
        Table bank, ces;
        openFiltered(bank, QStringLiteral("korvane.DAT"), filter);
        prepare(ces, QStringLiteral("ces.DAT"));
        RandomSource random;
        RecordingProgress progress;
        const AssemblyResult result = AssembleShuffled(bank, ces,
            { .random = random, .progress = &progress, .utcTimeOfDay = [] { return SeedTime; } });

        QCOMPARE(result.ItemCount, count);
        QList<qint64> copied = copiedIds(ces);
        std::sort(copied.begin(), copied.end());
        QCOMPARE(copied, idsUnder(filter)); // each question of the exam, once
        for (ces.first(); !ces.eof(); ces.next())
            QVERIFY(ces.asInteger(QStringLiteral("Q_EXAM_N")) != 0);
        // The bank's two questions outside the practice exams are never taken.
        const QList<qint64> outside = idsUnder(QStringLiteral("Q_EXAM_N=0"));
        QCOMPARE(outside.size(), TestSupport::Bank::outside());
        for (qint64 id : outside)
            QVERIFY(!copied.contains(id));
        QVERIFY(ces.exclusive());
        QVERIFY(ces.isOpen() && bank.isOpen());
        checkAgainstPlainSteps(bank, ces, Kind::Bank, -1, result);

        QCOMPARE(progress.calls,
            QStringList({ QStringLiteral("begin"), QStringLiteral("max %1").arg(count),
                QStringLiteral("end") }));
        QList<int> expectedPositions;
        for (int j = 0; j < count; ++j)
            expectedPositions << j;
        QCOMPARE(progress.positions, expectedPositions); // the last position is K - 1
    }

    // The bank is left on the record the last item was copied from, and the exam set on its
    // first item.
    void tablesAfterwards()
    {
        Table bank, ces;
        openFiltered(bank, QStringLiteral("korvane.DAT"), QStringLiteral("Q_EXAM_N=2"));
        prepare(ces, QStringLiteral("ces.DAT"));
        RandomSource random;
        AssembleShuffled(bank, ces, { .random = random, .utcTimeOfDay = [] { return SeedTime; } });
        QCOMPARE(ces.recNo(), 1);
        ces.last();
        QCOMPARE(
            bank.asInteger(QStringLiteral("Q_ID")), ces.asInteger(QStringLiteral("Q_OR_NUMBER")));
    }

    // The order is that of the time of day, to the millisecond.
    void orderFollowsTheTimeOfDay()
    {
        Table bank, ces;
        openFiltered(bank, QStringLiteral("korvane.DAT"), QStringLiteral("Q_EXAM_N=1"));
        prepare(ces, QStringLiteral("ces.DAT"));
        RandomSource random;
        auto orderAt = [&](QTime t) {
            AssembleShuffled(bank, ces, { .random = random, .utcTimeOfDay = [t] { return t; } });
            return copiedIds(ces);
        };
        const QList<qint64> first = orderAt(SeedTime);
        QCOMPARE(orderAt(SeedTime), first);
        QVERIFY(orderAt(SeedTime.addMSecs(1)) != first);
        // Without a given time the generator is seeded from the clock.
        random.setSeed(7);
        AssembleShuffled(bank, ces, { .random = random });
        QVERIFY(random.seed() != 7);
    }

    void randomExam_data()
    {
        QTest::addColumn<int>("K");
        QTest::newRow("one question") << 1;
        QTest::newRow("two questions") << 2;
        QTest::newRow("half") << TestSupport::Bank::inExams() / 2;
        QTest::newRow("all M questions") << TestSupport::Bank::inExams();
    }
    void randomExam()
    {
        QFETCH(int, K);
        Table bank, ces;
        openFiltered(bank, QStringLiteral("korvane.DAT"), QStringLiteral("Q_EXAM_N<>0"));
        prepare(ces, QStringLiteral("ces.DAT"));
        RandomSource random;
        RecordingProgress progress;
        const AssemblyResult result = AssembleRandom(bank, ces, K,
            { .random = random, .progress = &progress, .utcTimeOfDay = [] { return SeedTime; } });
        QCOMPARE(result.ItemCount, K);
        QList<qint64> copied = copiedIds(ces);
        std::sort(copied.begin(), copied.end());
        QVERIFY(std::adjacent_find(copied.begin(), copied.end()) == copied.end()); // distinct
        const QList<qint64> offered = idsUnder(QStringLiteral("Q_EXAM_N<>0"));
        for (qint64 id : copied)
            QVERIFY(offered.contains(id)); // never a question outside the practice exams
        for (qint64 id : idsUnder(QStringLiteral("Q_EXAM_N=0")))
            QVERIFY(!copied.contains(id));
        if (K == offered.size())
            QCOMPARE(copied, offered);
        QCOMPARE(progress.calls.at(1), QStringLiteral("max %1").arg(K));
        QCOMPARE(progress.positions.size(), K);
        checkAgainstPlainSteps(bank, ces, Kind::Bank, K, result);
    }

    // More questions than the bank offers could never be drawn: refused before anything changes.
    void randomExamRefusesTooMany_data()
    {
        QTest::addColumn<int>("K");
        QTest::newRow("M + 1") << TestSupport::Bank::inExams() + 1;
        QTest::newRow("negative") << -1;
    }
    void randomExamRefusesTooMany()
    {
        QFETCH(int, K);
        Table bank, ces;
        openFiltered(bank, QStringLiteral("korvane.DAT"), QStringLiteral("Q_EXAM_N=4"));
        prepare(ces, QStringLiteral("ces.DAT"));
        RandomSource random;
        AssembleShuffled(bank, ces, { .random = random });
        const QList<qint64> before = copiedIds(ces);
        bank.setFilter(QStringLiteral("Q_EXAM_N<>0"));
        RecordingProgress progress;
        const QString error = errorOf(
            [&] { AssembleRandom(bank, ces, K, { .random = random, .progress = &progress }); });
        QVERIFY2(error.startsWith(QLatin1String("Cannot choose")), qPrintable(error));
        QCOMPARE(copiedIds(ces), before);
        QCOMPARE(progress.calls.last(), QStringLiteral("end"));
    }

    // The user exam takes the user's records by Q_ID (gaps left by deleted items do no harm),
    // copies the fields it lists and leaves exam number, Q_SIM and the exhibits without values.
    void userExam()
    {
        makeUserSet({ { 2, QStringLiteral("u1"), false, QStringLiteral("note 1") },
                        { 0, QStringLiteral("u2"), true, QString() },
                        { 6, QStringLiteral("u3"), false, QString() },
                        { 4, QStringLiteral("u4"), true, QStringLiteral("note 4") },
                        { 1, QStringLiteral("u5"), false, QString() } },
            { 2 });
        Table user, ces;
        prepare(user, QStringLiteral("korvaneusr.DAT"));
        prepare(ces, QStringLiteral("ces.DAT"));
        user.open();
        RandomSource random;
        const AssemblyResult result = AssembleUserSet(
            user, ces, { .random = random, .utcTimeOfDay = [] { return SeedTime; } });
        QCOMPARE(result.ItemCount, 4);
        QList<qint64> copied = copiedIds(ces);
        std::sort(copied.begin(), copied.end());
        QCOMPARE(copied, QList<qint64>({ 1, 3, 4, 5 }));
        for (ces.first(); !ces.eof(); ces.next()) {
            for (const char* f : { "Q_EXAM_N", "Q_SIM", "PICT1", "PICT2" })
                QVERIFY2(ces.isNull(QLatin1String(f)), f);
            // A missing value is copied as 0 or empty text, not left without a value.
            QVERIFY(!ces.isNull(QStringLiteral("Q_SECT")));
            QVERIFY(!ces.isNull(QStringLiteral("U_MEMO")));
            QVERIFY(!ces.isNull(QStringLiteral("Q6")));
            QVERIFY(!ces.isNull(QStringLiteral("A6")));
        }
        checkAgainstPlainSteps(user, ces, Kind::UserSet, -1, result);
    }

    // Each lookup makes the record with that Q_ID current; one that finds nothing leaves the
    // record before it current. With a bank whose Q_IDs have a gap, record numbers and Q_IDs
    // part ways and the copies follow the lookups exactly.
    void lookupsFollowTheKey()
    {
        const QString path = m_folder->file(QStringLiteral("gapbank.DAT"));
        Table::createFile(path, m_password);
        {
            Table t;
            prepare(t, QStringLiteral("gapbank.DAT"));
            t.open();
            for (int i = 1; i <= 12; ++i) {
                t.append();
                t.setValue(QStringLiteral("Q_EXAM_N"), i % 3 == 0 ? 0 : 1);
                t.setValue(QStringLiteral("Q_SECT"), 1 + i % 6);
                t.setValue(QStringLiteral("Q_TEXT"), QStringLiteral("Question %1").arg(i));
                t.setValue(QStringLiteral("Q1"), QStringLiteral("yes"));
                t.setValue(QStringLiteral("A1"), true);
                t.post();
            }
            t.setRecNo(2);
            t.remove();
            t.setRecNo(4);
            t.remove();
        }
        Table bank, ces;
        openFiltered(bank, QStringLiteral("gapbank.DAT"), QStringLiteral("Q_EXAM_N<>0"));
        prepare(ces, QStringLiteral("ces.DAT"));
        RandomSource random;
        for (int ms = 0; ms < 20; ++ms) {
            const QTime t = SeedTime.addMSecs(ms * 37);
            const AssemblyResult result = AssembleShuffled(
                bank, ces, { .random = random, .utcTimeOfDay = [t] { return t; } });
            QList<qint64> A;
            for (bank.first(); !bank.eof(); bank.next())
                A.append(bank.recNo());
            RandomSource plain(seedFromTimeOfDay(t));
            const QList<qint64> B = shuffleLiteral(A, int(A.size()), plain);
            QCOMPARE(result.ItemCount, int(B.size()));
            bank.last(); // where the gathering pass ends: the record current before any lookup
            ces.first();
            for (qint64 key : B) {
                bank.findKey(key);
                QCOMPARE(rowOf(ces),
                    expectedCopy(bank, Kind::Bank, ces.asInteger(QStringLiteral("Q_ID"))));
                ces.next();
            }
        }
    }

    // A failure while the records are written leaves the exam set empty, not half-written; the
    // progress is ended and the error goes on.
    void failureWhileWritingLeavesTheSetEmpty()
    {
        Table bank, ces;
        openFiltered(bank, QStringLiteral("korvane.DAT"), QStringLiteral("Q_EXAM_N<>0"));
        prepare(ces, QStringLiteral("ces.DAT"));
        RandomSource random;
        AssembleShuffled(bank, ces, { .random = random });
        QCOMPARE(ces.recordCount(), TestSupport::Bank::inExams());

        RecordingProgress progress;
        progress.atPosition = [](int j) {
            if (j == 40)
                throw AppError(QStringLiteral("stopped at 40"));
        };
        QCOMPARE(errorOf([&] {
            AssembleShuffled(bank, ces, { .random = random, .progress = &progress });
        }),
            QStringLiteral("stopped at 40"));
        QCOMPARE(progress.calls.last(), QStringLiteral("end"));
        QCOMPARE(ces.recordCount(), 0);
        QCOMPARE(ces.state(), Table::Browse);
        ces.close();
        ces.open();
        QCOMPARE(ces.recordCount(), 0);
        // The next assembly works as ever.
        const AssemblyResult result = AssembleShuffled(bank, ces, { .random = random });
        QCOMPARE(result.ItemCount, TestSupport::Bank::inExams());
    }

    // The same with a real failure of the table file: from the first record on, nothing more
    // can be written to any file of this process.
    void fileErrorWhileWritingLeavesTheSetEmpty()
    {
        Table bank, ces;
        openFiltered(bank, QStringLiteral("korvane.DAT"), QStringLiteral("Q_EXAM_N<>0"));
        prepare(ces, QStringLiteral("ces.DAT"));
        RandomSource random;
        AssembleShuffled(bank, ces, { .random = random });

        std::signal(SIGXFSZ, SIG_IGN);
        struct rlimit saved;
        QCOMPARE(getrlimit(RLIMIT_FSIZE, &saved), 0);
        RecordingProgress progress;
        progress.atPosition = [&](int j) {
            if (j != 0)
                return;
            struct rlimit tight = saved;
            tight.rlim_cur = 0;
            setrlimit(RLIMIT_FSIZE, &tight);
        };
        progress.atEnd = [&] { setrlimit(RLIMIT_FSIZE, &saved); };
        const QString error = errorOf(
            [&] { AssembleShuffled(bank, ces, { .random = random, .progress = &progress }); });
        setrlimit(RLIMIT_FSIZE, &saved);
        QVERIFY2(error.startsWith(QLatin1String("Table file ces.DAT in ")), qPrintable(error));
        ces.close();
        ces.open();
        QCOMPARE(ces.recordCount(), 0);
    }

    // An exam set that another program holds cannot be emptied: the error comes before anything
    // is written, and the progress is ended.
    void lockedExamSet()
    {
        Table bank, ces, holder;
        prepare(bank, QStringLiteral("korvane.DAT"));
        prepare(ces, QStringLiteral("ces.DAT"));
        prepare(holder, QStringLiteral("ces.DAT"));
        TableSession quick;
        quick.addPassword(m_password);
        quick.setLockRetry(2, 50);
        ces.setSession(&quick);
        holder.setExclusive(true);
        holder.open();
        bank.setFilter(QStringLiteral("Q_EXAM_N=5"));
        bank.setFiltered(true);
        bank.open();
        RandomSource random;
        RecordingProgress progress;
        const QString error = errorOf(
            [&] { AssembleShuffled(bank, ces, { .random = random, .progress = &progress }); });
        QVERIFY2(error.contains(QLatin1String("is locked by another program")), qPrintable(error));
        QVERIFY(progress.positions.isEmpty());
        QCOMPARE(progress.calls.last(), QStringLiteral("end"));
        QVERIFY(!ces.isOpen());
    }
};

KORVANE_TEST_MAIN(TestAssembly)
#include "tst_assembly.moc"
