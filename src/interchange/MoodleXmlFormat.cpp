/*
 * Reads and writes quiz files made of a <quiz> element holding <question> elements. readMoodleXml
 * walks the document with XmlInput, insists on a <quiz> root, and hands each direct child
 * <question> to readQuestion, which gathers its text, answers and feedback into a
 * Collector::Candidate. A category question changes the section applied to every question after
 * it, so the order of questions in the file matters. Texts declared as HTML, or that look like it,
 * become plain text through Converter. writeMoodleXml writes a category question whenever the
 * section changes, then one multichoice question per item with plain-text fields and fractions
 * that readQuestion maps back to correct flags.
 */
#include "MoodleXmlFormat.h"

#include "interchange/TextConversion.h"
#include "interchange/XmlInput.h"
#include "store/SectionNames.h"

#include <QXmlStreamWriter>

namespace Interchange {

namespace {
    // Cap passed to every text read from the file: one character more than Limits::MaxTextLength.
    constexpr int TextLimit = Limits::MaxTextLength + 1;

    // A text of the file with the format it is written in.
    struct Formatted {
        // Raw value of the format attribute; empty when the element has none, in which case
        // Converter judges by the text itself.
        QString format;
        QString text;
    };

    // At the start of an element holding <text> (questiontext, generalfeedback, feedback, ...).
    Formatted readFormatted(XmlInput& xml)
    {
        Formatted out;
        out.format = xml.attribute(u"format");
        const int level = xml.depth();
        // Only a <text> that is a direct child counts; deeper ones and other children are skipped
        // whole, and when several are present the last one read wins.
        while (xml.nextStartWithin(level)) {
            if (xml.name() == u"text" && xml.depth() == level + 1)
                out.text = xml.readText(TextLimit);
            else
                xml.skipElement();
        }
        return out;
    }

    // One <answer> as read; when the fraction attribute is absent, fraction stays 0 and still
    // counts as valid.
    struct Answer {
        double fraction = 0;
        bool fractionValid = true;
        Formatted text;
        Formatted feedback;
    };

    // At the start of an <answer>.
    Answer readAnswer(XmlInput& xml)
    {
        Answer a;
        const QString fraction = xml.attribute(u"fraction");
        // A value that is not a number gives 0 and clears fractionValid; readQuestion then notes
        // the choice and treats it as wrong.
        if (!fraction.isEmpty())
            a.fraction = fraction.trimmed().toDouble(&a.fractionValid);
        a.text.format = xml.attribute(u"format");
        const int level = xml.depth();
        while (xml.nextStartWithin(level)) {
            if (xml.depth() == level + 1 && xml.name() == u"text")
                a.text.text = xml.readText(TextLimit);
            else if (xml.depth() == level + 1 && xml.name() == u"feedback")
                a.feedback = readFormatted(xml);
            else
                xml.skipElement();
        }
        return a;
    }

    // Turns a Formatted into plain text and remembers, across all its calls, whether any converted
    // HTML held a picture, so one note per question covers the question, the choices and the
    // feedback.
    struct Converter {
        bool hadPicture = false;

        QString operator()(const Formatted& f)
        {
            const QString format = f.format.trimmed().toLower();
            // Plain-text and markdown texts are kept as written; any other format, none included,
            // is converted only when declared html or when the text looks like HTML, and is
            // otherwise returned unchanged.
            if (format == u"plain_text" || format == u"markdown")
                return f.text;
            if (format != u"html" && !looksLikeHtml(f.text))
                return f.text;
            const HtmlText html = htmlToText(f.text, TextLimit);
            hadPicture = hadPicture || html.hadPicture;
            return html.text;
        }
    };

    // At the start of a <question>; sets `section` when it is a category.
    void readQuestion(XmlInput& xml, Collector& collector, int& section)
    {
        Collector::Candidate c;
        c.line = xml.line();
        // Each question takes the section of the last category question before it; `section`
        // carries that value from one call to the next through the reference.
        c.section = section;
        const QString type = xml.attribute(u"type");
        const int level = xml.depth();
        Formatted question;
        Formatted general;
        // A question without a <single> element counts as single response.
        bool single = true;
        std::vector<Answer> answers;
        int answerCount = 0;
        QString category;
        // Only direct children of <question> are read; anything nested deeper is skipped with its
        // content.
        while (xml.nextStartWithin(level)) {
            if (xml.depth() != level + 1) {
                xml.skipElement();
                continue;
            }
            const QStringView name = xml.name();
            if (name == u"questiontext") {
                question = readFormatted(xml);
            } else if (name == u"generalfeedback") {
                general = readFormatted(xml);
            } else if (name == u"single") {
                const QString value = xml.readText(16).trimmed().toLower();
                // Only "false" or "0", in any case and with surrounding space trimmed, makes the
                // question multiple response; any other value keeps it single.
                single = !(value == u"false" || value == u"0");
            } else if (name == u"answer") {
                ++answerCount;
                // At most Limits::MaxChoicesKept answers are parsed; the rest are skipped, but
                // answerCount still counts them.
                if (answers.size() < size_t(Limits::MaxChoicesKept))
                    answers.push_back(readAnswer(xml));
                else
                    xml.skipElement();
            } else if (name == u"category") {
                category = readFormatted(xml).text;
            } else {
                xml.skipElement();
            }
        }
        if (xml.failed())
            return; // reported by the caller; a question cut off is not taken
        // A category question is no item: it only sets the section for the questions after it, and
        // a path that names no section resets it to 0.
        if (type == u"category") {
            section = sectionFromCategory(category);
            return;
        }
        Converter convert;
        c.question = convert(question);
        // Any other type still goes to the collector with a rejection, so it keeps its place in
        // the numbering; type.left(40) keeps a long attribute out of the message.
        if (type != u"multichoice") {
            c.rejection = type.isEmpty()
                ? QStringLiteral("The question has no type; only multiple-choice questions "
                                 "(multichoice) are imported.")
                : QStringLiteral("The question is of type \"%1\"; only multiple-choice questions "
                                 "(multichoice) are imported.")
                      .arg(type.left(40));
            collector.add(std::move(c));
            return;
        }
        c.multiple = !single;
        QStringList rightFeedback;
        for (size_t i = 0; i < answers.size(); ++i) {
            const Answer& a = answers[i];
            const QChar letter(u'a' + int(i));
            if (!a.fractionValid)
                c.notes << QStringLiteral(
                    "The fraction of choice %1 is not a number; it is taken as "
                    "a wrong choice.")
                               .arg(letter);
            bool right = false;
            if (single) {
                // Single response: only full credit makes a choice correct, with a margin that
                // also accepts a value such as 99.99999. A choice worth 50 becomes wrong and gets
                // a note.
                right = a.fraction >= 99.999;
                if (!right && a.fraction > 0)
                    c.notes << QStringLiteral(
                        "Choice %1 gives partial credit (%2%); it is taken as a "
                        "wrong choice.")
                                   .arg(letter)
                                   .arg(a.fraction);
            } else {
                // Multiple response: any positive fraction marks the choice correct, so fractions
                // 50, 50 and -100 give choices a and b. This is how the split fractions that
                // writeMoodleXml writes read back.
                right = a.fraction > 0;
            }
            c.addChoice(convert(a.text), right);
            // The feedback of correct choices is collected without duplicates, to serve as the
            // explanation when there is no general feedback.
            if (right) {
                const QString fb = convert(a.feedback).trimmed();
                if (!fb.isEmpty() && !rightFeedback.contains(fb))
                    rightFeedback << fb;
            }
        }
        // Adds the answers that were skipped beyond Limits::MaxChoicesKept, so that choiceCount
        // covers every <answer> of the question.
        c.choiceCount += answerCount - int(answers.size());
        c.explanation = convert(general);
        // General feedback wins; only when it is blank do the correct choices' feedback texts
        // become the explanation, one per line.
        if (c.explanation.trimmed().isEmpty())
            c.explanation = rightFeedback.join(u'\n');
        if (convert.hadPicture)
            c.notes << QStringLiteral("The item shows a picture, which is not imported.");
        collector.add(std::move(c));
    }

    // Writes an element with format plain_text and a <text> child; when read back, Converter
    // returns such text unchanged.
    void writeText(QXmlStreamWriter& w, const QString& element, const QString& text)
    {
        w.writeStartElement(element);
        w.writeAttribute(QStringLiteral("format"), QStringLiteral("plain_text"));
        w.writeTextElement(QStringLiteral("text"), text);
        w.writeEndElement();
    }

    // Five decimals, then trailing zeros and a bare point are cut: 100 gives "100.00000", then
    // "100." and finally "100", while 100/3 gives "33.33333". The check for '.' keeps the zeros of
    // "100" itself.
    QString fractionText(double fraction)
    {
        QString text = QString::number(fraction, 'f', 5);
        while (text.contains(u'.') && (text.endsWith(u'0') || text.endsWith(u'.')))
            text.chop(1);
        return text;
    }
} // namespace

void readMoodleXml(const QByteArray& data, Collector& collector)
{
    XmlInput xml(data);
    bool rooted = false;
    int section = 0;
    // The collector's stop flag is checked before each token, so a cancel or too many items end
    // the read at once.
    while (xml.next() && !collector.stopped()) {
        if (!xml.isStart())
            continue;
        // The first start element must be <quiz>; any other root refuses the whole file with one
        // problem.
        if (!rooted) {
            if (xml.name() != u"quiz") {
                collector.fileProblem(xml.line(),
                    QStringLiteral("The file is not Moodle XML: its first element is <%1>, "
                                   "not <quiz>.")
                        .arg(xml.name().left(40)));
                return;
            }
            rooted = true;
            continue;
        }
        // Questions are taken only as direct children of <quiz>, at depth 2; every other element
        // is skipped with its content.
        if (xml.depth() == 2 && xml.name() == u"question") {
            readQuestion(xml, collector, section);
            // Progress is the byte offset reached against the size of the data, reported after
            // each question.
            if (!collector.progress(xml.offset(), data.size()))
                return;
        } else {
            xml.skipElement();
        }
    }
    // An XML error ends the loop through next() and becomes one file problem at its line. A file
    // with no start element at all gets the missing-<quiz> problem instead.
    if (xml.failed())
        collector.fileProblem(xml.errorLine(), xml.errorReport());
    else if (!rooted && !collector.stopped())
        collector.fileProblem(0, QStringLiteral("The file holds no <quiz> element."));
}

QByteArray writeMoodleXml(const QList<Item>& items)
{
    QByteArray out;
    QXmlStreamWriter w(&out);
    w.setAutoFormatting(true);
    w.setAutoFormattingIndent(2);
    w.writeStartDocument();
    w.writeStartElement(QStringLiteral("quiz"));
    // Starts at -1, which no item has, so the first item always gets a category question before
    // it. After that one is written at each change, so sections 2, 3, 2 give three category
    // questions.
    int section = -1;
    int number = 0;
    for (const Item& item : items) {
        ++number;
        if (item.section != section) {
            section = item.section;
            // A section outside 1 to SectionNames::Count, such as 0, gets the fixed top path
            // alone.
            QString path = QStringLiteral("$course$/top/Korvane");
            if (section >= 1 && section <= SectionNames::Count)
                path += u'/' + SectionNames::name(section);
            w.writeStartElement(QStringLiteral("question"));
            w.writeAttribute(QStringLiteral("type"), QStringLiteral("category"));
            w.writeStartElement(QStringLiteral("category"));
            w.writeTextElement(QStringLiteral("text"), path);
            w.writeEndElement();
            w.writeEndElement();
        }
        w.writeStartElement(QStringLiteral("question"));
        w.writeAttribute(QStringLiteral("type"), QStringLiteral("multichoice"));
        w.writeStartElement(QStringLiteral("name"));
        // Names are "Item 1", "Item 2", ... by position in the list, counting every item.
        w.writeTextElement(QStringLiteral("text"), QStringLiteral("Item %1").arg(number));
        w.writeEndElement();
        writeText(w, QStringLiteral("questiontext"), item.question);
        writeText(w, QStringLiteral("generalfeedback"), item.explanation);
        w.writeTextElement(QStringLiteral("defaultgrade"), QStringLiteral("1"));
        w.writeTextElement(QStringLiteral("penalty"), QStringLiteral("0"));
        w.writeTextElement(QStringLiteral("hidden"), QStringLiteral("0"));
        w.writeTextElement(QStringLiteral("single"),
            item.multiple ? QStringLiteral("false") : QStringLiteral("true"));
        w.writeTextElement(QStringLiteral("shuffleanswers"), QStringLiteral("true"));
        w.writeTextElement(QStringLiteral("answernumbering"), QStringLiteral("abc"));
        // Multiple response splits full credit among the correct choices and gives each wrong one
        // -100: with three correct choices, each gets 100/3, written as 33.33333. Single response
        // gives 100 or 0.
        const int rightCount = int(item.correct.count(true));
        for (int i = 0; i < item.choices.size(); ++i) {
            // A choice without a flag in item.correct is written as wrong.
            const bool right = i < item.correct.size() && item.correct[i];
            double fraction = 0;
            if (item.multiple)
                fraction = right ? 100.0 / std::max(1, rightCount) : -100.0;
            else
                fraction = right ? 100.0 : 0.0;
            w.writeStartElement(QStringLiteral("answer"));
            w.writeAttribute(QStringLiteral("fraction"), fractionText(fraction));
            w.writeAttribute(QStringLiteral("format"), QStringLiteral("plain_text"));
            w.writeTextElement(QStringLiteral("text"), item.choices[i]);
            w.writeEndElement();
        }
        w.writeEndElement();
    }
    w.writeEndElement();
    w.writeEndDocument();
    return out;
}

} // namespace Interchange
