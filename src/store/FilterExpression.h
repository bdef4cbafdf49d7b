#pragma once

#include <QString>

// A table filter such as "Q_EXAM_N<>0": one field compared with a whole number. The text is
// parsed into this structure and the comparison runs with a bound parameter, so no text from
// outside ever reaches the SQL.
class FilterExpression {
public:
    enum class Op { Equal, NotEqual, Less, Greater, LessEqual, GreaterEqual };

    // Parses "<field> <op> <integer>" (field any of the question fields, letter case ignored,
    // blanks allowed around the parts). Throws AppError naming the text when it is anything else.
    static FilterExpression parse(const QString& text);

    int field() const { return m_field; } // QuestionFields::Index
    Op op() const { return m_op; }
    qint64 value() const { return m_value; }

    // Whether a field value (read as an integer, no value reading 0) passes the filter.
    bool matches(qint64 fieldValue) const;
    // The SQL condition with one "?" for the number, e.g. "IFNULL(Q_EXAM_N, 0) = ?"; built only
    // from the fixed field names and operators.
    QString sqlCondition() const;

    static const char* operatorText(Op op);

private:
    int m_field = -1;
    Op m_op = Op::Equal;
    qint64 m_value = 0;
};

// How a stored text reads as an integer: an optional sign and the leading digits, 0 when there
// are none (the same rule the filter's SQL applies to text fields).
qint64 textToInteger(const QString& text);
