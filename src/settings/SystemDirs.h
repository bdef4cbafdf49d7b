#pragma once

#include <QString>
#include <QStringList>

// Where the system keeps its own programs, and which calculator the program offers by default.
namespace SystemDirs {
// The Windows directory as the system reports it; elsewhere the system program folder (/usr/bin),
// which is where a desktop's calculator lives.
QString windowsDir();

// The desktop calculators looked for in the system program folder, in order of preference.
QStringList desktopCalculators();

// The calculator offered when nothing is stored: on Windows the Calc.exe of the Windows directory;
// elsewhere the first desktop calculator present and runnable in that folder, or, when none is,
// the path where the first of them would be (a missing file, so the calculator button hides).
QString defaultCalcPath(const QString& windowsDir);
} // namespace SystemDirs
