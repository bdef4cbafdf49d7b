#include "TestSupport.h"

#include "app/Forms.h"
#include "app/KorvaneApplication.h"
#include "exam/TestUnit.h"
#include "store/ProgramDir.h"

#include <QDir>
#include <QFile>
#include <QStandardPaths>
#include <QWidget>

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
    if (!m_dir.isValid())
        return;
    const QDir source(runtimeDir());
    bool ok = true;
    for (const QFileInfo& fi : source.entryInfoList(QDir::Files)) {
        const QString suffix = fi.suffix().toLower();
        static const QStringList copied { QStringLiteral("dat"), QStringLiteral("ini"),
            QStringLiteral("bmp"), QStringLiteral("ico"), QStringLiteral("wmf"),
            QStringLiteral("emf") };
        // Exhibits without an extension too, but not the program itself.
        if (copied.contains(suffix) || (suffix.isEmpty() && !fi.isExecutable()))
            ok = QFile::copy(fi.filePath(), m_dir.filePath(fi.fileName())) && ok;
    }
    ProgramDir::setOverride(m_dir.path());
    QDir::setCurrent(m_dir.path());
    m_valid = ok && QFile::exists(m_dir.filePath(QStringLiteral("korvane.DAT")));
}

ProgramFolder::~ProgramFolder()
{
    ProgramDir::setOverride(QString());
    QDir::setCurrent(m_oldCurrent);
}

ProgramWindows::ProgramWindows()
{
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
    t->setWindowState(Qt::WindowNoState);
    t->resize(width, height);
    t->show();
    return QTest::qWaitForWindowExposed(t);
}

QString saveShot(QWidget* widget, const QString& name)
{
    const QString dir = binaryDir() + QStringLiteral("/tour");
    QDir().mkpath(dir);
    const QString path = dir + QLatin1Char('/') + name + QStringLiteral(".png");
    widget->grab().save(path);
    return path;
}
} // namespace TestSupport
