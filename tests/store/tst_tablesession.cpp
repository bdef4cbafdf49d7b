/*
 * Checks TableSession: the process-wide instance and its fixed defaults, the password list with
 * its lock retry settings, and the deployment password read from a korvane.ini file. Each data row
 * writes its own settings file into a fresh temporary folder. Then deploymentPassword, given the
 * folder, and passwordFromSettings, given the file itself, must both return the same text. A
 * missing file must give an empty password and must not be created by the read.
 */
#include "TestSupport.h"

#include "store/TableSession.h"

#include <QApplication>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

// The table session: one per process, its password list and the deployment password.
class TableSessionTest : public QObject {
    Q_OBJECT

    static void writeFile(const QString& path, const QByteArray& content)
    {
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(content);
    }

private Q_SLOTS:
    void initTestCase() { TestSupport::initTestEnvironment(); }

    void oneSessionPerProcess()
    {
        TableSession& a = TableSession::instance();
        TableSession& b = TableSession::instance();
        QCOMPARE(&a, &b);
        QCOMPARE(a.sessionName(), QStringLiteral("Vantrel"));
        QCOMPARE(a.lockRetryCount(), 15);
        QCOMPARE(a.lockWaitTime(), 100);
    }

    void passwords()
    {
        // A separate TableSession rather than the process instance, so the passwords and lock
        // settings changed here do not carry over to the other tests.
        TableSession s;
        QVERIFY(s.passwords().isEmpty());
        s.addPassword(QStringLiteral("one"));
        s.addPassword(QStringLiteral("two"));
        s.addPassword(QStringLiteral("one")); // a second add changes nothing
        // An empty password is not added either; the list keeps the order of first addition.
        s.addPassword(QString());
        QCOMPARE(s.passwords(), QStringList({ QStringLiteral("one"), QStringLiteral("two") }));
        s.removeAllPasswords();
        QVERIFY(s.passwords().isEmpty());
        s.setLockRetry(3, 20);
        QCOMPARE(s.lockRetryCount(), 3);
        QCOMPARE(s.lockWaitTime(), 20);
    }

    void deploymentPassword_data()
    {
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<QString>("expected");
        QTest::newRow("the build's value")
            << QByteArray("; comment\n[Data]\nPassword=Vq7#Lm2x!Rt9Kp\n") << "Vq7#Lm2x!Rt9Kp";
        // The value comes back whole rather than being split at the comma into a list.
        QTest::newRow("with a comma") << QByteArray("[Data]\nPassword=ab,cd\n") << "ab,cd";
        // The quotes are stripped, and the semicolon inside them is not taken as the start of a
        // comment.
        QTest::newRow("quoted") << QByteArray("[Data]\nPassword=\"a;b c\"\n") << "a;b c";
        // Only a Password key in the [Data] group counts; anything else gives an empty string.
        QTest::newRow("no value") << QByteArray("[Data]\nOther=1\n") << "";
        QTest::newRow("other group") << QByteArray("[General]\nPassword=x\n") << "";
    }
    void deploymentPassword()
    {
        QFETCH(QByteArray, content);
        QFETCH(QString, expected);
        QTemporaryDir dir;
        writeFile(dir.filePath(QStringLiteral("korvane.ini")), content);
        QCOMPARE(TableSession::deploymentPassword(dir.path()), expected);
        QCOMPARE(TableSession::passwordFromSettings(dir.filePath(QStringLiteral("korvane.ini"))),
            expected);
    }

    void missingSettingsFileGivesNothingAndMakesNothing()
    {
        QTemporaryDir dir;
        // Nothing is written into the folder, so the read must return an empty string without
        // creating the settings file.
        QCOMPARE(TableSession::deploymentPassword(dir.path()), QString());
        QVERIFY(!QFile::exists(dir.filePath(QStringLiteral("korvane.ini"))));
    }

    void buildWritesThePasswordBesideTheProgram()
    {
        // Only the length is checked against the file the build places in the runtime folder, so
        // the value itself appears nowhere in the test.
        const QString password = TableSession::deploymentPassword(TestSupport::runtimeDir());
        QCOMPARE(password.size(), 14);
    }
};

// A plain QApplication instead of KORVANE_TEST_MAIN's own application object.
int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    TableSessionTest test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "tst_tablesession.moc"
