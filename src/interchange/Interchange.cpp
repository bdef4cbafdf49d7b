/*
 * Brings together reading and writing of the question interchange formats. readFile and readData
 * check the size, pick a format with detectFormat when none is given, and run that format's
 * reader, which feeds candidates to a Collector. The Collector cleans each candidate with
 * cleanText, checks it against the Limits and stores it in the ReadResult as an accepted or
 * left-out item, along with problems and notes. It also passes progress to the caller and stops on
 * cancel or when there are too many items. writeData dispatches to the format writers.
 */
#include "Interchange.h"

#include "interchange/AikenFormat.h"
#include "interchange/CsvFormat.h"
#include "interchange/GiftFormat.h"
#include "interchange/MoodleXmlFormat.h"
#include "interchange/QtiFormat.h"
#include "interchange/TextConversion.h"
#include "store/SectionNames.h"

#include <QFile>
#include <QFileInfo>
#include <QXmlStreamReader>

namespace Interchange {

QString formatName(Format format)
{
    switch (format) {
    case Format::Aiken:
        return QStringLiteral("Aiken");
    case Format::Gift:
        return QStringLiteral("GIFT");
    case Format::MoodleXml:
        return QStringLiteral("Moodle XML");
    case Format::Csv:
        return QStringLiteral("CSV");
    case Format::Qti:
        return QStringLiteral("QTI 2.1");
    case Format::Unknown:
        break;
    }
    return QStringLiteral("unknown");
}

// One letter from "A" for each true entry in correct: {false, true, true} gives "BC".
QString Item::correctLetters() const
{
    QString letters;
    for (int i = 0; i < correct.size(); ++i) {
        if (correct[i])
            letters += QChar(u'A' + i);
    }
    return letters;
}

int ReadResult::acceptedCount() const
{
    int n = 0;
    for (const FoundItem& f : items)
        n += f.accepted ? 1 : 0;
    return n;
}

QList<Item> ReadResult::acceptedItems() const
{
    QList<Item> out;
    out.reserve(acceptedCount());
    for (const FoundItem& f : items) {
        if (f.accepted)
            out.push_back(f.item);
    }
    return out;
}

// choiceCount counts every choice offered, even past MaxChoicesKept where text and correctness are
// no longer stored; Collector::add uses the difference to detect too many choices.
void Collector::Candidate::addChoice(const QString& text, bool isCorrect)
{
    ++choiceCount;
    if (choices.size() >= Limits::MaxChoicesKept)
        return;
    choices.push_back(text);
    correct.push_back(isCorrect);
}

Collector::Collector(ReadResult& result, const Progress& progress)
    : m_result(result)
    , m_progress(progress)
{
}

// Once MaxProblems are stored, further problems are dropped and the result is marked truncated.
// Each problem records m_where as well as its kind, line and item number.
void Collector::addProblem(Problem::Kind kind, int line, int item, const QString& text)
{
    if (m_result.problems.size() >= Limits::MaxProblems) {
        m_result.truncated = true;
        return;
    }
    m_result.problems.push_back(Problem { kind, line, item, m_where, text });
}

void Collector::fileProblem(int line, const QString& text)
{
    addProblem(Problem::File, line, 0, text);
}

void Collector::note(int line, const QString& text)
{
    addProblem(Problem::Note, line, 0, text);
}

// The callback is called only when the per-mille value changes: 500 done of 2000 gives 250, and
// later calls that still round to 250 cost nothing. A callback returning false stops the Collector
// and marks the result cancelled, and every later call returns false. With no callback, or a total
// that is not positive, reading just goes on.
bool Collector::progress(qint64 done, qint64 total)
{
    if (m_stopped)
        return false;
    if (!m_progress || total <= 0)
        return true;
    const int permille = int(std::clamp<qint64>(done * 1000 / total, 0, 1000));
    if (permille == m_lastPermille)
        return true;
    m_lastPermille = permille;
    if (!m_progress(permille)) {
        m_stopped = true;
        m_result.cancelled = true;
    }
    return !m_stopped;
}

bool Collector::add(Candidate&& c)
{
    if (m_stopped)
        return false;
    // The item limit stops the whole reading: the first candidate past MaxItems adds a file
    // problem, and add returns false from then on.
    if (m_result.items.size() >= Limits::MaxItems) {
        fileProblem(c.line,
            QStringLiteral("The file holds more than %L1 items; the rest of it is not read.")
                .arg(Limits::MaxItems));
        m_stopped = true;
        return false;
    }
    FoundItem found;
    found.number = int(m_result.items.size()) + 1;
    found.line = c.line;
    found.where = m_where;
    Item& item = found.item;
    item.question = cleanText(c.question);
    item.explanation = cleanText(c.explanation);
    bool emptyCorrect = false;
    bool longChoice = false;
    // Choices are cleaned and empty ones dropped; an empty choice marked correct is remembered,
    // because the item is rejected for it below.
    for (int i = 0; i < c.choices.size(); ++i) {
        const QString text = cleanText(c.choices[i]);
        const bool isCorrect = i < c.correct.size() && c.correct[i];
        if (text.isEmpty()) {
            emptyCorrect = emptyCorrect || isCorrect;
            continue;
        }
        longChoice = longChoice || text.size() > Limits::MaxTextLength;
        item.choices.push_back(text);
        item.correct.push_back(isCorrect);
    }
    // The count is the kept non-empty choices plus those the reader counted but did not store.
    // With 7 stored and a count of 9, two are added; a dropped empty choice counts for nothing.
    const int choiceCount
        = int(item.choices.size()) + std::max(0, c.choiceCount - int(c.choices.size()));
    const int correctCount = int(item.correct.count(true));
    // More than one correct choice always makes the item multiple response, whatever the reader
    // decided.
    item.multiple = c.multiple.value_or(false) || correctCount > 1;
    // A section outside 1 to Count falls back to 0.
    item.section = c.section >= 1 && c.section <= SectionNames::Count ? c.section : 0;

    // A reader's own rejection comes first; otherwise the checks run in this order, and only the
    // first one that fails is reported.
    QString leftOut = c.rejection;
    if (leftOut.isEmpty()) {
        if (item.question.isEmpty())
            leftOut = QStringLiteral("The item has no question text.");
        else if (item.question.size() > Limits::MaxTextLength)
            leftOut = QStringLiteral("The question text is longer than %L1 characters.")
                          .arg(Limits::MaxTextLength);
        else if (choiceCount > Limits::MaxChoices)
            leftOut = QStringLiteral("The item has %1 choices; at most six are possible.")
                          .arg(choiceCount);
        else if (emptyCorrect)
            leftOut = QStringLiteral("A correct choice of the item has no text.");
        else if (correctCount == 0)
            leftOut = QStringLiteral("The item has no correct choice.");
        else if (longChoice)
            leftOut = QStringLiteral("A choice is longer than %L1 characters.")
                          .arg(Limits::MaxTextLength);
        else if (item.explanation.size() > Limits::MaxTextLength)
            leftOut = QStringLiteral("The explanation is longer than %L1 characters.")
                          .arg(Limits::MaxTextLength);
    }
    found.accepted = leftOut.isEmpty();
    // A rejected item keeps only a glimpse of its texts for the preview.
    if (!found.accepted) {
        item.question.truncate(1000);
        item.explanation.truncate(1000);
        for (QString& choice : item.choices)
            choice.truncate(1000);
    }
    m_result.items.push_back(std::move(found));
    // This is the item's position counting from 1, equal to found.number. Reader notes are
    // reported only for accepted items; a left-out item reports just its reason.
    const int number = int(m_result.items.size());
    if (!leftOut.isEmpty()) {
        addProblem(Problem::LeftOut, c.line, number, leftOut);
    } else {
        for (const QString& text : std::as_const(c.notes))
            addProblem(Problem::Note, c.line, number, text);
    }
    return !m_stopped;
}

// Turns "\r" and "\r\n" into "\n". It removes other control characters except tab, the C1 range,
// noncharacters and byte order marks, keeps valid surrogate pairs and replaces lone surrogates
// with U+FFFD. The result is trimmed.
QString cleanText(const QString& text)
{
    QString out;
    out.reserve(text.size());
    const qsizetype n = text.size();
    for (qsizetype i = 0; i < n; ++i) {
        const QChar c = text[i];
        const char16_t u = c.unicode();
        if (u == u'\r') {
            out.append(u'\n');
            if (i + 1 < n && text[i + 1] == u'\n')
                ++i;
            continue;
        }
        // Control characters, the noncharacters no file should hold, and byte order marks.
        if ((u < 0x20 && u != u'\n' && u != u'\t') || (u >= 0x7F && u < 0xA0) || u == 0xFFFE
            || u == 0xFFFF || (u >= 0xFDD0 && u <= 0xFDEF) || u == 0xFEFF)
            continue;
        // A surrogate without its other half (some decoders leave them) is no character.
        if (c.isHighSurrogate() && i + 1 < n && text[i + 1].isLowSurrogate()) {
            out.append(c);
            out.append(text[++i]);
            continue;
        }
        if (c.isSurrogate()) {
            out.append(QChar(QChar::ReplacementCharacter));
            continue;
        }
        out.append(c);
    }
    return out.trimmed();
}

int sectionFromCategory(const QString& category)
{
    // Parts from the last to the first; a section's name is short, so a long part names none.
    const QStringView text(category);
    qsizetype end = text.size();
    // "A/B/C" is tried as "C", then "B", then "A"; the first that equals a section name, ignoring
    // case, gives its number, and no match gives 0. At most 100 parts are examined.
    for (int parts = 0; end >= 0 && parts < 100; ++parts) {
        const qsizetype slash = end > 0 ? text.lastIndexOf(u'/', end - 1) : -1;
        const QStringView part = text.mid(slash + 1, end - slash - 1).trimmed();
        if (part.size() <= 64) {
            for (int s = 1; s <= SectionNames::Count; ++s) {
                if (part.compare(SectionNames::name(s), Qt::CaseInsensitive) == 0)
                    return s;
            }
        }
        if (slash < 0)
            break;
        end = slash;
    }
    return 0;
}

namespace {
    // The name of the first element of an XML document; empty when there is none in the sample.
    QString rootElement(const QByteArray& sample)
    {
        QXmlStreamReader xml(sample);
        int tokens = 0;
        // Reads at most 10000 tokens and stops at the first error, so a sample cut off
        // mid-document still yields its root if the root came first.
        while (!xml.atEnd() && ++tokens < 10000) {
            if (xml.readNext() == QXmlStreamReader::StartElement)
                return xml.name().toString();
            if (xml.hasError())
                break;
        }
        return {};
    }
} // namespace

Format detectFormat(const QByteArray& data)
{
    // Data that starts like a ZIP archive is taken as a QTI package without further checks.
    if (data.startsWith("PK\x03\x04") || data.startsWith("PK\x05\x06"))
        return Format::Qti;
    // Only the first 256 KiB are decoded and examined.
    constexpr qsizetype Sample = 256 * 1024;
    const QByteArray sample = data.left(Sample);
    const QString text = decodeText(sample).text;
    qsizetype first = 0;
    while (first < text.size() && text[first].isSpace())
        ++first;
    // Text whose first non-space character is "<" is judged by its root element alone: "quiz" is
    // Moodle XML, the QTI roots are QTI, and any other XML is unknown rather than tried as a text
    // format.
    if (first < text.size() && text[first] == u'<') {
        const QString root = rootElement(sample);
        if (root == u"quiz")
            return Format::MoodleXml;
        if (root == u"assessmentItem" || root == u"assessmentTest" || root == u"manifest")
            return Format::Qti;
        return Format::Unknown;
    }
    // A CSV header wins over the text scores. Between Aiken and GIFT the higher score wins, and a
    // tie goes to Aiken when its score is positive.
    if (csvHasHeader(text))
        return Format::Csv;
    const int aiken = aikenScore(text);
    const int gift = giftScore(text);
    if (aiken > 0 && aiken >= gift)
        return Format::Aiken;
    if (gift > 0)
        return Format::Gift;
    return Format::Unknown;
}

ReadResult readData(const QByteArray& data, Format format, const Progress& progress)
{
    ReadResult result;
    Collector collector(result, progress);
    // Oversized data is refused before detection, so result.format keeps its default value.
    if (data.size() > Limits::MaxFileSize) {
        collector.fileProblem(0,
            QStringLiteral("The file is larger than %L1 MB; it is not read.")
                .arg(Limits::MaxFileSize / (1024 * 1024)));
        return result;
    }
    if (format == Format::Unknown)
        format = detectFormat(data);
    result.format = format;
    switch (format) {
    case Format::Aiken:
        readAiken(data, collector);
        break;
    case Format::Gift:
        readGift(data, collector);
        break;
    case Format::MoodleXml:
        readMoodleXml(data, collector);
        break;
    case Format::Csv:
        readCsv(data, collector);
        break;
    case Format::Qti:
        readQti(data, collector);
        break;
    case Format::Unknown:
        collector.fileProblem(0,
            data.trimmed().isEmpty()
                ? QStringLiteral("The file is empty.")
                : QStringLiteral("The file's format is not recognised. Choose its format in the "
                                 "file dialog's list of file types."));
        break;
    }
    // Brings progress to its end, 1000, unless reading was stopped.
    collector.progress(1, 1);
    return result;
}

ReadResult readFile(const QString& path, Format format, const Progress& progress)
{
    const QFileInfo info(path);
    // The size is checked before the file is opened, so an oversized file is never loaded; on this
    // path result.format is the requested format, which may be Unknown.
    if (info.exists() && info.size() > Limits::MaxFileSize) {
        ReadResult result;
        result.format = format;
        Collector(result, progress)
            .fileProblem(0,
                QStringLiteral("The file is larger than %L1 MB; it is not read.")
                    .arg(Limits::MaxFileSize / (1024 * 1024)));
        return result;
    }
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        ReadResult result;
        result.format = format;
        Collector(result, progress)
            .fileProblem(0, QStringLiteral("The file cannot be read: %1.").arg(file.errorString()));
        return result;
    }
    // At most one byte more than allowed, should the file have grown since it was measured.
    const QByteArray data = file.read(Limits::MaxFileSize + 1);
    return readData(data, format, progress);
}

QByteArray writeData(const QList<Item>& items, Format format)
{
    switch (format) {
    case Format::Aiken:
        return writeAiken(items);
    case Format::Gift:
        return writeGift(items);
    case Format::MoodleXml:
        return writeMoodleXml(items);
    case Format::Csv:
        return writeCsv(items);
    case Format::Qti:
        return writeQti(items);
    case Format::Unknown:
        break;
    }
    // Unknown yields an empty byte array.
    return {};
}

QString formatLosses(Format format)
{
    // Only Aiken has losses to report; every other format returns an empty text.
    if (format == Format::Aiken)
        return QStringLiteral("Aiken files hold only the questions, their choices and the correct\n"
                              "letters: sections and explanations are not written, and an item\n"
                              "with one correct choice comes back as single response.");
    return {};
}

} // namespace Interchange
