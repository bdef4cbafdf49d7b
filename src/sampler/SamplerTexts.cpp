/*
 * Turns the user set's state and current record into what the sampler shows, as SamplerView values
 * with only the affected parts set. stateChange covers the header, panels 2 and 3, and Save and
 * Cancel. dataChange covers the item ID, the count, the section and type controls, and the empty
 * set.
 */
#include "SamplerTexts.h"

#include "store/SectionNames.h"

namespace SamplerTexts {

QString saved()
{
    return QStringLiteral(" Saved");
}

QString modified()
{
    return QStringLiteral(" Modified");
}

Current currentOf(const Table& userSet)
{
    Current c;
    // An empty table in Insert already holds the record being added, so it is not reported as
    // empty.
    c.empty = userSet.isEmpty() && userSet.state() != Table::Insert;
    c.qid = userSet.asInteger(QStringLiteral("Q_ID"));
    c.count = userSet.recordCount();
    c.section = userSet.asInteger(QStringLiteral("Q_SECT"));
    c.multiple = userSet.asBoolean(QStringLiteral("Q_TYPE"));
    return c;
}

SamplerView stateChange(Table::State state)
{
    SamplerView v;
    switch (state) {
    case Table::Browse:
        v.saveCancelEnabled = false;
        v.panels[2] = QStringLiteral("  Browsing");
        break;
    case Table::Edit:
        v.panels[2] = QStringLiteral(" Edit Item");
        v.header = QStringLiteral("Edit Item");
        break;
    case Table::Insert:
        v.header = QStringLiteral("Add new item");
        v.panels[2] = QStringLiteral(" Add new item");
        break;
    case Table::Inactive:
        break;
    }
    // Edit and Insert share enabled Save and Cancel and the Modified text. Browse disables the
    // buttons and leaves panel 3 unset.
    if (state == Table::Edit || state == Table::Insert) {
        v.saveCancelEnabled = true;
        v.panels[3] = modified();
    }
    return v;
}

SamplerView dataChange(Table::State state, const Current& current)
{
    SamplerView v;
    if (state == Table::Inactive)
        return v;
    if (state == Table::Browse) {
        const QString id = QString::number(current.qid);
        v.header = QStringLiteral("Item ID: ") + id;
        v.panels[0] = QStringLiteral(" Item ID: ") + id;
        v.panels[1] = QStringLiteral(" Items: ") + QString::number(current.count);
        // A section outside 1 to 6 (none stored, for one) selects no row.
        v.sectionRow = current.section >= 1 && current.section <= SectionNames::Count
            ? int(current.section - 1)
            : -1;
        // Q_TYPE true selects choice 1 (multiple responses); false selects choice 0.
        v.typeChoice = current.multiple ? 1 : 0;
    }
    // This check runs after the Browse block, so its header and panel 0 replace the item ID texts
    // when the set is empty.
    if (current.empty) {
        v.disableEditDelete = true;
        v.header = QStringLiteral("The question set is empty");
        v.panels[0] = QStringLiteral(" Empty");
    }
    return v;
}

} // namespace SamplerTexts
