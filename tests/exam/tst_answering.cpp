// Answering through the real controls of the test window: clicks on boxes and choice texts,
// the mark box, Previous and Next, Learn Now, in a running exam and with the answers shown.
#include "ItemExam.h"
#include "TestSupport.h"
#include "app/Forms.h"
#include "app/KorvaneApplication.h"
#include "exam/TestUnit.h"
#include "store/Table.h"
#include "toolkit/OutlinedLabel.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollArea>

using ItemExam::Item;

namespace {

// Returns the text label of choice i, counted from 0, by looking it up under the object name
// ALabel1 to ALabel6 inside ItemArea. For example, i = 2 finds "ALabel3", the label of choice c.
QLabel* label(TTestForm* t, int i)
{
    return t->ItemArea->findChild<QLabel*>(QStringLiteral("ALabel%1").arg(i + 1));
}

// One step of a click sequence: "L3" clicks the text of choice c, "R3" its radio button, "C3"
// its check box, "K3" presses the space bar on its check box, "M" clicks the mark box.
void perform(TTestForm* t, const QString& step)
{
    const QChar kind = step.at(0);
    // The number after the letter counts from 1 and becomes a 0-based index, so "R3" gives i = 2.
    // A bare "M" gives -1, which no branch uses.
    const int i = step.size() > 1 ? step.mid(1).toInt() - 1 : -1;
    const QPoint box(7, 8); // on the box itself, left of the caption
    if (kind == QLatin1Char('L'))
        QTest::mouseClick(label(t, i), Qt::LeftButton);
    else if (kind == QLatin1Char('R'))
        QTest::mouseClick(t->RadioButtons[size_t(i)], Qt::LeftButton, {}, box);
    else if (kind == QLatin1Char('C'))
        QTest::mouseClick(t->CheckBoxes[size_t(i)], Qt::LeftButton, {}, box);
    else if (kind == QLatin1Char('K')) {
        // The box gets the focus it would have under a keyboard user before the space bar is sent
        // to it.
        t->CheckBoxes[size_t(i)]->setFocus();
        QTest::keyClick(t->CheckBoxes[size_t(i)], Qt::Key_Space);
    } else if (kind == QLatin1Char('M'))
        QTest::mouseClick(t->MarkBox, Qt::LeftButton, {}, box);
    else
        QFAIL(qPrintable(QStringLiteral("unknown step ") + step));
}

// Gives one '0' or '1' per choice a to f, in the same form as key and Chosen. It reads the check
// boxes for a multiple-response item and the radio buttons otherwise, so an item with only the
// third radio button checked gives "001000".
QString boxStates(TTestForm* t, bool multiple)
{
    QString out;
    for (size_t i = 0; i < 6; ++i) {
        const bool on = multiple ? t->CheckBoxes[i]->isChecked() : t->RadioButtons[i]->isChecked();
        out += on ? QLatin1Char('1') : QLatin1Char('0');
    }
    return out;
}

} // namespace

// Drives the shared test window through ItemExam::start and real input events. Each test starts
// its own item list and checks the per-item state kept in itemStates() against what the controls
// show.
class TestAnswering : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase()
    {
        TestSupport::initTestEnvironment();
        m_folder = std::make_unique<TestSupport::ProgramWindows>();
        QVERIFY(m_folder->isValid());
        QVERIFY(m_folder->showTestWindow());
    }
    // The form is taken out of any exam and hidden before m_folder is released.
    void cleanupTestCase()
    {
        forms().TestForm->SessionMode = NoExam;
        forms().TestForm->hide();
        m_folder.reset();
    }

    // A click sequence on one item against the stored Chosen, Correct and Marked, and the boxes
    // shown afterwards.
    void clicks_data()
    {
        // The key, present, stored, chosen and boxes columns are six-character flag strings for
        // choices a to f. The test compares mode with NoExam and AnswersShown.
        QTest::addColumn<bool>("multiple");
        QTest::addColumn<QString>("key"); // A1 .. A6
        QTest::addColumn<QString>("present"); // which choices have a text
        QTest::addColumn<int>("mode");
        QTest::addColumn<QString>("stored"); // Chosen before the clicks
        QTest::addColumn<int>("storedCorrect");
        QTest::addColumn<QStringList>("steps");
        QTest::addColumn<QString>("chosen");
        // Correct is 1 only when Chosen equals the key exactly. In "single: a then c", the clicks
        // R1 then R3 leave 001000, which equals the key, so the result is 1.
        QTest::addColumn<int>("correct");
        QTest::addColumn<QString>("boxes");
        QTest::addColumn<bool>("marked");

        const QString none = QStringLiteral("000000");
        // Single response, key c.
        QTest::newRow("single: a then c")
            << false << "001000"
            << "111100" << 1 << none << 0 << QStringList { "R1", "R3" } << "001000" << 1 << "001000"
            << false;
        // Radio buttons are exclusive, so the last click wins: 100000 differs from the key 001000,
        // and Correct drops back to 0.
        QTest::newRow("single: a, c, then a again")
            << false << "001000"
            << "111100" << 1 << none << 0 << QStringList { "R1", "R3", "R1" } << "100000" << 0
            << "100000" << false;
        QTest::newRow("single: by the choice texts")
            << false << "001000"
            << "111100" << 1 << none << 0 << QStringList { "L1", "L3" } << "001000" << 1 << "001000"
            << false;
        // Clicking the text of c checks c. The box of d then replaces it, so d is stored and
        // Correct is 0.
        QTest::newRow("single: text, then box")
            << false << "001000"
            << "111100" << 1 << none << 0 << QStringList { "L3", "R4" } << "000100" << 0 << "000100"
            << false;
        // The stored Correct is deliberately stale: a click that changes nothing must not
        // recompute it.
        QTest::newRow("single: text of the checked choice does nothing")
            << false << "001000"
            << "111100" << 1 << "001000" << 0 << QStringList { "L3" } << "001000" << 0 << "001000"
            << false;
        QTest::newRow("single: box of the checked choice does nothing")
            << false << "001000"
            << "111100" << 1 << "001000" << 0 << QStringList { "R3" } << "001000" << 0 << "001000"
            << false;
        // A key flag on a choice without text can never be matched.
        QTest::newRow("single: key on an empty choice")
            << false << "000001"
            << "111110" << 1 << none << 0 << QStringList { "R1", "L5", "R2" } << "010000" << 0
            << "010000" << false;

        // Multiple response, key a and c.
        QTest::newRow("multiple: a only") << true << "101000"
                                          << "111111" << 1 << none << 0 << QStringList { "C1" }
                                          << "100000" << 0 << "100000" << false;
        // Choosing both a and c matches the key 101000 and gives Correct 1. Choosing a alone, in
        // the row above, gives 0.
        QTest::newRow("multiple: a and c")
            << true << "101000"
            << "111111" << 1 << none << 0 << QStringList { "C1", "C3" } << "101000" << 1 << "101000"
            << false;
        // The second C3 unchecks c, leaving only a stored and Correct back at 0.
        QTest::newRow("multiple: a and c, then c off")
            << true << "101000"
            << "111111" << 1 << none << 0 << QStringList { "C1", "C3", "C3" } << "100000" << 0
            << "100000" << false;
        // Clicking a text toggles its check box. The extra choice e makes 101010, which is not the
        // key, so an answer that covers the key plus more still counts as wrong.
        QTest::newRow("multiple: a, c and e")
            << true << "101000"
            << "111111" << 1 << none << 0 << QStringList { "L1", "L3", "L5" } << "101010" << 0
            << "101010" << false;
        // The first click on the text of b checks it and the second unchecks it, so the stored
        // answer and Correct 1 come back unchanged.
        QTest::newRow("multiple: text twice leaves the answer")
            << true << "101000"
            << "111111" << 1 << "101000" << 1 << QStringList { "L2", "L2" } << "101000" << 1
            << "101000" << false;
        QTest::newRow("multiple: space bar") << true << "010000"
                                             << "111111" << 1 << none << 0 << QStringList { "K2" }
                                             << "010000" << 1 << "010000" << false;
        // Choice f is flagged in the key but has no text, so choice a alone can never equal the
        // key.
        QTest::newRow("multiple: key on an empty choice")
            << true << "100001"
            << "111110" << 1 << none << 0 << QStringList { "C1" } << "100000" << 0 << "100000"
            << false;

        // The mark box.
        QTest::newRow("mark") << false << "100000"
                              << "111100" << 1 << none << 0 << QStringList { "M" } << none << 0
                              << none << true;
        // The second M clears the mark again. The answer a given in between is still stored and
        // matches the key 100000.
        QTest::newRow("mark and unmark")
            << false << "100000"
            << "111100" << 1 << none << 0 << QStringList { "M", "R1", "M" } << "100000" << 1
            << "100000" << false;

        // Answers shown: every click is undone and nothing is stored.
        QTest::newRow("answers shown: radios")
            << false << "001000"
            << "111100" << 3 << "010000" << 0 << QStringList { "R3", "R1", "L4", "L2", "R2" }
            << "010000" << 0 << "010000" << false;
        // With the answers shown, neither the radio button of b nor the text of c leaves anything
        // checked or stored.
        QTest::newRow("answers shown: radios, none chosen")
            << false << "001000"
            << "111100" << 3 << none << 0 << QStringList { "R2", "L3" } << none << 0 << none
            << false;
        QTest::newRow("answers shown: check boxes")
            << true << "101000"
            << "111111" << 3 << "100000" << 0 << QStringList { "C1", "C2", "L3", "L1", "K4" }
            << "100000" << 0 << "100000" << false;

        // No exam: the boxes move, nothing is stored.
        QTest::newRow("no exam") << true << "010000"
                                 << "111111" << 0 << none << 0 << QStringList { "C2" } << none << 0
                                 << "010000" << false;
    }
    void clicks()
    {
        QFETCH(bool, multiple);
        QFETCH(QString, key);
        QFETCH(QString, present);
        QFETCH(int, mode);
        QFETCH(QString, stored);
        QFETCH(int, storedCorrect);
        QFETCH(QStringList, steps);
        TTestForm* t = forms().TestForm;

        Item item;
        item.multiple = multiple;
        item.key = key;
        // A choice gets a text only where present holds '1'. All other choices are left as an
        // empty QString.
        for (int i = 0; i < 6; ++i)
            item.choices[size_t(i)] = present.at(i) == QLatin1Char('1')
                ? QStringLiteral("choice %1").arg(i + 1)
                : QString();
        // A second, default item is started alongside. The test checks after the clicks that its
        // state was never touched.
        ItemExam::start(t, { item, Item() });
        // The stored answer is written straight into the state after start. The window shows it
        // only when the current record is reloaded by first() below.
        itemStates()[0].Chosen = ItemExam::flags(stored);
        itemStates()[0].Correct = std::uint8_t(storedCorrect);
        if (mode == AnswersShown)
            t->ReviewControls();
        // For the "no exam" row the mode is briefly ExamRunning so that first() loads the stored
        // answer. The real mode is set only once the boxes have been checked.
        t->SessionMode = mode == NoExam ? ExamRunning : mode;
        t->dtCurrentSet->first(); // shows the stored answer
        // This checks that the setup shows the stored answer before any click.
        QCOMPARE(boxStates(t, multiple), stored);
        t->SessionMode = mode;

        for (const QString& step : steps)
            perform(t, step);

        QTEST(ItemExam::text(itemStates()[0].Chosen), "chosen");
        QTEST(int(itemStates()[0].Correct), "correct");
        QTEST(boxStates(t, multiple), "boxes");
        QTEST(itemStates()[0].Marked, "marked");
        // The radio group must still be exclusive after every sequence, including the ones that
        // are undone with the answers shown.
        QVERIFY(t->RadioGroup->exclusive());
        // The other item is never touched.
        QCOMPARE(ItemExam::text(itemStates()[1].Chosen), QStringLiteral("000000"));
        QVERIFY(!itemStates()[1].Marked);
    }

    // Answers and marks stay with their items when moving between them.
    void answersStayWithTheirItems()
    {
        TTestForm* t = forms().TestForm;
        Item single;
        single.key = QStringLiteral("010000");
        Item multi;
        multi.multiple = true;
        multi.key = QStringLiteral("101000");
        multi.choices
            = { QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c"), {}, {}, {} };
        // The exam has three items: a single-response item with key b, a multiple-response item
        // with key a and c, and the first item again.
        ItemExam::start(t, { single, multi, single });
        // This answers item 1 with b, which matches its key.
        perform(t, QStringLiteral("R2"));
        QTest::mouseClick(t->NextButton, Qt::LeftButton);
        QCOMPARE(boxStates(t, true), QStringLiteral("000000"));
        // These steps choose a and c on item 2 (one by its box, one by its text) and mark it,
        // giving exactly its key 101000.
        perform(t, QStringLiteral("C1"));
        perform(t, QStringLiteral("L3"));
        perform(t, QStringLiteral("M"));
        // Item 3 must show fresh boxes and no mark, even though it is the same item as item 1.
        QTest::mouseClick(t->NextButton, Qt::LeftButton);
        QCOMPARE(boxStates(t, false), QStringLiteral("000000"));
        QVERIFY(!t->MarkBox->isChecked());
        // Moving back restores item 2's boxes and mark from its own stored state.
        QTest::mouseClick(t->PrevButton, Qt::LeftButton);
        QCOMPARE(boxStates(t, true), QStringLiteral("101000"));
        QVERIFY(t->MarkBox->isChecked());
        QTest::mouseClick(t->PrevButton, Qt::LeftButton);
        QCOMPARE(boxStates(t, false), QStringLiteral("010000"));
        QVERIFY(!t->MarkBox->isChecked());
        QCOMPARE(ItemExam::text(itemStates()[0].Chosen), QStringLiteral("010000"));
        QCOMPARE(ItemExam::text(itemStates()[1].Chosen), QStringLiteral("101000"));
        QCOMPARE(ItemExam::text(itemStates()[2].Chosen), QStringLiteral("000000"));
        QCOMPARE(int(itemStates()[0].Correct), 1);
        QCOMPARE(int(itemStates()[1].Correct), 1);
        QCOMPARE(int(itemStates()[2].Correct), 0); // never answered
        QVERIFY(itemStates()[1].Marked);
        QVERIFY(!itemStates()[0].Marked);
    }

    // Marking item 5, moving to 6 and back shows the mark again.
    void markKeptOnReturn()
    {
        TTestForm* t = forms().TestForm;
        ItemExam::start(t, QList<Item>(6));
        // setRecNo counts from 1, so this is item 5, while itemStates() is indexed from 0 and
        // holds item 5 at index 4.
        t->dtCurrentSet->setRecNo(5);
        QCOMPARE(t->Label1->text(), QStringLiteral("Item 5 of 6"));
        perform(t, QStringLiteral("M"));
        QTest::mouseClick(t->NextButton, Qt::LeftButton);
        QCOMPARE(t->Label1->text(), QStringLiteral("Item 6 of 6"));
        QVERIFY(!t->MarkBox->isChecked());
        QTest::mouseClick(t->PrevButton, Qt::LeftButton);
        QVERIFY(t->MarkBox->isChecked());
        QVERIFY(itemStates()[4].Marked);
        QVERIFY(!itemStates()[5].Marked);
    }

    void oneItemExam()
    {
        TTestForm* t = forms().TestForm;
        ItemExam::start(t, { Item() });
        // With a single item there is nowhere to move, so both Previous and Next are disabled.
        QVERIFY(!t->PrevButton->isEnabled());
        QVERIFY(!t->NextButton->isEnabled());
    }

    // Learn Now, then the next item and back: no explanation, white labels, nothing stored.
    void learnNowThenNextAndBack()
    {
        TTestForm* t = forms().TestForm;
        Item item;
        item.key = QStringLiteral("001000");
        ItemExam::start(t, { item, item });
        t->LearnButton->show();
        QTest::mouseClick(t->LearnButton, Qt::LeftButton);
        QVERIFY(!t->ExpText->isHidden());
        // Label 2 is choice c, the key. After Learn Now its background is QColor(0, 255, 255).
        QCOMPARE(label(t, 2)->palette().color(QPalette::Window), QColor(0, 255, 255));
        QTest::mouseClick(t->NextButton, Qt::LeftButton);
        QTest::mouseClick(t->PrevButton, Qt::LeftButton);
        QVERIFY(t->ExpText->isHidden());
        // After leaving and returning, all six labels are back to white and the explanation is
        // hidden.
        for (int i = 0; i < 6; ++i)
            QCOMPARE(label(t, i)->palette().color(QPalette::Window), QColor(255, 255, 255));
        QCOMPARE(ItemExam::text(itemStates()[0].Chosen), QStringLiteral("000000"));
        QCOMPARE(int(itemStates()[0].Correct), 0);
        // Learn Now stores no answer and leaves the exam running.
        QCOMPARE(t->SessionMode, qint32(ExamRunning));
    }

private:
    // This holds the program windows for the whole test case. It is created in initTestCase and
    // released in cleanupTestCase.
    std::unique_ptr<TestSupport::ProgramWindows> m_folder;
};

KORVANE_TEST_MAIN(TestAnswering)
#include "tst_answering.moc"
