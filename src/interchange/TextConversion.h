#pragma once

#include <QByteArray>
#include <QString>
#include <QStringView>

// Bytes to text and HTML to plain text, for the readers of question files.
namespace Interchange {

struct DecodedText {
    QString text;
    bool fallback = false; // not UTF-8 (nor UTF-16 with a byte order mark): read as Windows-1252
};

// Text of a file: UTF-8 or UTF-16/32 as a byte order mark says, otherwise UTF-8 when the bytes
// are valid UTF-8, otherwise Windows-1252 (what spreadsheets on Windows write). The mark is
// dropped, and so is every character that no stored text may hold (see cleanText), so that a
// reader sees the lines as they will be stored.
DecodedText decodeText(const QByteArray& bytes);

// Builds plain text from the pieces of an HTML document: white space collapses as a browser
// collapses it, block elements start new lines, and the text stops growing at a limit.
class TextBuilder {
public:
    explicit TextBuilder(int limit);
    void text(QStringView s);
    void lineBreak(); // <br>
    void blockBoundary(); // the start or end of a block element: a new line unless at one
    void cellBoundary(); // between table cells: a space
    void setPreformatted(bool on) { m_pre = on; }
    bool overflowed() const { return m_overflow; }
    QString take();

    // How an element of the given (lower-case) name breaks the text.
    enum class Role { Inline, Block, LineBreak, Cell, Picture, Hidden, Preformatted };
    static Role roleOf(QStringView name);

private:
    void append(QChar c);

    QString m_out;
    int m_limit;
    bool m_pendingSpace = false;
    bool m_atLineStart = true;
    bool m_pre = false;
    bool m_overflow = false;
};

struct HtmlText {
    QString text;
    bool hadPicture = false; // an <img> or <object> was dropped
    bool overflowed = false; // longer than the limit
};

// The plain text of an HTML fragment: tags dropped, entities decoded, script and style left out.
// Runs in time linear in the input, whatever the input.
HtmlText htmlToText(QStringView html, int limit);

// True when the text holds HTML markup: a known tag or an entity. Texts of formats whose default
// may be HTML are converted only then, so that "a < b" stays as it is.
bool looksLikeHtml(QStringView text);

// The character a named entity stands for (without '&' and ';'); a null QChar when unknown.
char32_t namedEntity(QStringView name);

} // namespace Interchange
