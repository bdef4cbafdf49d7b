#pragma once

#include <QString>
#include <array>

// The 23 fields of a question table, in table order.
namespace QuestionFields {
enum Index {
    Q_ID, Q_EXAM_N, Q_SECT, Q_TEXT, Q_EXPL, Q_TYPE,
    Q1, Q2, Q3, Q4, Q5, Q6,
    A1, A2, A3, A4, A5, A6,
    Q_SIM, PICT1, PICT2, Q_OR_NUMBER, U_MEMO,
    Count
};
enum class Kind { Integer, Text, Boolean };

// Field name as stored, and how the program uses it.
const char* name(int index);
Kind kind(int index);
// Index of a field name, ignoring letter case; -1 when there is no such field.
int indexOf(const QString& name);
} // namespace QuestionFields
