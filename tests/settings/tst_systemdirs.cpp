/*
 * Checks the folder that stands in for the Windows directory, and which desktop calculator is
 * offered by default. Each data row describes the entries of a temporary folder as "name:kind"
 * strings. defaultCalcPath then builds those entries as real files or folders and compares the
 * chosen path. A last test runs the same choice against the folder this system really has.
 */
#include "TestSupport.h"

#include "settings/SystemDirs.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

// The folder standing in for the Windows directory and the calculator offered by default.
class TestSystemDirs : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { TestSupport::initTestEnvironment(); }

    void windowsDirIsTheSystemProgramFolder()
    {
#ifdef Q_OS_WIN
        // On Windows only the existence of the returned folder is checked. Elsewhere the exact
        // path is fixed.
        QVERIFY(QDir(SystemDirs::windowsDir()).exists());
#else
        QCOMPARE(SystemDirs::windowsDir(), QStringLiteral("/usr/bin"));
#endif
    }

    void defaultCalcPath_data()
    {
        // Each file: name, then "x" for runnable, "-" for not runnable, "d" for a folder.
        QTest::addColumn<QStringList>("files");
        QTest::addColumn<QString>("expected");
        // With no usable entry the result is still folder plus gnome-calculator, even though no
        // such file exists there.
        QTest::newRow("none") << QStringList() << "gnome-calculator";
        QTest::newRow("only xcalc") << QStringList { "xcalc:x" } << "xcalc";
        // The choice follows a fixed preference list, not the order the entries are written in.
        // kcalc beats xcalc and mate-calc although xcalc comes first, and gnome-calculator in turn
        // beats kcalc.
        QTest::newRow("first in order wins")
            << QStringList { "xcalc:x", "kcalc:x", "mate-calc:x" } << "kcalc";
        QTest::newRow("gnome first")
            << QStringList { "kcalc:x", "gnome-calculator:x" } << "gnome-calculator";
        QTest::newRow("not runnable skipped")
            << QStringList { "gnome-calculator:-", "galculator:x" } << "galculator";
        QTest::newRow("folder skipped")
            << QStringList { "kcalc:d", "qalculate-gtk:x" } << "qalculate-gtk";
        QTest::newRow("only unusable ones")
            << QStringList { "kcalc:d", "xcalc:-" } << "gnome-calculator";
        // Programs that are not on the calculator list are never picked, even when they are
        // runnable.
        QTest::newRow("other programs ignored")
            << QStringList { "bc:x", "calc:x" } << "gnome-calculator";
    }

    void defaultCalcPath()
    {
#ifdef Q_OS_WIN
        QSKIP("Windows offers the Calc.exe of the Windows directory");
#endif
        QFETCH(QStringList, files);
        QFETCH(QString, expected);
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        for (const QString& entry : files) {
            // For "kcalc:d", section 0 gives "kcalc" and section 1 gives "d". Section 1 takes
            // everything after the first colon.
            const QString name = entry.section(QLatin1Char(':'), 0, 0);
            const QString kind = entry.section(QLatin1Char(':'), 1);
            const QString path = dir.filePath(name);
            // A folder carrying a calculator's name must be passed over, so it is made as a real
            // directory.
            if (kind == u"d") {
                QVERIFY(QDir().mkpath(path));
                continue;
            }
            QFile file(path);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write("#!/bin/sh\n");
            file.close();
            // Every plain file gets owner read and write, so "-" files exist but have no execute
            // bit at all. "x" adds execute for owner, group and other.
            QFile::Permissions permissions = QFile::ReadOwner | QFile::WriteOwner;
            if (kind == u"x")
                permissions |= QFile::ExeOwner | QFile::ExeGroup | QFile::ExeOther;
            QVERIFY(file.setPermissions(permissions));
        }
        // The result is compared as a full path joined with '/', even in the fallback rows where
        // the file was never created.
        QCOMPARE(SystemDirs::defaultCalcPath(dir.path()), dir.path() + u'/' + expected);
    }

    void defaultCalcPathOnThisSystem()
    {
        // Whatever is installed here: either a runnable desktop calculator or the missing fallback.
        const QString path = SystemDirs::defaultCalcPath(SystemDirs::windowsDir());
#ifdef Q_OS_WIN
        QCOMPARE(path, SystemDirs::windowsDir() + QStringLiteral("\\Calc.exe"));
#else
        const QFileInfo info(path);
        QVERIFY(SystemDirs::desktopCalculators().contains(info.fileName()));
        QCOMPARE(info.path(), QStringLiteral("/usr/bin"));
        // Only the first listed name, the fallback, may be missing. Any other chosen name must be
        // a real runnable file.
        if (info.fileName() != SystemDirs::desktopCalculators().first())
            QVERIFY(info.isFile() && info.isExecutable());
#endif
    }
};

QTEST_MAIN(TestSystemDirs)
#include "tst_systemdirs.moc"
