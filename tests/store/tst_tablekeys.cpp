#include "TestSupport.h"

#include "store/Table.h"
#include "store/TableKeys.h"

#include <QApplication>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

#include <sqlite3.h>

// The table keys: the derivation the engine uses, the salt read from a file, the raw key the
// engine accepts, and what the store remembers.
class TableKeysTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { TestSupport::initTestEnvironment(); }

    // PBKDF2-HMAC-SHA1 by the published test vectors: the first 20 bytes of the 32-byte key are
    // the 20-byte result of the same password, salt and rounds.
    void derivation_data()
    {
        QTest::addColumn<QString>("password");
        QTest::addColumn<QByteArray>("salt");
        QTest::addColumn<int>("rounds");
        QTest::addColumn<QByteArray>("first20");
        QTest::newRow("1 round") << "password" << QByteArray("salt") << 1
                                 << QByteArray("0c60c80f961f0e71f3a9b524af6012062fe037a6");
        QTest::newRow("2 rounds") << "password" << QByteArray("salt") << 2
                                  << QByteArray("ea6c014dc72d6f8ccd1ed92ace1d41f0d8de8957");
        QTest::newRow("4096 rounds") << "password" << QByteArray("salt") << 4096
                                     << QByteArray("4b007901b765489abead49d926f721d065a429c1");
        QTest::newRow("long password and salt")
            << "passwordPASSWORDpassword" << QByteArray("saltSALTsaltSALTsaltSALTsaltSALTsalt")
            << 4096 << QByteArray("3d2eec4fe41c849b80c8d83662c0e44a8b291a96");
    }
    void derivation()
    {
        QFETCH(QString, password);
        QFETCH(QByteArray, salt);
        QFETCH(int, rounds);
        QFETCH(QByteArray, first20);
        const QByteArray raw = TableKeys::derive(password, salt, rounds);
        QVERIFY(raw.startsWith("x'"));
        QVERIFY(raw.endsWith("'"));
        QCOMPARE(raw.size(), 2 + 64 + 2 * salt.size() + 1);
        QCOMPARE(raw.mid(2, 40), first20);
        QCOMPARE(raw.mid(2 + 64, 2 * salt.size()), salt.toHex()); // the salt follows the key
    }

    // The engine takes the derived key of a table file in place of the password, and nothing
    // else: a key of another password or salt is refused.
    void engineTakesTheRawKey()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("korvane.DAT"));
        const QString password = QStringLiteral("Ra#w-key-test14");
        Table::createFile(path, password);
        const QByteArray salt = TableKeys::fileSalt(path);
        QCOMPARE(salt.size(), TableKeys::SaltSize);

        auto opensWith = [&](const QByteArray& key) {
            sqlite3* db = nullptr;
            sqlite3_open_v2(path.toUtf8().constData(), &db, SQLITE_OPEN_READONLY, nullptr);
            sqlite3_key(db, key.constData(), int(key.size()));
            sqlite3_exec(db,
                "PRAGMA cipher_page_size = 4096; PRAGMA kdf_iter = 64000; "
                "PRAGMA cipher_use_hmac = ON;",
                nullptr, nullptr, nullptr);
            const int rc
                = sqlite3_exec(db, "SELECT count(*) FROM questions", nullptr, nullptr, nullptr);
            sqlite3_close(db);
            return rc == SQLITE_OK;
        };
        QVERIFY(opensWith(TableKeys::derive(password, salt, 64000)));
        QVERIFY(!opensWith(TableKeys::derive(QStringLiteral("another"), salt, 64000)));
        QVERIFY(!opensWith(TableKeys::derive(password, QByteArray(16, 'x'), 64000)));
        QVERIFY(!opensWith(TableKeys::derive(password, salt, 4000)));
    }

    void fileSalt()
    {
        QTemporaryDir dir;
        auto write = [&](const QString& name, const QByteArray& bytes) {
            QFile f(dir.filePath(name));
            f.open(QIODevice::WriteOnly);
            f.write(bytes);
            return dir.filePath(name);
        };
        QCOMPARE(TableKeys::fileSalt(write(QStringLiteral("a"), QByteArray("0123456789abcdefXYZ"))),
            QByteArray("0123456789abcdef"));
        QCOMPARE(TableKeys::fileSalt(write(QStringLiteral("b"), QByteArray("0123456789abcdef"))),
            QByteArray("0123456789abcdef"));
        QVERIFY(TableKeys::fileSalt(write(QStringLiteral("c"), QByteArray("short"))).isEmpty());
        QVERIFY(TableKeys::fileSalt(write(QStringLiteral("d"), QByteArray())).isEmpty());
        QVERIFY(TableKeys::fileSalt(dir.filePath(QStringLiteral("missing"))).isEmpty());
        QVERIFY(TableKeys::fileSalt(dir.path()).isEmpty()); // a folder
    }

    // Keys are kept by salt and password together, and forgotten on clear.
    void remembering()
    {
        TableKeys keys;
        const QByteArray saltA(16, 'a');
        const QByteArray saltB(16, 'b');
        keys.remember(saltA, QStringLiteral("one"), QByteArray("x'A1'"));
        keys.remember(saltA, QStringLiteral("two"), QByteArray("x'A2'"));
        keys.remember(saltB, QStringLiteral("one"), QByteArray("x'B1'"));
        QCOMPARE(keys.find(saltA, QStringLiteral("one")), QByteArray("x'A1'"));
        QCOMPARE(keys.find(saltA, QStringLiteral("two")), QByteArray("x'A2'"));
        QCOMPARE(keys.find(saltB, QStringLiteral("one")), QByteArray("x'B1'"));
        QVERIFY(keys.find(saltB, QStringLiteral("two")).isEmpty());
        keys.remember(saltA, QStringLiteral("one"), QByteArray("x'A1new'"));
        QCOMPARE(keys.find(saltA, QStringLiteral("one")), QByteArray("x'A1new'"));
        keys.clear();
        QVERIFY(keys.find(saltA, QStringLiteral("one")).isEmpty());
        QVERIFY(keys.find(saltB, QStringLiteral("one")).isEmpty());
    }

    // A key derived in the background is found once it is ready (find waits for it), derived once
    // however often it is asked for, and forgetting keys while one is under way is safe.
    void derivedInTheBackground()
    {
        TableKeys keys;
        const QByteArray salt("0123456789abcdef");
        keys.prefetch(salt, QStringLiteral("secret"), 20000);
        keys.prefetch(salt, QStringLiteral("secret"), 20000);
        keys.prefetch(salt, QStringLiteral("other"), 20000);
        keys.prefetch(QByteArray(), QStringLiteral("secret"), 20000); // no salt: nothing to do
        QCOMPARE(keys.derivations(), 2);
        QCOMPARE(keys.find(salt, QStringLiteral("secret")),
            TableKeys::derive(QStringLiteral("secret"), salt, 20000));
        QCOMPARE(keys.find(salt, QStringLiteral("other")),
            TableKeys::derive(QStringLiteral("other"), salt, 20000));
        keys.prefetch(salt, QStringLiteral("secret"), 20000); // known: not derived again
        QCOMPARE(keys.derivations(), 2);

        const QByteArray third("ABCDEFGHIJKLMNOP");
        keys.prefetch(third, QStringLiteral("secret"), 20000);
        keys.waitForDerivations();
        QCOMPARE(keys.find(third, QStringLiteral("secret")),
            TableKeys::derive(QStringLiteral("secret"), third, 20000));

        keys.prefetch(QByteArray("fedcba9876543210"), QStringLiteral("secret"), 64000);
        keys.clear(); // while the worker may still be deriving
        QVERIFY(keys.find(QByteArray("fedcba9876543210"), QStringLiteral("secret")).isEmpty());
        QCOMPARE(keys.derivations(), 4);
    }
};

QTEST_MAIN(TableKeysTest)
#include "tst_tablekeys.moc"
