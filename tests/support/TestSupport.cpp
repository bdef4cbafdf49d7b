#include "TestSupport.h"

#include <QStandardPaths>

namespace TestSupport {
void initTestEnvironment()
{
    QStandardPaths::setTestModeEnabled(true);
}
QString runtimeDir() { return QStringLiteral(KORVANE_RUNTIME_DIR); }
QString sourceDir() { return QStringLiteral(KORVANE_SOURCE_DIR); }
} // namespace TestSupport
