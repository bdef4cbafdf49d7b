#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

// Questions going into and out of files of other programs: Aiken, GIFT, Moodle XML, CSV and
// QTI 2.1. Readers take any bytes and give back the items they found and every problem with its
// place; writers give the bytes of a file. Nothing here touches a table (see UserSetTransfer).
namespace Interchange {

enum class Format { Unknown, Aiken, Gift, MoodleXml, Csv, Qti };

// The name of a format as the program shows it ("GIFT", "Moodle XML", ...).
QString formatName(Format format);

// What a reader accepts at most: no file, however made, takes more memory or time than these
// allow.
namespace Limits {
    constexpr qint64 MaxFileSize = 64LL * 1024 * 1024; // bytes of a file, and of a package unpacked
    constexpr int MaxItems = 100000; // items read from one file
    constexpr int MaxTextLength = 100000; // characters of one text (question, choice, explanation)
    constexpr int MaxXmlDepth = 64; // nesting of XML elements
    constexpr int MaxProblems = 10000; // problems listed for one file
    constexpr int MaxChoicesKept = 100; // choices of one item kept for its report
    constexpr int MaxChoices = 6; // choices a to f of the user set
} // namespace Limits

// One question as a file carries it: the fields of the user set that the formats know.
struct Item {
    QString question;
    QStringList choices; // choices a, b, ... in order (at most six in an accepted item)
    QList<bool> correct; // one flag per choice
    bool multiple = false; // multiple response (check boxes) rather than single (radio buttons)
    int section = 0; // 1 to 6; 0 when the file names none
    QString explanation;

    bool operator==(const Item&) const = default;
    // The letters of the correct choices, such as "AC".
    QString correctLetters() const;
};

// A question found in a file, whether it can be taken or not.
struct FoundItem {
    Item item;
    int number = 0; // 1-based position among the questions of the file
    int line = 0; // line of the file where it starts; 0 when not known
    QString where; // the file inside a package it comes from; empty for a plain file
    bool accepted = false;
};

struct Problem {
    enum Kind {
        File, // about the file as a whole, or a part of it that could not be read
        LeftOut, // an item that is not imported
        Note, // an item that is imported, with something changed or dropped
    };
    Kind kind = File;
    int line = 0; // 0 when not known
    int item = 0; // number of the item it concerns; 0 for the file
    QString where; // the file inside a package, if any
    QString text;
};

struct ReadResult {
    Format format = Format::Unknown;
    QList<FoundItem> items;
    QList<Problem> problems;
    bool cancelled = false; // the progress callback asked to stop
    bool truncated = false; // more problems than are listed

    int acceptedCount() const;
    QList<Item> acceptedItems() const;
};

// Told the share of the input read so far (0 to 1000); returns false to stop reading.
using Progress = std::function<bool(int permille)>;

// Recognises the format from the bytes; Unknown when none fits.
Format detectFormat(const QByteArray& data);

// Reads the bytes as the given format, or as the recognised one when the format is Unknown.
ReadResult readData(
    const QByteArray& data, Format format = Format::Unknown, const Progress& progress = {});

// Reads a file. A file larger than Limits::MaxFileSize is refused before anything is read.
ReadResult readFile(
    const QString& path, Format format = Format::Unknown, const Progress& progress = {});

// The bytes of a file of the given format holding these items.
QByteArray writeData(const QList<Item>& items, Format format);

// What a format cannot hold, for the user to know before choosing it; empty when it holds
// everything.
QString formatLosses(Format format);

// Builds the items of a read from what a reader found in the file: checks each question against
// what the user set can hold, numbers the questions, and keeps the problems. For the readers.
class Collector {
public:
    // A question as a reader found it, before it is checked.
    struct Candidate {
        int line = 0;
        QString question;
        QStringList choices; // any number; at most Limits::MaxChoicesKept are kept
        QList<bool> correct;
        int choiceCount = 0; // all the choices found, also those not kept
        std::optional<bool> multiple; // when the file says which type it is
        int section = 0;
        QString explanation;
        QStringList notes; // what was changed or dropped, for the report
        QString rejection; // set when the file's question cannot be taken at all

        // Adds a choice, keeping at most Limits::MaxChoicesKept of them.
        void addChoice(const QString& text, bool isCorrect);
    };

    Collector(ReadResult& result, const Progress& progress);

    // Sets where the following questions and problems come from (a file in a package).
    void setWhere(const QString& where) { m_where = where; }
    // Takes a question; false when reading should stop (too many items, or cancelled).
    bool add(Candidate&& candidate);
    // A problem of the file rather than of one item.
    void fileProblem(int line, const QString& text);
    void note(int line, const QString& text);
    // Reports how far reading has come; false when it should stop.
    bool progress(qint64 done, qint64 total);
    bool stopped() const { return m_stopped; }

private:
    void addProblem(Problem::Kind kind, int line, int item, const QString& text);

    ReadResult& m_result;
    Progress m_progress;
    QString m_where;
    int m_lastPermille = -1;
    bool m_stopped = false;
};

// A text made fit for the user set: line breaks as "\n", no control characters, noncharacters
// or byte order marks, surrogates only in pairs, no white space at either end.
QString cleanText(const QString& text);

// The section a category or column names: a path such as "$course$/top/Planning" names a section
// when one of its parts is a section's name (the last such part counts). 0 when none does.
int sectionFromCategory(const QString& category);

} // namespace Interchange
