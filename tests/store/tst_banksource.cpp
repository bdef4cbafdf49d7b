/*
 * Tests BankSource on files in a fresh temporary folder per test. read() takes the JSON files of a
 * source folder and an exhibits folder, and returns the items in id order with a list of problem
 * texts. Each problem text starts with the file and item it concerns. build() turns those items
 * into password-protected tables and copies exhibits into an output folder, and the tests reopen
 * the tables through Table and TableSession to check fields. The makebank tool is driven through
 * QProcess when it is built, and a last test checks the shipped bank's record invariant.
 */
#include "TestSupport.h"

#include "store/AppError.h"
#include "store/BankSource.h"
#include "store/Table.h"
#include "store/TableSession.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// One password serves build() and every TableSession that reopens the result. It is also written
// into the makebank settings file, and that tool's error output must never contain it.
const QString TestPassword = QStringLiteral("Bank#Pass-2024");

// A single-response item that passes every rule: section 3, four choices, key "b", and no
// exhibits. Text and explanation carry the id, so no two items share a stem, which the rules
// reject.
QJsonObject goodItem(int id)
{
    return QJsonObject {
        { QStringLiteral("id"), id },
        { QStringLiteral("section"), 3 },
        { QStringLiteral("type"), QStringLiteral("single") },
        { QStringLiteral("text"), QStringLiteral("Question %1?").arg(id) },
        { QStringLiteral("choices"),
            QJsonArray { QStringLiteral("first"), QStringLiteral("second"), QStringLiteral("third"),
                QStringLiteral("fourth") } },
        { QStringLiteral("correct"), QJsonArray { QStringLiteral("b") } },
        { QStringLiteral("explanation"), QStringLiteral("Because %1.").arg(id) },
        { QStringLiteral("pict1"), QString() },
        { QStringLiteral("pict2"), QString() },
    };
}

// Wraps items in the top-level object every bank file must be: {"exam": n, "items": [...]}.
QByteArray bankFile(int exam, const QJsonArray& items)
{
    return QJsonDocument(
        QJsonObject { { QStringLiteral("exam"), exam }, { QStringLiteral("items"), items } })
        .toJson();
}

// A file whose one item (id 3) is a good item with some keys replaced.
QByteArray withChanges(const QJsonObject& changes, int exam = 2)
{
    // insert() replaces existing keys and also adds new ones, which is how the "unknown key" row
    // slips in a misspelled key. The default exam is 2.
    QJsonObject item = goodItem(3);
    for (auto it = changes.begin(); it != changes.end(); ++it)
        item.insert(it.key(), it.value());
    return bankFile(exam, QJsonArray { item });
}

void writeFile(const QString& path, const QByteArray& content)
{
    // The file is closed when f leaves scope, so the content is on disk before read() or build()
    // looks at it.
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(content);
}

// The bank builder is built in its own folder of the build tree.
QString makebankPath()
{
    // The first candidate is the executable inside its own folder, the second a plain file at the
    // folder's path. An empty result makes the makebank tests skip.
    for (const char* candidate : { "/tools/makebank/makebank", "/tools/makebank" }) {
        const QString path = TestSupport::binaryDir() + QLatin1String(candidate);
        if (QFileInfo(path).isFile() && QFileInfo(path).isExecutable())
            return path;
    }
    return {};
}

} // namespace

// The bank source's rules and the build of the bank file, on files in temporary folders.
class BankSourceTest : public QObject {
    Q_OBJECT

private:
    // Made anew in init() and dropped in cleanup(), so every test starts with empty "bank" and
    // "exhibits" folders. The "bin" output folder is never created here, which lets the makebank
    // tests check that a refused run writes nothing.
    std::unique_ptr<QTemporaryDir> m_dir;
    QString src() const { return m_dir->filePath(QStringLiteral("bank")); }
    QString exhibits() const { return m_dir->filePath(QStringLiteral("exhibits")); }
    QString out() const { return m_dir->filePath(QStringLiteral("bin")); }

    // Two good questions (ids 1 and 2) of exam 1, and one exhibit picture.
    void writeGoodStart()
    {
        // Item 2 is multiple-response with keys a and c, and its stem says "(Choose two.)" to
        // match the two keys. Its exhibit in pict1 needs net.bmp to exist, which the last line
        // provides.
        QJsonObject second = goodItem(2);
        second.insert(QStringLiteral("type"), QStringLiteral("multiple"));
        second.insert(QStringLiteral("text"), QStringLiteral("Question 2? (Choose two.)"));
        second.insert(
            QStringLiteral("correct"), QJsonArray { QStringLiteral("a"), QStringLiteral("c") });
        second.insert(QStringLiteral("pict1"), QStringLiteral("net.bmp"));
        writeFile(
            src() + QStringLiteral("/a.json"), bankFile(1, QJsonArray { goodItem(1), second }));
        // These bytes are compared exactly against the copy that build() puts in the output
        // folder.
        writeFile(exhibits() + QStringLiteral("/net.bmp"), QByteArray("BM picture"));
    }

    void openTable(Table& t, TableSession& session, const QString& file)
    {
        // Tables are reopened from the output folder with the same password build() used.
        session.addPassword(TestPassword);
        t.setSession(&session);
        t.setTableName(QDir(out()).filePath(file));
        t.open();
    }

private Q_SLOTS:
    void initTestCase() { TestSupport::initTestEnvironment(); }

    void init()
    {
        m_dir = std::make_unique<QTemporaryDir>();
        QVERIFY(m_dir->isValid());
        QDir(m_dir->path()).mkdir(QStringLiteral("bank"));
        QDir(m_dir->path()).mkdir(QStringLiteral("exhibits"));
    }

    void cleanup() { m_dir.reset(); }

    void rules_data()
    {
        QTest::addColumn<QByteArray>("second");
        QTest::addColumn<QString>("problem");
        // Each row is the content of b.json, one item with id 3, read after a.json's ids 1 and 2.
        // An empty problem means read() must report nothing and return three items. Otherwise the
        // first problem must start with the text, so a row may give only the start of a long
        // message.
        QTest::newRow("good") << withChanges({}) << "";
        QTest::newRow("good, exhibit")
            << withChanges({ { QStringLiteral("pict1"), QStringLiteral("net.bmp") } }) << "";
        // Exam 0 is inside the allowed range 0 to 7.
        QTest::newRow("good, exam 0") << withChanges({}, 0) << "";
        // Six choices is the maximum, and f is the last letter a key may use.
        QTest::newRow("good, six choices") << withChanges(
            { { QStringLiteral("choices"),
                  QJsonArray { QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c"),
                      QStringLiteral("d"), QStringLiteral("e"), QStringLiteral("f") } },
                { QStringLiteral("correct"), QJsonArray { QStringLiteral("f") } } })
                                           << "";
        // With ids 1 and 2 already read, id 4 leaves a gap, and the message names 3 as the id
        // expected.
        QTest::newRow("gap in ids")
            << withChanges({ { QStringLiteral("id"), 4 } })
            << "b.json, item 4: ids must run 1, 2, 3, ... without gaps over the whole "
               "bank; 3 was expected here";
        QTest::newRow("id twice") << withChanges({ { QStringLiteral("id"), 2 } })
                                  << "b.json, item 2: ids must run 1, 2, 3";
        // A string id is not a number, so the item is named by its 1-based position in its file
        // instead of by id.
        QTest::newRow("id not a number")
            << withChanges({ { QStringLiteral("id"), QStringLiteral("3") } })
            << "b.json, item at position 1: id must be a whole number";
        QTest::newRow("exam 8") << withChanges({}, 8)
                                << "b.json: exam must be a whole number from 0 to 7";
        QTest::newRow("exam -1") << withChanges({}, -1)
                                 << "b.json: exam must be a whole number from 0 to 7";
        QTest::newRow("section 0") << withChanges({ { QStringLiteral("section"), 0 } })
                                   << "b.json, item 3: section must be a whole number from 1 to 6";
        QTest::newRow("section 7") << withChanges({ { QStringLiteral("section"), 7 } })
                                   << "b.json, item 3: section must be a whole number from 1 to 6";
        // A section given as text fails the same rule as an out-of-range number. Only the start of
        // the message is compared.
        QTest::newRow("section text")
            << withChanges({ { QStringLiteral("section"), QStringLiteral("2") } })
            << "b.json, item 3: section must be";
        QTest::newRow("no correct letter")
            << withChanges({ { QStringLiteral("correct"), QJsonArray {} } })
            << "b.json, item 3: at least one correct letter is needed";
        // Key b points at a choice of one space, which counts as no choice text.
        QTest::newRow("correct choice empty")
            << withChanges({ { QStringLiteral("choices"),
                   QJsonArray { QStringLiteral("x"), QStringLiteral(" "), QStringLiteral("z") } } })
            << "b.json, item 3: correct letter b has no choice text";
        // With four choices, key e points past the end. That is a different message from a letter
        // outside a to f.
        QTest::newRow("correct choice missing")
            << withChanges({ { QStringLiteral("correct"), QJsonArray { QStringLiteral("e") } } })
            << "b.json, item 3: correct letter e has no choice text";
        QTest::newRow("letter g") << withChanges(
            { { QStringLiteral("correct"), QJsonArray { QStringLiteral("g") } } })
                                  << "b.json, item 3: correct letter \"g\" is not one of a to f";
        QTest::newRow("single with two")
            << withChanges({ { QStringLiteral("correct"),
                   QJsonArray { QStringLiteral("a"), QStringLiteral("b") } } })
            << "b.json, item 3: a single-response item needs exactly one correct letter (it has 2)";
        QTest::newRow("unknown type")
            << withChanges({ { QStringLiteral("type"), QStringLiteral("both") } })
            << "b.json, item 3: type must be \"single\" or \"multiple\"";
        QTest::newRow("no text") << withChanges(
            { { QStringLiteral("text"), QStringLiteral("  ") } })
                                 << "b.json, item 3: the question text is missing";
        QTest::newRow("no explanation")
            << withChanges({ { QStringLiteral("explanation"), QString() } })
            << "b.json, item 3: the explanation is missing";
        QTest::newRow("seven choices") << withChanges({ { QStringLiteral("choices"),
            QJsonArray { QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c"),
                QStringLiteral("d"), QStringLiteral("e"), QStringLiteral("f"),
                QStringLiteral("g") } } })
                                       << "b.json, item 3: there are 7 choices; at most 6";
        QTest::newRow("exhibit missing")
            << withChanges({ { QStringLiteral("pict1"), QStringLiteral("nope.bmp") } })
            << "b.json, item 3: exhibit file nope.bmp is not in";
        QTest::newRow("exhibit path")
            << withChanges({ { QStringLiteral("pict2"), QStringLiteral("../bank/a.json") } })
            << "b.json, item 3: exhibit ../bank/a.json must be a bare file name";
        QTest::newRow("unknown key")
            << withChanges({ { QStringLiteral("explaination"), QStringLiteral("x") } })
            << "b.json, item 3: unknown key \"explaination\"";
        QTest::newRow("three choices") << withChanges({ { QStringLiteral("choices"),
            QJsonArray { QStringLiteral("x"), QStringLiteral("y"), QStringLiteral("z") } } })
                                       << "b.json, item 3: there are 3 choices; at least 4";
        // The empty string does not count as a choice, so four places with one empty give 3, below
        // the minimum of 4.
        QTest::newRow("four places, one empty") << withChanges({ { QStringLiteral("choices"),
            QJsonArray { QStringLiteral("w"), QStringLiteral("x"), QString(),
                QStringLiteral("z") } } }) << "b.json, item 3: there are 3 choices; at least 4";
        // Builds a multiple-response item from a stem and its keys, so the rows below test how the
        // stem's "choose" count must agree with the keys.
        const auto multiple = [](const QString& text, const QJsonArray& keys) {
            return withChanges({ { QStringLiteral("type"), QStringLiteral("multiple") },
                { QStringLiteral("text"), text }, { QStringLiteral("correct"), keys } });
        };
        const QJsonArray ab { QStringLiteral("a"), QStringLiteral("b") };
        const QJsonArray abc { QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c") };
        QTest::newRow("good, choose two")
            << multiple(QStringLiteral("Which? (Choose two.)"), ab) << "";
        // Lower-case "choose" followed by a digit is accepted just like "Choose two".
        QTest::newRow("good, choose 3")
            << multiple(QStringLiteral("Which? (choose 3.)"), abc) << "";
        QTest::newRow("multiple without count")
            << multiple(QStringLiteral("Which? (Choose all that apply.)"), ab)
            << "b.json, item 3: a multiple-response stem must say how many to choose";
        QTest::newRow("multiple, no choose at all") << multiple(QStringLiteral("Which ones?"),
            ab) << "b.json, item 3: a multiple-response stem must say how many to choose";
        // The count in the stem must equal the number of keys: two asked, three keyed is refused.
        QTest::newRow("choose two, three keyed") << multiple(QStringLiteral("Which? (Choose two.)"),
            abc) << "b.json, item 3: the stem asks to choose 2, but 3 choices are keyed";
        QTest::newRow("single asks for two")
            << withChanges({ { QStringLiteral("text"), QStringLiteral("Which? (Choose two.)") } })
            << "b.json, item 3: a single-response stem must not ask to choose several";
        // pict2 on its own is refused, but both pictures together are allowed.
        QTest::newRow("exhibit only in pict2")
            << withChanges({ { QStringLiteral("pict2"), QStringLiteral("net.bmp") } })
            << "b.json, item 3: a single exhibit belongs in pict1";
        QTest::newRow("good, two exhibits")
            << withChanges({ { QStringLiteral("pict1"), QStringLiteral("net.bmp") },
                   { QStringLiteral("pict2"), QStringLiteral("net.bmp") } })
            << "";
        // The stem comparison ignores case, outer spaces and repeated inner spaces. "  question
        // 1? " therefore matches a.json's "Question 1?".
        QTest::newRow("same stem as item 1")
            << withChanges({ { QStringLiteral("text"), QStringLiteral("  question   1? ") } })
            << "b.json, item 3: the same question text as a.json, item 1";
        // File-level problems carry only the file name, with no item part.
        QTest::newRow("not JSON") << QByteArray("{ \"exam\": 1, \"items\": [ { \"id\": 3, } ")
                                  << "b.json: not valid JSON";
        QTest::newRow("items not a list")
            << QByteArray("{ \"exam\": 1, \"items\": 3 }") << "b.json: items must be a list";
        QTest::newRow("not an object")
            << QByteArray("[1, 2]") << "b.json: the file must hold one object";
    }
    void rules()
    {
        QFETCH(QByteArray, second);
        QFETCH(QString, problem);
        writeGoodStart();
        writeFile(src() + QStringLiteral("/b.json"), second);
        const BankSource::Result result = BankSource::read(src(), exhibits());
        if (problem.isEmpty()) {
            QVERIFY2(
                result.problems.isEmpty(), qPrintable(result.problems.join(QLatin1Char('\n'))));
            QCOMPARE(result.items.size(), 3);
            // Id 3 is the third item in id order, and it keeps the name of the file it came from.
            QCOMPARE(result.items.at(2).file, QStringLiteral("b.json"));
        } else {
            // Only the first problem is checked. Rows that break one rule may still trigger later
            // ones.
            QVERIFY2(!result.problems.isEmpty() && result.problems.constFirst().startsWith(problem),
                qPrintable(result.problems.join(QLatin1Char('\n'))));
        }
    }

    // The files may spread the ids in any way; the items come out, and are built, in id order.
    void itemsComeOutInIdOrder()
    {
        // The ids are spread over two files out of order: exam-a holds 1 and 4, exam-b holds 2 and
        // 3. A .txt file sits in the folder and must not add a problem.
        writeFile(src() + QStringLiteral("/exam-a.json"),
            bankFile(1, QJsonArray { goodItem(1), goodItem(4) }));
        writeFile(src() + QStringLiteral("/exam-b.json"),
            bankFile(2, QJsonArray { goodItem(2), goodItem(3) }));
        writeFile(src() + QStringLiteral("/notes.txt"), QByteArray("not part of the bank"));
        BankSource::Result result = BankSource::read(src(), exhibits());
        QVERIFY2(result.problems.isEmpty(), qPrintable(result.problems.join(QLatin1Char('\n'))));
        QCOMPARE(result.items.size(), 4);
        for (int i = 0; i < 4; ++i)
            QCOMPARE(result.items.at(i).id, i + 1);
        // Each item takes the exam number of its own file: item 2 comes from exam-b, item 4 from
        // exam-a.
        QCOMPARE(result.items.at(1).exam, 2);
        QCOMPARE(result.items.at(3).exam, 1);

        BankSource::build(result.items, exhibits(), out(), TestPassword);
        TableSession session;
        Table bank;
        openTable(bank, session, QStringLiteral("korvane.DAT"));
        // findKey looks up the record for id 4 in the built table, and the checks then read that
        // record's text and exam.
        QVERIFY(bank.findKey(4));
        QCOMPARE(bank.asString(QStringLiteral("Q_TEXT")), QStringLiteral("Question 4?"));
        QCOMPARE(bank.asInteger(QStringLiteral("Q_EXAM_N")), qint64(1));
    }

    // Each practice exam needs enough items in every section, when the build asks for it.
    void sectionMinimum()
    {
        QJsonArray items;
        int id = 1;
        // Twelve items, two in each of sections 1 to 6, all in exam 1.
        for (int section = 1; section <= 6; ++section) {
            for (int k = 0; k < 2; ++k) {
                QJsonObject item = goodItem(id++);
                item.insert(QStringLiteral("section"), section);
                items.append(item);
            }
        }
        writeFile(src() + QStringLiteral("/exam-a.json"), bankFile(1, items));
        // Without minPerSection no section counts are checked, so this bank has no problems.
        QVERIFY(BankSource::read(src(), exhibits()).problems.isEmpty());
        const BankSource::Result result
            = BankSource::read(src(), exhibits(), { .minPerSection = 2 });
        // Exam 1 is complete; exams 2 to 7 have nothing in any section.
        QCOMPARE(result.problems.size(), 36);
        // Problems for an exam with no items at all are headed "the bank:", and section 1 is named
        // Planning.
        QVERIFY2(result.problems.constFirst().startsWith(
                     QLatin1String("the bank: exam 2 has 0 items in section 1 (Planning); at least "
                                   "2 are needed")),
            qPrintable(result.problems.constFirst()));
        // Index 11 is the last item, id 12, in section 6. That leaves one item there, and this
        // problem is headed by the file the exam's items come from.
        items.removeAt(11);
        writeFile(src() + QStringLiteral("/exam-a.json"), bankFile(1, items));
        const QStringList problems
            = BankSource::read(src(), exhibits(), { .minPerSection = 2 }).problems;
        QVERIFY(problems.contains(QStringLiteral("exam-a.json: exam 1 has 1 items in section 6 "
                                                 "(Troubleshooting); at least 2 are needed")));
    }

    void missingSourceFolderIsAProblem()
    {
        // A missing source folder gives exactly one problem, not one per expected file.
        const BankSource::Result result
            = BankSource::read(m_dir->filePath(QStringLiteral("nothing")), exhibits());
        QCOMPARE(result.problems.size(), 1);
        QVERIFY(result.problems.constFirst().contains(QLatin1String("does not exist")));
    }

    void buildWritesTheBankAndTheEmptyTables()
    {
        writeGoodStart();
        // b.json uses exam 0 and the same exhibit as item 2, so the picture is shared by two
        // items.
        writeFile(src() + QStringLiteral("/b.json"),
            withChanges({ { QStringLiteral("pict1"), QStringLiteral("net.bmp") } }, 0));
        const BankSource::Result result = BankSource::read(src(), exhibits());
        QVERIFY(result.problems.isEmpty());
        BankSource::build(result.items, exhibits(), out(), TestPassword);

        QVERIFY(QFileInfo::exists(QDir(out()).filePath(QStringLiteral("ces.DAT"))));
        QVERIFY(QFileInfo::exists(QDir(out()).filePath(QStringLiteral("korvaneusr.DAT"))));
        // The output folder holds exactly three tables and the copied exhibit. No other file, such
        // as a temporary one, may remain.
        QCOMPARE(QDir(out()).entryList(QDir::Files, QDir::Name),
            QStringList({ QStringLiteral("ces.DAT"), QStringLiteral("korvane.DAT"),
                QStringLiteral("korvaneusr.DAT"), QStringLiteral("net.bmp") }));
        QFile picture(QDir(out()).filePath(QStringLiteral("net.bmp")));
        QVERIFY(picture.open(QIODevice::ReadOnly));
        QCOMPARE(picture.readAll(), QByteArray("BM picture"));

        TableSession session;
        Table bank;
        openTable(bank, session, QStringLiteral("korvane.DAT"));
        QCOMPARE(bank.recordCount(), 3);
        for (int n = 1; n <= 3; ++n) {
            bank.setRecNo(n);
            QCOMPARE(bank.asInteger(QStringLiteral("Q_ID")), n); // record number equals Q_ID
            QVERIFY(bank.asString(QStringLiteral("Q_TEXT"))
                        .startsWith(QStringLiteral("Question %1?").arg(n)));
            QCOMPARE(bank.asString(QStringLiteral("Q_EXPL")), QStringLiteral("Because %1.").arg(n));
            QCOMPARE(bank.asInteger(QStringLiteral("Q_SECT")), 3);
            // Q1 to Q5 hold the choice texts in order. With four choices Q5 stays empty and its
            // flag A5 stays false.
            QCOMPARE(bank.asString(QStringLiteral("Q1")), QStringLiteral("first"));
            QCOMPARE(bank.asString(QStringLiteral("Q3")), QStringLiteral("third"));
            QCOMPARE(bank.asString(QStringLiteral("Q4")), QStringLiteral("fourth"));
            QCOMPARE(bank.asString(QStringLiteral("Q5")), QString());
            QVERIFY(!bank.asBoolean(QStringLiteral("A5")));
            QCOMPARE(bank.asString(QStringLiteral("Q_SIM")), QString());
            QCOMPARE(bank.asString(QStringLiteral("U_MEMO")), QString());
            QCOMPARE(bank.asInteger(QStringLiteral("Q_OR_NUMBER")), 0);
        }
        bank.setRecNo(1);
        QCOMPARE(bank.asInteger(QStringLiteral("Q_EXAM_N")), 1);
        // Q_TYPE is false for single and true for multiple. A1 to A5 mark the keyed letters: item
        // 1 keys b, so only A2 is set; item 2 keys a and c.
        QVERIFY(!bank.asBoolean(QStringLiteral("Q_TYPE")));
        QVERIFY(!bank.asBoolean(QStringLiteral("A1")));
        QVERIFY(bank.asBoolean(QStringLiteral("A2")));
        QVERIFY(!bank.asBoolean(QStringLiteral("A3")));
        bank.setRecNo(2);
        QVERIFY(bank.asBoolean(QStringLiteral("Q_TYPE")));
        QVERIFY(bank.asBoolean(QStringLiteral("A1")));
        QVERIFY(!bank.asBoolean(QStringLiteral("A2")));
        QVERIFY(bank.asBoolean(QStringLiteral("A3")));
        QCOMPARE(bank.asString(QStringLiteral("PICT1")), QStringLiteral("net.bmp"));
        QCOMPARE(bank.asString(QStringLiteral("PICT2")), QString());
        bank.setRecNo(3);
        // Exam 0 is stored as 0, not replaced by a default.
        QCOMPARE(bank.asInteger(QStringLiteral("Q_EXAM_N")), 0);
        QCOMPARE(bank.asString(QStringLiteral("PICT1")), QStringLiteral("net.bmp"));

        Table ces;
        openTable(ces, session, QStringLiteral("ces.DAT"));
        // ces.DAT is written but holds no records.
        QVERIFY(ces.isEmpty());
    }

    void rebuildKeepsTheUsersTables()
    {
        writeGoodStart();
        BankSource::build(
            BankSource::read(src(), exhibits()).items, exhibits(), out(), TestPassword);
        {
            TableSession session;
            Table user;
            openTable(user, session, QStringLiteral("korvaneusr.DAT"));
            user.append();
            user.setValue(QStringLiteral("Q_TEXT"), QStringLiteral("My own question"));
            user.post();
        }
        // Adding item 3 and building again replaces the bank but must leave the user table as it
        // was.
        writeFile(src() + QStringLiteral("/b.json"), withChanges({}));
        BankSource::build(
            BankSource::read(src(), exhibits()).items, exhibits(), out(), TestPassword);

        TableSession session;
        Table user;
        openTable(user, session, QStringLiteral("korvaneusr.DAT"));
        QCOMPARE(user.recordCount(), 1);
        QCOMPARE(user.asString(QStringLiteral("Q_TEXT")), QStringLiteral("My own question"));
        Table bank;
        openTable(bank, session, QStringLiteral("korvane.DAT"));
        QCOMPARE(bank.recordCount(), 3);
        // No file with the ".building" suffix may be left in the output folder after a build.
        QVERIFY(!QFileInfo::exists(QDir(out()).filePath(QStringLiteral("korvane.DAT.building"))));
    }

    void failedBuildLeavesTheOldBank()
    {
        writeGoodStart();
        BankSource::build(
            BankSource::read(src(), exhibits()).items, exhibits(), out(), TestPassword);
        QFile bankFile(QDir(out()).filePath(QStringLiteral("korvane.DAT")));
        QVERIFY(bankFile.open(QIODevice::ReadOnly));
        const QByteArray before = bankFile.readAll();
        bankFile.close();

        // Items whose ids do not start at 1 cannot keep the bank's invariant.
        QList<BankItem> items = BankSource::read(src(), exhibits()).items;
        // Without item 1 the first record's Q_ID would be 1 but its item is 2, so build() must
        // throw AppError naming that mismatch.
        items.removeFirst();
        try {
            BankSource::build(items, exhibits(), out(), TestPassword);
            QFAIL("built");
        } catch (const AppError& e) {
            QVERIFY2(
                e.text().contains(QLatin1String("item 2 was given Q_ID 1")), qPrintable(e.text()));
        }
        QVERIFY(bankFile.open(QIODevice::ReadOnly));
        // After the failed build the old bank is byte-for-byte unchanged, and the folder still
        // holds its four files.
        QCOMPARE(bankFile.readAll(), before);
        QCOMPARE(QDir(out()).entryList(QDir::Files).size(), 4);
    }

    void makebankRefusesABrokenSource()
    {
        if (makebankPath().isEmpty())
            QSKIP("makebank is not built");
        writeGoodStart();
        // Section 9 is out of range, so makebank must refuse the source.
        writeFile(
            src() + QStringLiteral("/b.json"), withChanges({ { QStringLiteral("section"), 9 } }));
        // makebank reads the data password from the [Data] Password entry of the settings file
        // given with --settings.
        writeFile(m_dir->filePath(QStringLiteral("korvane.ini")),
            QStringLiteral("[Data]\nPassword=%1\n").arg(TestPassword).toUtf8());
        QProcess p;
        p.start(makebankPath(),
            { QStringLiteral("--source"), src(), QStringLiteral("--exhibits"), exhibits(),
                QStringLiteral("--settings"), m_dir->filePath(QStringLiteral("korvane.ini")),
                QStringLiteral("--out"), out() });
        QVERIFY(p.waitForFinished(60000));
        const QString errors = QString::fromLocal8Bit(p.readAllStandardError());
        // A refused source gives exit code 1 and the problem text on standard error. The password
        // is not echoed, and the output folder is not even created.
        QCOMPARE(p.exitCode(), 1);
        QVERIFY2(errors.contains(
                     QLatin1String("b.json, item 3: section must be a whole number from 1 to 6")),
            qPrintable(errors));
        QVERIFY(!errors.contains(TestPassword));
        QVERIFY(!QFileInfo::exists(out())); // nothing written

        // Fixed, it builds the bank.
        writeFile(src() + QStringLiteral("/b.json"), withChanges({}));
        // The same QProcess is started again once the first run has finished.
        p.start(makebankPath(),
            { QStringLiteral("--source"), src(), QStringLiteral("--exhibits"), exhibits(),
                QStringLiteral("--settings"), m_dir->filePath(QStringLiteral("korvane.ini")),
                QStringLiteral("--out"), out() });
        QVERIFY(p.waitForFinished(60000));
        QCOMPARE(p.exitCode(), 0);
        TableSession session;
        Table bank;
        openTable(bank, session, QStringLiteral("korvane.DAT"));
        QCOMPARE(bank.recordCount(), 3);
    }

    void makebankNeedsThePassword()
    {
        if (makebankPath().isEmpty())
            QSKIP("makebank is not built");
        writeGoodStart();
        // The settings file has a [Data] section but no Password entry, so makebank must stop with
        // exit code 1 before writing anything.
        writeFile(m_dir->filePath(QStringLiteral("korvane.ini")), QByteArray("[Data]\n"));
        QProcess p;
        p.start(makebankPath(),
            { QStringLiteral("--source"), src(), QStringLiteral("--exhibits"), exhibits(),
                QStringLiteral("--settings"), m_dir->filePath(QStringLiteral("korvane.ini")),
                QStringLiteral("--out"), out() });
        QVERIFY(p.waitForFinished(60000));
        QCOMPARE(p.exitCode(), 1);
        QVERIFY(QString::fromLocal8Bit(p.readAllStandardError())
                    .contains(QLatin1String("no data-file password")));
        QVERIFY(!QFileInfo::exists(out()));
    }

    void shippedBankKeepsItsInvariant()
    {
        // Checks the bank in the runtime folder, opened with the deployment password for that
        // folder. The test skips when that file is absent.
        const QString dir = TestSupport::runtimeDir();
        if (!QFileInfo::exists(dir + QStringLiteral("/korvane.DAT")))
            QSKIP("the question bank is not built");
        TableSession session;
        session.addPassword(TableSession::deploymentPassword(dir));
        Table bank;
        bank.setSession(&session);
        bank.setTableName(dir + QStringLiteral("/korvane.DAT"));
        bank.open();
        QVERIFY(bank.recordCount() > 0);
        for (bank.first(); !bank.eof(); bank.next()) {
            // Every record's Q_ID equals its record number, its section lies from 1 to 6, and its
            // question text is not empty.
            QCOMPARE(bank.asInteger(QStringLiteral("Q_ID")), qint64(bank.recNo()));
            const int section = int(bank.asInteger(QStringLiteral("Q_SECT")));
            QVERIFY(section >= 1 && section <= 6);
            QVERIFY(!bank.asString(QStringLiteral("Q_TEXT")).isEmpty());
        }
    }
};

int main(int argc, char** argv)
{
    // A QApplication is made before the tests run. QTEST_SET_MAIN_SOURCE_PATH records this
    // source's folder for QTest's test-data lookups.
    QApplication app(argc, argv);
    BankSourceTest test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "tst_banksource.moc"
