/*
 * Holds the name and kind of every question field in one constant table, in the order of
 * QuestionFields::Index, and looks names up in it. The name lengths are worked out at compile
 * time. indexOf therefore compares letters only against names of the same length, folding
 * lower-case ASCII letters to upper case.
 */
#include "QuestionRecord.h"

namespace QuestionFields {
namespace {
    struct FieldInfo {
        const char* name;
        Kind kind;
    };
    // Entries must stay in the order of QuestionFields::Index, since the index picks the entry.
    constexpr FieldInfo fields[Count] = {
        { "Q_ID", Kind::Integer },
        { "Q_EXAM_N", Kind::Integer },
        { "Q_SECT", Kind::Integer },
        { "Q_TEXT", Kind::Text },
        { "Q_EXPL", Kind::Text },
        { "Q_TYPE", Kind::Boolean },
        { "Q1", Kind::Text },
        { "Q2", Kind::Text },
        { "Q3", Kind::Text },
        { "Q4", Kind::Text },
        { "Q5", Kind::Text },
        { "Q6", Kind::Text },
        { "A1", Kind::Boolean },
        { "A2", Kind::Boolean },
        { "A3", Kind::Boolean },
        { "A4", Kind::Boolean },
        { "A5", Kind::Boolean },
        { "A6", Kind::Boolean },
        { "Q_SIM", Kind::Text },
        { "PICT1", Kind::Text },
        { "PICT2", Kind::Text },
        { "Q_OR_NUMBER", Kind::Integer },
        { "U_MEMO", Kind::Text },
    };

    constexpr int length(const char* s)
    {
        int n = 0;
        while (s[n])
            ++n;
        return n;
    }

    struct Lengths {
        int value[Count];
        // Evaluated by the compiler through the constexpr variable below, so no lengths are
        // counted at run time.
        constexpr Lengths()
            : value()
        {
            for (int i = 0; i < Count; ++i)
                value[i] = length(fields[i].name);
        }
    };
    constexpr Lengths lengths;

    // ASCII comparison ignoring letter case; field names are plain ASCII.
    bool sameName(const QChar* text, const char* name, int n)
    {
        for (int k = 0; k < n; ++k) {
            char16_t c = text[k].unicode();
            // Only a to z are folded to upper case. Since the stored names are upper-case ASCII,
            // "q_exam_n" matches Q_EXAM_N, while any non-ASCII character never matches.
            if (c >= u'a' && c <= u'z')
                c = char16_t(c - (u'a' - u'A'));
            if (c != char16_t(name[k]))
                return false;
        }
        return true;
    }
} // namespace

const char* name(int index)
{
    // An index out of range gives an empty name instead of reading past the table.
    if (index < 0 || index >= Count)
        return "";
    return fields[index].name;
}

Kind kind(int index)
{
    // An index out of range reads as Text.
    if (index < 0 || index >= Count)
        return Kind::Text;
    return fields[index].kind;
}

int indexOf(const QString& fieldName)
{
    // Called for every field read and write, so it stays cheap: length first, then the letters.
    const qsizetype n = fieldName.size();
    const QChar* text = fieldName.constData();
    for (int i = 0; i < Count; ++i) {
        // Most candidate names differ in length, so most comparisons stop before any letter. For
        // example, "Q5" is compared only with the two-character names.
        if (lengths.value[i] == n && sameName(text, fields[i].name, int(n)))
            return i;
    }
    return -1;
}
} // namespace QuestionFields
