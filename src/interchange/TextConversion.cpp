/*
 * Turns imported bytes and HTML fragments into plain question text. decodeText picks an encoding
 * from a byte order mark, otherwise tries UTF-8 and falls back to Windows-1252, then strips
 * unwanted code units and lone surrogates. htmlToText scans markup once, passes each text run with
 * its entities decoded to a TextBuilder, and uses roleOf to turn tags into line breaks, block
 * boundaries, cell spaces or skipped content. The builder collapses whitespace and stops at a
 * character limit. looksLikeHtml accepts entities through the same decodeEntity that htmlToText
 * uses, so detection and decoding agree.
 */
#include "TextConversion.h"

#include <QHash>
#include <QRegularExpression>
#include <QStringDecoder>

namespace Interchange {

namespace {
    // Windows-1252 where it differs from Latin-1 (0x80 to 0x9F); 0 marks the five unused bytes.
    constexpr char16_t Cp1252High[32] = { 0x20AC, 0, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
        0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0, 0x017D, 0, 0, 0x2018, 0x2019, 0x201C, 0x201D,
        0x2022, 0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0, 0x017E, 0x0178 };

    QString fromCp1252(const QByteArray& bytes)
    {
        // Each input byte yields exactly one UTF-16 unit, because every table value lies in the
        // Basic Multilingual Plane, so the string is sized once and filled through a raw pointer.
        QString out(bytes.size(), Qt::Uninitialized);
        QChar* p = out.data();
        for (const char ch : bytes) {
            const auto b = static_cast<unsigned char>(ch);
            char16_t u = b;
            // Only 0x80 to 0x9F need the table; every other byte already equals its Latin-1 code
            // point. A zero entry becomes U+FFFD rather than a control character.
            if (b >= 0x80 && b < 0xA0)
                u = Cp1252High[b - 0x80] ? Cp1252High[b - 0x80] : char16_t(0xFFFD);
            *p++ = QChar(u);
        }
        return out;
    }

    QString decodeWith(QStringConverter::Encoding encoding, QByteArrayView bytes, bool* error)
    {
        // The error flag covers only this one call, so the caller can retry the same bytes with
        // another encoding.
        QStringDecoder decoder(encoding, QStringConverter::Flag::Stateless);
        QString text = decoder.decode(bytes);
        // The error pointer may be null when the caller does not care.
        if (error)
            *error = decoder.hasError();
        return text;
    }

    bool isSpace(QChar c)
    {
        return c == u' ' || c == u'\t' || c == u'\n' || c == u'\r' || c == u'\f';
    }

    void appendCodePoint(QString& out, char32_t cp)
    {
        // NUL, values above the Unicode range and surrogate code points from numeric references
        // all become U+FFFD. For example, "&#0;" yields U+FFFD.
        if (cp == 0 || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF))
            cp = 0xFFFD;
        if (cp == 0xA0)
            cp = u' '; // a no-break space is a space in a question
        out.append(QString::fromUcs4(&cp, 1));
    }

    // Decodes "&...;" starting at text[i] (the '&'); returns the length used, 0 when it is no
    // entity.
    qsizetype decodeEntity(QStringView text, qsizetype i, QString& out)
    {
        const qsizetype n = text.size();
        qsizetype j = i + 1;
        // At most 33 characters after the '&' are scanned, so a stray '&' in long text costs
        // bounded work.
        const qsizetype end = std::min(n, i + 34);
        while (j < end && text[j] != u';' && (text[j].isLetterOrNumber() || text[j] == u'#'))
            ++j;
        // Rejects a run with no ';', a run cut off by the scan limit, and an empty name such as
        // "&;".
        if (j >= end || text[j] != u';' || j == i + 1)
            return 0;
        const QStringView body = text.mid(i + 1, j - i - 1);
        if (body.startsWith(u'#')) {
            bool ok = false;
            quint64 value = 0;
            // Hex needs at least one digit after the 'x'. "&#x41;" parses "41" in base 16 to 65,
            // and the call returns 6, the length of the whole reference. "&#;" takes neither
            // branch, so ok stays false and 0 is returned.
            if (body.size() > 2 && (body[1] == u'x' || body[1] == u'X'))
                value = body.mid(2).toULongLong(&ok, 16);
            else if (body.size() > 1)
                value = body.mid(1).toULongLong(&ok, 10);
            if (!ok)
                return 0;
            // Values too big for char32_t are clamped here before appendCodePoint checks the
            // range.
            appendCodePoint(out, value > 0x10FFFF ? char32_t(0xFFFD) : char32_t(value));
            return j - i + 1;
        }
        // Named lookup is case-sensitive, and 0 from namedEntity means the name is unknown.
        const char32_t cp = namedEntity(body);
        if (!cp)
            return 0;
        appendCodePoint(out, cp);
        return j - i + 1;
    }

    // Text between tags, with its entities decoded.
    QString decodeEntities(QStringView text)
    {
        QString out;
        out.reserve(text.size());
        qsizetype start = 0;
        for (qsizetype i = 0; i < text.size(); ++i) {
            if (text[i] != u'&')
                continue;
            QString decoded;
            const qsizetype used = decodeEntity(text, i, decoded);
            // An unrecognised '&' stays in the text: start is not moved, so it is copied with the
            // surrounding run.
            if (!used)
                continue;
            out.append(text.mid(start, i - start));
            out.append(decoded);
            // Skips past the reference; the loop's ++i then lands on the character after the ';'.
            i += used - 1;
            start = i + 1;
        }
        out.append(text.mid(start));
        return out;
    }

    bool isNameChar(QChar c)
    {
        // Allows names such as "h1", "o:p" or "my-tag" to be read whole.
        return c.isLetterOrNumber() || c == u'-' || c == u':' || c == u'_';
    }
} // namespace

DecodedText decodeText(const QByteArray& bytes)
{
    DecodedText out;
    const auto starts = [&](const char* prefix, int n) {
        return bytes.size() >= n && memcmp(bytes.constData(), prefix, size_t(n)) == 0;
    };
    bool error = false;
    // The UTF-32LE mark is tested before the UTF-16LE mark because FF FE is also its prefix; the
    // other order would misread UTF-32LE as UTF-16LE.
    if (starts("\xFF\xFE\x00\x00", 4)) {
        out.text = decodeWith(QStringConverter::Utf32LE, QByteArrayView(bytes).sliced(4), &error);
    } else if (starts("\x00\x00\xFE\xFF", 4)) {
        out.text = decodeWith(QStringConverter::Utf32BE, QByteArrayView(bytes).sliced(4), &error);
    } else if (starts("\xFF\xFE", 2)) {
        out.text = decodeWith(QStringConverter::Utf16LE, QByteArrayView(bytes).sliced(2), &error);
    } else if (starts("\xFE\xFF", 2)) {
        out.text = decodeWith(QStringConverter::Utf16BE, QByteArrayView(bytes).sliced(2), &error);
    } else {
        const QByteArrayView body
            = starts("\xEF\xBB\xBF", 3) ? QByteArrayView(bytes).sliced(3) : QByteArrayView(bytes);
        out.text = decodeWith(QStringConverter::Utf8, body, &error);
        // Bytes that are not valid UTF-8 are read again as Windows-1252, and the fallback flag
        // tells the caller the encoding was guessed.
        if (error) {
            out.text = fromCp1252(body.toByteArray());
            out.fallback = true;
        }
    }
    // Control characters (but tabs and line ends), noncharacters and byte order marks go.
    const auto unwanted = [](QChar c) {
        const char16_t u = c.unicode();
        // U+007F through U+009F are removed as well. Windows-1252 bytes in that range have already
        // been mapped to characters above U+2000, so they survive.
        return (u < 0x20 && u != u'\n' && u != u'\r' && u != u'\t') || (u >= 0x7F && u < 0xA0)
            || u == 0xFFFE || u == 0xFFFF || (u >= 0xFDD0 && u <= 0xFDEF) || u == 0xFEFF;
    };
    // BOM characters are removed anywhere in the text, not just at the start, which also covers a
    // UTF-8 BOM inside a fallback-decoded body.
    out.text.removeIf(unwanted);
    // A surrogate without its other half is no character.
    const qsizetype n = out.text.size();
    QChar* p = out.text.data();
    for (qsizetype i = 0; i < n; ++i) {
        // A valid pair is skipped as a unit. A high surrogate at the very end, or any low
        // surrogate not preceded by a high one, becomes U+FFFD in place, so the length does not
        // change.
        if (p[i].isHighSurrogate() && i + 1 < n && p[i + 1].isLowSurrogate())
            ++i;
        else if (p[i].isSurrogate())
            p[i] = QChar(QChar::ReplacementCharacter);
    }
    return out;
}

TextBuilder::TextBuilder(int limit)
    : m_limit(limit)
{
}

void TextBuilder::append(QChar c)
{
    // The limit counts UTF-16 units already written, including newlines. Once it is reached, every
    // later append is dropped and the overflow flag stays set.
    if (m_out.size() >= m_limit) {
        m_overflow = true;
        return;
    }
    m_out.append(c);
}

void TextBuilder::text(QStringView s)
{
    for (const QChar c : s) {
        if (m_overflow)
            return;
        // Inside pre, text is kept verbatim except for carriage returns, so CRLF line ends become
        // single '\n'.
        if (m_pre) {
            if (c == u'\r')
                continue;
            append(c);
            m_atLineStart = c == u'\n';
            continue;
        }
        // Outside pre, any run of whitespace becomes one pending space, written only before the
        // next visible character. For example, "a \n  b" gives "a b", and leading spaces after a
        // line break vanish.
        if (isSpace(c)) {
            m_pendingSpace = true;
            continue;
        }
        if (m_pendingSpace && !m_atLineStart)
            append(u' ');
        m_pendingSpace = false;
        m_atLineStart = false;
        append(c);
    }
}

void TextBuilder::lineBreak()
{
    append(u'\n');
    m_atLineStart = true;
    m_pendingSpace = false;
}

void TextBuilder::blockBoundary()
{
    // Consecutive or empty blocks do not stack blank lines: a newline is written only when some
    // text stands on the current line.
    if (!m_out.isEmpty() && !m_atLineStart)
        lineBreak();
    m_pendingSpace = false;
}

void TextBuilder::cellBoundary()
{
    // A cell boundary only requests a space, so adjacent cells read "x y" and no space is written
    // at a line start.
    m_pendingSpace = true;
}

QString TextBuilder::take()
{
    // The state is reset so the builder can start another text. Trimming removes a trailing
    // newline left by a closing block tag.
    QString out = std::move(m_out);
    m_out.clear();
    m_atLineStart = true;
    m_pendingSpace = false;
    return out.trimmed();
}

TextBuilder::Role TextBuilder::roleOf(QStringView name)
{
    // The table is built once, on first use. Lookup lowercases the name, so "BR" and "Br" both map
    // to LineBreak; any name not listed counts as Inline and changes nothing.
    static const QHash<QString, Role> roles = [] {
        QHash<QString, Role> h;
        for (const char* block : { "p", "div", "li", "ul", "ol", "dl", "dt", "dd", "h1", "h2", "h3",
                 "h4", "h5", "h6", "table", "tr", "thead", "tbody", "tfoot", "caption",
                 "blockquote", "hr", "address", "center", "section", "article", "header", "footer",
                 "nav", "aside", "figure", "figcaption", "form", "fieldset", "legend", "main" })
            h.insert(QString::fromLatin1(block), Role::Block);
        h.insert(QStringLiteral("br"), Role::LineBreak);
        h.insert(QStringLiteral("td"), Role::Cell);
        h.insert(QStringLiteral("th"), Role::Cell);
        h.insert(QStringLiteral("img"), Role::Picture);
        h.insert(QStringLiteral("object"), Role::Picture);
        h.insert(QStringLiteral("video"), Role::Picture);
        h.insert(QStringLiteral("audio"), Role::Picture);
        h.insert(QStringLiteral("svg"), Role::Picture);
        h.insert(QStringLiteral("script"), Role::Hidden);
        h.insert(QStringLiteral("style"), Role::Hidden);
        h.insert(QStringLiteral("pre"), Role::Preformatted);
        return h;
    }();
    return roles.value(name.toString().toLower(), Role::Inline);
}

HtmlText htmlToText(QStringView html, int limit)
{
    HtmlText out;
    TextBuilder builder(limit);
    const qsizetype n = html.size();
    qsizetype textStart = 0;
    qsizetype i = 0;
    // Once a search for the end of a tag has run to the end of the input, no later '<' can start
    // one either: each '<' is then text, and the whole pass stays linear.
    bool tagsPossible = true;
    // Text between textStart and end is decoded only when a tag, comment or the input end is
    // reached, so each stretch of text is processed once.
    const auto flush = [&](qsizetype end) {
        if (end > textStart)
            builder.text(decodeEntities(html.mid(textStart, end - textStart)));
    };
    while (i < n && !builder.overflowed()) {
        // A '<' as the last character, or any '<' after an unterminated tag was seen, is kept as
        // ordinary text.
        if (html[i] != u'<' || !tagsPossible || i + 1 >= n) {
            ++i;
            continue;
        }
        const QStringView rest = html.mid(i);
        if (rest.startsWith(u"<!--")) {
            flush(i);
            const qsizetype close = html.indexOf(u"-->", i + 4);
            // An unclosed comment swallows the rest of the input.
            i = close < 0 ? n : close + 3;
            textStart = i;
            continue;
        }
        if (rest.startsWith(u"<![CDATA[")) {
            flush(i);
            const qsizetype close = html.indexOf(u"]]>", i + 9);
            const qsizetype end = close < 0 ? n : close;
            // CDATA content goes to the builder raw: its '&' sequences are not decoded.
            builder.text(html.mid(i + 9, end - i - 9));
            i = close < 0 ? n : close + 3;
            textStart = i;
            continue;
        }
        const QChar next = html[i + 1];
        // Text such as "a < b" or "x<5" stays text, because a tag must start with a letter, '/',
        // '!' or '?'.
        if (!(next.isLetter() || next == u'/' || next == u'!' || next == u'?')) {
            ++i;
            continue;
        }
        qsizetype j = i + 1;
        const bool closing = next == u'/';
        if (closing)
            ++j;
        const qsizetype nameStart = j;
        while (j < n && isNameChar(html[j]))
            ++j;
        const QStringView name = html.mid(nameStart, j - nameStart);
        // The end of the tag; a quote counts only where an attribute value starts.
        QChar quote;
        QChar lastSeen;
        // A '>' inside a quoted attribute value does not end the tag, so in <a title="x>y"> the
        // tag ends at the final '>'. A quote not preceded by '=' (spaces ignored), as in an
        // apostrophe, opens no value.
        while (j < n) {
            const QChar c = html[j];
            if (!quote.isNull()) {
                if (c == quote)
                    quote = QChar();
            } else if ((c == u'"' || c == u'\'') && lastSeen == u'=') {
                quote = c;
            } else if (c == u'>') {
                break;
            }
            if (!isSpace(c))
                lastSeen = c;
            ++j;
        }
        if (j >= n) {
            tagsPossible = false;
            ++i;
            continue;
        }
        flush(i);
        i = j + 1;
        textStart = i;
        // Declarations and processing instructions such as doctypes are dropped without affecting
        // layout.
        if (next == u'!' || next == u'?')
            continue;
        switch (TextBuilder::roleOf(name)) {
        case TextBuilder::Role::Block:
            // Opening and closing block tags both start a new line.
            builder.blockBoundary();
            break;
        case TextBuilder::Role::LineBreak:
            builder.lineBreak();
            break;
        case TextBuilder::Role::Cell:
            builder.cellBoundary();
            break;
        case TextBuilder::Role::Picture:
            out.hadPicture = true;
            break;
        case TextBuilder::Role::Preformatted:
            builder.blockBoundary();
            // The boundary is set before the mode changes, so text before and after a pre block
            // does not share a line with it.
            builder.setPreformatted(!closing);
            break;
        case TextBuilder::Role::Hidden:
            if (!closing) {
                // Everything up to the closing tag is left out.
                const QString end = QStringLiteral("</") + name.toString();
                // The search is case-insensitive and stops at the start of the closing tag. That
                // tag is then parsed on the next pass, where its closing form does nothing.
                const qsizetype close = html.indexOf(end, i, Qt::CaseInsensitive);
                i = close < 0 ? n : close;
                textStart = i;
            }
            break;
        case TextBuilder::Role::Inline:
            break;
        }
    }
    // After an overflow this still runs, but the builder drops the text, so the result stays at
    // the limit.
    flush(n);
    out.overflowed = builder.overflowed();
    out.text = builder.take();
    return out;
}

bool looksLikeHtml(QStringView text)
{
    // Matches only a known set of tag names, with an optional slash and attributes, so text such
    // as "a <b and c> d" would still count as HTML while "x < y" would not.
    static const QRegularExpression tag(
        QStringLiteral("<\\s*/?\\s*(a|abbr|b|big|blockquote|br|caption|center|cite|code|col|"
                       "colgroup|dd|del|div|dl|dt|em|font|h[1-6]|hr|i|img|ins|kbd|li|mark|ol|p|"
                       "pre|q|s|samp|small|span|strike|strong|sub|sup|table|tbody|td|tfoot|th|"
                       "thead|tr|tt|u|ul|var)(\\s[^<>]*)?/?>"),
        QRegularExpression::CaseInsensitiveOption);
    if (tag.match(text).hasMatch())
        return true;
    // "Tom & Jerry" fails here because decodeEntity finds no ';'. "&lt;" succeeds, and so does any
    // numeric reference that parses.
    for (qsizetype i = text.indexOf(u'&'); i >= 0; i = text.indexOf(u'&', i + 1)) {
        QString ignored;
        if (decodeEntity(text, i, ignored))
            return true;
    }
    return false;
}

char32_t namedEntity(QStringView name)
{
    static const QHash<QString, char32_t> entities = [] {
        QHash<QString, char32_t> h;
        // Latin-1, in code point order from 160.
        static const char* const latin1[96] = { "nbsp", "iexcl", "cent", "pound", "curren", "yen",
            "brvbar", "sect", "uml", "copy", "ordf", "laquo", "not", "shy", "reg", "macr", "deg",
            "plusmn", "sup2", "sup3", "acute", "micro", "para", "middot", "cedil", "sup1", "ordm",
            "raquo", "frac14", "frac12", "frac34", "iquest", "Agrave", "Aacute", "Acirc", "Atilde",
            "Auml", "Aring", "AElig", "Ccedil", "Egrave", "Eacute", "Ecirc", "Euml", "Igrave",
            "Iacute", "Icirc", "Iuml", "ETH", "Ntilde", "Ograve", "Oacute", "Ocirc", "Otilde",
            "Ouml", "times", "Oslash", "Ugrave", "Uacute", "Ucirc", "Uuml", "Yacute", "THORN",
            "szlig", "agrave", "aacute", "acirc", "atilde", "auml", "aring", "aelig", "ccedil",
            "egrave", "eacute", "ecirc", "euml", "igrave", "iacute", "icirc", "iuml", "eth",
            "ntilde", "ograve", "oacute", "ocirc", "otilde", "ouml", "divide", "oslash", "ugrave",
            "uacute", "ucirc", "uuml", "yacute", "thorn", "yuml" };
        // The k-th name maps to code point 160 + k, so the array must keep exactly this order and
        // hold all 96 names to cover 160 through 255.
        for (int k = 0; k < 96; ++k)
            h.insert(QString::fromLatin1(latin1[k]), char32_t(160 + k));
        const std::pair<const char*, char32_t> others[] = { { "amp", u'&' }, { "lt", u'<' },
            { "gt", u'>' }, { "quot", u'"' }, { "apos", u'\'' }, { "ndash", 0x2013 },
            { "mdash", 0x2014 }, { "lsquo", 0x2018 }, { "rsquo", 0x2019 }, { "sbquo", 0x201A },
            { "ldquo", 0x201C }, { "rdquo", 0x201D }, { "bdquo", 0x201E }, { "hellip", 0x2026 },
            { "bull", 0x2022 }, { "dagger", 0x2020 }, { "Dagger", 0x2021 }, { "permil", 0x2030 },
            { "lsaquo", 0x2039 }, { "rsaquo", 0x203A }, { "euro", 0x20AC }, { "trade", 0x2122 },
            { "larr", 0x2190 }, { "uarr", 0x2191 }, { "rarr", 0x2192 }, { "darr", 0x2193 },
            { "harr", 0x2194 }, { "rArr", 0x21D2 }, { "hArr", 0x21D4 }, { "minus", 0x2212 },
            { "le", 0x2264 }, { "ge", 0x2265 }, { "ne", 0x2260 }, { "asymp", 0x2248 },
            { "equiv", 0x2261 }, { "infin", 0x221E }, { "sum", 0x2211 }, { "prod", 0x220F },
            { "radic", 0x221A }, { "part", 0x2202 }, { "int", 0x222B }, { "forall", 0x2200 },
            { "exist", 0x2203 }, { "empty", 0x2205 }, { "isin", 0x2208 }, { "notin", 0x2209 },
            { "and", 0x2227 }, { "or", 0x2228 }, { "cap", 0x2229 }, { "cup", 0x222A },
            { "sub", 0x2282 }, { "sup", 0x2283 }, { "sube", 0x2286 }, { "supe", 0x2287 },
            { "oplus", 0x2295 }, { "otimes", 0x2297 }, { "prime", 0x2032 }, { "Prime", 0x2033 },
            { "thinsp", 0x2009 }, { "ensp", 0x2002 }, { "emsp", 0x2003 }, { "zwnj", 0x200C },
            { "zwj", 0x200D }, { "lrm", 0x200E }, { "rlm", 0x200F }, { "OElig", 0x0152 },
            { "oelig", 0x0153 }, { "Scaron", 0x0160 }, { "scaron", 0x0161 }, { "Yuml", 0x0178 },
            { "fnof", 0x0192 }, { "circ", 0x02C6 }, { "tilde", 0x02DC }, { "alpha", 0x03B1 },
            { "beta", 0x03B2 }, { "gamma", 0x03B3 }, { "delta", 0x03B4 }, { "epsilon", 0x03B5 },
            { "lambda", 0x03BB }, { "mu", 0x03BC }, { "pi", 0x03C0 }, { "sigma", 0x03C3 },
            { "tau", 0x03C4 }, { "phi", 0x03C6 }, { "omega", 0x03C9 }, { "Delta", 0x0394 },
            { "Sigma", 0x03A3 }, { "Omega", 0x03A9 }, { "Pi", 0x03A0 } };
        for (const auto& [entity, cp] : others)
            h.insert(QString::fromLatin1(entity), cp);
        return h;
    }();
    // The name is matched as written, with no case folding, so "Delta" and "delta" give different
    // code points. Unknown names give 0.
    return entities.value(name.toString(), 0);
}

} // namespace Interchange
