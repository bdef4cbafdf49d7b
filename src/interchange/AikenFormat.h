#pragma once

#include "interchange/Interchange.h"

// Aiken: a plain-text list of questions, each followed by its lettered choices ("A. ..." or
// "A) ...") and a line "ANSWER: B".
namespace Interchange {
void readAiken(const QByteArray& data, Collector& collector);
QByteArray writeAiken(const QList<Item>& items);
// How much the text looks like Aiken: the number of its ANSWER lines.
int aikenScore(const QString& text);
} // namespace Interchange
