#pragma once

#include <QString>

// The six exam sections, numbered from 1.
namespace SectionNames {
constexpr int Count = 6;
// Name of section 1..6; an empty text for any other number.
QString name(int section);
} // namespace SectionNames
