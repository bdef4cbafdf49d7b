/*
 * Reads and writes question items as CSV text. Reading first decodes the bytes and drops a leading
 * byte order mark. It then takes the separator from the first non-blank line and parses records
 * one at a time with CsvParser. columnOf maps the header row to column roles, and each later row
 * becomes one Collector candidate, with problems attached as rejections or notes. csvHasHeader
 * runs the same parser over the first non-blank record to judge whether the text has a question
 * column. writeCsv emits header names that columnOf recognises, so a written file reads back.
 */
#include "CsvFormat.h"

#include "interchange/TextConversion.h"
#include "store/SectionNames.h"

namespace Interchange {

namespace {
    // ChoiceA to ChoiceF must stay consecutive, because the code finds a choice column by adding
    // an offset to ChoiceA; ColumnCount sizes the role table in readCsv.
    enum Column {
        Question,
        ChoiceA,
        ChoiceB,
        ChoiceC,
        ChoiceD,
        ChoiceE,
        ChoiceF,
        Correct,
        Section,
        Explanation,
        Type,
        ColumnCount
    };

    // The header names each column is known by, compared without case, spaces, "_" or "-".
    int columnOf(const QString& header)
    {
        // Every character that is not a letter or digit is dropped, not only spaces, "_" and "-":
        // "Choice_A" becomes "choicea" and "Correct Answer" becomes "correctanswer".
        QString key;
        for (const QChar c : header) {
            if (c.isLetterOrNumber())
                key += c.toLower();
        }
        // Exact names are checked first, so "answer" and "answers" mean Correct, while "answera"
        // falls through to the prefix loop below.
        static const std::pair<const char*, int> names[] = { { "question", Question },
            { "questiontext", Question }, { "correct", Correct }, { "correctletters", Correct },
            { "correctanswer", Correct }, { "correctanswers", Correct }, { "answer", Correct },
            { "answers", Correct }, { "key", Correct }, { "section", Section },
            { "category", Section }, { "explanation", Explanation },
            { "generalfeedback", Explanation }, { "feedback", Explanation }, { "type", Type } };
        for (const auto& [name, column] : names) {
            if (key == QLatin1String(name))
                return column;
        }
        // "a", "choice a", "answer a", "option a", "choice 1"
        for (const char* prefix : { "", "choice", "answer", "option" }) {
            const QLatin1String p(prefix);
            if (!key.startsWith(p) || key.size() != p.size() + 1)
                continue;
            const QChar last = key.back();
            if (last >= u'a' && last <= u'f')
                return ChoiceA + (last.unicode() - u'a');
            if (last >= u'1' && last <= u'6')
                return ChoiceA + (last.unicode() - u'1');
        }
        return -1;
    }

    // Reads RFC 4180 records one at a time.
    class CsvParser {
    public:
        // Only a view is kept, so the text must outlive the parser.
        CsvParser(QStringView text, QChar separator)
            : m_text(text)
            , m_separator(separator)
        {
        }
        bool atEnd() const { return m_pos >= m_text.size(); }
        qsizetype position() const { return m_pos; }
        int line() const { return m_line; }
        // The next record; *unclosed is set when a quoted field runs to the end of the text.
        QStringList next(bool* unclosed)
        {
            QStringList fields;
            QString field;
            *unclosed = false;
            const qsizetype n = m_text.size();
            bool quoted = false;
            bool fieldStart = true;
            while (m_pos < n) {
                const QChar c = m_text[m_pos++];
                if (quoted) {
                    if (c == u'"') {
                        if (m_pos < n && m_text[m_pos] == u'"') {
                            field += u'"';
                            ++m_pos;
                        } else {
                            quoted = false;
                        }
                    } else {
                        // Line breaks inside a quoted field still count, so line() stays correct
                        // for the records that follow.
                        if (c == u'\n')
                            ++m_line;
                        // Past MaxTextLength + 1 characters the field stops growing, but scanning
                        // goes on, so the record still ends in the right place.
                        if (field.size() <= Limits::MaxTextLength)
                            field += c;
                    }
                    continue;
                }
                if (c == m_separator) {
                    fields << field;
                    field.clear();
                    fieldStart = true;
                    continue;
                }
                // CR, LF and CRLF each end a record; a CRLF pair is consumed and counted as one
                // line.
                if (c == u'\n' || c == u'\r') {
                    if (c == u'\r' && m_pos < n && m_text[m_pos] == u'\n')
                        ++m_pos;
                    ++m_line;
                    fields << field;
                    return fields;
                }
                // A quote opens quoted mode only as a field's first character.
                if (c == u'"' && fieldStart) {
                    quoted = true;
                    fieldStart = false;
                    continue;
                }
                // A quote inside an unquoted field, or text after a closing quote, is kept as it
                // is.
                fieldStart = false;
                if (field.size() <= Limits::MaxTextLength)
                    field += c;
            }
            *unclosed = quoted;
            fields << field;
            return fields;
        }

    private:
        QStringView m_text;
        QChar m_separator;
        qsizetype m_pos = 0;
        int m_line = 1;
    };

    // The separator of the header line: the one of comma, semicolon and tab it holds most of
    // (spreadsheets in some languages write semicolons).
    QChar separatorOf(QStringView text)
    {
        // If every line is blank, first ends up as the final empty line, every count is zero, and
        // the result is a comma.
        QStringView first;
        for (qsizetype start = 0; start <= text.size();) {
            qsizetype end = text.indexOf(u'\n', start);
            if (end < 0)
                end = text.size();
            first = text.mid(start, end - start);
            if (!first.trimmed().isEmpty())
                break;
            start = end + 1;
        }
        const qsizetype commas = first.count(u',');
        const qsizetype semicolons = first.count(u';');
        const qsizetype tabs = first.count(u'\t');
        // Ties go to the comma: semicolons must outnumber commas and at least match tabs, and tabs
        // must outnumber both. For "a;b;c,d", 2 semicolons beat 1 comma, so ';' is used.
        // Separators inside a quoted header name are counted too.
        if (semicolons > commas && semicolons >= tabs)
            return u';';
        if (tabs > commas && tabs > semicolons)
            return u'\t';
        return u',';
    }

    QStringView withoutBom(const QString& text)
    {
        return text.startsWith(QChar(0xFEFF)) ? QStringView(text).mid(1) : QStringView(text);
    }

    QString field(const QStringList& record, int index)
    {
        // A role with no column (-1), or a record shorter than that column, gives a null string.
        return index >= 0 && index < record.size() ? record[index] : QString();
    }

    QString quoted(const QString& text)
    {
        // Only commas are checked among separators, since the writer always uses commas. Example:
        // say "hi" becomes "say ""hi""".
        if (!text.contains(u',') && !text.contains(u'"') && !text.contains(u'\n')
            && !text.contains(u'\r') && !text.startsWith(u' ') && !text.endsWith(u' '))
            return text;
        QString out = text;
        out.replace(u'"', QStringLiteral("\"\""));
        return u'"' + out + u'"';
    }
} // namespace

// The first non-blank record must have at least two fields, so a file whose only column is
// "question" gives false.
bool csvHasHeader(const QString& text)
{
    const QStringView body = withoutBom(text);
    CsvParser parser(body, separatorOf(body));
    bool unclosed = false;
    while (!parser.atEnd()) {
        const QStringList header = parser.next(&unclosed);
        if (header.size() == 1 && header[0].trimmed().isEmpty())
            continue;
        if (header.size() < 2)
            return false;
        for (const QString& name : header) {
            if (columnOf(name) == Question)
                return true;
        }
        return false;
    }
    return false;
}

void readCsv(const QByteArray& data, Collector& collector)
{
    const DecodedText decoded = decodeText(data);
    if (decoded.fallback)
        collector.note(
            0, QStringLiteral("The file is not UTF-8 text; it was read as Windows-1252."));
    const QStringView text = withoutBom(decoded.text);
    CsvParser parser(text, separatorOf(text));

    // The header: the first row that is not blank.
    bool unclosed = false;
    QStringList header;
    int headerLine = 0;
    // The line is taken before next(), because next() moves the count past the record.
    while (!parser.atEnd() && header.isEmpty()) {
        headerLine = parser.line();
        header = parser.next(&unclosed);
        if (header.size() == 1 && header[0].trimmed().isEmpty())
            header.clear();
    }
    // Maps each role to its field index in a record, with -1 meaning the file has no such column.
    int columns[ColumnCount];
    std::fill(std::begin(columns), std::end(columns), -1);
    QStringList notes;
    for (int i = 0; i < header.size(); ++i) {
        const int column = columnOf(header[i]);
        if (column < 0) {
            if (!header[i].trimmed().isEmpty())
                notes << QStringLiteral("The column \"%1\" is not used.").arg(header[i].left(60));
        } else if (columns[column] >= 0) {
            notes << QStringLiteral("The column \"%1\" is there twice; the first one is used.")
                         .arg(header[i].left(60));
        } else {
            columns[column] = i;
        }
    }
    // Without a question column, nothing is added, and the notes gathered above are never
    // reported.
    if (columns[Question] < 0) {
        collector.fileProblem(headerLine,
            QStringLiteral("The first row names no question column, so the file is not read. "
                           "The columns are: question, choice a to choice f, correct, section, "
                           "explanation, type."));
        return;
    }
    for (const QString& text : std::as_const(notes))
        collector.note(headerLine, text);

    while (!parser.atEnd() && !collector.stopped()) {
        const int line = parser.line();
        const QStringList record = parser.next(&unclosed);
        // Progress is measured by the parse position within the text; a false return stops reading
        // at once.
        if (!collector.progress(parser.position(), text.size()))
            return;
        // Rows made only of empty or space-filled fields, such as ",,,", are skipped.
        if (std::all_of(record.begin(), record.end(),
                [](const QString& f) { return f.trimmed().isEmpty(); }))
            continue;
        Collector::Candidate c;
        c.line = line;
        c.question = field(record, columns[Question]);
        // The choices in their columns; an empty column in between is no choice.
        for (int k = 0; k < 6; ++k)
            c.addChoice(field(record, columns[ChoiceA + k]), false);
        // An unclosed quote has swallowed the rest of the file into this record, so the candidate
        // is added as rejected and reading ends.
        if (unclosed) {
            c.rejection = QStringLiteral("A quoted field is not closed before the end of the "
                                         "file.");
            collector.add(std::move(c));
            break;
        }
        // The correct letters: "A", "a, c", "AC", "1;3".
        QString unknown;
        const QString letters = field(record, columns[Correct]);
        // Example: "a, c" marks choices 0 and 2. Any character other than a-f, 1-6 or the skipped
        // separators rejects the row, but the rest of its fields are still read, and the row is
        // still added.
        for (const QChar ch : letters) {
            if (ch.isSpace() || ch == u',' || ch == u';' || ch == u'/' || ch == u'&' || ch == u'.'
                || ch == u'+')
                continue;
            int index = -1;
            const QChar lower = ch.toLower();
            if (lower >= u'a' && lower <= u'f')
                index = lower.unicode() - u'a';
            else if (ch >= u'1' && ch <= u'6')
                index = ch.unicode() - u'1';
            if (index < 0) {
                unknown = QString(ch);
                break;
            }
            c.correct[index] = true;
        }
        if (!unknown.isEmpty())
            c.rejection = QStringLiteral("The correct letters \"%1\" name no choice a to f.")
                              .arg(letters.left(20));
        // Example: "3" gives section 3, and "9" gives 0 plus a note. A name is looked up with
        // sectionFromCategory, and an empty field leaves the candidate's own default.
        const QString section = field(record, columns[Section]).trimmed();
        if (!section.isEmpty()) {
            bool isNumber = false;
            const int number = section.toInt(&isNumber);
            c.section = isNumber ? number : sectionFromCategory(section);
            if (c.section < 1 || c.section > SectionNames::Count) {
                c.section = 0;
                c.notes << QStringLiteral("The section \"%1\" is not one of the six sections; the "
                                          "default section is used.")
                               .arg(section.left(60));
            }
        }
        c.explanation = field(record, columns[Explanation]);
        const QString type = field(record, columns[Type]).trimmed().toLower();
        // An empty type leaves multiple as it was.
        if (type.startsWith(u"multi") || type == u"m" || type == u"true")
            c.multiple = true;
        else if (type.startsWith(u"single") || type == u"s" || type == u"false")
            c.multiple = false;
        else if (!type.isEmpty())
            c.notes << QStringLiteral("The type \"%1\" is neither single nor multiple; the "
                                      "correct letters decide.")
                           .arg(type.left(30));
        collector.add(std::move(c));
    }
}

// The header uses the names columnOf knows, and every line ends in CRLF.
QByteArray writeCsv(const QList<Item>& items)
{
    // With a byte order mark, spreadsheet programs take the file as UTF-8.
    QString out = QString(QChar(0xFEFF))
        + QStringLiteral("question,choice a,choice b,choice c,choice d,choice e,choice f,"
                         "correct,section,explanation,type\r\n");
    for (const Item& item : items) {
        QStringList row;
        row << quoted(item.question);
        // Missing choices are written as empty fields; choices past the sixth are not written.
        for (int k = 0; k < 6; ++k)
            row << (k < item.choices.size() ? quoted(item.choices[k]) : QString());
        row << item.correctLetters();
        // The section is written by name, and readCsv turns it back into a number through
        // sectionFromCategory.
        row << quoted(SectionNames::name(item.section));
        row << quoted(item.explanation);
        row << (item.multiple ? QStringLiteral("multiple") : QStringLiteral("single"));
        out += row.join(u',') + QStringLiteral("\r\n");
    }
    return out.toUtf8();
}

} // namespace Interchange
