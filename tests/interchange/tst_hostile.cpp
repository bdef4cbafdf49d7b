// Question files made to hurt: a file of a gigabyte refused by its size, the inputs the fuzzer
// found (kept in regressions/), and large files built to make a reader slow or greedy. Every read
// keeps the rules of a read, and the items it accepts come back the same when written again.
#include "../../fuzz/ImportChecks.h"
#include "ItemText.h"
#include "interchange/ZipArchive.h"

#include <QDir>
#include <QDirIterator>
#include <QTemporaryDir>
#include <QTest>

using namespace Interchange;

namespace {
// Gives an empty string when the read keeps every rule ImportChecks knows, or else the text
// ImportChecks returns for the rule it finds broken. The round trip is tried only after checkRead
// passes and only when the read settled on a format, because Format::Unknown gives no format to
// write the items back in.
QString brokenRule(const ReadResult& r)
{
    QString broken = ImportChecks::checkRead(r);
    if (broken.isEmpty() && r.format != Format::Unknown)
        broken = ImportChecks::checkRoundTrip(r, r.format);
    return broken;
}
} // namespace

// Each test gives the readers input built to pass one of their limits, and checks that the read
// stops with the expected problem and still keeps the rules of a read.
class TestHostile : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Refused by its size before anything is read: a gigabyte would not fit the time or memory
    // a preview has.
    void gigabyteFile_data()
    {
        QTest::addColumn<Format>("format");
        // This row passes Format::Unknown, so the size check has to come before the reader looks
        // at the content to recognise its format.
        QTest::newRow("recognised") << Format::Unknown;
        QTest::newRow("as GIFT") << Format::Gift;
        QTest::newRow("as QTI") << Format::Qti;
    }

    void gigabyteFile()
    {
        QFETCH(Format, format);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("huge.xml"));
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        // One shifted left by 30 is 1,073,741,824 bytes, sixteen times the 64 MB the expected
        // problem names.
        QVERIFY(file.resize(qint64(1) << 30)); // sparse: takes no room on the disk
        file.close();
        const ReadResult r = readFile(path, format);
        QVERIFY(r.items.isEmpty());
        // Exactly one problem and no items: the file is refused as a whole, with no line or item
        // to point at.
        QCOMPARE(ItemText::problems(r),
            QStringList { "L0 #0 file: The file is larger than 64 MB; it is not read." });
    }

    void unreadableFile()
    {
        const ReadResult r = readFile(QStringLiteral("/nonexistent/questions.gift"));
        QVERIFY(r.items.isEmpty());
        QCOMPARE(r.problems.size(), 1);
        // Only the start of the text is compared, so the test does not depend on the wording that
        // follows it.
        QVERIFY(r.problems[0].text.startsWith(QStringLiteral("The file cannot be read: ")));
    }

    // Every file the fuzzer kept, through the reader it was found with.
    void fuzzerFindings_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<Format>("format");
        // Read from the source tree, so the findings need not be copied next to the test binary.
        const QString root
            = TestSupport::sourceDir() + QStringLiteral("/tests/interchange/regressions");
        // Each subfolder name picks the reader its files go through; files in "detect" get
        // Format::Unknown and so also go through recognising the format.
        const std::pair<const char*, Format> readers[] = { { "aiken", Format::Aiken },
            { "gift", Format::Gift }, { "moodlexml", Format::MoodleXml }, { "csv", Format::Csv },
            { "qti", Format::Qti }, { "detect", Format::Unknown } };
        int count = 0;
        for (const auto& [name, format] : readers) {
            QDirIterator it(root + u'/' + QLatin1String(name), QDir::Files);
            while (it.hasNext()) {
                const QString path = it.next();
                // The row name is folder/file, so a failing finding names the file to open.
                QTest::newRow(qPrintable(QLatin1String(name) + u'/' + QFileInfo(path).fileName()))
                    << path << format;
                ++count;
            }
        }
        // Without this, a missing or misplaced regressions folder would leave the test with no
        // rows and so with no failures.
        QVERIFY(count > 0);
    }

    void fuzzerFindings()
    {
        QFETCH(QString, path);
        QFETCH(Format, format);
        QCOMPARE(brokenRule(readFile(path, format)), QString());
    }

    void largeFiles_data()
    {
        QTest::addColumn<QByteArray>("file");
        QTest::addColumn<Format>("format");
        QTest::addColumn<int>("items");
        QTest::addColumn<QString>("firstProblem");
        // Shared by the two rows that pass the item limit: 100,001 items in the file, 100,000
        // kept.
        const QString items = QStringLiteral("The file holds more than 100,000 items; the rest of "
                                             "it is not read.");
        QTest::newRow("GIFT: only braces") << QByteArray(2'000'000, '{') << Format::Gift << 1
                                           << "The closing brace } of the answers is missing.";
        // 500,000 wrong choices "~a" and one right choice "=b" make the 500,001 choices the
        // expected problem counts.
        QTest::newRow("GIFT: half a million answers")
            << "Q{" + QByteArray("~a ").repeated(500'000) + "=b}" << Format::Gift << 1
            << "The item has 500001 choices; at most six are possible.";
        QTest::newRow("GIFT: backslashes") << QByteArray(2'000'000, '\\') << Format::Gift << 1
                                           << "The text has no answers in braces { }, so it is no "
                                              "question.";
        // 500,000 copies of "<a" are a million characters of question text, ten times the 100,000
        // limit.
        QTest::newRow("GIFT: unclosed tags in HTML")
            << "[html]" + QByteArray("<a").repeated(500'000) + "{=a ~b}" << Format::Gift << 1
            << "The question text is longer than 100,000 characters.";
        QTest::newRow("GIFT: more items than allowed")
            << QByteArray("Q{=a ~b}\n\n").repeated(100'001) << Format::Gift << 100'000 << items;
        // The million "A." lines end up in the one choice A, as the expected problem shows: at
        // nine bytes each they make about nine million characters.
        QTest::newRow("Aiken: one choice over a million lines")
            << "Q?\nA. x\n" + QByteArray("A. again\n").repeated(1'000'000) + "ANSWER: A\n"
            << Format::Aiken << 1 << "A choice is longer than 100,000 characters.";
        // Each "line" is followed by an empty line, and still the million lines are read as one
        // question text.
        QTest::newRow("Aiken: a question of a million lines")
            << QByteArray("line\n\n").repeated(1'000'000) + "A. x\nANSWER: A\n"
            << Format::Aiken << 1 << "The question text is longer than 100,000 characters.";
        // The first quote opens a field; the 2,000,000 quotes after it read as 1,000,000 doubled
        // quotes inside that field, so it is still open at the end of the file.
        QTest::newRow("CSV: quotes")
            << "question,a,correct\n" + QByteArray(2'000'001, '"') << Format::Csv << 1
            << "A quoted field is not closed before the end of the file.";
        QTest::newRow("CSV: more rows than allowed")
            << "question,a,correct\n" + QByteArray("Q,x,A\n").repeated(100'001) << Format::Csv
            << 100'000 << items;
        // <quiz> and 100,000 nested <question> elements pass 64 levels early; no question is ever
        // closed, so no item is counted.
        QTest::newRow("Moodle XML: nested deep")
            << "<quiz>" + QByteArray("<question>").repeated(100'000) << Format::MoodleXml << 0
            << "The XML cannot be read here: elements are nested more than 64 levels deep. The "
               "rest of the file is not read.";
        // 3,000,000 characters, thirty times the limit; the item is still counted.
        QTest::newRow("Moodle XML: a long text")
            << "<quiz><question type=\"multichoice\"><questiontext><text>"
                + QByteArray(3'000'000, 'x')
                + "</text></questiontext><answer fraction=\"100\"><text>a</text></answer>"
                  "</question></quiz>"
            << Format::MoodleXml << 1 << "The question text is longer than 100,000 characters.";
        // Of 100,001 empty questions the limit keeps 100,000, and the first of them gives the
        // first problem, a question with no type.
        QTest::newRow("Moodle XML: many empty questions")
            << "<quiz>" + QByteArray("<question/>").repeated(100'001) + "</quiz>"
            << Format::MoodleXml << 100'000
            << "The question has no type; only multiple-choice questions (multichoice) are "
               "imported.";
        // The lambda runs at once, so the row gets the finished archive: 3000 entries and no
        // manifest, each read as an item with no choice interaction.
        QTest::newRow("QTI: many files without a manifest") << [] {
            ZipWriter zip;
            for (int i = 0; i < 3000; ++i)
                zip.add(QStringLiteral("i%1.xml").arg(i), "<assessmentItem/>");
            return zip.finish();
        }() << Format::Qti << 3000 << "The item has no choice interaction.";
    }

    void largeFiles()
    {
        QFETCH(QByteArray, file);
        QFETCH(Format, format);
        QFETCH(int, items);
        QFETCH(QString, firstProblem);
        const ReadResult r = readData(file, format);
        QCOMPARE(r.items.size(), items);
        // Checked first because first() on an empty list is not allowed.
        QVERIFY(!r.problems.isEmpty());
        QCOMPARE(r.problems.first().text, firstProblem);
        // Beyond the counts, the items that were kept must keep the rules and come back the same
        // when written again.
        QCOMPARE(brokenRule(r), QString());
    }
};

QTEST_GUILESS_MAIN(TestHostile)
#include "tst_hostile.moc"
