#pragma once

#include <QString>

// Shared set-up of the test programs: nothing here may touch the user's own settings or tables.
namespace TestSupport {
// Puts QStandardPaths into test mode and installs the program's font substitutes.
void initTestEnvironment();
// The folder of the built program, holding the question bank and the deployment settings.
QString runtimeDir();
QString sourceDir();
} // namespace TestSupport
