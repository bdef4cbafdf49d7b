// The Aiken reader and writer: the hand-written sample with its awkward parts (extra blank lines,
// both choice styles, a question over two lines, an answer line in lower case, items that cannot
// be taken), small cases of the format, and the text the writer makes.
#include "ItemText.h"
#include "interchange/AikenFormat.h"

#include <QTest>

using namespace Interchange;
using ItemText::item;

class TestAiken : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Reading goes through readData, so the format must first be recognised as Aiken from the
    // bytes alone. The rest of the slot checks the accepted items, the problem texts and the raw
    // list of items, which also holds those left out.
    void sampleFile()
    {
        // ItemText::sample gives an empty array when the file cannot be opened, so a missing
        // sample fails at the format comparison below.
        const ReadResult r = readData(ItemText::sample(QStringLiteral("aiken.txt")));
        QCOMPARE(r.format, Format::Aiken);
        // Items are compared as one-line descriptions, so a failure prints which field differs.
        // The second item's two correct letters, AC, go with multiple set to true.
        QCOMPARE(ItemText::describe(r.acceptedItems()),
            ItemText::describe(QList<Item> {
                item(QStringLiteral("Which protocol resolves host names to addresses?"),
                    { QStringLiteral("DHCP"), QStringLiteral("DNS"), QStringLiteral("ARP"),
                        QStringLiteral("SNMP") },
                    QStringLiteral("B")),
                item(QStringLiteral("Which two of these are private IPv4 ranges?"),
                    { QStringLiteral("10.0.0.0/8"), QStringLiteral("8.8.8.0/24"),
                        QStringLiteral("192.168.0.0/16"), QStringLiteral("1.1.1.0/24") },
                    QStringLiteral("AC"), true),
                item(QStringLiteral("A server must keep running when one disk fails.\nWhich RAID "
                                    "level gives that with two disks?"),
                    { QStringLiteral("RAID 0"), QStringLiteral("RAID 1"), QStringLiteral("JBOD") },
                    QStringLiteral("B")),
            }));
        // Each problem carries the line where its item starts and the item's running number. The
        // numbers #4 to #6 follow the three accepted items, so left-out items are counted too.
        QCOMPARE(ItemText::problems(r),
            QStringList({ QStringLiteral("L25 #4 left out: The item has no ANSWER line."),
                QStringLiteral("L29 #5 left out: The ANSWER line names E, which is not one of "
                               "the item's choices."),
                QStringLiteral("L34 #6 left out: The item has 7 choices; at most six are "
                               "possible.") }));
        QCOMPARE(r.items.size(), 6);
        QCOMPARE(r.items[3].line, 25);
        QVERIFY(!r.items[3].accepted);
        // A left-out item still holds what was parsed: all seven choices are kept even though only
        // six can be used.
        QCOMPARE(r.items[5].item.choices.size(), 7);
    }

    // Each row is raw bytes with the expected descriptions and problem texts. The rows are given
    // straight to readAiken, so even a fragment that recognition might not call Aiken is parsed.
    void cases_data()
    {
        QTest::addColumn<QByteArray>("file");
        QTest::addColumn<QStringList>("items");
        QTest::addColumn<QStringList>("problems");
        // A line with no letter after a choice continues that choice, joined with one space:
        // "first part" and "second part" become "first part second part".
        QTest::newRow("choice over two lines")
            << QByteArray("Q?\nA. first part\nsecond part\nB. other\nANSWER: A\n")
            << QStringList { "Q? | first part second part / other | A | single | s0 | " }
            << QStringList();
        // The carriage returns must not reach the letters, and the last line counts even though no
        // line end follows it.
        QTest::newRow("Windows line ends, no final line end")
            << QByteArray("Q?\r\nA. x\r\nB. y\r\nANSWER: B")
            << QStringList { "Q? | x / y | B | single | s0 | " } << QStringList();
        QTest::newRow("Windows-1252 text")
            << QByteArray("Qu\xe9 es?\nA. s\xed\nB. \x93no\x94\nANSWER: A\n")
            << QStringList { QString::fromUtf8("Qué es? | sí / “no” | A | single | s0 | ") }
            << QStringList { "L0 #0 note: The file is not UTF-8 text; it was read as "
                             "Windows-1252." };
        // A number counts from 1, so 2 means B. Letters without a separator, as in AC, name two
        // choices and so make the item multiple.
        QTest::newRow("answer by number, letters run together")
            << QByteArray("Q?\nA. x\nB. y\nC. z\nANSWER: 2\n\nR?\nA. x\nB. y\nC. z\nANSWER: AC\n")
            << QStringList { "Q? | x / y / z | B | single | s0 | ",
                   "R? | x / y / z | AC | multiple | s0 | " }
            << QStringList();
        // The stray ANSWER line gets a file problem at its own line with item 0, because no item
        // was open. The question after it is read as usual.
        QTest::newRow("answer line without a question")
            << QByteArray("ANSWER: A\n\nQ?\nA. x\nANSWER: A\n")
            << QStringList { "Q? | x | A | single | s0 | " }
            << QStringList { "L1 #0 file: This ANSWER line belongs to no question; it is "
                             "ignored." };
        QTest::newRow("question without choices")
            << QByteArray("Q?\nANSWER: A\n") << QStringList()
            << QStringList { "L1 #1 left out: The item has no choices before its ANSWER line." };
        // An ANSWER line with nothing after it names no correct choice, so the item is left out.
        QTest::newRow("empty answer")
            << QByteArray("Q?\nA. x\nB. y\nANSWER:\n") << QStringList()
            << QStringList { "L1 #1 left out: The item has no correct choice." };
        // Choices start only at an "A." line. The "B." line before it stays in the question, with
        // its line break.
        QTest::newRow("a choice line inside the question starts no choices")
            << QByteArray("Look at this:\nB. not a choice\nA. yes\nB. no\nANSWER: A\n")
            << QStringList { "Look at this:\nB. not a choice | yes / no | A | single | s0 | " }
            << QStringList();
        // A blank line inside a question does not end the item; both line breaks stay in the text.
        QTest::newRow("blank lines inside the question are kept")
            << QByteArray("First line.\n\nThird line?\nA. x\nANSWER: A\n")
            << QStringList { "First line.\n\nThird line? | x | A | single | s0 | " }
            << QStringList();
        // Empty input gives no items and no problems.
        QTest::newRow("empty file") << QByteArray() << QStringList() << QStringList();
    }

    // compareRead fetches the columns file, items and problems, so cases_data must define them
    // under exactly these names.
    void cases()
    {
        ItemText::compareRead(readAiken);
    }

    // The first item's section 2 and its explanation have no place in the Aiken text, so the
    // expected output leaves them out.
    void writer()
    {
        const QList<Item> items {
            item(QStringLiteral("Two lines:\nwhich one?"),
                { QStringLiteral("one"), QStringLiteral("two\nparts") }, QStringLiteral("B"), false,
                2, QStringLiteral("Not written.")),
            item(QStringLiteral("Both?"), { QStringLiteral("x"), QStringLiteral("y") },
                QStringLiteral("AB"), true),
        };
        // The line break inside a choice is written as a space, while the question keeps its own.
        // Two correct letters are written as "A, B", and every item, the last one too, ends with a
        // blank line.
        QCOMPARE(QString::fromUtf8(writeAiken(items)),
            QStringLiteral("Two lines:\nwhich one?\nA. one\nB. two parts\nANSWER: B\n\n"
                           "Both?\nA. x\nB. y\nANSWER: A, B\n\n"));
        // Aiken has to report some losses, matching the section and explanation that are dropped
        // above.
        QVERIFY(!formatLosses(Format::Aiken).isEmpty());
    }
};

QTEST_GUILESS_MAIN(TestAiken)
#include "tst_aiken.moc"
