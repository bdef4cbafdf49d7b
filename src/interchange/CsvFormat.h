#pragma once

#include "interchange/Interchange.h"

// CSV as RFC 4180 describes it (quoted fields may hold separators, quotes and line breaks), UTF-8,
// with a header row naming the columns: question, choice a to choice f, correct, section,
// explanation, type.
namespace Interchange {
void readCsv(const QByteArray& data, Collector& collector);
QByteArray writeCsv(const QList<Item>& items);
// True when the first row of the text is a header with a question column.
bool csvHasHeader(const QString& text);
} // namespace Interchange
