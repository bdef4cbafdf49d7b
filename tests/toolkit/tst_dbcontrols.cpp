// The data-aware controls: loading on moves without counting as a change, user changes putting
// the table into edit state and reaching the file, cancel, empty and closed tables, the
// navigator's buttons.
#include "TestSupport.h"
#include "app/KorvaneApplication.h"
#include "store/DataLink.h"
#include "store/Table.h"
#include "store/TableSession.h"
#include "toolkit/DbControls.h"
#include "toolkit/MessageBoxes.h"

#include <QSignalSpy>
#include <QTemporaryDir>
#include <QToolButton>

namespace {
const QString Password = QStringLiteral("Dbc#Test-pass1");

struct Row {
    QString text;
    QString memo;
    bool a1;
};

const QList<Row> ThreeRows = {
    { QStringLiteral("First question"), QStringLiteral("note one"), true },
    { QStringLiteral("Second question"), QString(), false },
    { QStringLiteral("Third question"), QStringLiteral("line 1\nline 2"), true },
};
} // namespace

class TestDbControls : public QObject {
    Q_OBJECT
private:
    QTemporaryDir m_dir;
    TableSession m_session;
    std::unique_ptr<Table> m_table;
    int m_fileNo = 0;

    // A fresh table file holding the rows, opened on its first record.
    Table& openTable(const QList<Row>& rows)
    {
        const QString path = m_dir.filePath(QStringLiteral("t%1.DAT").arg(++m_fileNo));
        Table::createFile(path, Password);
        m_table = std::make_unique<Table>();
        m_table->setSession(&m_session);
        m_table->setTableName(path);
        m_table->open();
        for (const Row& r : rows) {
            m_table->append();
            m_table->setValue(QStringLiteral("Q_TEXT"), r.text);
            if (!r.memo.isNull())
                m_table->setValue(QStringLiteral("U_MEMO"), r.memo);
            m_table->setValue(QStringLiteral("A1"), r.a1);
            m_table->post();
        }
        m_table->first();
        return *m_table;
    }

    // What the file holds in a field of a record, read through a table of its own.
    QVariant stored(int recordNumber, const QString& field)
    {
        Table t;
        t.setSession(&m_session);
        t.setTableName(m_table->filePath());
        t.open();
        t.setRecNo(recordNumber);
        return t.value(field);
    }

private Q_SLOTS:
    void initTestCase()
    {
        TestSupport::initTestEnvironment();
        QVERIFY(m_dir.isValid());
        m_session.addPassword(Password);
    }
    void cleanup() { m_table.reset(); }

    // Opening and moving show the field of the current record; none of it is a user change and
    // the table keeps browsing.
    void movesReloadWithoutEditing()
    {
        DbEdit edit;
        DbMemo memo;
        DbCheckBox box(QStringLiteral("a."));
        QSignalSpy editSpy(&edit, &DbEdit::userChanged);
        QSignalSpy memoSpy(&memo, &DbMemo::userChanged);
        QSignalSpy boxSpy(&box, &DbCheckBox::userChanged);
        edit.setFieldName(QStringLiteral("q_text")); // names ignore case
        memo.setFieldName(QStringLiteral("U_MEMO"));
        box.setFieldName(QStringLiteral("A1"));
        // Not bound yet: nothing shown, nothing to change.
        QVERIFY(edit.isReadOnly());
        QVERIFY(memo.isReadOnly());

        Table& t = openTable(ThreeRows);
        edit.setTable(&t);
        memo.setTable(&t);
        box.setTable(&t);
        QCOMPARE(edit.text(), QStringLiteral("First question"));
        QCOMPARE(memo.toPlainText(), QStringLiteral("note one"));
        QVERIFY(box.isChecked());
        QVERIFY(!edit.isReadOnly());
        QVERIFY(!memo.isReadOnly());

        t.next();
        QCOMPARE(edit.text(), QStringLiteral("Second question"));
        QCOMPARE(memo.toPlainText(), QString());
        QVERIFY(!box.isChecked());
        t.last();
        QCOMPARE(edit.text(), QStringLiteral("Third question"));
        QCOMPARE(memo.fieldText(), QStringLiteral("line 1\nline 2"));
        QVERIFY(box.isChecked());
        t.setRecNo(2);
        QCOMPARE(edit.text(), QStringLiteral("Second question"));

        QCOMPARE(t.state(), Table::Browse);
        QCOMPARE(editSpy.count(), 0);
        QCOMPARE(memoSpy.count(), 0);
        QCOMPARE(boxSpy.count(), 0);

        // Closing empties the controls and takes their changes away.
        t.close();
        QCOMPARE(edit.text(), QString());
        QCOMPARE(memo.toPlainText(), QString());
        QVERIFY(!box.isChecked());
        QVERIFY(edit.isReadOnly());
        QVERIFY(memo.isReadOnly());
        QCOMPARE(memoSpy.count(), 0);
    }

    // Typing, pasting and ticking put the table into edit state and write the field; moving on
    // posts the change into the file.
    void userChangesEditAndPost()
    {
        Table& t = openTable(ThreeRows);
        QWidget host;
        auto& edit = *new DbEdit(&host);
        auto& memo = *new DbMemo(&host);
        auto& box = *new DbCheckBox(QStringLiteral("a."), &host);
        edit.setTable(&t);
        edit.setFieldName(QStringLiteral("Q_TEXT"));
        memo.setTable(&t);
        memo.setFieldName(QStringLiteral("U_MEMO"));
        box.setTable(&t);
        box.setFieldName(QStringLiteral("A1"));
        host.show();
        QSignalSpy state(&t, &Table::stateChanged);
        QSignalSpy memoSpy(&memo, &DbMemo::userChanged);

        edit.setFocus();
        edit.end(false);
        QTest::keyClicks(&edit, QStringLiteral(" edited"));
        QCOMPARE(t.state(), Table::Edit);
        QCOMPARE(state.count(), 1);
        QCOMPARE(t.asString(QStringLiteral("Q_TEXT")), QStringLiteral("First question edited"));
        QCOMPARE(edit.text(), QStringLiteral("First question edited"));

        memo.moveCursor(QTextCursor::End);
        memo.insertPlainText(QStringLiteral("\nand more"));
        QCOMPARE(memoSpy.count(), 1);
        QCOMPARE(t.asString(QStringLiteral("U_MEMO")), QStringLiteral("note one\nand more"));

        QTest::mouseClick(&box, Qt::LeftButton);
        QVERIFY(!box.isChecked());
        QCOMPARE(t.asBoolean(QStringLiteral("A1")), false);

        // Still the one edit; the controls kept what the user made.
        QCOMPARE(state.count(), 1);
        QCOMPARE(edit.text(), QStringLiteral("First question edited"));
        t.next();
        QCOMPARE(t.state(), Table::Browse);
        QCOMPARE(stored(1, QStringLiteral("Q_TEXT")).toString(),
            QStringLiteral("First question edited"));
        QCOMPARE(
            stored(1, QStringLiteral("U_MEMO")).toString(), QStringLiteral("note one\nand more"));
        QCOMPARE(stored(1, QStringLiteral("A1")).toBool(), false);
        QCOMPARE(edit.text(), QStringLiteral("Second question"));
    }

    // Cancel gives back what the file holds; a post keeps the text and the cursor.
    void cancelAndPostReload()
    {
        Table& t = openTable(ThreeRows);
        DbMemo memo;
        memo.setTable(&t);
        memo.setFieldName(QStringLiteral("U_MEMO"));
        memo.selectAll();
        memo.insertPlainText(QStringLiteral("typed over"));
        QCOMPARE(t.state(), Table::Edit);
        t.cancel();
        QCOMPARE(memo.toPlainText(), QStringLiteral("note one"));
        QCOMPARE(t.asString(QStringLiteral("U_MEMO")), QStringLiteral("note one"));

        memo.moveCursor(QTextCursor::End);
        memo.insertPlainText(QStringLiteral("!"));
        memo.moveCursor(QTextCursor::Left);
        const int cursor = memo.textCursor().position();
        t.post();
        QCOMPARE(memo.toPlainText(), QStringLiteral("note one!"));
        QCOMPARE(memo.textCursor().position(), cursor);
    }

    // Any text comes back from the file as it was written, and loading it is no change.
    void memoRoundTrip_data()
    {
        QTest::addColumn<QString>("text");
        QTest::newRow("empty") << QString();
        QTest::newRow("quotes") << QStringLiteral("It's \"quoted\"; DROP TABLE questions; --'");
        QTest::newRow("line breaks") << QStringLiteral("one\ntwo\n\n\nthree\n");
        QTest::newRow("tabs and no-break spaces")
            << QStringLiteral("a\tb") + QChar(0x00A0) + QStringLiteral("c  d ");
        QTest::newRow("scripts and emoji") << QStringLiteral(
            "Ελληνικά, кириллица, עברית, العربية, 日本語, 한국어 \U0001F600\U0001F44D\U0001F3FD");
        QString longText;
        for (int i = 0; longText.size() < 10000; ++i)
            longText += QStringLiteral("Line %1 of a long note.\n").arg(i);
        longText.truncate(10000);
        QTest::newRow("10,000 characters") << longText;
    }
    void memoRoundTrip()
    {
        QFETCH(QString, text);
        Table& t = openTable(ThreeRows);
        DbMemo memo;
        memo.setTable(&t);
        memo.setFieldName(QStringLiteral("U_MEMO"));
        memo.selectAll();
        memo.insertPlainText(text);
        if (text.isEmpty())
            QCOMPARE(memo.toPlainText(), QString());
        QCOMPARE(t.state(), Table::Edit);
        t.post();
        QCOMPARE(stored(1, QStringLiteral("U_MEMO")).toString(), text);

        DbMemo other;
        QSignalSpy spy(&other, &DbMemo::userChanged);
        other.setFieldName(QStringLiteral("U_MEMO"));
        other.setTable(&t);
        t.next();
        t.first();
        QCOMPARE(other.fieldText(), text);
        QCOMPARE(spy.count(), 0);
        QCOMPARE(t.state(), Table::Browse);
    }

    // Two controls on one field: the user's change in one shows in the other.
    void sameFieldTwice()
    {
        Table& t = openTable(ThreeRows);
        DbEdit a, b;
        for (DbEdit* e : { &a, &b }) {
            e->setTable(&t);
            e->setFieldName(QStringLiteral("Q1"));
        }
        QSignalSpy bSpy(&b, &DbEdit::userChanged);
        QTest::keyClicks(&a, QStringLiteral("xy"));
        QCOMPARE(b.text(), QStringLiteral("xy"));
        QCOMPARE(bSpy.count(), 0);
    }

    // Typing into a control on an empty table starts a new record that keeps the typed text.
    void emptyTableStartsRecord()
    {
        Table& t = openTable({});
        DbEdit edit;
        edit.setTable(&t);
        edit.setFieldName(QStringLiteral("Q_TEXT"));
        DbCheckBox box;
        box.setTable(&t);
        box.setFieldName(QStringLiteral("A2"));
        box.show();
        QTest::keyClicks(&edit, QStringLiteral("New"));
        QCOMPARE(t.state(), Table::Insert);
        QCOMPARE(edit.text(), QStringLiteral("New"));
        QTest::mouseClick(&box, Qt::LeftButton);
        QVERIFY(box.isChecked());
        t.post();
        QCOMPARE(t.recordCount(), 1);
        QCOMPARE(stored(1, QStringLiteral("Q_TEXT")).toString(), QStringLiteral("New"));
        QCOMPARE(stored(1, QStringLiteral("A2")).toBool(), true);
    }

    // Without an open table, or read-only, a control takes no change and the table none.
    void noChangeWithoutTable_data()
    {
        QTest::addColumn<bool>("closed");
        QTest::newRow("closed table") << true;
        QTest::newRow("read-only link") << false;
    }
    void noChangeWithoutTable()
    {
        QFETCH(bool, closed);
        Table& t = openTable(ThreeRows);
        DbEdit edit;
        DbMemo memo;
        DbCheckBox box;
        edit.setTable(&t);
        edit.setFieldName(QStringLiteral("Q_TEXT"));
        memo.setTable(&t);
        memo.setFieldName(QStringLiteral("U_MEMO"));
        box.setTable(&t);
        box.setFieldName(QStringLiteral("A1"));
        if (closed) {
            t.close();
        } else {
            edit.setDataReadOnly(true);
            memo.setDataReadOnly(true);
            box.setDataReadOnly(true);
        }
        box.show();
        const QString editBefore = edit.text();
        const bool boxBefore = box.isChecked();
        QTest::keyClicks(&edit, QStringLiteral("abc"));
        QTest::keyClicks(&memo, QStringLiteral("abc"));
        QTest::mouseClick(&box, Qt::LeftButton);
        QCOMPARE(edit.text(), editBefore);
        QCOMPARE(box.isChecked(), boxBefore);
        QVERIFY(!memo.toPlainText().contains(QStringLiteral("abc")));
        QCOMPARE(t.state(), closed ? Table::Inactive : Table::Browse);
    }

    // A value the field cannot take is refused with the table's error; the control shows the
    // stored value again.
    void refusedValueShowsError()
    {
        ScriptedMessageBoxes boxes;
        Table& t = openTable(ThreeRows);
        DbEdit edit;
        edit.setTable(&t);
        edit.setFieldName(QStringLiteral("Q_SECT"));
        QCOMPARE(edit.text(), QString());
        edit.show();
        QTest::keyClicks(&edit, QStringLiteral("x"));
        QCOMPARE(boxes.asked().size(), size_t(1));
        QVERIFY(boxes.asked()[0].isError);
        QVERIFY(boxes.asked()[0].text.contains(QStringLiteral("Q_SECT")));
        QCOMPARE(edit.text(), QString());
        QTest::keyClicks(&edit, QStringLiteral("4"));
        QCOMPARE(t.asInteger(QStringLiteral("Q_SECT")), 4);
    }

    // The navigator's buttons move the table and are on only where a move can go.
    void navigator_data()
    {
        QTest::addColumn<QList<int>>("clicks");
        QTest::addColumn<int>("recNo");
        QTest::addColumn<QString>("enabled"); // F P N L, "1" on, "0" off
        using N = DbNavigator;
        QTest::newRow("opened") << QList<int> {} << 1 << "0011";
        QTest::newRow("next") << QList<int> { N::Next } << 2 << "1111";
        QTest::newRow("next, next") << QList<int> { N::Next, N::Next } << 3 << "1111";
        QTest::newRow("past the end") << QList<int> { N::Next, N::Next, N::Next } << 3 << "1100";
        QTest::newRow("last") << QList<int> { N::Last } << 3 << "1100";
        QTest::newRow("last, prior") << QList<int> { N::Last, N::Prior } << 2 << "1111";
        QTest::newRow("last, first") << QList<int> { N::Last, N::First } << 1 << "0011";
        QTest::newRow("before the start")
            << QList<int> { N::Next, N::Prior, N::Prior } << 1 << "0011";
    }
    void navigator()
    {
        QFETCH(QList<int>, clicks);
        QFETCH(int, recNo);
        QFETCH(QString, enabled);
        Table& t = openTable(ThreeRows);
        DbNavigator nav;
        nav.setTable(&t);
        nav.show();
        QSignalSpy spy(&nav, &DbNavigator::clicked);
        for (int which : clicks)
            QTest::mouseClick(nav.button(DbNavigator::Button(which)), Qt::LeftButton);
        QCOMPARE(spy.count(), clicks.size());
        QCOMPARE(t.recNo(), recNo);
        QString seen;
        for (int i = DbNavigator::First; i <= DbNavigator::Last; ++i)
            seen += nav.button(DbNavigator::Button(i))->isEnabled() ? u'1' : u'0';
        QCOMPARE(seen, enabled);
    }

    // Closed, empty or without a table, nothing can be moved to; every button names its move.
    void navigatorOffAndNamed()
    {
        DbNavigator nav;
        const QStringList names = { QStringLiteral("First record"), QStringLiteral("Prior record"),
            QStringLiteral("Next record"), QStringLiteral("Last record") };
        for (int i = DbNavigator::First; i <= DbNavigator::Last; ++i) {
            QCOMPARE(nav.button(DbNavigator::Button(i))->accessibleName(), names[i]);
            QVERIFY(!nav.button(DbNavigator::Button(i))->isEnabled());
        }
        Table& t = openTable({});
        nav.setTable(&t);
        for (int i = DbNavigator::First; i <= DbNavigator::Last; ++i)
            QVERIFY(!nav.button(DbNavigator::Button(i))->isEnabled());
        openTable(ThreeRows); // the old table is gone
        for (int i = DbNavigator::First; i <= DbNavigator::Last; ++i)
            QVERIFY(!nav.button(DbNavigator::Button(i))->isEnabled());
        nav.setTable(m_table.get());
        QVERIFY(nav.button(DbNavigator::Last)->isEnabled());
        m_table->close();
        QVERIFY(!nav.button(DbNavigator::Last)->isEnabled());
    }

    // Typing and then moving with the navigator saves the typed text without a question; an
    // edit nobody changed is dropped.
    void navigatorPostsTyping()
    {
        Table& t = openTable(ThreeRows);
        DbMemo memo;
        memo.setTable(&t);
        memo.setFieldName(QStringLiteral("Q_EXPL"));
        DbNavigator nav;
        nav.setTable(&t);
        nav.show();
        QTest::keyClicks(&memo, QStringLiteral("Because."));
        QCOMPARE(t.state(), Table::Edit);
        QVERIFY(nav.button(DbNavigator::Next)->isEnabled());
        QTest::mouseClick(nav.button(DbNavigator::Next), Qt::LeftButton);
        QCOMPARE(t.state(), Table::Browse);
        QCOMPARE(t.recNo(), 2);
        QCOMPARE(stored(1, QStringLiteral("Q_EXPL")).toString(), QStringLiteral("Because."));
        QCOMPARE(memo.toPlainText(), QString());

        t.edit();
        QTest::mouseClick(nav.button(DbNavigator::Prior), Qt::LeftButton);
        QCOMPARE(t.state(), Table::Browse);
        QCOMPARE(memo.toPlainText(), QStringLiteral("Because."));
    }
};

KORVANE_TEST_MAIN(TestDbControls)
#include "tst_dbcontrols.moc"
