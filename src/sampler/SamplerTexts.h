#pragma once

#include "store/Table.h"

#include <QString>
#include <array>
#include <optional>

// What the sampler window shows about the user set: the header caption, the four status panels,
// Save and Cancel, the Edit and Delete actions, and the type and section controls. A value left
// unset leaves its control as it is.
struct SamplerView {
    std::optional<QString> header;
    std::array<std::optional<QString>, 4> panels;
    std::optional<bool> saveCancelEnabled;
    bool disableEditDelete = false; // the view never enables them: Save and Cancel do
    std::optional<int> sectionRow; // row of the section list, -1 for none
    std::optional<int> typeChoice; // 0 single response, 1 multiple responses
};

namespace SamplerTexts {
// Texts the sampler writes itself into status panel 3.
QString saved();
QString modified();

// The current record of the user set as the view needs it. An item being added counts as a
// record, so `empty` is false while one is inserted.
struct Current {
    bool empty = true;
    qint64 qid = 0;
    int count = 0;
    qint64 section = 0;
    bool multiple = false;
};
Current currentOf(const Table& userSet);

// The view after the table changed its state (browsing, editing, inserting; closed changes
// nothing).
SamplerView stateChange(Table::State state);
// The view after the current record moved or its data changed.
SamplerView dataChange(Table::State state, const Current& current);
} // namespace SamplerTexts
