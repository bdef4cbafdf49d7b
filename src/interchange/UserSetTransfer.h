#pragma once

#include "interchange/Interchange.h"

#include <functional>

class Table;

// Between the user question set and the items of a file.
namespace Interchange {

// Every item of the open table, in its order. The current record stays current; a pending change
// of it is stored first, as moving to another item would.
QList<Item> readUserSet(Table& table);

struct AppendOutcome {
    int written = 0; // items written (0 when cancelled)
    qint64 firstId = 0; // Q_ID of the first item written; 0 when none
    bool cancelled = false;
};

// Appends the items to the open table in one transaction: all of them or, when `progress` (told
// how many are written so far) returns false or a write fails, none. An item without a section
// gets `defaultSection` (1 to 6). While writing, the table tells nobody of the records one by
// one: the caller moves to the first new item afterwards. A pending change of the current item
// is stored first, as moving to another item would.
AppendOutcome appendToUserSet(Table& table, const QList<Item>& items, int defaultSection,
    const std::function<bool(int written)>& progress = {});

} // namespace Interchange
