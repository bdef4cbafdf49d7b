#pragma once

#include "interchange/Interchange.h"

// Moodle XML: a <quiz> of <question> elements; the multiple-choice ones ("multichoice") are
// read, categories set the section.
namespace Interchange {
void readMoodleXml(const QByteArray& data, Collector& collector);
QByteArray writeMoodleXml(const QList<Item>& items);
} // namespace Interchange
