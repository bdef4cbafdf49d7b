// From the user set to a file and back, for every format: the same items come back (question,
// choices, correct flags, section, explanation, type), also with awkward texts; the file is
// recognised by its content. And the transfer into the user set: one transaction, all or
// nothing, the current item afterwards.
#include "ItemText.h"
#include "interchange/UserSetTransfer.h"
#include "store/AppError.h"
#include "store/Table.h"
#include "store/TableSession.h"

#include <QTemporaryDir>
#include <QTest>

using namespace Interchange;
using ItemText::item;

namespace {
const QString Password = QStringLiteral("R0und#Trip-pw1");

// Items as a user may write them in the sampler, with the characters each format treats
// specially.
QList<Item> awkwardItems()
{
    return {
        item(QStringLiteral("Port: 53 {or} 25? ~ = # \\ \"quoted\", with commas; and\nsecond "
                            "line\n\nafter a blank line"),
            { QStringLiteral("53"), QStringLiteral("25, or \"twenty-five\""),
                QStringLiteral("<b>80</b> & 443") },
            QStringLiteral("A"), false, 4,
            QStringLiteral("DNS listens on 53.\nTCP for zone transfers: ####, //, ::")),
        item(QStringLiteral("Which two are tags: <p> or &amp;?"),
            { QStringLiteral("%50% off"), QStringLiteral("=equals"), QStringLiteral("~tilde"),
                QStringLiteral("#hash") },
            QStringLiteral("BD"), true, 6, QString()),
        item(QStringLiteral("[html] is only text here; one right answer, multiple response"),
            { QStringLiteral("yes"), QStringLiteral("no") }, QStringLiteral("A"), true, 1,
            QStringLiteral("Checked with check boxes.")),
        item(QString::fromUtf8("Ünïcödé – “quotes” 🙂 and עברית?"),
            { QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c"), QStringLiteral("d"),
                QStringLiteral("e"), QStringLiteral("f") },
            QStringLiteral("ABCDEF"), true, 2, QString::fromUtf8("Alle — all six.")),
        item(QStringLiteral("::A title-like start, $CATEGORY: inside"), { QStringLiteral("only") },
            QStringLiteral("A"), false, 3, QString()),
        item(QStringLiteral("Spaces  that   matter\tand a tab"), { QStringLiteral("x  y") },
            QStringLiteral("A"), false, 5, QStringLiteral("  kept  inside  ")),
        item(QString(5000, u'x') + QStringLiteral("?"),
            { QString(3000, u'y'), QStringLiteral("z") }, QStringLiteral("B"), false, 5,
            QString(8000, u'w')),
    };
}

// What Aiken keeps of an item: the question, the choices and the flags, with the type the flags
// give, and the section the import gives.
Item asAiken(Item i, int defaultSection)
{
    i.explanation.clear();
    i.section = defaultSection;
    i.multiple = i.correct.count(true) > 1;
    return i;
}
} // namespace

class TestRoundTrip : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;
    TableSession m_session;
    int m_tables = 0;

    // A new empty user set of its own, open.
    std::unique_ptr<Table> newTable()
    {
        const QString path = m_dir.filePath(QStringLiteral("set%1.DAT").arg(++m_tables));
        Table::createFile(path, Password);
        auto t = std::make_unique<Table>();
        t->setSession(&m_session);
        t->setTableName(path);
        t->open();
        return t;
    }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        m_session.addPassword(Password);
    }

    void roundTrip_data()
    {
        QTest::addColumn<Format>("format");
        QTest::newRow("CSV") << Format::Csv;
        QTest::newRow("GIFT") << Format::Gift;
        QTest::newRow("Moodle XML") << Format::MoodleXml;
        QTest::newRow("QTI 2.1") << Format::Qti;
        QTest::newRow("Aiken") << Format::Aiken;
    }

    void roundTrip()
    {
        QFETCH(Format, format);
        const QList<Item> items = awkwardItems();
        auto first = newTable();
        appendToUserSet(*first, items, 1);
        // An item the sampler stored without a section, and one with an empty choice between
        // others: the file gets the choices that exist.
        first->append();
        first->setValue(QStringLiteral("Q_TEXT"), QStringLiteral("No section, a gap?"));
        first->setValue(QStringLiteral("Q1"), QStringLiteral("one"));
        first->setValue(QStringLiteral("Q3"), QStringLiteral("three"));
        first->setValue(QStringLiteral("A3"), true);
        first->post();
        const QList<Item> stored = readUserSet(*first);
        QCOMPARE(stored.size(), items.size() + 1);
        QCOMPARE(ItemText::describe(stored.last()),
            QStringLiteral("No section, a gap? | one / three | B | single | s0 | "));

        const QByteArray file = writeData(stored, format);
        const ReadResult back = readData(file); // recognised by its content
        QCOMPARE(back.format, format);
        QCOMPARE(ItemText::problems(back), QStringList());
        QCOMPARE(back.acceptedCount(), stored.size());

        auto second = newTable();
        const AppendOutcome outcome = appendToUserSet(*second, back.acceptedItems(), 2);
        QCOMPARE(outcome.written, stored.size());
        QList<Item> expected;
        for (Item i : stored) {
            if (!i.section)
                i.section = 2;
            expected << (format == Format::Aiken ? asAiken(i, 2) : i);
        }
        QCOMPARE(ItemText::describe(readUserSet(*second)), ItemText::describe(expected));
    }

    // One transaction: what a failure or a stop leaves behind is the set as it was, with the
    // record that was current current again.
    void allOrNothing()
    {
        auto t = newTable();
        appendToUserSet(*t, awkwardItems().mid(0, 3), 1);
        t->setRecNo(2);
        const QList<Item> before = readUserSet(*t);
        int dataChanges = 0;
        connect(t.get(), &Table::dataChanged, this, [&] { ++dataChanges; });

        const AppendOutcome stopped
            = appendToUserSet(*t, awkwardItems(), 1, [](int written) { return written < 4; });
        QVERIFY(stopped.cancelled);
        QCOMPARE(stopped.written, 0);
        QCOMPARE(ItemText::describe(readUserSet(*t)), ItemText::describe(before));
        QCOMPARE(t->recNo(), 2);

        bool thrown = false;
        try {
            appendToUserSet(*t, awkwardItems(), 1, [](int written) -> bool {
                if (written == 5)
                    throw AppError(QStringLiteral("disk full"));
                return true;
            });
        } catch (const AppError& e) {
            thrown = e.text() == QStringLiteral("disk full");
        }
        QVERIFY(thrown);
        QCOMPARE(ItemText::describe(readUserSet(*t)), ItemText::describe(before));
        QCOMPARE(t->recNo(), 2);
        QCOMPARE(t->state(), Table::Browse);

        // Written: the first new item is current, and the display was told once it was.
        dataChanges = 0;
        const AppendOutcome done = appendToUserSet(*t, awkwardItems().mid(3, 2), 6);
        QCOMPARE(done.written, 2);
        QCOMPARE(t->recordCount(), 5);
        QCOMPARE(t->asInteger(QStringLiteral("Q_ID")), done.firstId);
        QCOMPARE(t->recNo(), 4);
        QCOMPARE(dataChanges, 1);
    }

    // A pending change of the current item is stored first, as moving away would store it.
    void pendingChangeIsStored()
    {
        auto t = newTable();
        appendToUserSet(*t, awkwardItems().mid(0, 2), 1);
        t->first();
        t->edit();
        t->setValue(QStringLiteral("Q_EXPL"), QStringLiteral("Typed, not saved."));
        const QList<Item> read = readUserSet(*t);
        QCOMPARE(t->state(), Table::Browse);
        QCOMPARE(read[0].explanation, QStringLiteral("Typed, not saved."));

        t->append();
        bool refused = false;
        try {
            appendToUserSet(*t, awkwardItems(), 1);
        } catch (const AppError&) {
            refused = true;
        }
        QVERIFY(refused);
        QCOMPARE(t->state(), Table::Insert);
        t->cancel();
        QCOMPARE(t->recordCount(), 2);
    }

    void detection_data()
    {
        QTest::addColumn<QString>("sample");
        QTest::addColumn<Format>("format");
        QTest::newRow("Aiken") << "aiken.txt" << Format::Aiken;
        QTest::newRow("GIFT") << "gift.gift" << Format::Gift;
        QTest::newRow("Moodle XML") << "moodle.xml" << Format::MoodleXml;
        QTest::newRow("CSV") << "questions.csv" << Format::Csv;
        QTest::newRow("CSV with semicolons") << "semicolons.csv" << Format::Csv;
        QTest::newRow("QTI item") << "qti-item.xml" << Format::Qti;
        QTest::newRow("QTI package") << "qti-package.zip" << Format::Qti;
    }

    void detection()
    {
        QFETCH(QString, sample);
        QFETCH(Format, format);
        QCOMPARE(detectFormat(ItemText::sample(sample)), format);
    }

    void detectionOfOthers_data()
    {
        QTest::addColumn<QByteArray>("file");
        QTest::addColumn<Format>("format");
        QTest::newRow("empty") << QByteArray() << Format::Unknown;
        QTest::newRow("prose") << QByteArray("Dear reader,\nthis is a letter.\n")
                               << Format::Unknown;
        QTest::newRow("other XML")
            << QByteArray("<?xml version=\"1.0\"?><html/>") << Format::Unknown;
        QTest::newRow("broken XML") << QByteArray("<quiz") << Format::Unknown;
        QTest::newRow("UTF-16 GIFT")
            << QByteArray("\xff\xfeQ\0{\0=\0a\0 \0~\0b\0}\0", 18) << Format::Gift;
        QTest::newRow("GIFT with an ANSWER line")
            << QByteArray("ANSWER: Q{=a ~b}\n\nR{=a ~b}\n") << Format::Gift;
    }

    void detectionOfOthers()
    {
        QFETCH(QByteArray, file);
        QFETCH(Format, format);
        QCOMPARE(detectFormat(file), format);
    }
};

QTEST_GUILESS_MAIN(TestRoundTrip)
#include "tst_roundtrip.moc"
