#pragma once

#include <QString>

// The program's folder: where the tables, the exhibits and the deployment settings live.
// Tests point it at a temporary copy.
namespace ProgramDir {
QString path();
void setOverride(const QString& dir); // empty restores the real folder
} // namespace ProgramDir
