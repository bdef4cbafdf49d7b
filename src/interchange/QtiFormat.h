#pragma once

#include "interchange/Interchange.h"

// QTI 2.1: an assessmentItem with a choiceInteraction, alone in an XML file or in a content
// package (a ZIP file with imsmanifest.xml). A package's assessmentTest sets the sections: an
// item counts in the section whose assessmentSection title names one.
namespace Interchange {
void readQti(const QByteArray& data, Collector& collector);
// A content package: the manifest, a test with one assessmentSection per run of items of one
// section, and one item file per item.
QByteArray writeQti(const QList<Item>& items);
} // namespace Interchange
