/*
 * Maps the section numbers 1 to 6 to fixed English names; any other number gives an empty text.
 */
#include "SectionNames.h"

namespace SectionNames {
QString name(int section)
{
    static const char* const names[Count] = {
        "Planning",
        "Installation and Configuration",
        "Managing Resources",
        "Connectivity",
        "Monitoring and Optimization",
        "Troubleshooting",
    };
    if (section < 1 || section > Count)
        return {};
    return QString::fromLatin1(names[section - 1]);
}
} // namespace SectionNames
