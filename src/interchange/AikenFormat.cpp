#include "AikenFormat.h"

#include "interchange/TextConversion.h"

namespace Interchange {

namespace {
    // "A. text", "A) text", or a bare "A." for a choice without text: the letter (upper case) and
    // the text; a null letter when the line is no choice.
    QChar choiceLetter(QStringView line, QStringView* text)
    {
        if (line.size() < 2 || !line[0].isLetter() || line[0].unicode() > 0x7F)
            return {};
        if (line[1] != u'.' && line[1] != u')')
            return {};
        if (line.size() > 2 && line[2] != u' ' && line[2] != u'\t')
            return {};
        *text = line.mid(2).trimmed();
        return line[0].toUpper();
    }

    // The text after "ANSWER:", or a null view when the line is no answer line. Between items only
    // the upper-case word counts, so that a question may begin with "Answer:"; after the choices
    // any case does.
    QStringView answerPart(QStringView line, bool anyCase)
    {
        const QStringView word = line.left(6);
        if (word.compare(u"ANSWER", anyCase ? Qt::CaseInsensitive : Qt::CaseSensitive) != 0)
            return {};
        QStringView rest = line.mid(6).trimmed();
        if (!rest.startsWith(u':'))
            return {};
        rest = rest.mid(1).trimmed();
        return rest.isNull() ? QStringView(u"") : rest;
    }

    struct Pending {
        Collector::Candidate candidate;
        QString letters; // the letters of the choices, in order
        int blankLines = 0; // blank lines seen since the last line of the question or choices
    };
} // namespace

int aikenScore(const QString& text)
{
    int score = 0;
    for (QStringView line : QStringView(text).split(u'\n')) {
        if (!answerPart(line.trimmed(), false).isNull())
            ++score;
    }
    return score;
}

void readAiken(const QByteArray& data, Collector& collector)
{
    const DecodedText decoded = decodeText(data);
    if (decoded.fallback)
        collector.note(
            0, QStringLiteral("The file is not UTF-8 text; it was read as Windows-1252."));
    // A carriage return alone ends a line too.
    QString text = decoded.text;
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    text.replace(u'\r', u'\n');

    enum State { Between, Question, Choices };
    State state = Between;
    Pending item;
    const auto leaveOut = [&](const QString& why) {
        item.candidate.rejection = why;
        collector.add(std::move(item.candidate));
        item = Pending();
        state = Between;
    };

    int lineNo = 0;
    qsizetype start = 0;
    const qsizetype n = text.size();
    while (start <= n && !collector.stopped()) {
        qsizetype end = text.indexOf(u'\n', start);
        if (end < 0)
            end = n;
        const QStringView line = QStringView(text).mid(start, end - start).trimmed();
        ++lineNo;
        start = end + 1;
        if (!collector.progress(start, n))
            return;

        if (line.isEmpty()) {
            if (state != Between)
                ++item.blankLines;
            continue;
        }
        const QStringView answer = answerPart(line, state == Choices);
        if (!answer.isNull()) {
            if (state == Between) {
                collector.fileProblem(lineNo,
                    QStringLiteral("This ANSWER line belongs to no question; it is ignored."));
                continue;
            }
            if (state == Question) {
                leaveOut(QStringLiteral("The item has no choices before its ANSWER line."));
                continue;
            }
            // The letters of the correct choices: "B", "B, D", "BD"; digits count from 1.
            QString unknown;
            for (const QChar c : answer) {
                if (c.isSpace() || c == u',' || c == u';' || c == u'/' || c == u'&' || c == u'.')
                    continue;
                qsizetype index = -1;
                if (c.isDigit() && c != u'0')
                    index = c.digitValue() - 1;
                else if (c.isLetter())
                    index = item.letters.indexOf(c.toUpper());
                if (index < 0 || index >= item.candidate.correct.size()) {
                    unknown = QString(c);
                    break;
                }
                item.candidate.correct[index] = true;
            }
            if (!unknown.isEmpty()) {
                leaveOut(QStringLiteral("The ANSWER line names %1, which is not one of the "
                                        "item's choices.")
                             .arg(unknown));
                continue;
            }
            collector.add(std::move(item.candidate));
            item = Pending();
            state = Between;
            continue;
        }
        QStringView choiceText;
        const QChar letter = choiceLetter(line, &choiceText);
        const bool isChoice = !letter.isNull()
            && ((state == Question && letter == u'A')
                || (state == Choices && !item.letters.contains(letter)));
        if (isChoice) {
            // Blank lines between choices do no harm.
            item.letters += letter;
            item.candidate.addChoice(choiceText.toString(), false);
            item.blankLines = 0;
            state = Choices;
            continue;
        }
        switch (state) {
        case Between:
            item = Pending();
            item.candidate.line = lineNo;
            item.candidate.question = line.toString();
            state = Question;
            break;
        case Question:
            // A question over several lines keeps its line breaks, blank lines included.
            // (Past the length an item may have, the rest is not kept: the item is left out.)
            if (item.candidate.question.size() <= Limits::MaxTextLength) {
                item.candidate.question += QString(std::min(item.blankLines + 1, 100), u'\n');
                item.candidate.question += line;
            }
            item.blankLines = 0;
            break;
        case Choices:
            if (item.blankLines > 0) {
                // After a blank line, text starts the next question: this one had no ANSWER.
                leaveOut(QStringLiteral("The item has no ANSWER line."));
                item.candidate.line = lineNo;
                item.candidate.question = line.toString();
                state = Question;
            } else if (!item.candidate.choices.isEmpty()
                && item.candidate.choices.size() == item.candidate.choiceCount
                && item.candidate.choices.last().size() <= Limits::MaxTextLength) {
                // A choice carried on to the next line.
                item.candidate.choices.last() += u' ';
                item.candidate.choices.last() += line;
            }
            break;
        }
    }
    if (state != Between && !collector.stopped())
        leaveOut(QStringLiteral("The item has no ANSWER line."));
}

QByteArray writeAiken(const QList<Item>& items)
{
    QString out;
    for (const Item& item : items) {
        // Lines of the question stay lines; blank lines inside it would still be read back.
        out += item.question;
        out += u'\n';
        for (int i = 0; i < item.choices.size(); ++i) {
            QString choice = item.choices[i];
            choice.replace(u'\n', u' ');
            out += QChar(u'A' + i) + QStringLiteral(". ") + choice + u'\n';
        }
        QStringList letters;
        for (int i = 0; i < item.correct.size(); ++i) {
            if (item.correct[i])
                letters << QString(QChar(u'A' + i));
        }
        out += QStringLiteral("ANSWER: ") + letters.join(QStringLiteral(", "))
            + QStringLiteral("\n\n");
    }
    return out.toUtf8();
}

} // namespace Interchange
