// The single-instance rule: the title derivation, the lock name, and the lock across processes.
#include "app/KorvaneApplication.h"
#include "app/SingleInstance.h"
#include "TestSupport.h"

#include <QProcess>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QThread>
#include <QTest>

#include <csignal>
#include <cstdio>
#include <iostream>

class TestSingleInstance : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase()
    {
        TestSupport::initTestEnvironment();
        QVERIFY(m_runtime.isValid());
        // Lock files go to a private runtime folder of this test, for us and our children.
        qputenv("XDG_RUNTIME_DIR", QFile::encodeName(m_runtime.path()));
    }

    void defaultTitle_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<QString>("title");
        QTest::newRow("upper") << "C:/Program Files/ABC.EXE" << "Abc";
        QTest::newRow("lower") << "/opt/x/abc.exe" << "abc";
        QTest::newRow("first dot cuts") << "/usr/bin/Korvane.4.0.exe" << "Korvane";
        QTest::newRow("no extension") << "/usr/local/bin/korvane" << "korvane";
        QTest::newRow("mixed case") << "/a/KoRVaNe" << "Korvane";
        QTest::newRow("one letter") << "/a/K.exe" << "K";
        QTest::newRow("leading dot") << "/a/.hidden" << "";
    }
    void defaultTitle()
    {
        QFETCH(QString, file);
        QFETCH(QString, title);
        QCOMPARE(SingleInstance::defaultTitle(file), title);
    }

    void mutexName()
    {
        QCOMPARE(SingleInstance::instanceMutexName(QStringLiteral("Abc")), QStringLiteral("PREVINST:Abc"));
        const QString longTitle(600, QLatin1Char('x'));
        QCOMPARE(SingleInstance::instanceMutexName(longTitle).size(), 9 + 512);
    }

    // Names that differ in the first letter's case are different programs; later letters are
    // already folded by the title derivation.
    void lockNamesKeepCase()
    {
        SingleInstance lower(SingleInstance::instanceMutexName(SingleInstance::defaultTitle("/a/abc.exe")));
        SingleInstance upper(SingleInstance::instanceMutexName(SingleInstance::defaultTitle("/a/Abc.exe")));
        SingleInstance upper2(SingleInstance::instanceMutexName(SingleInstance::defaultTitle("/a/ABC.EXE")));
        QVERIFY(lower.lockFilePath() != upper.lockFilePath());
        QCOMPARE(upper.lockFilePath(), upper2.lockFilePath());
        QVERIFY(lower.tryLock());
        QVERIFY(upper.tryLock());
        QVERIFY(!upper2.tryLock());
    }

    // Another process holds the lock: we are not first; once it is killed, we are.
    void lockAcrossProcesses()
    {
        const QString name = QStringLiteral("PREVINST:LockTest");
        QProcess child;
        child.start(QCoreApplication::applicationFilePath(), { QStringLiteral("--hold-lock"), name });
        QVERIFY(child.waitForStarted());
        QVERIFY(child.waitForReadyRead(10000));
        QCOMPARE(child.readLine().trimmed(), QByteArray("locked"));

        SingleInstance second(name);
        QVERIFY(!second.tryLock());
        QVERIFY(!second.isFirstInstance());

        child.kill(); // SIGKILL: the system must still release the lock
        QVERIFY(child.waitForFinished(10000));
        SingleInstance third(name);
        QVERIFY(third.tryLock());
    }

    // A later start asks the first one to come forward.
    void activation()
    {
        SingleInstance first(QStringLiteral("PREVINST:Activation"));
        QVERIFY(first.tryLock());
        first.listen();
        QSignalSpy spy(&first, &SingleInstance::activationRequested);
        SingleInstance second(QStringLiteral("PREVINST:Activation"));
        QVERIFY(!second.tryLock());
        QVERIFY(second.activateFirstInstance(2000));
        QTRY_COMPARE(spy.count(), 1);
    }

    // The real program: a second start ends quietly while the first runs; after the first is
    // killed a new start runs normally.
    void programRunsOnce()
    {
        const QString program = TestSupport::runtimeDir() + QStringLiteral("/korvane");
        if (!QFile::exists(program))
            QSKIP("the program is not built");
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        env.insert(QStringLiteral("XDG_RUNTIME_DIR"), m_runtime.path());
        QTemporaryDir home;
        env.insert(QStringLiteral("XDG_CONFIG_HOME"), home.path());

        QProcess first;
        first.setProcessEnvironment(env);
        first.start(program, {});
        QVERIFY(first.waitForStarted());
        QTest::qWait(1500);
        QCOMPARE(first.state(), QProcess::Running);

        QProcess second;
        second.setProcessEnvironment(env);
        second.start(program, {});
        QVERIFY(second.waitForFinished(10000));
        QCOMPARE(second.exitStatus(), QProcess::NormalExit);
        QCOMPARE(second.exitCode(), 0);
        QCOMPARE(first.state(), QProcess::Running);

        first.kill();
        QVERIFY(first.waitForFinished(10000));
        QProcess third;
        third.setProcessEnvironment(env);
        third.start(program, {});
        QVERIFY(third.waitForStarted());
        QTest::qWait(1500);
        QCOMPARE(third.state(), QProcess::Running);
        third.kill();
        third.waitForFinished(10000);
    }

private:
    QTemporaryDir m_runtime;
};

int main(int argc, char** argv)
{
    // Child mode: take the lock, say so, and hold it until killed.
    if (argc == 3 && qstrcmp(argv[1], "--hold-lock") == 0) {
        QCoreApplication app(argc, argv);
        SingleInstance lock(QString::fromLocal8Bit(argv[2]));
        if (!lock.tryLock())
            return 2;
        std::cout << "locked" << std::endl;
        for (;;)
            QThread::sleep(1);
    }
    KorvaneApplication app(argc, argv);
    TestSingleInstance tc;
    return QTest::qExec(&tc, argc, argv);
}

#include "tst_singleinstance.moc"
