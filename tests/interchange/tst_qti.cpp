// The QTI 2.1 reader and writer and the ZIP archive under them: the hand-written item and
// content package (a ZIP made by the zip program), packages without a manifest, items that
// cannot be taken, damaged and hostile archives, and the package the writer makes.
#include "ItemText.h"
#include "interchange/QtiFormat.h"
#include "interchange/ZipArchive.h"

#include <QDir>
#include <QDirIterator>
#include <QTest>

using namespace Interchange;
using ItemText::item;

namespace {
// Hands the bytes to ItemText::read with readQti as the reader, so each test that uses it reaches
// the QTI reader even when the content would not be recognised as QTI.
ReadResult read(const QByteArray& file)
{
    return ItemText::read(readQti, file);
}

// The hand-written package folder, packed by our own writer.
QByteArray packFolder(const QStringList& leaveOut = {})
{
    ZipWriter zip;
    const QDir root(ItemText::samplePath(QStringLiteral("qti-package")));
    // Walks every file in every subfolder of the sample folder.
    QDirIterator it(root.path(), QDir::Files, QDirIterator::Subdirectories);
    QStringList names;
    while (it.hasNext())
        names << root.relativeFilePath(it.next());
    // The names are sorted so the archive order does not depend on the order the directory
    // iterator finds them in; packageWithoutManifest expects items/fill.xml before items/install
    // steps.xml because of this order.
    names.sort();
    for (const QString& name : std::as_const(names)) {
        // leaveOut holds paths relative to the folder root, such as imsmanifest.xml, and those
        // files are not packed.
        if (leaveOut.contains(name))
            continue;
        QFile f(root.filePath(name));
        // A file that cannot be opened is left out of the archive without any message.
        if (f.open(QIODevice::ReadOnly))
            zip.add(name, f.readAll());
    }
    return zip.finish();
}

// Builds a one-line QTI 2.1 assessmentItem with identifier x. The default declaration declares
// response R as a single identifier whose correct value is a, which matches the responseIdentifier
// and first choice of Choices. Passing an empty string as the declarations leaves the response
// undeclared.
QByteArray item(const QByteArray& body,
    const QByteArray& declarations
    = "<responseDeclaration identifier=\"R\" cardinality=\"single\" baseType=\"identifier\">"
      "<correctResponse><value>a</value></correctResponse></responseDeclaration>")
{
    return "<assessmentItem xmlns=\"http://www.imsglobal.org/xsd/imsqti_v2p1\" identifier=\"x\">"
        + declarations + "<itemBody>" + body + "</itemBody></assessmentItem>";
}

// One interaction for response R with at most one choice, the prompt "Q?" and choices a (text x)
// and b (text y); a maps to letter A and b to B in the item descriptions.
const QByteArray Choices = "<choiceInteraction responseIdentifier=\"R\" maxChoices=\"1\">"
                           "<prompt>Q?</prompt><simpleChoice identifier=\"a\">x</simpleChoice>"
                           "<simpleChoice identifier=\"b\">y</simpleChoice></choiceInteraction>";

// Reads four bytes at offset at as an unsigned little-endian number, the byte order of ZIP
// headers. For example, the bytes 01 02 00 00 give 0x0201 = 513. The uchar casts keep bytes of
// 0x80 and above from being sign-extended.
quint32 le32(const QByteArray& d, qsizetype at)
{
    return quint32(uchar(d[at])) | quint32(uchar(d[at + 1])) << 8 | quint32(uchar(d[at + 2])) << 16
        | quint32(uchar(d[at + 3])) << 24;
}

// The inverse of le32: writes v low byte first into d[at] to d[at + 3], which must already exist.
void setLe32(QByteArray& d, qsizetype at, quint32 v)
{
    for (int i = 0; i < 4; ++i)
        d[at + i] = char((v >> (8 * i)) & 0xFF);
}
} // namespace

class TestQti : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void singleItemFile()
    {
        const ReadResult r = readData(ItemText::sample(QStringLiteral("qti-item.xml")));
        // readData must recognise a single item file as QTI by its content.
        QCOMPARE(r.format, Format::Qti);
        QCOMPARE(ItemText::describe(r.acceptedItems()),
            ItemText::describe(QList<Item> {
                item(QStringLiteral("You keep daily, weekly and monthly backups.\nWhat is this "
                                    "rotation called?"),
                    { QStringLiteral("Round robin"),
                        QString::fromUtf8("Grandfather\u2011father\u2011son"),
                        QStringLiteral("Tower of Hanoi & more") },
                    QStringLiteral("B"), false, 0,
                    QStringLiteral("Three generations of backups:\nson (daily), father (weekly), "
                                   "grandfather (monthly).")),
            }));
        QVERIFY(r.problems.isEmpty());
        QCOMPARE(r.items[0].line, 6);
    }

    void package_data()
    {
        QTest::addColumn<QByteArray>("file");
        // Both rows must give the same items and problems, so the reader must accept an archive
        // from the zip program as well as one from ZipWriter.
        QTest::newRow("made by zip") << ItemText::sample(QStringLiteral("qti-package.zip"));
        QTest::newRow("made by the writer") << packFolder();
    }

    void package()
    {
        QFETCH(QByteArray, file);
        const ReadResult r = readData(file);
        QCOMPARE(r.format, Format::Qti);
        QCOMPARE(ItemText::describe(r.acceptedItems()),
            ItemText::describe(QList<Item> {
                item(QStringLiteral("A server is slow.\nWhich two counters do you look at first?"),
                    { QStringLiteral("Processor time"), QStringLiteral("Disk queue length"),
                        QStringLiteral("Fan speed") },
                    QStringLiteral("AB"), true, 5,
                    QStringLiteral("Processor and disk are the usual bottlenecks.")),
                item(QStringLiteral("What comes first when a server is installed?"),
                    { QStringLiteral("Check the hardware against the compatibility list"),
                        QStringLiteral("Install the applications") },
                    QStringLiteral("A"), false, 2),
            }));
        QCOMPARE(ItemText::problems(r),
            QStringList({
                QStringLiteral("items/fill.xml L3 #3 left out: The item has no choice "
                               "interaction, only other kinds of interaction."),
                QStringLiteral("items/missing.xml L0 #0 file: The package lists "
                               "items/missing.xml, but does not hold it."),
            }));
        // where keeps the path inside the archive as it is, including the space in the file name.
        QCOMPARE(r.items[1].where, QStringLiteral("items/install steps.xml"));
    }

    // Without a manifest, every XML file that is an item counts, in the order of the names.
    void packageWithoutManifest()
    {
        const ReadResult r = read(packFolder({ QStringLiteral("imsmanifest.xml") }));
        // Three items are found but only two are accepted: items/fill.xml is counted in items and
        // rejected.
        QCOMPARE(r.acceptedCount(), 2);
        QCOMPARE(r.items.size(), 3);
        QCOMPARE(r.items[0].where, QStringLiteral("items/fill.xml"));
        QCOMPARE(r.items[1].where, QStringLiteral("items/install steps.xml"));
        QCOMPARE(r.items[1].item.section, 0); // no test names the sections now
        // The one problem is the left-out fill.xml; with no manifest, nothing lists
        // items/missing.xml, so its absence is not reported.
        QCOMPARE(r.problems.size(), 1);
    }

    void items_data()
    {
        QTest::addColumn<QByteArray>("file");
        QTest::addColumn<QStringList>("items");
        QTest::addColumn<QStringList>("problems");
        // A description reads question | choices joined by " / " | correct letters | single or
        // multiple | section | explanation; this item has section 0 and no explanation.
        QTest::newRow("prompt only")
            << item(Choices) << QStringList { "Q? | x / y | A | single | s0 | " } << QStringList();
        // Without a cardinality attribute, maxChoices="2" makes the item multiple, and the correct
        // value b becomes B.
        QTest::newRow("cardinality missing, maxChoices decides")
            << item(QByteArray(Choices).replace("maxChoices=\"1\"", "maxChoices=\"2\""),
                   "<responseDeclaration identifier=\"R\"><correctResponse><value>b</value>"
                   "</correctResponse></responseDeclaration>")
            << QStringList { "Q? | x / y | B | multiple | s0 | " } << QStringList();
        QTest::newRow("two choice interactions") << item(Choices + Choices) << QStringList()
                                                 << QStringList { "L1 #1 left out: The item has "
                                                                  "2 choice interactions; only "
                                                                  "items with one are imported." };
        QTest::newRow("response not declared")
            << item(Choices, "") << QStringList()
            << QStringList { "L1 #1 left out: The item declares no response \"R\", so its correct "
                             "choices are not known." };
        // The unknown value zz only adds a note, and the item is still accepted with A correct.
        QTest::newRow("a correct value that is no choice")
            << item(Choices,
                   "<responseDeclaration identifier=\"R\" cardinality=\"multiple\">"
                   "<correctResponse><value>a</value><value>zz</value></correctResponse>"
                   "</responseDeclaration>")
            << QStringList { "Q? | x / y | A | multiple | s0 | " }
            << QStringList { "L1 #1 note: The correct response names \"zz\", which is none of "
                             "the item's choices." };
        // File-level problems carry item number 0.
        QTest::newRow("a test file alone")
            << QByteArray("<assessmentTest identifier=\"t\"/>") << QStringList()
            << QStringList { "L1 #0 file: The file is a QTI test that refers to items in other "
                             "files: import the whole content package (.zip) instead." };
        QTest::newRow("some other XML") << QByteArray("<html><body/></html>") << QStringList()
                                        << QStringList { "L1 #0 file: The file is not a QTI "
                                                         "item: its first element is <html>." };
    }

    void items()
    {
        QFETCH(QByteArray, file);
        QFETCH(QStringList, items);
        QFETCH(QStringList, problems);
        // read goes straight to readQti, so even the HTML row reaches the QTI reader, which
        // reports its first element.
        const ReadResult r = read(file);
        QCOMPARE(ItemText::describe(r.acceptedItems()), items);
        QCOMPARE(ItemText::problems(r), problems);
    }

    void damagedArchives_data()
    {
        QTest::addColumn<QByteArray>("file");
        QTest::addColumn<QString>("problem");
        ZipWriter one;
        one.add(QStringLiteral("items/a.xml"), item(Choices));
        const QByteArray good = one.finish();
        // directory is the offset of the first central directory entry, found by its PK\1\2
        // signature; all the field offsets below count from it.
        const qsizetype directory = good.indexOf("PK\x01\x02");
        QVERIFY(directory > 0);

        // Half the archive loses the central directory and the end record that point to the
        // entries.
        QTest::newRow("cut short") << good.left(good.size() / 2)
                                   << "The package cannot be read: its table of contents is "
                                      "missing.";
        // Only a local header signature, four bytes, too few for any ZIP structure.
        QTest::newRow("too short") << QByteArray("PK\x03\x04")
                                   << "The package cannot be read: it is too short to be a ZIP "
                                      "file.";
        QByteArray crc = good;
        // Offset 16 of a central directory entry holds the CRC-32; flipping its lowest bit makes
        // the stored checksum differ from the data.
        setLe32(crc, directory + 16, le32(crc, directory + 16) ^ 1);
        QTest::newRow("wrong checksum")
            << crc << "items/a.xml cannot be read from the package: its checksum does not match.";
        QByteArray method = good;
        method[directory + 10] = 12; // bzip2
        QTest::newRow("unknown method")
            << method
            << "items/a.xml cannot be read from the package: it is packed with method 12, which "
               "is not supported.";
        QByteArray encrypted = good;
        // Bit 0 of the general purpose flags at offset 8 marks an entry as encrypted.
        encrypted[directory + 8] = char(encrypted[directory + 8] | 1);
        QTest::newRow("encrypted")
            << encrypted << "items/a.xml cannot be read from the package: the file is encrypted.";
        QByteArray offset = good;
        // Offset 42 holds the offset of the entry's local header; 0x7FFFFFF0 points far past the
        // end of this small archive.
        setLe32(offset, directory + 42, 0x7FFFFFF0);
        QTest::newRow("header past the end")
            << offset
            << "items/a.xml cannot be read from the package: the file's header is "
               "damaged.";

        // A small file that unpacks to much more than it says.
        ZipWriter zeros;
        // Four megabytes of one repeated byte, which the writer packs into a small file.
        zeros.add(QStringLiteral("items/a.xml"), QByteArray(4 * 1024 * 1024, ' '));
        QByteArray bomb = zeros.finish();
        const qsizetype bombDirectory = bomb.indexOf("PK\x01\x02");
        // Offset 24 is the unpacked size, now 1000, so unpacking yields more bytes than the entry
        // declares.
        setLe32(bomb, bombDirectory + 24, 1000);
        QTest::newRow("more than it says")
            << bomb << "items/a.xml cannot be read from the package: its packed data is damaged.";
        QByteArray huge = bomb;
        // A declared size of 200 MB is over the reader's 64 MB limit, and it is refused with a
        // different message than the 1000-byte case.
        setLe32(huge, bombDirectory + 24, 200u * 1024 * 1024);
        QTest::newRow("says more than allowed")
            << huge
            << "items/a.xml cannot be read from the package: the package unpacks to more "
               "than 64 MB.";
        QByteArray zip64 = good;
        // Offset 16 of the end of central directory record holds the directory's start offset;
        // 0xFFFFFFFF there is the ZIP64 marker.
        const qsizetype end = good.lastIndexOf("PK\x05\x06");
        setLe32(zip64, end + 16, 0xFFFFFFFF);
        QTest::newRow("ZIP64") << zip64
                               << "The package cannot be read: it is a ZIP64 file, which is not "
                                  "supported.";
    }

    void damagedArchives()
    {
        QFETCH(QByteArray, file);
        QFETCH(QString, problem);
        const ReadResult r = read(file);
        // A damaged archive gives no accepted items, and only the first problem's text is
        // compared.
        QCOMPARE(r.acceptedCount(), 0);
        QVERIFY(!r.problems.isEmpty());
        QCOMPARE(r.problems.first().text, problem);
    }

    // The writer's package read back by its parts: the manifest lists the test and every item,
    // the test has one section per run of items of one section.
    void writer()
    {
        // The first two items share section 4 and the third has section 0, so the test gets two
        // sections: one titled Connectivity for section 4 and one titled Other for section 0.
        const QList<Item> items {
            item(QStringLiteral("First?\n\nSecond line <b>"),
                { QStringLiteral("x"), QStringLiteral("y") }, QStringLiteral("B"), false, 4,
                QStringLiteral("Why.")),
            item(QStringLiteral("Next?"), { QStringLiteral("x"), QStringLiteral("y") },
                QStringLiteral("AB"), true, 4),
            item(QStringLiteral("Last?"), { QStringLiteral("x") }, QStringLiteral("A"), false, 0),
        };
        const ZipReader zip(writeQti(items));
        QVERIFY(zip.isValid());
        // The manifest comes first, then the test, then one file per item numbered from 1 with
        // five digits.
        QCOMPARE(zip.names(),
            QStringList({ "imsmanifest.xml", "test.xml", "items/item00001.xml",
                "items/item00002.xml", "items/item00003.xml" }));
        QString error;
        // The result of read is dereferenced without a check, so this relies on the entry being
        // present.
        const QString test = QString::fromUtf8(*zip.read(QStringLiteral("test.xml"), &error));
        QCOMPARE(test.count(QStringLiteral("<assessmentSection ")), 2);
        QVERIFY(test.contains(QStringLiteral("title=\"Connectivity\"")));
        QVERIFY(test.contains(QStringLiteral("title=\"Other\"")));
        const QString first
            = QString::fromUtf8(*zip.read(QStringLiteral("items/item00001.xml"), &error));
        // Each newline becomes <br/>, so the blank line gives two, and < and > in the text are
        // escaped.
        QVERIFY(first.contains(QStringLiteral("<p>First?<br/><br/>Second line &lt;b&gt;</p>")));
        QVERIFY(first.contains(QStringLiteral("cardinality=\"single\"")));
        QVERIFY(first.contains(QStringLiteral("<value>B</value>")));
        // The explanation is written into the item under the identifier EXPLANATION.
        QVERIFY(first.contains(QStringLiteral("identifier=\"EXPLANATION\"")));
        const QString second
            = QString::fromUtf8(*zip.read(QStringLiteral("items/item00002.xml"), &error));
        // The multiple-response item is written with maxChoices="0", which QTI uses for no upper
        // limit.
        QVERIFY(second.contains(QStringLiteral("maxChoices=\"0\"")));
        // An item with an empty explanation gets no modalFeedback element.
        QVERIFY(!second.contains(QStringLiteral("modalFeedback")));
    }
};

// Runs the tests without a GUI application object.
QTEST_GUILESS_MAIN(TestQti)
#include "tst_qti.moc"
