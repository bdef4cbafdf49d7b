/*
 * Tests the calculator button and its static helpers: the Windows and Unix path rules, the icon
 * chosen from the desktop theme, and starting the chosen program. Fixtures are written into the
 * shared folder m_dir, which lasts the whole test case, or into per-test temporary folders.
 * ProofScript leaves a ".out" file that records its argument count and working folder, so each
 * start is checked by waiting for that file. The icon tests change the global QIcon theme, and
 * cleanup puts back the name and search paths saved in initTestCase after every test function.
 */
#include "TestSupport.h"

#include "exam/RunBtn.h"
#include "store/AppError.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>
#include <QTest>

#include <cerrno>
#include <cstring>
#include <functional>

namespace {
// The text of the AppError that an action throws, or a note that it threw none.
QString errorOf(const std::function<void()>& action)
{
    try {
        action();
    } catch (const AppError& error) {
        return error.text();
    }
    return QStringLiteral("<no error>");
}

// Expected text when a start fails, carrying an errno value; for example, code 13 gives "Error
// executing program. Error Code:; 13".
QString startFailureText(int code)
{
    return QStringLiteral("Error executing program. Error Code:; %1").arg(code);
}

// Creates or truncates the file and checks that every byte was written. It closes the file before
// setting permissions and returns false if any step fails, so the QVERIFY around each call stops
// the test on a broken fixture.
bool writeFile(const QString& path, const QByteArray& content, QFile::Permissions permissions)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(content) != content.size())
        return false;
    file.close();
    return file.setPermissions(permissions);
}

// ReadWrite has no execute bit, so files made with it must be refused as not executable; Runnable
// adds execute for owner, group and others.
constexpr QFile::Permissions ReadWrite
    = QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::ReadOther;
constexpr QFile::Permissions Runnable
    = ReadWrite | QFile::ExeOwner | QFile::ExeGroup | QFile::ExeOther;

// A program that leaves proof of having run beside itself: the number of its arguments and the
// folder it ran in, in "<its own path>.out".
const QByteArray ProofScript = "#!/bin/sh\nprintf '%s %s' \"$#\" \"$(pwd)\" > \"$0.out.part\"\n"
                               "mv \"$0.out.part\" \"$0.out\"\n";

// Returns an empty string when the file cannot be opened, so the comparison that follows fails
// instead of reading garbage.
QString readAll(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return QString();
    return QString::fromUtf8(file.readAll());
}
} // namespace

// The calculator button: which paths it takes, its picture, and starting its program.
class TestRunBtn : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Saves the theme state before any test changes it; m_dir is checked once here because several
    // data functions write into it.
    void initTestCase()
    {
        TestSupport::initTestEnvironment();
        QVERIFY(m_dir.isValid());
        m_originalTheme = QIcon::themeName();
        m_originalSearchPaths = QIcon::themeSearchPaths();
    }

    // Runs after every test function, so a test theme set by iconFromTheDesktopTheme cannot change
    // the icon that later tests see.
    void cleanup()
    {
        QIcon::setThemeSearchPaths(m_originalSearchPaths);
        QIcon::setThemeName(m_originalTheme);
    }

    // checkWindowsPath takes existence as a flag rather than looking at the disk, so these rows
    // run on any platform; an empty expected text means the path is accepted. In these rows,
    // acceptance depends on the part of the file name after its last dot beginning with "exe" in
    // any case. Names ending in "exex" and "exe-old" pass, while "ex", "bat", "com", a bare dot,
    // no dot, or a dot only in a folder name do not.
    void checkWindowsPath_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<bool>("exists");
        QTest::addColumn<QString>("expected");
        const auto notExe
            = [](const QString& p) { return p + QStringLiteral(" is not an executable file."); };
        const auto missing = [](const QString& p) {
            return QStringLiteral("The file: ") + p + QStringLiteral(" cannot be found.");
        };

        const QString calc = QStringLiteral("C:\\WINDOWS\\Calc.exe");
        QTest::newRow("calc.exe") << calc << true << QString();
        QTest::newRow("lower case") << QStringLiteral("C:\\WINDOWS\\calc.exe") << true << QString();
        QTest::newRow("mixed case") << QStringLiteral("C:\\WINDOWS\\calc.ExE") << true << QString();
        QTest::newRow("exex passes extension test")
            << QStringLiteral("C:\\WINDOWS\\calc.exex") << true << QString();
        QTest::newRow("exe-file passes extension test")
            << QStringLiteral("C:\\tools\\calc.exe-old") << true << QString();
        QTest::newRow("bat") << QStringLiteral("C:\\WINDOWS\\calc.bat") << true
                             << notExe(QStringLiteral("C:\\WINDOWS\\calc.bat"));
        QTest::newRow("com") << QStringLiteral("C:\\WINDOWS\\calc.com") << true
                             << notExe(QStringLiteral("C:\\WINDOWS\\calc.com"));
        QTest::newRow("ex") << QStringLiteral("C:\\calc.ex") << true
                            << notExe(QStringLiteral("C:\\calc.ex"));
        QTest::newRow("dot only") << QStringLiteral("C:\\calc.") << true
                                  << notExe(QStringLiteral("C:\\calc."));
        QTest::newRow("no extension") << QStringLiteral("C:\\WINDOWS\\calc") << true
                                      << notExe(QStringLiteral("C:\\WINDOWS\\calc"));
        QTest::newRow("extension of a folder") << QStringLiteral("C:\\tools.exe\\calc") << true
                                               << notExe(QStringLiteral("C:\\tools.exe\\calc"));
        QTest::newRow("forward slashes") << QStringLiteral("C:/tools.exe/calc") << true
                                         << notExe(QStringLiteral("C:/tools.exe/calc"));
        // No absolute path or backslash is needed: a drive-relative name passes on its extension
        // alone.
        QTest::newRow("drive relative") << QStringLiteral("D:calc.exe") << true << QString();
        // An empty path also fails the extension test first, so it is reported as not executable
        // rather than missing.
        QTest::newRow("empty") << QString() << false << notExe(QString());
        QTest::newRow("missing exe") << calc << false << missing(calc);
        QTest::newRow("missing exex")
            << QStringLiteral("C:\\calc.exex") << false << missing(QStringLiteral("C:\\calc.exex"));
        // The extension is looked at first, so a missing batch file is "not executable".
        QTest::newRow("missing bat")
            << QStringLiteral("C:\\calc.bat") << false << notExe(QStringLiteral("C:\\calc.bat"));
        // Spaces and embedded quotes play no part in the check.
        const QString spaced = QStringLiteral("C:\\Program Files\\My \"Calc\"\\calc.exe");
        QTest::newRow("spaces and quotes") << spaced << true << QString();
    }

    void checkWindowsPath()
    {
        QFETCH(QString, path);
        QFETCH(bool, exists);
        QFETCH(QString, expected);
        QCOMPARE(RunBtn::checkWindowsPath(path, exists), expected);
    }

    // Builds the fixtures in m_dir; names are joined to m_dir in checkUnixPath unless they are
    // empty or start with '/'. The rows show that an execute bit for the owner alone is enough,
    // and that a folder with execute bits is still refused. A link counts by its target, so a link
    // to a missing file is reported as missing.
    void checkUnixPath_data()
    {
        // kind: "ok" accepted, "exec" refused as not executable, "missing" refused as not found.
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("kind");
        QVERIFY(writeFile(m_dir.filePath(QStringLiteral("calc")), ProofScript, Runnable));
        QVERIFY(writeFile(m_dir.filePath(QStringLiteral("noexec")), ProofScript, ReadWrite));
        QVERIFY(writeFile(m_dir.filePath(QStringLiteral("owner only")), ProofScript,
            ReadWrite | QFile::ExeOwner));
        QVERIFY(QDir().mkpath(m_dir.filePath(QStringLiteral("folder"))));
        QVERIFY(QFile(m_dir.filePath(QStringLiteral("folder"))).setPermissions(Runnable));
        // A name full of quotes, spaces and a command substitution; the rule must take it
        // literally like any other file.
        const QString odd = QStringLiteral("my calc \"v2\" 'x' $(touch pwned).sh");
        QVERIFY(writeFile(m_dir.filePath(odd), ProofScript, Runnable));
        // A symbolic link to the runnable script; the second link points at "gone", which is never
        // created.
        QVERIFY(QFile::link(
            m_dir.filePath(QStringLiteral("calc")), m_dir.filePath(QStringLiteral("link"))));
        QVERIFY(QFile::link(
            m_dir.filePath(QStringLiteral("gone")), m_dir.filePath(QStringLiteral("dangling"))));

        QTest::newRow("executable") << "calc"
                                    << "ok";
        QTest::newRow("runnable by owner") << "owner only"
                                           << "ok";
        QTest::newRow("spaces quotes and dollar") << odd << "ok";
        QTest::newRow("link to executable") << "link"
                                            << "ok";
        QTest::newRow("not executable") << "noexec"
                                        << "exec";
        QTest::newRow("folder") << "folder"
                                << "exec";
        QTest::newRow("missing") << "missing"
                                 << "missing";
        QTest::newRow("dangling link") << "dangling"
                                       << "missing";
        // These rows use absolute system paths and expect /bin/sh and /usr/bin to exist on the
        // test machine.
        QTest::newRow("system program") << "/bin/sh"
                                        << "ok";
        QTest::newRow("system folder") << "/usr/bin"
                                       << "exec";
        QTest::newRow("empty") << ""
                               << "missing";
    }

    void checkUnixPath()
    {
#ifdef Q_OS_WIN
        QSKIP("Windows takes programs by their extension");
#endif
        QFETCH(QString, name);
        QFETCH(QString, kind);
        // Empty names stay empty, so the "empty" row tests "" itself and not m_dir.
        const QString path = name.isEmpty() || name.startsWith(u'/') ? name : m_dir.filePath(name);
        QString expected;
        if (kind == u"exec")
            expected = path + QStringLiteral(" is not an executable file.");
        else if (kind == u"missing")
            expected = QStringLiteral("The file: ") + path + QStringLiteral(" cannot be found.");
        QCOMPARE(RunBtn::checkUnixPath(path), expected);
        // checkPath must give exactly the same answer as checkUnixPath on this platform.
        QCOMPARE(RunBtn::checkPath(path), expected);

        // The button takes exactly the paths that the rule accepts.
        TddgRunButton button;
        // A refused path throws an AppError with the rule's text. A fresh button has no program,
        // so after a refusal commandLine stays empty, and after an acceptance it holds the path
        // unchanged.
        QCOMPARE(errorOf([&] { button.setCommandLine(path); }),
            expected.isEmpty() ? QStringLiteral("<no error>") : expected);
        QCOMPARE(button.commandLine(), expected.isEmpty() ? path : QString());
    }

    // Default state of a new button: 37 by 29 pixels, flat, no text, a fixed accessible name,
    // reachable by Tab, and a non-null icon even before any program is set.
    void buttonLooks()
    {
        TddgRunButton button;
        QVERIFY(qobject_cast<QAbstractButton*>(&button));
        QCOMPARE(button.size(), QSize(37, 29));
        QVERIFY(button.isFlat());
        QVERIFY(button.text().isEmpty());
        QCOMPARE(button.accessibleName(), QStringLiteral("Calculator"));
        QVERIFY(button.focusPolicy() & Qt::TabFocus);
        QVERIFY(!button.icon().isNull());
        QVERIFY(button.commandLine().isEmpty());
    }

    // QObject::setProperty returns true only for a declared property and false when it creates a
    // dynamic one, so this checks that "CommandLine" is declared and reaches the same setter.
    void commandLineIsAProperty()
    {
        const QString path = m_dir.filePath(QStringLiteral("prop"));
        QVERIFY(writeFile(path, ProofScript, Runnable));
        TddgRunButton button;
        QVERIFY(button.setProperty("CommandLine", path));
        QCOMPARE(button.property("CommandLine").toString(), path);
        QCOMPARE(button.commandLine(), path);
    }

    // The fixtures are made in m_dir; the %1 in each expected text is filled with the full path in
    // the test.
    void refusedPathKeepsEarlierProgram_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("expected");
        QVERIFY(writeFile(m_dir.filePath(QStringLiteral("plain.txt")), "text", ReadWrite));
        QVERIFY(QDir().mkpath(m_dir.filePath(QStringLiteral("adir"))));
        QTest::newRow("not executable") << "plain.txt"
                                        << "%1 is not an executable file.";
        QTest::newRow("folder") << "adir"
                                << "%1 is not an executable file.";
        QTest::newRow("missing") << "nothing here"
                                 << "The file: %1 cannot be found.";
    }

    // A refused path must leave the earlier program and its picture in place. The icon's cacheKey
    // changes whenever a new icon is made, so an equal key shows the picture was not replaced.
    void refusedPathKeepsEarlierProgram()
    {
        QFETCH(QString, name);
        QFETCH(QString, expected);
        const QString good = m_dir.filePath(QStringLiteral("good"));
        QVERIFY(writeFile(good, ProofScript, Runnable));
        TddgRunButton button;
        button.setCommandLine(good);
        const qint64 picture = button.icon().cacheKey();

        const QString bad = m_dir.filePath(name);
        QCOMPARE(errorOf([&] { button.setCommandLine(bad); }), expected.arg(bad));
        QCOMPARE(button.commandLine(), good);
        QCOMPARE(button.icon().cacheKey(), picture);
    }

    // The same refusal on a fresh button keeps the empty command line and the default picture.
    void refusedPathWithoutEarlierProgram()
    {
        TddgRunButton button;
        const qint64 picture = button.icon().cacheKey();
        const QString bad = m_dir.filePath(QStringLiteral("absent"));
        QCOMPARE(errorOf([&] { button.setCommandLine(bad); }),
            QStringLiteral("The file: ") + bad + QStringLiteral(" cannot be found."));
        QVERIFY(button.commandLine().isEmpty());
        QCOMPARE(button.icon().cacheKey(), picture);
    }

    // themeIcons are the PNG names put into the test theme. The rows fix the order of choice:
    // first the program's own file name, then "org.gnome.Calculator" for gnome-calculator, then
    // "accessories-calculator", and finally a drawn picture whose name is empty.
    void iconFromTheDesktopTheme_data()
    {
        QTest::addColumn<QStringList>("themeIcons");
        QTest::addColumn<QString>("program");
        QTest::addColumn<QString>("expectedName");
        const QStringList all { "mytool", "org.gnome.Calculator", "accessories-calculator" };
        QTest::newRow("by program name") << all << "mytool"
                                         << "mytool";
        QTest::newRow("gnome calculator") << all << "gnome-calculator"
                                          << "org.gnome.Calculator";
        QTest::newRow("unknown program") << all << "othertool"
                                         << "accessories-calculator";
        QTest::newRow("no calculator either") << QStringList { "mytool" } << "othertool"
                                              << "";
        QTest::newRow("empty theme") << QStringList() << "mytool"
                                     << "";
    }

    void iconFromTheDesktopTheme()
    {
        QFETCH(QStringList, themeIcons);
        QFETCH(QString, program);
        QFETCH(QString, expectedName);

        // Each row builds its own theme in a new temporary folder. The counter gives each row a
        // theme name no earlier row used, so no row can see another row's icons under the same
        // name.
        QTemporaryDir themes;
        QVERIFY(themes.isValid());
        const QString themeName = QStringLiteral("korvanetest%1").arg(++m_themeCount);
        const QString folder = themes.filePath(themeName + QStringLiteral("/32x32/apps"));
        QVERIFY(QDir().mkpath(folder));
        // index.theme declares a single fixed 32-pixel folder; without this file the folder is not
        // read as an icon theme.
        QVERIFY(writeFile(themes.filePath(themeName + QStringLiteral("/index.theme")),
            "[Icon "
            "Theme]\nName=Test\nDirectories=32x32/apps\n\n[32x32/apps]\nSize=32\nType=Fixed\n",
            ReadWrite));
        // Every theme icon is a solid red square, so a drawn fallback can be told apart from any
        // theme icon.
        QImage image(32, 32, QImage::Format_ARGB32);
        image.fill(Qt::red);
        for (const QString& icon : themeIcons)
            QVERIFY(image.save(folder + u'/' + icon + QStringLiteral(".png")));
        QIcon::setThemeSearchPaths({ themes.path() });
        QIcon::setThemeName(themeName);

        // The program files do not exist, so the icon is chosen from the path alone.
        const QIcon icon = RunBtn::programIcon(m_dir.filePath(program));
        QVERIFY(!icon.isNull());
        QCOMPARE(icon.name(), expectedName);
        if (expectedName.isEmpty()) {
            // The drawn calculator: not the red square of the theme.
            const QImage drawn = icon.pixmap(32, 32).toImage();
            // The fallback must not be the red theme square, and its corner must be fully
            // transparent.
            QVERIFY(drawn.pixelColor(16, 16) != QColor(Qt::red));
            QCOMPARE(drawn.pixelColor(0, 0).alpha(), 0);
        }
    }

    // The names hold spaces, quotes, shell syntax and a leading dash, which an option parser could
    // read as a flag; each must run as the file of that exact name.
    void runsExactlyThatProgram_data()
    {
        QTest::addColumn<QString>("name");
        QTest::newRow("plain") << QStringLiteral("calcprog");
        QTest::newRow("spaces and quotes") << QStringLiteral("my \"calc\" it's.sh");
        // Were a shell in between, this name would make it create a file.
        QTest::newRow("shell syntax")
            << QStringLiteral("calc $(touch pwned) `touch pwned2`; touch pwned3");
        QTest::newRow("leading dash") << QStringLiteral("-calc");
    }

    void runsExactlyThatProgram()
    {
        QFETCH(QString, name);
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const QString program = dir.filePath(name);
        QVERIFY(writeFile(program, ProofScript, Runnable));

        TddgRunButton button;
        button.setCommandLine(program);
        button.runProgram();
        // It runs on its own: wait for its proof. No arguments, this program's current folder.
        QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(program + QStringLiteral(".out")), 10000);
        // "0 " plus the test's current folder: the program got no arguments and inherited this
        // process's working folder, not the folder it lives in.
        QCOMPARE(
            readAll(program + QStringLiteral(".out")), QStringLiteral("0 ") + QDir::currentPath());
        // Nothing else ran: only the program and its proof are there, here or in the current
        // folder.
        QStringList expected { name, name + QStringLiteral(".out") };
        expected.sort();
        // Both lists are sorted by name; a leftover ".out.part" or any file created by the name's
        // shell syntax would make them differ.
        QCOMPARE(
            QDir(dir.path()).entryList(QDir::Files | QDir::NoDotAndDotDot, QDir::Name), expected);
        // A shell would run the touch commands in the current folder, so no "pwned" file may
        // appear there.
        for (const char* trace : { "pwned", "pwned2", "pwned3" })
            QVERIFY(!QFile::exists(QDir::current().filePath(QString::fromLatin1(trace))));
    }

    // The button must be shown and exposed before the mouse click can reach it.
    void clickStartsTheProgram()
    {
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const QString program = dir.filePath(QStringLiteral("clicked"));
        QVERIFY(writeFile(program, ProofScript, Runnable));
        TddgRunButton button;
        button.setCommandLine(program);
        button.show();
        QVERIFY(QTest::qWaitForWindowExposed(&button));
        QTest::mouseClick(&button, Qt::LeftButton);
        QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(program + QStringLiteral(".out")), 10000);
        // The keyboard reaches it too.
        QFile::remove(program + QStringLiteral(".out"));
        button.setFocus();
        QTest::keyClick(&button, Qt::Key_Space);
        QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(program + QStringLiteral(".out")), 10000);
    }

    // The relative name must mean ./true in the current folder. The proof file appears only if
    // that script ran.
    void relativePathNamesTheCurrentFolder()
    {
        // A program called "true" in the current folder: a search of the program path would find
        // the system's own and leave no proof.
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        QVERIFY(writeFile(dir.filePath(QStringLiteral("true")), ProofScript, Runnable));
        const QString previous = QDir::currentPath();
        QVERIFY(QDir::setCurrent(dir.path()));
        TddgRunButton button;
        button.setCommandLine(QStringLiteral("true"));
        button.runProgram();
        // The folder is restored before the wait, so a failing check does not leave the test case
        // sitting in a folder deleted when dir goes out of scope.
        QVERIFY(QDir::setCurrent(previous));
        QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(dir.filePath(QStringLiteral("true.out"))), 10000);
    }

    // "how" names the way the start is made to fail; "code" is the errno expected in the error
    // text.
    void startFailure_data()
    {
        QTest::addColumn<QString>("how");
        QTest::addColumn<int>("code");
        QTest::newRow("removed after it was set") << "remove" << ENOENT;
        QTest::newRow("no longer executable") << "chmod" << EACCES;
        QTest::newRow("interpreter missing") << "interpreter" << ENOENT;
        QTest::newRow("not a program") << "garbage" << ENOEXEC;
        QTest::newRow("no program set") << "none" << ENOENT;
    }

    // Each case sets a program that passes the path check and then spoils it. It is removed, made
    // non-executable, or given content the system cannot run; "none" sets no program at all and
    // still expects ENOENT.
    void startFailure()
    {
#ifdef Q_OS_WIN
        QSKIP("Windows error numbers differ");
#endif
        QFETCH(QString, how);
        QFETCH(int, code);
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const QString program = dir.filePath(QStringLiteral("failing"));
        QByteArray content = ProofScript;
        // An interpreter line naming a missing file gives ENOENT; bytes with no interpreter line
        // in no known program format give ENOEXEC.
        if (how == u"interpreter")
            content = "#!/nonexistent/interpreter\n";
        else if (how == u"garbage")
            content = QByteArray("\x01\x02\x03\x04 not a program\n");
        QVERIFY(writeFile(program, content, Runnable));

        TddgRunButton button;
        if (how != u"none")
            button.setCommandLine(program);
        if (how == u"remove")
            QVERIFY(QFile::remove(program));
        else if (how == u"chmod")
            QVERIFY(QFile::setPermissions(program, ReadWrite));

        // runProgram throws the AppError itself, and click lets the same error escape the click
        // handler.
        QCOMPARE(errorOf([&] { button.runProgram(); }), startFailureText(code));
        // A click reports the same failure out of the handler, for the application's error box.
        QCOMPARE(errorOf([&] { button.click(); }), startFailureText(code));
    }

    // startErrorCode turns the process's failure text into an errno. When the text is "execv: "
    // plus a system message, the code comes from that message, whatever the program is. Otherwise
    // the rows expect ENOENT for no program or a missing file, EACCES for a file that cannot be
    // run, and ENOEXEC for a runnable one.
    void startErrorCode_data()
    {
        QTest::addColumn<QString>("program");
        QTest::addColumn<QString>("failureText");
        QTest::addColumn<int>("code");
        // Uses the local strerror wording, so the text matches what this platform reports.
        const auto text = [](int code) {
            return QStringLiteral("execv: ") + QString::fromLocal8Bit(std::strerror(code));
        };
        QVERIFY(writeFile(m_dir.filePath(QStringLiteral("runnable")), ProofScript, Runnable));
        QVERIFY(writeFile(m_dir.filePath(QStringLiteral("unrunnable")), ProofScript, ReadWrite));
        const QString any = m_dir.filePath(QStringLiteral("runnable"));
        QTest::newRow("not found") << any << text(ENOENT) << ENOENT;
        QTest::newRow("permission") << any << text(EACCES) << EACCES;
        QTest::newRow("format") << any << text(ENOEXEC) << ENOEXEC;
        QTest::newRow("not a directory") << any << text(ENOTDIR) << ENOTDIR;
        QTest::newRow("is a directory") << any << text(EISDIR) << EISDIR;
        QTest::newRow("no text, no program")
            << QString() << QStringLiteral("No program defined") << ENOENT;
        QTest::newRow("no text, missing file")
            << m_dir.filePath(QStringLiteral("gone")) << QString() << ENOENT;
        QTest::newRow("no text, not runnable")
            << m_dir.filePath(QStringLiteral("unrunnable")) << QString() << EACCES;
        QTest::newRow("no text, runnable")
            << any << QStringLiteral("Process failed to start") << ENOEXEC;
    }

    void startErrorCode()
    {
#ifdef Q_OS_WIN
        QSKIP("Windows takes the code from the system");
#endif
        QFETCH(QString, program);
        QFETCH(QString, failureText);
        QFETCH(int, code);
        QCOMPARE(RunBtn::startErrorCode(program, failureText), code);
    }

private:
    // Shared by all tests; fixtures written by the data functions stay until the test object is
    // destroyed.
    QTemporaryDir m_dir;
    QString m_originalTheme;
    QStringList m_originalSearchPaths;
    // Counts the themes made so far, so each iconFromTheDesktopTheme row gets a new theme name.
    int m_themeCount = 0;
};

// Creates the application object that the widgets need, then runs every private slot as a test.
QTEST_MAIN(TestRunBtn)
#include "tst_runbtn.moc"
