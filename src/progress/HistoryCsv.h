#pragma once

#include "progress/Attempt.h"

#include <QByteArray>
#include <QString>
#include <vector>

// The progress history as comma-separated values (RFC 4180: CRLF line ends, fields quoted where
// they hold a comma, a quote or a line break, quotes doubled; UTF-8): one file with a row per
// attempt, one with a row per answered item, both with a header row and joined by the attempt
// number.
namespace HistoryCsv {

QString field(const QString& text);

// Rows oldest first.
QByteArray attemptsCsv(const std::vector<Attempt>& attempts);
QByteArray itemsCsv(const std::vector<Attempt>& attempts);

// Where the items go for a chosen file: "history.csv" gives "history items.csv" beside it.
QString itemsPathFor(const QString& attemptsPath);

// Writes both files, each of them whole or not at all; throws AppError when one cannot be
// written.
void write(
    const std::vector<Attempt>& attempts, const QString& attemptsPath, const QString& itemsPath);

} // namespace HistoryCsv
