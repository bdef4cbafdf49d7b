// The state table of the sampler: header, status panels, Save and Cancel, Edit and Delete, and
// the type and section controls for each table state and record.
#include "sampler/SamplerTexts.h"

#include <QtTest>

// Registers the enum with Qt's meta-type system, which the data tables need so they can hold a
// Table::State column and QFETCH can read it back.
Q_DECLARE_METATYPE(Table::State)

namespace {
// "-" for a value the view leaves unchanged.
QString text(const std::optional<QString>& v)
{
    // The tables compare printed strings, so an unset text and the literal "-" compare the same.
    return v ? *v : QStringLiteral("-");
}
QString flag(const std::optional<bool>& v)
{
    // Prints set values as "on" or "off", so an unset flag reads differently from a false one.
    return v ? (*v ? QStringLiteral("on") : QStringLiteral("off")) : QStringLiteral("-");
}
QString number(const std::optional<int>& v)
{
    // Because an unset number prints "-", a row value of "-1" means the view really sets -1.
    return v ? QString::number(*v) : QStringLiteral("-");
}
} // namespace

class TestSamplerTexts : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Each row gives the header, panels 2 and 3 and the Save/Cancel flag expected for one table
    // state, where "-" means the view leaves that part unset.
    void stateChange_data()
    {
        QTest::addColumn<Table::State>("state");
        QTest::addColumn<QString>("header");
        QTest::addColumn<QString>("panel2");
        QTest::addColumn<QString>("panel3");
        QTest::addColumn<QString>("saveCancel");
        // Browsing sets only panel 2, with two leading spaces rather than one, and sets
        // Save/Cancel to off rather than leaving it unset.
        QTest::newRow("browsing") << Table::Browse << "-"
                                  << "  Browsing"
                                  << "-"
                                  << "off";
        QTest::newRow("editing") << Table::Edit << "Edit Item"
                                 << " Edit Item"
                                 << " Modified"
                                 << "on";
        QTest::newRow("inserting") << Table::Insert << "Add new item"
                                   << " Add new item"
                                   << " Modified"
                                   << "on";
        // A closed table leaves every part unset, including Save/Cancel.
        QTest::newRow("closed") << Table::Inactive << "-"
                                << "-"
                                << "-"
                                << "-";
    }
    void stateChange()
    {
        QFETCH(Table::State, state);
        // The view is built from the state alone, with no record data.
        const SamplerView v = SamplerTexts::stateChange(state);
        QTEST(text(v.header), "header");
        QTEST(text(v.panels[2]), "panel2");
        QTEST(text(v.panels[3]), "panel3");
        QTEST(flag(v.saveCancelEnabled), "saveCancel");
        // The state never touches the item's own texts or controls.
        QCOMPARE(text(v.panels[0]), QStringLiteral("-"));
        QCOMPARE(text(v.panels[1]), QStringLiteral("-"));
        // Each operand must be empty for this to pass, so a section row or type choice set even to
        // 0 would fail it.
        QVERIFY(!v.sectionRow && !v.typeChoice && !v.disableEditDelete);
    }

    // Inputs describe the current record, and outputs show the rule: the row is section minus one
    // for sections 1 to 6 and -1 otherwise, and the type is 1 when multiple is set and 0 when it
    // is not.
    void dataChange_data()
    {
        QTest::addColumn<Table::State>("state");
        QTest::addColumn<bool>("empty");
        QTest::addColumn<qint64>("qid");
        QTest::addColumn<int>("count");
        QTest::addColumn<qint64>("section");
        QTest::addColumn<bool>("multiple");
        QTest::addColumn<QString>("header");
        QTest::addColumn<QString>("panel0");
        QTest::addColumn<QString>("panel1");
        QTest::addColumn<QString>("row");
        QTest::addColumn<QString>("type");
        QTest::addColumn<bool>("disableEditDelete");

        // Section 4 maps to row 3.
        QTest::newRow("first of three")
            << Table::Browse << false << qint64(1) << 3 << qint64(4) << false << "Item ID: 1"
            << " Item ID: 1"
            << " Items: 3"
            << "3"
            << "0" << false;
        // Section 1 gives row 0, multiple gives type 1, and the count prints as 20000 with no
        // grouping.
        QTest::newRow("multiple, section 1") << Table::Browse << false << qint64(1207) << 20000
                                             << qint64(1) << true << "Item ID: 1207"
                                             << " Item ID: 1207"
                                             << " Items: 20000"
                                             << "0"
                                             << "1" << false;
        // Section 6, the highest that maps, gives row 5.
        QTest::newRow("section 6")
            << Table::Browse << false << qint64(9) << 2 << qint64(6) << false << "Item ID: 9"
            << " Item ID: 9"
            << " Items: 2"
            << "5"
            << "0" << false;
        QTest::newRow("no section")
            << Table::Browse << false << qint64(2) << 2 << qint64(0) << false << "Item ID: 2"
            << " Item ID: 2"
            << " Items: 2"
            << "-1"
            << "0" << false;
        // Section 7 falls back to row -1, while the type still follows multiple.
        QTest::newRow("section 7 is none")
            << Table::Browse << false << qint64(2) << 2 << qint64(7) << true << "Item ID: 2"
            << " Item ID: 2"
            << " Items: 2"
            << "-1"
            << "1" << false;
        // A negative section also gives row -1.
        QTest::newRow("negative section")
            << Table::Browse << false << qint64(2) << 2 << qint64(-3) << false << "Item ID: 2"
            << " Item ID: 2"
            << " Items: 2"
            << "-1"
            << "0" << false;
        // An empty set swaps both item texts for the empty message, gives row -1 and disables Edit
        // and Delete.
        QTest::newRow("empty set") << Table::Browse << true << qint64(0) << 0 << qint64(0) << false
                                   << "The question set is empty"
                                   << " Empty"
                                   << " Items: 0"
                                   << "-1"
                                   << "0" << true;
        // While editing, a valid record with section 2 still leaves every part unset.
        QTest::newRow("editing") << Table::Edit << false << qint64(4) << 3 << qint64(2) << true
                                 << "-"
                                 << "-"
                                 << "-"
                                 << "-"
                                 << "-" << false;
        QTest::newRow("adding to a set")
            << Table::Insert << false << qint64(0) << 3 << qint64(0) << false << "-"
            << "-"
            << "-"
            << "-"
            << "-" << false;
        // The item being added counts as a record, so an empty set is not called empty then.
        QTest::newRow("adding to an empty set")
            << Table::Insert << false << qint64(0) << 0 << qint64(0) << false << "-"
            << "-"
            << "-"
            << "-"
            << "-" << false;
        // A closed table ignores the empty flag entirely: nothing is set and Edit and Delete stay
        // enabled.
        QTest::newRow("closed") << Table::Inactive << true << qint64(0) << 0 << qint64(0) << false
                                << "-"
                                << "-"
                                << "-"
                                << "-"
                                << "-" << false;
    }
    void dataChange()
    {
        QFETCH(Table::State, state);
        QFETCH(bool, empty);
        QFETCH(qint64, qid);
        QFETCH(int, count);
        QFETCH(qint64, section);
        QFETCH(bool, multiple);
        // The record is filled field by field from the row before the view is built.
        SamplerTexts::Current c;
        c.empty = empty;
        c.qid = qid;
        c.count = count;
        c.section = section;
        c.multiple = multiple;
        const SamplerView v = SamplerTexts::dataChange(state, c);
        QTEST(text(v.header), "header");
        QTEST(text(v.panels[0]), "panel0");
        QTEST(text(v.panels[1]), "panel1");
        QTEST(number(v.sectionRow), "row");
        QTEST(number(v.typeChoice), "type");
        // Compared directly rather than through a helper, so the expected value must be a plain
        // bool.
        QTEST(v.disableEditDelete, "disableEditDelete");
        // The data never touches the state's panels, and never enables Save or Cancel.
        QCOMPARE(text(v.panels[2]), QStringLiteral("-"));
        QCOMPARE(text(v.panels[3]), QStringLiteral("-"));
        // The flag must be unset, not merely false, because ! on an optional tests whether it
        // holds a value.
        QVERIFY(!v.saveCancelEnabled);
    }

    void fixedTexts()
    {
        // Both fixed texts start with one space, like the " Modified" that editing and inserting
        // put in panel 3.
        QCOMPARE(SamplerTexts::saved(), QStringLiteral(" Saved"));
        QCOMPARE(SamplerTexts::modified(), QStringLiteral(" Modified"));
    }
};

// Runs the tests under a QCoreApplication with no GUI; the moc include below is required because a
// Q_OBJECT class is declared in this .cpp file.
QTEST_GUILESS_MAIN(TestSamplerTexts)
#include "tst_samplertexts.moc"
