#pragma once

#include <QString>
#include <QTemporaryDir>
#include <QTest>
#include <memory>

// Shared set-up of the test programs: nothing here may touch the user's own settings or tables.
namespace TestSupport {
// Puts QStandardPaths into test mode and installs the program's font substitutes.
void initTestEnvironment();
// The folder of the built program, holding the question bank and the deployment settings.
QString runtimeDir();
QString sourceDir();
QString binaryDir();

// A temporary copy of the program's folder (tables, exhibits, deployment settings), made the
// program folder and the working directory for as long as it lives.
class ProgramFolder {
public:
    ProgramFolder();
    ~ProgramFolder();
    QString path() const { return m_dir.path(); }
    QString file(const QString& name) const { return m_dir.filePath(name); }
    bool isValid() const { return m_valid; }

private:
    QTemporaryDir m_dir;
    QString m_oldCurrent;
    bool m_valid = false;
};

// The program's folder copy with all the program's windows created in their order, for as long
// as it lives.
class ProgramWindows : public ProgramFolder {
public:
    ProgramWindows();
    ~ProgramWindows();
    // Shows the test window at a fixed size instead of maximised; true once it is on screen.
    bool showTestWindow(int width = 1032, int height = 700);
};

// What the bank's source holds (data/bank), so that tests follow the bank as it grows.
namespace Bank {
    int examItems(int exam); // items of practice exam 1 to 7; exam 0: the items outside them
    int inExams(); // items of some practice exam
    int outside(); // items of none
} // namespace Bank

// Saves a window's picture into the build folder's tour/ folder (tour-x2/ at a screen scale of
// 2); returns the file path.
QString saveShot(class QWidget* widget, const QString& name);
} // namespace TestSupport

// Like QTEST_MAIN, with the program's own application object (it shows escaped errors).
#define KORVANE_TEST_MAIN(TestObject)                                                              \
    int main(int argc, char** argv)                                                                \
    {                                                                                              \
        KorvaneApplication app(argc, argv);                                                        \
        TestObject tc;                                                                             \
        QTEST_SET_MAIN_SOURCE_PATH                                                                 \
        return QTest::qExec(&tc, argc, argv);                                                      \
    }
