/*
 * Gives the folder where the system keeps its programs and the calculator offered by default, with
 * one code path for Windows and one for other systems; defaultCalcPath joins a calculator name to
 * whatever folder it is given.
 */
#include "SystemDirs.h"

#include <QFileInfo>

#ifdef Q_OS_WIN
#include <windows.h>
#endif

namespace SystemDirs {

QString windowsDir()
{
#ifdef Q_OS_WIN
    wchar_t buffer[MAX_PATH + 1] = {};
    const UINT length = ::GetWindowsDirectoryW(buffer, MAX_PATH + 1);
    // Zero means the call failed, and a length above MAX_PATH is the size the path would need, so
    // the buffer holds no whole path; both give an empty string.
    if (length == 0 || length > MAX_PATH)
        return QString();
    return QString::fromWCharArray(buffer, int(length));
#else
    return QStringLiteral("/usr/bin");
#endif
}

QStringList desktopCalculators()
{
    return { QStringLiteral("gnome-calculator"), QStringLiteral("kcalc"),
        QStringLiteral("galculator"), QStringLiteral("qalculate-gtk"),
        QStringLiteral("qalculate-qt"), QStringLiteral("mate-calc"), QStringLiteral("xcalc") };
}

QString defaultCalcPath(const QString& windowsDir)
{
#ifdef Q_OS_WIN
    return windowsDir + QStringLiteral("\\Calc.exe");
#else
    const QStringList names = desktopCalculators();
    for (const QString& name : names) {
        const QString path = windowsDir + QLatin1Char('/') + name;
        const QFileInfo info(path);
        if (info.isFile() && info.isExecutable())
            return path;
    }
    // When none of the listed calculators is present and runnable, the first name is still
    // returned, giving a path to a missing file.
    return windowsDir + QLatin1Char('/') + names.first();
#endif
}

} // namespace SystemDirs
