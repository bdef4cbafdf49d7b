// Where the tables live: the user's own data folder made from the shipped tables, the notes kept
// across a newer shipped bank, and a damaged current exam set put aside and made anew.
#include "TestSupport.h"
#include "app/KorvaneApplication.h"
#include "exam/Assembly.h"
#include "store/AppError.h"
#include "store/ProgramDir.h"
#include "store/Table.h"
#include "store/TableDir.h"
#include "store/TableSession.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QSettings>
#include <QStandardPaths>
#include <QTemporaryDir>

namespace {

const QStringList TableNames = { QStringLiteral("korvane.DAT"), QStringLiteral("ces.DAT"),
    QStringLiteral("korvaneusr.DAT") };

QByteArray hashOf(const QString& path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return QCryptographicHash::hash(f.readAll(), QCryptographicHash::Sha256);
}

// The hashes and names of every file in a folder: what "left unchanged" compares.
QMap<QString, QByteArray> folderState(const QString& dir)
{
    QMap<QString, QByteArray> state;
    for (const QString& name : QDir(dir).entryList(QDir::Files | QDir::Hidden))
        state.insert(name, hashOf(QDir(dir).filePath(name)));
    return state;
}

void writeField(const QString& tablePath, qint64 qid, const QString& field, const QString& text)
{
    Table t;
    t.setTableName(tablePath);
    t.open();
    QVERIFY(t.findKey(qid));
    t.edit();
    t.setValue(field, text);
    t.post();
}

QString readField(const QString& tablePath, qint64 qid, const QString& field)
{
    Table t;
    t.setTableName(tablePath);
    t.open();
    if (!t.findKey(qid))
        return QStringLiteral("<no record %1>").arg(qid);
    return t.asString(field);
}

} // namespace

class TestTableDir : public QObject {
    Q_OBJECT

    std::unique_ptr<QTemporaryDir> m_shipped; // a read-only install folder
    std::unique_ptr<QTemporaryDir> m_user;

    QString shipped(const QString& name) const { return m_shipped->filePath(name); }
    QString user(const QString& name) const { return m_user->filePath(name); }

    // A newer release of the bank: the same questions, one text mended.
    void shipNewerBank(const QString& mendedText)
    {
        QFile::setPermissions(
            m_shipped->path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        QFile::setPermissions(
            shipped(QStringLiteral("korvane.DAT")), QFile::ReadOwner | QFile::WriteOwner);
        writeField(shipped(QStringLiteral("korvane.DAT")), 5, QStringLiteral("Q_TEXT"), mendedText);
        makeReadOnly();
    }
    void makeReadOnly()
    {
        for (const QString& name : QDir(m_shipped->path()).entryList(QDir::Files))
            QFile::setPermissions(shipped(name), QFile::ReadOwner | QFile::ReadGroup);
        QFile::setPermissions(m_shipped->path(), QFile::ReadOwner | QFile::ExeOwner);
    }

private Q_SLOTS:
    void initTestCase()
    {
        TestSupport::initTestEnvironment();
        TableSession::instance().addPassword(
            TableSession::deploymentPassword(TestSupport::runtimeDir()));
    }

    void init()
    {
        m_shipped = std::make_unique<QTemporaryDir>();
        m_user = std::make_unique<QTemporaryDir>();
        for (const QString& name : TableNames)
            QVERIFY(QFile::copy(QDir(TestSupport::runtimeDir()).filePath(name), shipped(name)));
        QVERIFY(QFile::copy(QDir(TestSupport::runtimeDir()).filePath(QStringLiteral("korvane.ini")),
            shipped(QStringLiteral("korvane.ini"))));
        makeReadOnly();
        QDir(m_user->path()).removeRecursively(); // made by the preparation
    }

    void cleanup()
    {
        QFile::setPermissions(
            m_shipped->path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        ProgramDir::setOverride({});
        TableDir::setOverride({});
    }

    // The first start makes writable copies of the three tables in the user's folder and leaves
    // the install folder as it was.
    void firstStartCopiesTheTables()
    {
        const auto before = folderState(m_shipped->path());
        TableDir::prepareUserFolder(m_shipped->path(), m_user->path());
        QCOMPARE(folderState(m_shipped->path()), before);
        for (const QString& name : TableNames) {
            QVERIFY2(QFileInfo(user(name)).isWritable(), qPrintable(name));
            QCOMPARE(hashOf(user(name)), before.value(name));
        }
        // The copies are real tables to write to.
        writeField(user(QStringLiteral("korvane.DAT")), 3, QStringLiteral("U_MEMO"),
            QStringLiteral("mine"));
        QCOMPARE(readField(user(QStringLiteral("korvane.DAT")), 3, QStringLiteral("U_MEMO")),
            QStringLiteral("mine"));
    }

    // Starting again with the same shipped bank changes nothing of the user's tables.
    void sameBankKeepsTheUsersCopy()
    {
        TableDir::prepareUserFolder(m_shipped->path(), m_user->path());
        writeField(user(QStringLiteral("korvane.DAT")), 3, QStringLiteral("U_MEMO"),
            QStringLiteral("kept"));
        const auto before = folderState(m_user->path());
        TableDir::prepareUserFolder(m_shipped->path(), m_user->path());
        QCOMPARE(folderState(m_user->path()), before);
    }

    // A newer shipped bank replaces the user's copy: the mended question arrives, and every note
    // of the user stays on its question.
    void newerBankCarriesTheNotes()
    {
        TableDir::prepareUserFolder(m_shipped->path(), m_user->path());
        const QString bank = user(QStringLiteral("korvane.DAT"));
        const QString note = QStringLiteral("Line one\nline \"two\" \u00e9\u4e2d\U0001F600")
            + QString(10000, QLatin1Char('x'));
        writeField(bank, 3, QStringLiteral("U_MEMO"), note);
        writeField(bank, 7, QStringLiteral("U_MEMO"), QStringLiteral("seven"));
        const QString ownSet = user(QStringLiteral("korvaneusr.DAT"));
        const QByteArray ownSetHash = hashOf(ownSet);

        shipNewerBank(QStringLiteral("A mended question"));
        TableDir::prepareUserFolder(m_shipped->path(), m_user->path());

        QCOMPARE(readField(bank, 5, QStringLiteral("Q_TEXT")), QStringLiteral("A mended question"));
        QCOMPARE(readField(bank, 3, QStringLiteral("U_MEMO")), note);
        QCOMPARE(readField(bank, 7, QStringLiteral("U_MEMO")), QStringLiteral("seven"));
        QCOMPARE(readField(bank, 4, QStringLiteral("U_MEMO")), QString());
        QCOMPARE(hashOf(ownSet), ownSetHash); // the user's own questions are never replaced
        QVERIFY(!QFileInfo::exists(bank + QStringLiteral(".new")));

        // And the next start with that bank leaves it alone.
        writeField(bank, 9, QStringLiteral("U_MEMO"), QStringLiteral("later"));
        TableDir::prepareUserFolder(m_shipped->path(), m_user->path());
        QCOMPARE(readField(bank, 9, QStringLiteral("U_MEMO")), QStringLiteral("later"));
    }

    // A damaged copy of the bank is never replaced silently: the error names the file, and the
    // file stays as it was for the user to keep.
    void damagedUserBankIsReported()
    {
        TableDir::prepareUserFolder(m_shipped->path(), m_user->path());
        const QString bank = user(QStringLiteral("korvane.DAT"));
        {
            QFile f(bank);
            QVERIFY(f.open(QIODevice::ReadWrite));
            f.seek(0);
            f.write(QByteArray(4096, 'Z'));
        }
        const QByteArray damaged = hashOf(bank);
        shipNewerBank(QStringLiteral("Another mended question"));
        try {
            TableDir::prepareUserFolder(m_shipped->path(), m_user->path());
            QFAIL("a damaged bank was replaced without a word");
        } catch (const AppError& e) {
            QVERIFY2(e.text().contains(QStringLiteral("korvane.DAT")), qPrintable(e.text()));
            QVERIFY2(e.text().contains(QStringLiteral("damaged")), qPrintable(e.text()));
        }
        QCOMPARE(hashOf(bank), damaged);
    }

    // The deployment settings decide the folder: "user" sends the tables to the user's data
    // folder (made on the first open), anything else keeps them in the working directory.
    void deploymentChoosesTheFolder()
    {
        QFile::setPermissions(
            m_shipped->path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        const QString ini = shipped(QStringLiteral("korvane.ini"));
        QFile::setPermissions(ini, QFile::ReadOwner | QFile::WriteOwner);
        {
            QSettings s(ini, QSettings::IniFormat);
            s.setValue(QStringLiteral("Data/Tables"), QStringLiteral("user"));
        }
        makeReadOnly();
        ProgramDir::setOverride(m_shipped->path());
        const QString dataDir = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
        QDir(dataDir).removeRecursively();

        QVERIFY(TableDir::inUserFolder());
        QCOMPARE(TableDir::path(), dataDir);
        Table bank;
        bank.setTableName(QStringLiteral("korvane.DAT"));
        bank.open();
        QCOMPARE(QFileInfo(bank.filePath()).absolutePath(), QFileInfo(dataDir).absoluteFilePath());
        bank.close();
        QDir(dataDir).removeRecursively();

        ProgramDir::setOverride(TestSupport::runtimeDir());
        QVERIFY(!TableDir::inUserFolder());
        QCOMPARE(TableDir::path(), QDir::currentPath());
    }

    // A damaged current exam set is only scratch space: it is put aside under a dated name, with
    // its contents, and the exam is assembled into a new one.
    void damagedExamSetIsMadeAnew_data()
    {
        QTest::addColumn<QByteArray>("contents");
        QTest::newRow("garbage") << QByteArray(8192, '\x5a');
        QTest::newRow("empty file") << QByteArray();
        QTest::newRow("plain text") << QByteArray("not a table at all\n");
    }
    void damagedExamSetIsMadeAnew()
    {
        QFETCH(QByteArray, contents);
        TableDir::prepareUserFolder(m_shipped->path(), m_user->path());
        TableDir::setOverride(m_user->path());
        const QString ces = user(QStringLiteral("ces.DAT"));
        {
            QFile f(ces);
            QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
            f.write(contents);
        }
        Table bank, set;
        bank.setTableName(QStringLiteral("korvane.DAT"));
        bank.setFilter(QStringLiteral("Q_EXAM_N=1"));
        bank.setFiltered(true);
        bank.open();
        set.setTableName(QStringLiteral("ces.DAT"));
        RandomSource random;
        const AssemblyResult result = AssembleShuffled(bank, set, { .random = random });
        QCOMPARE(result.ItemCount, bank.recordCount());
        QCOMPARE(set.recordCount(), bank.recordCount());
        set.close();
        bank.close();

        const QStringList aside
            = QDir(m_user->path()).entryList({ QStringLiteral("ces.DAT.damaged-*") }, QDir::Files);
        QCOMPARE(aside.size(), 1);
        QFile f(user(aside.first()));
        QVERIFY(f.open(QIODevice::ReadOnly));
        QCOMPARE(f.readAll(), contents);
    }

    // A missing current exam set is made.
    void missingExamSetIsMade()
    {
        TableDir::prepareUserFolder(m_shipped->path(), m_user->path());
        TableDir::setOverride(m_user->path());
        QVERIFY(QFile::remove(user(QStringLiteral("ces.DAT"))));
        Table bank, set;
        bank.setTableName(QStringLiteral("korvane.DAT"));
        bank.open();
        set.setTableName(QStringLiteral("ces.DAT"));
        RandomSource random;
        const AssemblyResult result = AssembleRandom(bank, set, 3, { .random = random });
        QCOMPARE(result.ItemCount, 3);
        QCOMPARE(QDir(m_user->path()).entryList({ QStringLiteral("*.damaged-*") }).size(), 0);
    }
};

KORVANE_TEST_MAIN(TestTableDir)
#include "tst_tabledir.moc"
