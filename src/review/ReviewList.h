#pragma once

#include "exam/ExamState.h"

#include <QList>
#include <QString>

// The entries of the items review list: one per item of the exam, with its caption and the index
// of its status picture, while the exam runs or after grading.
namespace ReviewList {

// Indexes of the four status pictures.
enum Status : int {
    Incomplete = 0, // a red exclamation mark: nothing chosen
    Complete = 1, // a blue tick: something chosen, or a correct item after grading
    Marked = 2, // a red capital M: marked for review
    Incorrect = 3, // a red cross: an incorrect item after grading
};

struct Entry {
    QString caption;
    int status;
    friend bool operator==(const Entry&, const Entry&) = default;
};

// The item number (counted from 1), two blanks, then the letters A to F of the chosen answers.
QString caption(int itemNumber, const ItemState& state);
// While the exam runs: the M of a marked item wins over its tick or exclamation mark.
int progressStatus(const ItemState& state);
// After grading: the tick for a correct item, the cross for any other; marks play no part.
int resultStatus(const ItemState& state);

QList<Entry> progressList(const ItemStates& states);
QList<Entry> resultList(const ItemStates& states);

} // namespace ReviewList
