// The GIFT reader and writer: the hand-written sample (categories, comments, escapes, weights,
// feedback, HTML, a missing word, and the question kinds that are not taken), small cases of the
// format, and the text the writer makes.
#include "ItemText.h"
#include "interchange/GiftFormat.h"

#include <QTest>

using namespace Interchange;
using ItemText::item;

class TestGift : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // The sample's problems show partial credit taken as a wrong choice, other kinds of question
    // left out, and a closing brace that is never written.
    void sampleFile()
    {
        // readData has to recognise GIFT before readGift runs.
        const ReadResult r = readData(ItemText::sample(QStringLiteral("gift.gift")));
        QCOMPARE(r.format, Format::Gift);
        // The expected items show that a category sets the section of the items after it, and
        // escaped characters become plain text. A missing word inside the question is shown as
        // "_____" where its answers stood.
        QCOMPARE(ItemText::describe(r.acceptedItems()),
            ItemText::describe(QList<Item> {
                item(QStringLiteral("Which port does DNS use by default?"),
                    { QStringLiteral("53"), QStringLiteral("25"), QStringLiteral("80") },
                    QStringLiteral("A"), false, 4,
                    QStringLiteral("DNS uses port 53 over UDP, and TCP for large answers.")),
                item(QStringLiteral("Which two commands show the routing table?"),
                    { QStringLiteral("route print"), QStringLiteral("netstat -r"),
                        QStringLiteral("ipconfig /all") },
                    QStringLiteral("AB"), true, 4),
                item(QStringLiteral("Escapes: a backslash \\, a tilde ~, an equals sign = and "
                                    "braces { } are plain text."),
                    { QStringLiteral("all of = them"), QStringLiteral("none") },
                    QStringLiteral("A"), false, 4),
                item(QStringLiteral("Which service hands out addresses?\nChoose one answer."),
                    { QStringLiteral("DHCP"), QStringLiteral("WINS"), QStringLiteral("BOOTP") },
                    QStringLiteral("A"), false, 6),
                item(QStringLiteral("The command _____ lists the routers on the way to a host."),
                    { QStringLiteral("ping"), QStringLiteral("tracert"), QStringLiteral("arp") },
                    QStringLiteral("B"), false, 6),
            }));
        // The item numbers also count items that are left out, and item 5 is accepted without any
        // note. A weight of 50% only adds a note: that choice counts as wrong, and the item is
        // still taken.
        QCOMPARE(ItemText::problems(r),
            QStringList({
                QStringLiteral("L26 #4 note: Choice c gives partial credit (50%); it is taken "
                               "as a wrong choice."),
                QStringLiteral("L34 #6 left out: The item is a true-false question, not a "
                               "multiple-choice one."),
                QStringLiteral("L36 #7 left out: The item is a short-answer question, not a "
                               "multiple-choice one."),
                QStringLiteral("L38 #8 left out: The item is an essay question, not a "
                               "multiple-choice one."),
                QStringLiteral("L40 #9 left out: The closing brace } of the answers is "
                               "missing."),
            }));
    }

    void cases_data()
    {
        QTest::addColumn<QByteArray>("file");
        QTest::addColumn<QStringList>("items");
        QTest::addColumn<QStringList>("problems");
        // With no "=" answer, the choice weighted at 100% is the correct one, and weights alone
        // make the item multiple even when only one choice is right.
        QTest::newRow("one weighted answer without = is multiple response")
            << QByteArray("Q? {~%100%a ~%0%b}")
            << QStringList { "Q? | a / b | A | multiple | s0 | " } << QStringList();
        // Both "=" and a weight of 100% mark a choice correct, so there are two right answers and
        // the item is multiple.
        QTest::newRow("= and a full weight make two right answers")
            << QByteArray("Q? {=a ~%100%b ~c}")
            << QStringList { "Q? | a / b / c | AB | multiple | s0 | " } << QStringList();
        // "%abc%" is no number, so it stays part of the choice text, and "=" still marks that
        // choice correct.
        QTest::newRow("a weight that is no number is text")
            << QByteArray("Q? {=%abc%x ~y}")
            << QStringList { "Q? | %abc%x / y | A | single | s0 | " } << QStringList();
        // Feedback after "#" on a correct answer becomes the explanation, and the same text on two
        // correct answers appears once. Feedback on a wrong answer is dropped.
        QTest::newRow("feedback on the right answers is the explanation")
            << QByteArray("Q? {=a#Because. ~b#No. =c#Because.}")
            << QStringList { "Q? | a / b / c | AC | multiple | s0 | Because." } << QStringList();
        // Text inside the braces before the first "=" or "~" is dropped, with a note for item 1.
        QTest::newRow("text before the first answer")
            << QByteArray("Q? {junk =a ~b}") << QStringList { "Q? | a / b | A | single | s0 | " }
            << QStringList { "L1 #1 note: The text before the first answer is ignored." };
        // The escape \n becomes a line break. Because text follows the braces, the answers stand
        // for a missing word: "_____" takes their place, and the full stop follows it.
        QTest::newRow("line break escape and a missing word before a full stop")
            << QByteArray("First\\nsecond {=a ~b}.")
            << QStringList { "First\nsecond _____. | a / b | A | single | s0 | " } << QStringList();
        // With no marker, tags are removed only when the text looks like HTML. "3 < 4 &c" does
        // not, so it is kept as written.
        QTest::newRow("HTML by default only when it is HTML")
            << QByteArray("What is <b>DNS</b>?{=a ~b}\n\nIs 3 < 4 &c?{=yes ~no}")
            << QStringList { "What is DNS? | a / b | A | single | s0 | ",
                   "Is 3 < 4 &c? | yes / no | A | single | s0 | " }
            << QStringList();
        // The [plain] and [markdown] markers are removed, but the text after them keeps its tags
        // and asterisks, in the choices as well as in the question.
        QTest::newRow("plain and markdown texts stay as written")
            << QByteArray("[plain]<b>bold</b>?{=<i>a</i> ~b}\n\n[markdown]**x**{=a ~b}")
            << QStringList { "<b>bold</b>? | <i>a</i> / b | A | single | s0 | ",
                   "**x** | a / b | A | single | s0 | " }
            << QStringList();
        // A category sets a section only when its name is a section's name. "Planning" gives 1,
        // and "Misc" sets section 0 again for the items after it.
        QTest::newRow("a category without a section's name")
            << QByteArray("$CATEGORY: Planning\n\nQ1?{=a ~b}\n\n$CATEGORY: Misc\nQ2?{=a ~b}")
            << QStringList { "Q1? | a / b | A | single | s1 | ",
                   "Q2? | a / b | A | single | s0 | " }
            << QStringList();
        // A "//" line inside the braces is a comment, not an answer, and the carriage returns do
        // not end up in the choices.
        QTest::newRow("comment lines inside a question, Windows line ends")
            << QByteArray("Q?{\r\n// not an answer\r\n=a\r\n~b\r\n}\r\n")
            << QStringList { "Q? | a / b | A | single | s0 | " } << QStringList();
        // The picture tag is removed and the item is still taken, with a note that the picture is
        // not imported.
        QTest::newRow("a picture in HTML")
            << QByteArray("[html]<img src=\"x.png\">Where?{=a ~b}")
            << QStringList { "Where? | a / b | A | single | s0 | " }
            << QStringList { "L1 #1 note: The item shows a picture, which is not imported." };
        QTest::newRow("matching and numerical questions")
            << QByteArray("M{=a -> 1 =b -> 2}\n\nN{#12:1}") << QStringList()
            << QStringList { "L1 #1 left out: The item is a matching question, not a "
                             "multiple-choice one.",
                   "L3 #2 left out: The item is a numerical question, not a multiple-choice "
                   "one." };
        // Text with no braces still counts as item 1 and is left out.
        QTest::newRow("no answers at all")
            << QByteArray("Just a description.") << QStringList()
            << QStringList { "L1 #1 left out: The text has no answers in braces { }, so it is no "
                             "question." };
        // An item with two sets of answers in braces is left out as a whole.
        QTest::newRow("two sets of answers")
            << QByteArray("A {=a ~b} and B {=c ~d}") << QStringList()
            << QStringList { "L1 #1 left out: The item has more than one set of answers in "
                             "braces." };
    }

    // The rows are given straight to readGift, without format recognition.
    void cases()
    {
        ItemText::compareRead(readGift);
    }

    void writer()
    {
        const QList<Item> items {
            item(QStringLiteral("Port: 53 {or} 25?\nPick one."),
                { QStringLiteral("53"), QStringLiteral("a ~ b = c # d") }, QStringLiteral("A"),
                false, 4, QStringLiteral("DNS \\ port")),
            item(QStringLiteral("Which two?"),
                { QStringLiteral("x"), QStringLiteral("y"), QStringLiteral("z") },
                QStringLiteral("AC"), true, 4),
            item(QStringLiteral("<b> is a tag?"), { QStringLiteral("%yes") }, QStringLiteral("A"),
                false, 0),
        };
        // A $CATEGORY line is written whenever the section changes: section 4 ends its path in the
        // section's name, and section 0 uses the top category alone. Items are named by position,
        // and ":", "{", "}", "~", "=", "#" and "\" are escaped. The explanation follows "####". In
        // a multiple item the correct choices share 100% as 50% each, and each wrong one gets
        // -100%. A question with "<" is marked [plain]. The one-choice item gets %100% in front of
        // its "%yes" and an empty ~%0% choice.
        QCOMPARE(QString::fromUtf8(writeGift(items)),
            QStringLiteral("// Questions from Korvane 4.0\n\n"
                           "$CATEGORY: Korvane/Connectivity\n\n"
                           "::Item 1::Port\\: 53 \\{or\\} 25?\\nPick one. {\n"
                           "\t=53\n"
                           "\t~a \\~ b \\= c \\# d\n"
                           "\t####DNS \\\\ port\n"
                           "}\n\n"
                           "::Item 2::Which two? {\n"
                           "\t~%50%x\n"
                           "\t~%-100%y\n"
                           "\t~%50%z\n"
                           "}\n\n"
                           "$CATEGORY: Korvane\n\n"
                           "::Item 3::[plain]<b> is a tag? {\n"
                           "\t=%100%%yes\n"
                           "\t~%0%\n"
                           "}\n\n"));
    }
};

QTEST_GUILESS_MAIN(TestGift)
#include "tst_gift.moc"
