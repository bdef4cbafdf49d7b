#pragma once

#include <QString>

// The folder the question tables are opened from, by bare file name.
//
// Run from its build folder, the program keeps its tables beside itself (the working directory).
// Installed, its folder is read-only for the user, so the deployment settings beside the program
// ("korvane.ini", [Data] Tables=user) send the tables to the user's own data folder. There the
// tables are made from the shipped files on first use, and a newer shipped bank replaces the
// user's copy with the user's notes carried over by Q_ID. Nothing else in the program knows which
// case applies.
namespace TableDir {

// The folder to open a bare table name in. In the user's data folder, it is prepared on the first
// call of a run (which may throw AppError when the folder cannot be made or filled).
QString path();

// True when the deployment keeps the tables in the user's data folder.
bool inUserFolder();

// Tests: a fixed folder (no preparation); empty restores the normal choice.
void setOverride(const QString& dir);

// Makes the user's tables in userDir from the shipped ones in shippedDir: missing tables are
// copied; a shipped bank that differs from the one the user's copy was made from replaces it, with
// the notes (U_MEMO) of the user's copy carried over by Q_ID. The tables' password must be known
// to the table session.
void prepareUserFolder(const QString& shippedDir, const QString& userDir);

// Puts a damaged table file aside (renamed with the date and time, never deleted) with its journal
// files; returns the new name of the file.
QString setAside(const QString& filePath);

} // namespace TableDir
