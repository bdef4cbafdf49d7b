// The CSV reader and writer: the hand-written sample (quotes, separators and line breaks inside
// fields, sections by name and number, gaps between choices, rows that cannot be taken), other
// separators and headers, and the file the writer makes.
#include "ItemText.h"
#include "interchange/CsvFormat.h"

#include <QTest>

using namespace Interchange;
using ItemText::item;

class TestCsv : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // The sample has quoted fields that hold separators, doubled quotes and line breaks, sections
    // given by name and by number, and rows that cannot be taken.
    void sampleFile()
    {
        // readData has to recognise CSV from the header row before readCsv runs.
        const ReadResult r = readData(ItemText::sample(QStringLiteral("questions.csv")));
        QCOMPARE(r.format, Format::Csv);
        // The sections come out as 4, 1 and 6, and the fourth item has none, giving 0. The fifth
        // is marked multiple with one correct letter, and it stays multiple, so the type column
        // wins over the count of letters. The second item's explanation keeps a line break from
        // inside its quoted field.
        QCOMPARE(ItemText::describe(r.acceptedItems()),
            ItemText::describe(QList<Item> {
                item(QStringLiteral("Which service resolves names?"),
                    { QStringLiteral("DNS"), QStringLiteral("DHCP"), QStringLiteral("WINS") },
                    QStringLiteral("A"), false, 4, QStringLiteral("DNS resolves names.")),
                item(QStringLiteral("Which two are valid, \"private\" ranges?"),
                    { QStringLiteral("10.0.0.0/8"), QStringLiteral("8.8.8.0/24"),
                        QStringLiteral("192.168.0.0/16") },
                    QStringLiteral("AC"), true, 1,
                    QStringLiteral("Both are set aside in RFC 1918.\nNeither is routed on the "
                                   "Internet.")),
                item(QStringLiteral("What does ping use?"),
                    { QStringLiteral("ICMP"), QStringLiteral("TCP"), QStringLiteral("UDP") },
                    QStringLiteral("A"), false, 6),
                item(QStringLiteral("Which one is a file system?"),
                    { QStringLiteral("NTFS"), QStringLiteral("HTTP") }, QStringLiteral("A")),
                item(QStringLiteral("One right answer, given as multiple"),
                    { QStringLiteral("yes"), QStringLiteral("no") }, QStringLiteral("A"), true, 3),
            }));
        // An unknown section name is only a note: the row is kept, with section 0. A row with no
        // question text or no correct choice is left out.
        QCOMPARE(ItemText::problems(r),
            QStringList({
                QStringLiteral("L6 #4 note: The section \"Somewhere\" is not one of the six "
                               "sections; the default section is used."),
                QStringLiteral("L7 #5 left out: The item has no question text."),
                QStringLiteral("L8 #6 left out: The item has no correct choice."),
            }));
        QCOMPARE(r.items.size(), 7);
        QCOMPARE(r.items[4].line, 7);
    }

    // The separator here is a semicolon, not a comma. The German text comes through with its
    // accented letter, the section is 4, and there are no problems at all.
    void semicolons()
    {
        const ReadResult r = readData(ItemText::sample(QStringLiteral("semicolons.csv")));
        QCOMPARE(r.format, Format::Csv);
        QCOMPARE(ItemText::describe(r.acceptedItems()),
            QStringList { QString::fromUtf8(
                "Was ist DNS? | Namensauflösung / Adressvergabe / Druck | A | single | s4 | ") });
        QVERIFY(r.problems.isEmpty());
    }

    // The rows are given to readCsv directly, so each one tests parsing without format
    // recognition.
    void cases_data()
    {
        QTest::addColumn<QByteArray>("file");
        QTest::addColumn<QStringList>("items");
        QTest::addColumn<QStringList>("problems");
        // The header is still matched with spaces around a name, capital letters, tab separators,
        // and the names "Option A", "answer b", "Correct answers" and "Category". The lower-case
        // letter b gives B, and the name Troubleshooting gives section 6.
        QTest::newRow("tab separated, header with spaces and other names")
            << QByteArray("  Question \tOption A\tanswer b\tCorrect answers\tCategory\n"
                          "Q?\tx\ty\tb\tTroubleshooting\n")
            << QStringList { "Q? | x / y | B | single | s6 | " } << QStringList();
        QTest::newRow("columns unknown and twice")
            << QByteArray("question,a,b,correct,remarks,question\nQ?,x,y,A,r,Other?\n")
            << QStringList { "Q? | x / y | A | single | s0 | " }
            << QStringList { "L1 #0 note: The column \"remarks\" is not used.",
                   "L1 #0 note: The column \"question\" is there twice; the first one is used." };
        // Without a question column the whole file is refused with one file problem, and the
        // message lists the column names the reader takes.
        QTest::newRow("no question column")
            << QByteArray("text,a,b,correct\nQ?,x,y,A\n") << QStringList()
            << QStringList { "L1 #0 file: The first row names no question column, so the file "
                             "is not read. The columns are: question, choice a to choice f, "
                             "correct, section, explanation, type." };
        QTest::newRow("letters that name no choice")
            << QByteArray("question,a,b,correct\nQ?,x,y,AG\n") << QStringList()
            << QStringList { "L2 #1 left out: The correct letters \"AG\" name no choice a to f." };
        // Numbers count from 1, so "1;3" gives A and C. An unknown type is only a note, and the
        // two correct letters make the item multiple.
        QTest::newRow("letters as numbers, a type that is neither")
            << QByteArray("question,a,b,c,correct,type\nQ?,x,y,z,1;3,either\n")
            << QStringList { "Q? | x / y / z | AC | multiple | s0 | " }
            << QStringList { "L2 #1 note: The type \"either\" is neither single nor multiple; the "
                             "correct letters decide." };
        QTest::newRow("a quote that is never closed")
            << QByteArray("question,a,correct\nQ1?,x,A\n\"Q2?,x,A\nQ3?,x,A\n")
            << QStringList { "Q1? | x | A | single | s0 | " }
            << QStringList { "L3 #2 left out: A quoted field is not closed before the end of the "
                             "file." };
        // Quotes in the middle of an unquoted field stay as text. In "x" y the quotes open the
        // field, and the text after the closing quote is added, giving x y.
        QTest::newRow("quotes inside an unquoted field, text after a closing quote")
            << QByteArray("question,a,correct\nSay \"hi\"?,\"x\" y,A\n")
            << QStringList { "Say \"hi\"? | x y | A | single | s0 | " } << QStringList();
        // The UTF-8 mark is dropped before the header is matched, so "question" is still found.
        // The rest is valid UTF-8, so no note about the encoding appears.
        QTest::newRow("byte order mark, then Windows-1252")
            << QByteArray("\xef\xbb\xbfquestion,a,correct\nQ?,x,A\n")
            << QStringList { "Q? | x | A | single | s0 | " } << QStringList();
        // Bytes that are not UTF-8 make the file be read as Windows-1252, with one note for the
        // whole file at L0 #0.
        QTest::newRow("Windows-1252 without a mark")
            << QByteArray("question,a,correct\nCaf\xe9?,\x80 5,A\n")
            << QStringList { QString::fromUtf8("Café? | € 5 | A | single | s0 | ") }
            << QStringList { "L0 #0 note: The file is not UTF-8 text; it was read as "
                             "Windows-1252." };
        // A carriage return alone ends a row even though the file has no line feed anywhere.
        QTest::newRow("a bare carriage return ends a row")
            << QByteArray("question,a,correct\rQ?,x,A\r")
            << QStringList { "Q? | x | A | single | s0 | " } << QStringList();
    }

    // This goes straight to readCsv, without readData's format recognition.
    void cases()
    {
        ItemText::compareRead(readCsv);
    }

    // csvHasHeader decides from text alone. It needs a question column and at least one more
    // column, and it skips blank lines and quotes around names. A GIFT comment that mentions
    // question and commas is not a header, and neither is Aiken text.
    void headerRecognised_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("csv");
        QTest::newRow("header") << "question,a,b\n" << true;
        QTest::newRow("after blank lines") << "\n\n\"Question\";\"A\"\n" << true;
        QTest::newRow("a single column") << "question\nQ?\n" << false;
        QTest::newRow("a GIFT comment") << "// question: 1 name: x, y\nQ{=a ~b}\n" << false;
        QTest::newRow("Aiken") << "Which question?\nA. x\nANSWER: A\n" << false;
    }

    void headerRecognised()
    {
        QFETCH(QString, text);
        QFETCH(bool, csv);
        QCOMPARE(csvHasHeader(text), csv);
    }

    void writer()
    {
        const QList<Item> items {
            item(QStringLiteral("Say \"hi\", twice?\nOr not."),
                { QStringLiteral("x, y"), QStringLiteral(" padded") }, QStringLiteral("B"), false,
                2, QStringLiteral("Because.")),
            item(QStringLiteral("Which two?"),
                { QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("3") },
                QStringLiteral("AC"), true, 0),
        };
        // The file is bytes in UTF-8, with a byte order mark in front.
        const QByteArray file = writeCsv(items);
        QVERIFY(file.startsWith("\xEF\xBB\xBF")); // so that spreadsheets take it as UTF-8
        // The header always lists all six choice columns, and rows end with CRLF. A field holding
        // a quote, comma, line break or leading space is quoted, with quotes doubled. The line
        // break inside a quoted field stays a bare \n. Section 2 is written by its name, while
        // section 0 and an empty explanation leave the field empty.
        QCOMPARE(QString::fromUtf8(file.mid(3)),
            QStringLiteral("question,choice a,choice b,choice c,choice d,choice e,choice f,"
                           "correct,section,explanation,type\r\n"
                           "\"Say \"\"hi\"\", twice?\nOr not.\",\"x, y\",\" padded\",,,,,"
                           "B,Installation and Configuration,Because.,single\r\n"
                           "Which two?,1,2,3,,,,AC,,,multiple\r\n"));
    }
};

QTEST_GUILESS_MAIN(TestCsv)
#include "tst_csv.moc"
