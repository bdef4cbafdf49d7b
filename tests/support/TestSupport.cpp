/*
 * Shared test set-up: fixed folders compiled in as macros, a temporary copy of the program folder,
 * the program's windows, screenshots and bank item counts. ProgramFolder copies the runtime files
 * and points ProgramDir and the working directory at the copy. ProgramWindows derives from it, so
 * the copy exists before the forms are created, and the forms are destroyed before the redirect is
 * undone. The bank counts are read from the source bank once per process and then reused.
 */
#include "TestSupport.h"

#include "app/Forms.h"
#include "app/KorvaneApplication.h"
#include "exam/TestUnit.h"
#include "store/BankSource.h"
#include "store/ProgramDir.h"

#include <QDir>

#include <QFile>
#include <QStandardPaths>
#include <QWidget>
#include <array>

namespace TestSupport {
void initTestEnvironment()
{
    QStandardPaths::setTestModeEnabled(true);
    KorvaneApplication::setUpLook();
}
QString runtimeDir()
{
    return QStringLiteral(KORVANE_RUNTIME_DIR);
}
QString sourceDir()
{
    return QStringLiteral(KORVANE_SOURCE_DIR);
}
QString binaryDir()
{
    return QStringLiteral(KORVANE_BINARY_DIR);
}

ProgramFolder::ProgramFolder()
    : m_oldCurrent(QDir::currentPath())
{
    // Without a temporary folder nothing is copied, m_valid stays false and the override and
    // working directory are left alone.
    if (!m_dir.isValid())
        return;
    const QDir source(runtimeDir());
    bool ok = true;
    // Only files at the top level are copied; subfolders are not.
    for (const QFileInfo& fi : source.entryInfoList(QDir::Files)) {
        const QString suffix = fi.suffix().toLower();
        static const QStringList copied { QStringLiteral("dat"), QStringLiteral("ini"),
            QStringLiteral("bmp"), QStringLiteral("ico"), QStringLiteral("wmf"),
            QStringLiteral("emf") };
        // Exhibits without an extension too, but not the program itself.
        if (copied.contains(suffix) || (suffix.isEmpty() && !fi.isExecutable()))
            ok = QFile::copy(fi.filePath(), m_dir.filePath(fi.fileName())) && ok;
    }
    // The redirect is made even if a copy failed; isValid reports that case instead.
    ProgramDir::setOverride(m_dir.path());
    QDir::setCurrent(m_dir.path());
    m_valid = ok && QFile::exists(m_dir.filePath(QStringLiteral("korvane.DAT")));
}

ProgramFolder::~ProgramFolder()
{
    // Clearing the override with an empty string and restoring the saved directory undoes the
    // constructor; this runs after ~ProgramWindows has destroyed the forms.
    ProgramDir::setOverride(QString());
    QDir::setCurrent(m_oldCurrent);
}

ProgramWindows::ProgramWindows()
{
    // Forms are only created over a complete copy; the destructor checks the same condition, so
    // create and destroy stay paired.
    if (isValid())
        Forms::create();
}

ProgramWindows::~ProgramWindows()
{
    if (isValid())
        Forms::destroy();
}

bool ProgramWindows::showTestWindow(int width, int height)
{
    TTestForm* t = forms().TestForm;
    if (!t)
        return false;
    // The maximised state is cleared first, otherwise the resize below would not give the
    // requested size.
    t->setWindowState(Qt::WindowNoState);
    t->resize(width, height);
    t->show();
    return QTest::qWaitForWindowExposed(t);
}

QString saveShot(QWidget* widget, const QString& name)
{
    // At a screen scale other than 1 the pictures go into a folder of their own, tour-x2/.
    const qreal scale = widget->devicePixelRatioF();
    // A scale of 2 gives binaryDir()/tour-x2 and a scale of 1.5 gives tour-x1.5, while a scale of
    // 1 gives plain tour.
    const QString dir = binaryDir() + QStringLiteral("/tour")
        + (qFuzzyCompare(scale, 1.0) ? QString() : QStringLiteral("-x") + QString::number(scale));
    QDir().mkpath(dir);
    const QString path = dir + QLatin1Char('/') + name + QStringLiteral(".png");
    widget->grab().save(path);
    return path;
}
namespace Bank {
    namespace {
        const std::array<int, 8>& counts()
        {
            // A static local: the bank is read on the first call only, and later calls return the
            // same array.
            static const std::array<int, 8> perExam = [] {
                std::array<int, 8> c {};
                const BankSource::Result bank
                    = BankSource::read(sourceDir() + QStringLiteral("/data/bank"),
                        sourceDir() + QStringLiteral("/data/exhibits"));
                // Items whose exam lies outside 0 to 7 are not counted anywhere.
                for (const BankItem& item : bank.items)
                    if (item.exam >= 0 && item.exam <= 7)
                        ++c[size_t(item.exam)];
                return c;
            }();
            return perExam;
        }
    } // namespace
    int examItems(int exam)
    {
        return exam >= 0 && exam <= 7 ? counts()[size_t(exam)] : 0;
    }
    int inExams()
    {
        int n = 0;
        // Starts at 1 so that exam 0, the items outside every exam, is left to outside().
        for (int e = 1; e <= 7; ++e)
            n += counts()[size_t(e)];
        return n;
    }
    int outside()
    {
        return counts()[0];
    }
} // namespace Bank

} // namespace TestSupport
