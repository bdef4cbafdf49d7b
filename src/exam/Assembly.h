#pragma once

#include "exam/Shuffle.h"

#include <QTime>
#include <functional>

class Table;

// Told how the assembly of an exam set goes, so that a window can show it. The assembly itself
// knows nothing of windows.
class AssemblyProgress {
public:
    virtual ~AssemblyProgress() = default;
    // Before anything is read.
    virtual void begin() = 0;
    // The number of records that will be written.
    virtual void setMaximum(int maximum) = 0;
    // Called with 0 .. maximum - 1, just before that record is written.
    virtual void setPosition(int position) = 0;
    // After the last record, and also when the assembly fails.
    virtual void end() = 0;
};

// Where an assembly gets its random order from and whom it tells of its progress.
struct AssemblyTools {
    RandomSource& random;
    AssemblyProgress* progress = nullptr;
    // The time of day in UTC that seeds the generator at the start; the system clock when empty.
    std::function<QTime()> utcTimeOfDay = {};
};

// What the assembled exam set holds: the record number of its first item and its item count.
struct AssemblyResult {
    qint32 ItemCount = 0;
    qint32 FirstItemNo = 0;
};

// The three assemblies empty the current exam set (switching it to exclusive use, which it keeps)
// and fill it, in shuffled order, with copies of records of an open source table. The copies are
// written in one transaction: a failure leaves the current exam set empty, never half-written,
// and is thrown as AppError. The source table must be open; it stays open on the record of the
// last copy, and the current exam set stays open on its first record.

// Every visible record of the (filtered) question bank, in random order.
AssemblyResult AssembleShuffled(Table& bank, Table& currentSet, const AssemblyTools& tools);

// K distinct records drawn at random from the visible records of the question bank. Refused
// (AppError, nothing changed) when K is below 0 or above the number of visible records.
AssemblyResult AssembleRandom(Table& bank, Table& currentSet, int K, const AssemblyTools& tools);

// Every record of the user question set, in random order. Exam number, Q_SIM and the exhibit
// names are left without values, so a user exam has no exhibits.
AssemblyResult AssembleUserSet(Table& userSet, Table& currentSet, const AssemblyTools& tools);

// The records of the question bank whose Q_IDs are given, among its visible ones, in random order
// (the exam of one's weak areas). Q_IDs that are not visible are left out.
AssemblyResult AssembleSelected(
    Table& bank, Table& currentSet, const QList<qint64>& qids, const AssemblyTools& tools);
