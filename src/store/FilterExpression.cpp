/*
 * Parses a filter text into one field, one comparison and one integer. The result is used either
 * as a test on a value or as an SQL condition with one bound parameter. parse walks the text by
 * hand (name, operator, number) and throws AppError for anything else or for anything left over.
 * textToInteger reads stored texts the way the SQL CAST in sqlCondition does, so a row checked in
 * memory and a row checked by the engine get the same answer.
 */
#include "FilterExpression.h"

#include "AppError.h"
#include "QuestionRecord.h"

#include <limits>

namespace {
AppError notUnderstood(const QString& text, const QString& why)
{
    return AppError(QStringLiteral("The filter \"%1\" is not understood: %2").arg(text, why));
}

bool isNameChar(QChar c)
{
    // Field names are made of letters, digits and underscores.
    return c.isLetterOrNumber() || c == QLatin1Char('_');
}
} // namespace

FilterExpression FilterExpression::parse(const QString& text)
{
    const QString expected
        = QStringLiteral("it must be a field name, one of =, <>, <, >, <=, >= and a whole number");
    qsizetype i = 0;
    const qsizetype n = text.size();
    auto skipBlanks = [&] {
        while (i < n && text.at(i).isSpace())
            ++i;
    };

    skipBlanks();
    const qsizetype nameStart = i;
    while (i < n && isNameChar(text.at(i)))
        ++i;
    const QString name = text.mid(nameStart, i - nameStart);
    if (name.isEmpty())
        throw notUnderstood(text, expected);
    FilterExpression f;
    // The name is looked up ignoring letter case; only its index is kept, not the text as given.
    f.m_field = QuestionFields::indexOf(name);
    if (f.m_field < 0)
        throw notUnderstood(
            text, QStringLiteral("%1 is not a field of the question table").arg(name));

    skipBlanks();
    auto at = [&](qsizetype k) { return k < n ? text.at(k) : QChar(); };
    const QChar c0 = at(i);
    const QChar c1 = at(i + 1);
    // The two-character operators are tried before their one-character prefixes, so "<=" is not
    // read as "<" followed by a stray "=".
    if (c0 == QLatin1Char('<') && c1 == QLatin1Char('>')) {
        f.m_op = Op::NotEqual;
        i += 2;
    } else if (c0 == QLatin1Char('<') && c1 == QLatin1Char('=')) {
        f.m_op = Op::LessEqual;
        i += 2;
    } else if (c0 == QLatin1Char('>') && c1 == QLatin1Char('=')) {
        f.m_op = Op::GreaterEqual;
        i += 2;
    } else if (c0 == QLatin1Char('<')) {
        f.m_op = Op::Less;
        ++i;
    } else if (c0 == QLatin1Char('>')) {
        f.m_op = Op::Greater;
        ++i;
    } else if (c0 == QLatin1Char('=')) {
        f.m_op = Op::Equal;
        ++i;
    } else {
        throw notUnderstood(text, expected);
    }

    skipBlanks();
    const qsizetype numberStart = i;
    if (i < n && (text.at(i) == QLatin1Char('-') || text.at(i) == QLatin1Char('+')))
        ++i;
    // isDigit also accepts digits of other scripts; the unicode() check keeps only 0 to 9.
    while (i < n && text.at(i).isDigit() && text.at(i).unicode() < 128)
        ++i;
    const QString number = text.mid(numberStart, i - numberStart);
    skipBlanks();
    // Anything after the number, such as a second condition, makes the whole text not understood.
    // For "Q_EXAM_N <> 0 " the trailing blank is skipped and i reaches n.
    if (i != n)
        throw notUnderstood(text, expected);
    bool ok = false;
    // A sign without digits, an empty number, or a number beyond the 64-bit range fails here.
    f.m_value = number.toLongLong(&ok);
    if (!ok)
        throw notUnderstood(text, expected);
    return f;
}

bool FilterExpression::matches(qint64 v) const
{
    switch (m_op) {
    case Op::Equal:
        return v == m_value;
    case Op::NotEqual:
        return v != m_value;
    case Op::Less:
        return v < m_value;
    case Op::Greater:
        return v > m_value;
    case Op::LessEqual:
        return v <= m_value;
    case Op::GreaterEqual:
        return v >= m_value;
    }
    return false;
}

const char* FilterExpression::operatorText(Op op)
{
    switch (op) {
    case Op::Equal:
        return "=";
    case Op::NotEqual:
        return "<>";
    case Op::Less:
        return "<";
    case Op::Greater:
        return ">";
    case Op::LessEqual:
        return "<=";
    case Op::GreaterEqual:
        return ">=";
    }
    return "=";
}

QString FilterExpression::sqlCondition() const
{
    // The column name comes from the fixed field table, never from the parsed text.
    const QString column = QLatin1String(QuestionFields::name(m_field));
    // No value reads as 0, as it does through the field accessors; texts read by their
    // leading whole number.
    const QString operand = QuestionFields::kind(m_field) == QuestionFields::Kind::Text
        ? QStringLiteral("CAST(IFNULL(%1, '') AS INTEGER)").arg(column)
        : QStringLiteral("IFNULL(%1, 0)").arg(column);
    // For Q_TEXT and "<" this gives "CAST(IFNULL(Q_TEXT, '') AS INTEGER) < ?"; for Q_SECT and "="
    // it gives "IFNULL(Q_SECT, 0) = ?".
    return QStringLiteral("%1 %2 ?").arg(operand, QLatin1String(operatorText(m_op)));
}

// Skips leading blanks, takes an optional sign, then reads ASCII digits up to the first other
// character. For example, " -12ab" gives -12 and "abc" gives 0.
qint64 textToInteger(const QString& text)
{
    qsizetype i = 0;
    const qsizetype n = text.size();
    while (i < n && text.at(i).isSpace())
        ++i;
    bool negative = false;
    if (i < n && (text.at(i) == QLatin1Char('-') || text.at(i) == QLatin1Char('+'))) {
        negative = text.at(i) == QLatin1Char('-');
        ++i;
    }
    quint64 v = 0;
    while (i < n && text.at(i).unicode() >= '0' && text.at(i).unicode() <= '9') {
        const quint64 digit = text.at(i).unicode() - '0';
        constexpr quint64 limit = quint64(std::numeric_limits<qint64>::max());
        // Before each digit the value is checked against (max - digit) / 10, so v * 10 + digit
        // never passes the 64-bit maximum. A longer number returns the maximum, or its negative
        // for a minus sign.
        if (v > (limit - digit) / 10)
            return negative ? -qint64(limit) : qint64(limit);
        v = v * 10 + digit;
        ++i;
    }
    return negative ? -qint64(v) : qint64(v);
}
