// The Moodle XML reader and writer: the hand-written sample (categories, HTML in CDATA, entities,
// single and multiple answers, feedback, other question types), files that are broken or hostile
// in the ways XML can be, and the file the writer makes.
#include "ItemText.h"
#include "interchange/MoodleXmlFormat.h"

#include <QStringEncoder>
#include <QTest>

using namespace Interchange;
using ItemText::item;

namespace {
// Goes straight to readMoodleXml, so these tests skip format recognition; sampleFile uses readData
// instead and checks the recognised format.
ReadResult read(const QByteArray& file)
{
    return ItemText::read(readMoodleXml, file);
}

QByteArray quiz(const QByteArray& questions)
{
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<quiz>\n" + questions + "</quiz>\n";
}

// One single-answer question: a is right (fraction 100) and b wrong, with no section or
// explanation, which the utf16 test describes as "Q? | a / b | A | single | s0 | ".
const QByteArray Simple = "<question type=\"multichoice\"><questiontext><text>Q?</text>"
                          "</questiontext><answer fraction=\"100\"><text>a</text></answer>"
                          "<answer fraction=\"0\"><text>b</text></answer></question>\n";
} // namespace

class TestMoodleXml : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void sampleFile()
    {
        const ReadResult r = readData(ItemText::sample(QStringLiteral("moodle.xml")));
        QCOMPARE(r.format, Format::MoodleXml);
        // The sample holds five items; items 3 and 5 are left out and item 4 gets only notes, so
        // the three accepted are items 1, 2 and 4. The '&' and '<' in the expected text show
        // entities coming back as plain characters.
        QCOMPARE(ItemText::describe(r.acceptedItems()),
            ItemText::describe(QList<Item> {
                item(QStringLiteral("What does a disk quota limit?"),
                    { QStringLiteral("The space a user may take"),
                        QStringLiteral("The number of log-ons"),
                        QStringLiteral("Network bandwidth") },
                    QStringLiteral("A"), false, 3,
                    QStringLiteral("A quota limits the space a user may take & nothing else.")),
                item(QStringLiteral("Which two permissions let a user change a file? (a < b)"),
                    { QStringLiteral("Modify"), QStringLiteral("Full Control"),
                        QStringLiteral("Read") },
                    QStringLiteral("AB"), true, 3,
                    QStringLiteral("Modify allows changes.\nFull Control allows everything.")),
                item(QStringLiteral("Look at the diagram:\nWhere is the fault?"),
                    { QStringLiteral("At the switch"), QStringLiteral("At the cable"),
                        QStringLiteral("At the server") },
                    QStringLiteral("A"), false, 0),
            }));
        QCOMPARE(ItemText::problems(r),
            QStringList({
                QStringLiteral("L28 #3 left out: The question is of type \"truefalse\"; only "
                               "multiple-choice questions (multichoice) are imported."),
                QStringLiteral("L37 #4 note: Choice b gives partial credit (50%); it is taken "
                               "as a wrong choice."),
                QStringLiteral("L37 #4 note: The item shows a picture, which is not imported."),
                QStringLiteral("L45 #5 left out: The item has no correct choice."),
            }));
    }

    void brokenFiles_data()
    {
        QTest::addColumn<QByteArray>("file");
        QTest::addColumn<int>("accepted");
        QTest::addColumn<QString>("problem");
        QTest::newRow("document type with entities")
            << QByteArray("<?xml version=\"1.0\"?>\n<!DOCTYPE quiz [<!ENTITY a \"aaaaaaaaaa\">"
                          "<!ENTITY b \"&a;&a;&a;&a;&a;&a;&a;&a;&a;&a;\">]>\n<quiz>&b;</quiz>")
            << 0
            << "L2 #0 file: The XML cannot be read here: the file declares a document type "
               "(DTD), which is not accepted. The rest of the file is not read.";
        // The same refusal for a DOCTYPE that names an outside file; the empty quiz after it is
        // not read.
        QTest::newRow("external entity")
            << QByteArray("<?xml version=\"1.0\"?>\n<!DOCTYPE quiz SYSTEM \"file:///etc/passwd\">"
                          "\n<quiz/>")
            << 0
            << "L2 #0 file: The XML cannot be read here: the file declares a document type "
               "(DTD), which is not accepted. The rest of the file is not read.";
        QTest::newRow("cut off in the second question")
            << quiz(Simple + Simple).left(quiz(Simple + Simple).size() - 40) << 1
            << "L4 #0 file: The XML cannot be read here: Premature end of document. The rest of "
               "the file is not read.";
        QTest::newRow("an entity HTML knows but XML does not")
            << quiz(Simple
                   + "<question type=\"multichoice\"><questiontext><text>a&nbsp;b"
                     "</text></questiontext></question>")
            << 1
            << "L4 #0 file: The XML cannot be read here: Entity 'nbsp' not declared. The rest of "
               "the file is not read.";
        QTest::newRow("bytes that are not UTF-8")
            << quiz(Simple
                   + "<question type=\"multichoice\"><questiontext><text>Qu\xe9?"
                     "</text></questiontext></question>")
            << 0
            << "L1 #0 file: The XML cannot be read here: Encountered incorrectly encoded "
               "content. The rest of the file is not read.";
        QTest::newRow("nested too deeply")
            << quiz(Simple + QByteArray("<question>") + QByteArray("<a>").repeated(100)) << 1
            << "L4 #0 file: The XML cannot be read here: elements are nested more than 64 levels "
               "deep. The rest of the file is not read.";
        // Well-formed XML whose root is not <quiz> is refused with a message naming the root
        // found.
        QTest::newRow("another root element")
            << QByteArray("<?xml version=\"1.0\"?>\n<questions/>") << 0
            << "L2 #0 file: The file is not Moodle XML: its first element is <questions>, not "
               "<quiz>.";
        // A declaration with no element after it is reported as a premature end.
        QTest::newRow("no element at all") << QByteArray("<?xml version=\"1.0\"?>\n") << 0
                                           << "L2 #0 file: The XML cannot be read here: Premature "
                                              "end of document. The rest of the file is not read.";
    }

    void brokenFiles()
    {
        QFETCH(QByteArray, file);
        QFETCH(int, accepted);
        QFETCH(QString, problem);
        const ReadResult r = read(file);
        // Each row expects exactly one problem, the one given.
        QCOMPARE(r.acceptedCount(), accepted);
        QCOMPARE(ItemText::problems(r), QStringList { problem });
    }

    // UTF-16 with a byte order mark, as some Windows programs save XML.
    void utf16()
    {
        // WriteBom puts the byte order mark first; the declaration is changed to UTF-16 as well,
        // and "Qué?" checks that a non-ASCII letter comes through.
        QStringEncoder encoder(QStringConverter::Utf16LE, QStringConverter::Flag::WriteBom);
        const QByteArray file = encoder.encode(
            QString::fromUtf8(quiz(Simple).replace("UTF-8", "UTF-16").replace("Q?", "Qué?")));
        const ReadResult r = read(file);
        QCOMPARE(ItemText::describe(r.acceptedItems()),
            QStringList { QString::fromUtf8("Qué? | a / b | A | single | s0 | ") });
    }

    void answersPastSix()
    {
        QByteArray answers;
        for (int i = 0; i < 200; ++i)
            answers += "<answer fraction=\"" + QByteArray(i == 0 ? "100" : "0") + "\"><text>c"
                + QByteArray::number(i) + "</text></answer>";
        const ReadResult r = read(quiz("<question type=\"multichoice\"><questiontext><text>Q?"
                                       "</text></questiontext>"
            + answers + "</question>"));
        QCOMPARE(r.acceptedCount(), 0);
        QCOMPARE(ItemText::problems(r),
            QStringList { "L3 #1 left out: The item has 200 choices; at most six are possible." });
    }

    void writer()
    {
        // One multiple-answer item with A and C correct out of three choices, in section 5, whose
        // text holds markup characters.
        const QList<Item> items {
            item(QStringLiteral("Which two?\n<b>bold</b> & more"),
                { QStringLiteral("x"), QStringLiteral("y"), QStringLiteral("z") },
                QStringLiteral("AC"), true, 5, QStringLiteral("Because.")),
        };
        // Section 5 becomes the category path ending in "Monitoring and Optimization"; the text is
        // escaped as plain text; the two correct choices x and z share 100 as 50 each, and the
        // wrong y gets -100; single is false for a multiple-answer item; the name is "Item 1".
        QCOMPARE(QString::fromUtf8(writeMoodleXml(items)),
            QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                           "<quiz>\n"
                           "  <question type=\"category\">\n"
                           "    <category>\n"
                           "      <text>$course$/top/Korvane/Monitoring and Optimization</text>\n"
                           "    </category>\n"
                           "  </question>\n"
                           "  <question type=\"multichoice\">\n"
                           "    <name>\n"
                           "      <text>Item 1</text>\n"
                           "    </name>\n"
                           "    <questiontext format=\"plain_text\">\n"
                           "      <text>Which two?\n&lt;b&gt;bold&lt;/b&gt; &amp; more</text>\n"
                           "    </questiontext>\n"
                           "    <generalfeedback format=\"plain_text\">\n"
                           "      <text>Because.</text>\n"
                           "    </generalfeedback>\n"
                           "    <defaultgrade>1</defaultgrade>\n"
                           "    <penalty>0</penalty>\n"
                           "    <hidden>0</hidden>\n"
                           "    <single>false</single>\n"
                           "    <shuffleanswers>true</shuffleanswers>\n"
                           "    <answernumbering>abc</answernumbering>\n"
                           "    <answer fraction=\"50\" format=\"plain_text\">\n"
                           "      <text>x</text>\n"
                           "    </answer>\n"
                           "    <answer fraction=\"-100\" format=\"plain_text\">\n"
                           "      <text>y</text>\n"
                           "    </answer>\n"
                           "    <answer fraction=\"50\" format=\"plain_text\">\n"
                           "      <text>z</text>\n"
                           "    </answer>\n"
                           "  </question>\n"
                           "</quiz>\n"));
    }
};

QTEST_GUILESS_MAIN(TestMoodleXml)
#include "tst_moodlexml.moc"
