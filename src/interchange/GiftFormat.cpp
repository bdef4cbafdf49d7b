#include "GiftFormat.h"

#include "interchange/TextConversion.h"
#include "store/SectionNames.h"

#include <QRegularExpression>

namespace Interchange {

namespace {
    // The characters a backslash makes plain. While a question is taken apart, each escaped one
    // stands in as a noncharacter (which no question text holds: they are dropped from the file
    // first), so that only the unescaped ones have a meaning.
    const QString Specials = QStringLiteral("\\~=#{}:");
    constexpr char16_t PlainBase = 0xFDD0;

    QString protect(QStringView s)
    {
        QString out;
        out.reserve(s.size());
        for (qsizetype i = 0; i < s.size(); ++i) {
            const QChar c = s[i];
            if (c.unicode() >= 0xFDD0 && c.unicode() <= 0xFDEF)
                continue;
            if (c == u'\\' && i + 1 < s.size()) {
                const QChar next = s[i + 1];
                const qsizetype special = Specials.indexOf(next);
                if (special >= 0) {
                    out.append(QChar(char16_t(PlainBase + special)));
                    ++i;
                    continue;
                }
                if (next == u'n') {
                    out.append(u'\n');
                    ++i;
                    continue;
                }
            }
            out.append(c);
        }
        return out;
    }

    QString unprotect(QStringView s)
    {
        QString out;
        out.reserve(s.size());
        for (const QChar c : s) {
            const char16_t u = c.unicode();
            if (u >= PlainBase && u < PlainBase + Specials.size())
                out.append(Specials[u - PlainBase]);
            else
                out.append(c);
        }
        return out;
    }

    enum class TextFormat { Auto, Html, Plain };

    // Turns one protected piece of a question into text: it unprotects and trims, then converts
    // HTML to text unless the format is Plain, or is Auto and the text does not look like HTML.
    // One Converter serves a whole question, so hadPicture stays set once any piece has held a
    // picture.
    struct Converter {
        TextFormat format = TextFormat::Auto;
        bool hadPicture = false;

        QString operator()(QStringView raw)
        {
            const QString text = unprotect(raw).trimmed();
            if (format == TextFormat::Plain || (format == TextFormat::Auto && !looksLikeHtml(text)))
                return text;
            const HtmlText html = htmlToText(text, Limits::MaxTextLength + 1);
            hadPicture = hadPicture || html.hadPicture;
            return html.text;
        }
    };

    // A weight such as "%50%" or "%-33.333%" at the start of an answer; the text after it.
    std::optional<double> takeWeight(QStringView& answer)
    {
        // For " %50% Paris" this returns 50 and leaves " Paris" in answer; with no closing "%" or
        // an unparsable number, answer is left untouched and nothing is returned.
        const QStringView trimmed = answer.trimmed();
        if (!trimmed.startsWith(u'%'))
            return std::nullopt;
        const qsizetype close = trimmed.indexOf(u'%', 1);
        if (close < 0)
            return std::nullopt;
        bool ok = false;
        const double weight = trimmed.mid(1, close - 1).trimmed().toDouble(&ok);
        if (!ok)
            return std::nullopt;
        answer = trimmed.mid(close + 1);
        return weight;
    }

    // Prints five decimals, then strips trailing zeros and a bare point: 100 gives "100.00000" and
    // then "100", while 100/3 gives "33.33333".
    QString weightText(double weight)
    {
        QString text = QString::number(weight, 'f', 5);
        while (text.contains(u'.') && (text.endsWith(u'0') || text.endsWith(u'.')))
            text.chop(1);
        return text;
    }

    // Names the kind of a non-multiple-choice question, checked in this order, or returns empty
    // for multiple choice. Empty answers mean essay, a leading "#" means numerical, and a lone
    // T/F/TRUE/FALSE (feedback allowed) means true-false. Answers with no "~" mean short answer,
    // or matching when they hold "->". So "=Paris" alone is short answer, while "=Paris ~Rome" is
    // multiple choice.
    QString kindOfAnswers(QStringView answers)
    {
        static const QRegularExpression trueFalse(QStringLiteral("^(T|F|TRUE|FALSE)\\s*(#.*)?$"),
            QRegularExpression::CaseInsensitiveOption
                | QRegularExpression::DotMatchesEverythingOption);
        if (answers.isEmpty())
            return QStringLiteral("an essay question");
        if (answers.startsWith(u'#'))
            return QStringLiteral("a numerical question");
        if (trueFalse.match(answers).hasMatch())
            return QStringLiteral("a true-false question");
        if (!answers.contains(u'~'))
            return answers.contains(u"->") ? QStringLiteral("a matching question")
                                           : QStringLiteral("a short-answer question");
        return {};
    }

    struct Answer {
        bool equals = false; // "=" rather than "~"
        std::optional<double> weight;
        QStringView text;
        QStringView feedback;
    };

    // One question (a block of lines without blank ones); `protectedText` has its escapes replaced.
    Collector::Candidate readQuestion(QString protectedText, int line, int section)
    {
        Collector::Candidate c;
        c.line = line;
        c.section = section;
        // A "::title::" prefix is dropped; without its closing "::" the text stays as it is.
        QStringView s = QStringView(protectedText).trimmed();
        if (s.startsWith(u"::")) {
            const qsizetype end = s.indexOf(u"::", 2);
            if (end >= 0)
                s = s.mid(end + 2).trimmed();
        }
        Converter convert;
        const std::pair<const char16_t*, TextFormat> markers[]
            = { { u"[html]", TextFormat::Html }, { u"[moodle]", TextFormat::Auto },
                  { u"[plain]", TextFormat::Plain }, { u"[markdown]", TextFormat::Plain } };
        // Only the first marker at the very start counts; "[moodle]" keeps Auto detection and
        // "[markdown]" is read as plain text.
        for (const auto& [marker, format] : markers) {
            if (s.startsWith(QStringView(marker), Qt::CaseInsensitive)) {
                convert.format = format;
                s = s.mid(QStringView(marker).size());
                break;
            }
        }
        const qsizetype open = s.indexOf(u'{');
        if (open < 0) {
            c.question = convert(s);
            c.rejection
                = QStringLiteral("The text has no answers in braces { }, so it is no question.");
            return c;
        }
        const qsizetype close = s.indexOf(u'}', open + 1);
        if (close < 0) {
            c.question = convert(s.left(open));
            c.rejection = QStringLiteral("The closing brace } of the answers is missing.");
            return c;
        }
        const QStringView before = s.left(open).trimmed();
        const QStringView after = s.mid(close + 1).trimmed();
        if (after.contains(u'{')) {
            c.question = convert(before);
            c.rejection = QStringLiteral("The item has more than one set of answers in braces.");
            return c;
        }
        // Answers inside the text mark a missing word: a blank stands in their place.
        c.question = convert(before);
        // "The capital {=Paris ~Rome} is big." becomes "The capital _____ is big.", and "Paris is
        // the capital {...}." becomes "Paris is the capital _____." with no space before the
        // punctuation.
        if (!after.isEmpty()) {
            const QString rest = convert(after);
            const bool punctuation = !rest.isEmpty() && QStringLiteral(".,;:!?)").contains(rest[0]);
            c.question
                += (punctuation ? QStringLiteral(" _____") : QStringLiteral(" _____ ")) + rest;
        }
        QStringView answers = s.mid(open + 1, close - open - 1);
        QStringView general;
        // Everything after the first "####" is the general feedback and is cut off before the
        // answers are classified.
        const qsizetype generalAt = answers.indexOf(u"####");
        if (generalAt >= 0) {
            general = answers.mid(generalAt + 4);
            answers = answers.left(generalAt);
        }
        answers = answers.trimmed();
        const QString kind = kindOfAnswers(answers);
        if (!kind.isEmpty()) {
            c.rejection = QStringLiteral("The item is %1, not a multiple-choice one.").arg(kind);
            return c;
        }

        std::vector<Answer> list;
        qsizetype at = 0;
        // Skips to the first unescaped "~" or "="; any text before it only earns a note.
        while (at < answers.size() && answers[at] != u'~' && answers[at] != u'=')
            ++at;
        if (!answers.left(at).trimmed().isEmpty())
            c.notes << QStringLiteral("The text before the first answer is ignored.");
        // Stops once MaxChoicesKept + 1 answers are listed. addChoice stores at most
        // MaxChoicesKept of them but counts them all, and the remaining markers are counted below
        // as extra, so the collector sees the true number of answers.
        while (at < answers.size() && list.size() <= size_t(Limits::MaxChoicesKept)) {
            Answer a;
            a.equals = answers[at] == u'=';
            qsizetype end = at + 1;
            while (end < answers.size() && answers[end] != u'~' && answers[end] != u'=')
                ++end;
            QStringView body = answers.mid(at + 1, end - at - 1);
            a.weight = takeWeight(body);
            // An answer runs to the next unescaped "~" or "="; its text ends at its first "#", and
            // the rest is its feedback.
            const qsizetype hash = body.indexOf(u'#');
            a.text = hash < 0 ? body : body.left(hash);
            a.feedback = hash < 0 ? QStringView() : body.mid(hash + 1);
            list.push_back(a);
            at = end;
        }
        // Answers past those kept still count.
        int extra = 0;
        for (; at < answers.size(); ++at)
            extra += answers[at] == u'~' || answers[at] == u'=' ? 1 : 0;

        // With "=" the question has one right answer (single response); without, the weights name
        // the right ones (multiple response).
        const bool single
            = std::any_of(list.begin(), list.end(), [](const Answer& a) { return a.equals; });
        c.multiple = !single;
        QStringList rightFeedback;
        for (size_t i = 0; i < list.size(); ++i) {
            const Answer& a = list[i];
            bool right = false;
            if (single) {
                // "=Paris ~%50%Lyon ~Rome" is single response: Paris is right, Lyon is wrong with
                // a note about its 50% credit, and Rome is wrong. A "~%100%" answer also counts as
                // right.
                right = a.equals || (a.weight && *a.weight >= 99.999);
                if (!right && a.weight && *a.weight > 0)
                    c.notes << QStringLiteral(
                        "Choice %1 gives partial credit (%2%); it is taken as a "
                        "wrong choice.")
                                   .arg(QChar(u'a' + int(i)))
                                   .arg(weightText(*a.weight));
            } else {
                // In multiple response, any positive weight marks a right answer: "~%50%a ~%50%b
                // ~%-100%c" makes a and b right.
                right = a.weight && *a.weight > 0;
            }
            c.addChoice(convert(a.text), right);
            // Feedback on right answers is gathered, each distinct text once, as the fallback
            // explanation.
            if (right) {
                const QString fb = convert(a.feedback);
                if (!fb.isEmpty() && !rightFeedback.contains(fb))
                    rightFeedback << fb;
            }
        }
        // The extra answers join the count that addChoice kept, so the collector can reject an
        // item with too many choices.
        c.choiceCount += extra;
        // The general feedback is the explanation; without one, the feedback on the right answers.
        c.explanation = convert(general);
        if (c.explanation.isEmpty())
            c.explanation = rightFeedback.join(u'\n');
        if (convert.hadPicture)
            c.notes << QStringLiteral("The item shows a picture, which is not imported.");
        return c;
    }

    // Used for writing, and the inverse of protect: each line break becomes "\n" and each special
    // gets a backslash, so "a=b" is written "a\=b" and reads back as "a=b".
    QString escape(const QString& text)
    {
        QString out;
        out.reserve(text.size() + 8);
        for (const QChar c : text) {
            if (c == u'\n')
                out += QStringLiteral("\\n");
            else if (Specials.contains(c))
                out += u'\\' + QString(c);
            else
                out += c;
        }
        return out;
    }
} // namespace

// Scores one for each brace block holding a "=" or "~" and one for each "$CATEGORY:". A backslash
// skips the next character, so escaped braces and markers do not count. "Q {=a ~b} R {x}" scores
// 1.
int giftScore(const QString& text)
{
    int score = 0;
    bool open = false;
    bool marker = false;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (c == u'\\') {
            ++i;
            continue;
        }
        if (c == u'{') {
            open = true;
            marker = false;
        } else if (open && (c == u'=' || c == u'~')) {
            marker = true;
        } else if (open && c == u'}') {
            score += marker ? 1 : 0;
            open = false;
        } else if (c == u'$' && QStringView(text).mid(i).startsWith(u"$CATEGORY:")) {
            ++score;
        }
    }
    return score;
}

void readGift(const QByteArray& data, Collector& collector)
{
    const DecodedText decoded = decodeText(data);
    if (decoded.fallback)
        collector.note(
            0, QStringLiteral("The file is not UTF-8 text; it was read as Windows-1252."));
    const QString& text = decoded.text;
    const qsizetype n = text.size();

    int section = 0;
    QString block;
    int blockLine = 0;
    // A block that begins with "$CATEGORY:" sets section for itself and every later block until
    // the next category, and its question, if any, starts one line further down. A block holding
    // only a category adds nothing.
    const auto finishBlock = [&] {
        if (block.isEmpty())
            return;
        QStringView rest(block);
        int line = blockLine;
        if (rest.startsWith(u"$CATEGORY:")) {
            const qsizetype end = rest.indexOf(u'\n');
            const QStringView category = rest.mid(10, end < 0 ? -1 : end - 10);
            section = sectionFromCategory(category.trimmed().toString());
            rest = end < 0 ? QStringView() : rest.mid(end + 1);
            ++line;
        }
        if (!rest.trimmed().isEmpty())
            collector.add(readQuestion(protect(rest), line, section));
        block.clear();
    };

    int lineNo = 0;
    qsizetype start = 0;
    // The "<= n" condition lets the last line be read even without a closing line break. A text
    // that ends in a line break yields one last empty line, which finishes the final block.
    while (start <= n && !collector.stopped()) {
        qsizetype end = text.indexOf(u'\n', start);
        if (end < 0)
            end = n;
        QStringView line = QStringView(text).mid(start, end - start);
        if (line.endsWith(u'\r'))
            line.chop(1);
        ++lineNo;
        start = end + 1;
        const QStringView trimmed = line.trimmed();
        // Comment lines are skipped without ending the block, so a comment between a question's
        // lines keeps those lines together.
        if (trimmed.startsWith(u"//"))
            continue;
        if (trimmed.isEmpty()) {
            finishBlock();
            // Progress is reported at each blank line, as characters read out of the whole text; a
            // false return means reading was cancelled.
            if (!collector.progress(start, n))
                return;
            continue;
        }
        if (block.isEmpty())
            blockLine = lineNo;
        else
            block += u'\n';
        // The first line of a block is stored trimmed so that "$CATEGORY:" is found at its start;
        // later lines keep their indentation.
        block += block.isEmpty() ? trimmed : line;
    }
    // A block still open when the text ends is finished only if reading was not stopped.
    if (!collector.stopped())
        finishBlock();
}

QByteArray writeGift(const QList<Item>& items)
{
    QString out = QStringLiteral("// Questions from Korvane 4.0\n\n");
    // A category line is written for the first item (unless its section is -1) and whenever the
    // section differs from the previous item's. A section outside 1 to Count gets only the root
    // category.
    int section = -1;
    int number = 0;
    for (const Item& item : items) {
        ++number;
        if (item.section != section) {
            section = item.section;
            out += QStringLiteral("$CATEGORY: Korvane");
            if (section >= 1 && section <= SectionNames::Count)
                out += u'/' + SectionNames::name(section);
            out += u"\n\n";
        }
        // Items are titled by their position in the list, counting from 1.
        out += QStringLiteral("::Item %1::").arg(number);
        // Texts that would be taken for HTML, or that start like a format marker, are marked as
        // plain text.
        bool plain = item.question.startsWith(u'[') || looksLikeHtml(item.question)
            || looksLikeHtml(item.explanation);
        for (const QString& choice : item.choices)
            plain = plain || looksLikeHtml(choice);
        if (plain)
            out += QStringLiteral("[plain]");
        out += escape(item.question) + QStringLiteral(" {\n");
        const int rightCount = int(item.correct.count(true));
        // Each right choice of a multiple-response item gets an equal share: three right ones give
        // "~%33.33333%", and each wrong one gets "~%-100%". The max avoids dividing by zero when
        // no choice is right.
        const QString share = weightText(100.0 / std::max(1, rightCount));
        for (int i = 0; i < item.choices.size(); ++i) {
            const bool right = i < item.correct.size() && item.correct[i];
            const QString& choice = item.choices[i];
            out += u'\t';
            // In single response, "=" marks a right choice and "~" a wrong one.
            if (item.multiple) {
                out += right ? QStringLiteral("~%") + share + u'%' : QStringLiteral("~%-100%");
            } else {
                out += right ? u'=' : u'~';
                // A choice that starts with "%" is not to be taken for a weight.
                if (choice.startsWith(u'%'))
                    out += right ? QStringLiteral("%100%") : QStringLiteral("%0%");
            }
            out += escape(choice) + u'\n';
        }
        // Answers of "=" only would make a short-answer question: an empty wrong answer keeps
        // it a multiple-choice one.
        if (!item.multiple && rightCount == item.choices.size())
            out += QStringLiteral("\t~%0%\n");
        // The explanation is written as general feedback after "####", which readQuestion takes as
        // the explanation.
        if (!item.explanation.isEmpty())
            out += QStringLiteral("\t####") + escape(item.explanation) + u'\n';
        out += QStringLiteral("}\n\n");
    }
    return out.toUtf8();
}

} // namespace Interchange
