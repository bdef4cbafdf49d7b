// Showing an item in the test window: the layout on the real controls, the header, Previous and
// Next, the answer key and Learn Now, the scroll range, the exhibit windows, and the tour pictures.
#include "ItemExam.h"
#include "TestSupport.h"
#include "app/Forms.h"
#include "app/KorvaneApplication.h"
#include "exam/ItemLayout.h"
#include "exam/PictUnit1.h"
#include "exam/PictUnit2.h"
#include "exam/RunBtn.h"
#include "exam/TestUnit.h"
#include "review/NoteUnit.h"
#include "store/AppError.h"
#include "store/Table.h"
#include "toolkit/OutlinedLabel.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QImage>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollArea>
#include <QScreen>
#include <QScrollBar>
#include <QTimer>

using ItemExam::Item;
Q_DECLARE_METATYPE(Item)

namespace {

// Maps a zero-based choice index to its label by object name, so i = 0 finds "ALabel1" and i = 5
// finds "ALabel6". findChild searches the whole subtree under ItemArea and yields null when no
// such label exists.
QLabel* label(TTestForm* t, int i)
{
    return t->ItemArea->findChild<QLabel*>(QStringLiteral("ALabel%1").arg(i + 1));
}

// Joins n copies of the word with single spaces: words(3) gives "server server server", and
// words(0) gives an empty string. Counts such as 30 or 80 make captions long enough to wrap at the
// window's width.
QString words(int n, const QString& word = QStringLiteral("server"))
{
    QStringList list;
    for (int i = 0; i < n; ++i)
        list << word;
    return list.join(QLatin1Char(' '));
}

// The lowest visible control of the item area plus the 17-pixel margin.
int expectedContentHeight(TTestForm* t)
{
    // The result starts from 0, so an area whose children are all hidden yields 17. isHidden reads
    // each control's own hidden flag, so the sum does not depend on the window being on screen.
    // Example: a lowest control at y = 300 with height 40 gives 357.
    int bottom = 0;
    for (QWidget* w : t->ItemArea->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
        if (!w->isHidden())
            bottom = std::max(bottom, w->y() + w->height());
    return bottom + 17;
}

// Lets the scroll area show or hide its scroll bar, which it does from the event loop.
void settle()
{
    // The second pass handles events that were posted while the first pass ran.
    QCoreApplication::processEvents();
    QCoreApplication::processEvents();
}

QColor background(QLabel* l)
{
    // The choice highlight is checked through the Window role of the label's palette; the tests
    // compare it with Aqua and White below.
    return l->palette().color(QPalette::Window);
}

// Aqua marks a label lit as part of the answer key; White is the normal background.
const QColor Aqua(0x00, 0xFF, 0xFF);
const QColor White(0xFF, 0xFF, 0xFF);

} // namespace

// Runs the item display against the live test window. Each test function starts its own exam
// through ItemExam::start, so the one shared piece of state is the window itself, sized again by
// init before every function.
class TestItemDisplay : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase()
    {
        // The environment and the program folder are set up once for all test functions, and the
        // test window is shown before any item is started.
        TestSupport::initTestEnvironment();
        m_folder = std::make_unique<TestSupport::ProgramWindows>();
        QVERIFY(m_folder->isValid());
        QVERIFY(m_folder->showTestWindow());
    }
    void cleanupTestCase()
    {
        // No exam is left running, and the test window is hidden before the folder object that
        // owns the windows is destroyed.
        forms().TestForm->SessionMode = NoExam;
        forms().TestForm->hide();
        m_folder.reset();
    }
    void init()
    {
        TTestForm* t = forms().TestForm;
        // A maximised or minimised window would ignore the resize, so the state is cleared first.
        // QTRY_COMPARE waits until the window system has applied the width of 1032, which every
        // layout check then measures against.
        t->setWindowState(Qt::WindowNoState);
        t->resize(1032, 700);
        QTRY_COMPARE(t->width(), 1032);
    }

    // Every control of the area where the layout pass puts it, measured with the screen's fonts.
    void layoutOnWidgets_data()
    {
        // A whole Item travels in each row; this needs the metatype declaration above. Each row
        // copies the default item and changes only the fields it names.
        QTest::addColumn<Item>("item");
        Item plain;
        QTest::newRow("no exhibits") << plain;
        Item both = plain;
        both.pict1 = QStringLiteral("net.bmp");
        both.pict2 = QStringLiteral("net2.bmp");
        QTest::newRow("both exhibits") << both;
        Item second = plain;
        second.pict2 = QStringLiteral("net2.bmp");
        QTest::newRow("exhibit 2 only") << second;
        Item two = plain;
        // Six slots, one per choice a to f. Empty slots are meant to leave their label and box
        // hidden.
        two.choices = { QStringLiteral("Yes"), QStringLiteral("No"), {}, {}, {}, {} };
        QTest::newRow("two choices") << two;
        Item onlyA = plain;
        onlyA.choices = { QStringLiteral("The only choice"), {}, {}, {}, {}, {} };
        QTest::newRow("only a") << onlyA;
        Item gap = plain;
        gap.choices = { QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c"), {},
            QStringLiteral("e"), {} };
        QTest::newRow("d empty") << gap;
        Item multi = plain;
        multi.multiple = true;
        // The key is a six-character flag string, one per choice. Here a and c are flagged. Word
        // counts that differ from choice to choice give wrapped labels of different heights.
        multi.key = QStringLiteral("101000");
        multi.choices = { words(30), words(3), words(50), words(2), words(1), words(40) };
        QTest::newRow("multiple response, wrapping") << multi;
        Item blanks = plain;
        // A caption made of one space is not empty. The question is set to a null string.
        blanks.choices = { QStringLiteral(" "), QStringLiteral("b"), {}, {}, {}, {} };
        blanks.question = QString();
        QTest::newRow("blank choice, empty question") << blanks;
    }
    void layoutOnWidgets()
    {
        QFETCH(Item, item);
        TTestForm* t = forms().TestForm;
        ItemExam::start(t, { item });
        // The viewport's width, read below, depends on whether the scroll bar shows, and that is
        // decided from the event loop.
        settle();

        // What the pass kept from before: hidden labels' captions, the other kind's box tops.
        ItemAreaState before;
        // The snapshot is taken after start has already laid the item out. The comparisons
        // therefore hold only if running the pass again over its own result reproduces the same
        // geometry.
        for (int i = 0; i < 6; ++i) {
            before.labelCaptions[size_t(i)] = label(t, i)->text();
            before.radioTops[size_t(i)] = t->RadioButtons[size_t(i)]->y();
            before.checkTops[size_t(i)] = t->CheckBoxes[size_t(i)]->y();
        }
        before.calcButtonVisible = !t->CalcButton->isHidden();
        before.explanationVisible = !t->ExpText->isHidden();
        // Exhibits enter the layout only as present or absent, taken from whether each picture
        // name is non-empty.
        const ItemContent content { item.question, item.choices, item.multiple,
            !item.pict1.isEmpty(), !item.pict2.isEmpty(), item.explanation };
        // Fonts come from the live controls: the question text, the first choice label and the
        // explanation. The expected geometry is therefore measured exactly as the window measures
        // it.
        const ItemFonts fonts { t->QText->font(), label(t, 0)->font(), t->ExpText->font() };
        const int areaWidth = t->ScrollBox1->width();
        const ItemLayout l = layoutItem(content, before, areaWidth, fonts, FontMetricsMeasurer());

        // These items fit: no scroll bar, the content spans the whole area.
        QCOMPARE(t->ScrollBox1->viewport()->width(), areaWidth);
        QCOMPARE(t->QPanel->geometry(), l.questionPanel);
        QCOMPARE(t->QText->geometry(), l.questionText);
        QCOMPARE(t->QText->text(), item.question);
        QCOMPARE(t->Shape1->geometry(), l.separator);
        QCOMPARE(t->ExhBtnA->geometry(), l.exhibit1);
        QCOMPARE(t->ExhBtnB->geometry(), l.exhibit2);
        QCOMPARE(!t->ExhBtnA->isHidden(), !item.pict1.isEmpty());
        QCOMPARE(!t->ExhBtnB->isHidden(), !item.pict2.isEmpty());
        QCOMPARE(t->CalcButton->geometry(), l.calcButton);
        for (int i = 0; i < 6; ++i) {
            const QString row = QStringLiteral("choice %1").arg(i + 1);
            // QVERIFY2 names the failing choice, since a bare rectangle mismatch would not say
            // which of the six it was.
            QVERIFY2(label(t, i)->geometry() == l.labels[size_t(i)].rect, qPrintable(row));
            QCOMPARE(!label(t, i)->isHidden(), l.labels[size_t(i)].visible);
            QCOMPARE(label(t, i)->text(), l.labels[size_t(i)].caption);
            QCOMPARE(!t->RadioButtons[size_t(i)]->isHidden(), l.radioVisible[size_t(i)]);
            QCOMPARE(!t->CheckBoxes[size_t(i)]->isHidden(), l.checkVisible[size_t(i)]);
            QCOMPARE(t->RadioButtons[size_t(i)]->geometry(), l.radioRect(i));
            QCOMPARE(t->CheckBoxes[size_t(i)]->geometry(), l.checkRect(i));
            // A box sits level with its choice's text.
            QAbstractButton* box = item.multiple
                ? static_cast<QAbstractButton*>(t->CheckBoxes[size_t(i)])
                : t->RadioButtons[size_t(i)];
            QCOMPARE(box->y(), label(t, i)->y());
        }
        QCOMPARE(t->ExpText->geometry(), l.explanation);
        QCOMPARE(t->ExpText->text(), item.explanation);
        // The height expected from the layout depends on whether the explanation is visible. The
        // next line checks the same height independently, from the controls' actual positions.
        QCOMPARE(t->ItemArea->height(), l.contentHeightWith(!t->ExpText->isHidden()));
        QCOMPARE(t->ItemArea->height(), expectedContentHeight(t));
        QCOMPARE(t->ItemArea->width(), t->ScrollBox1->viewport()->width());

        // The rules in plain pixels: 42 below the question panel, widths of area - 110 and
        // area - 38, exhibit 2 at 96 whether or not exhibit 1 shows.
        QCOMPARE(label(t, 0)->y(), t->QPanel->height() + 42);
        // Example with areaWidth 1000: every label must end at or before x = 970, and the
        // explanation must be at most 962 wide.
        QCOMPARE(t->ExhBtnB->x(), 96);
        QCOMPARE(t->ExhBtnA->x(), 1);
        QCOMPARE(t->ExhBtnA->y(), t->QPanel->height() + 2);
        QVERIFY(t->QPanel->height() >= 16 + 1);
        for (int i = 0; i < 6; ++i)
            QVERIFY(label(t, i)->x() + label(t, i)->width() <= areaWidth - 30);
        QCOMPARE(t->ExpText->x(), 8);
        QVERIFY(t->ExpText->width() <= areaWidth - 38);
        // The layout chooses which label the explanation hangs from; it is 40 pixels below that
        // label's bottom edge.
        const QLabel* last = label(t, l.lastLabel);
        QCOMPARE(t->ExpText->y(), last->y() + last->height() + 40);
    }

    // The explanation goes under choice c when d is empty, and choice e still follows the
    // hidden label of d in the chain.
    void explanationPlacement()
    {
        // The first item gives d a long caption, so d's label has a real height. The second item,
        // with d empty, then shows what a hidden label keeps.
        TTestForm* t = forms().TestForm;
        Item first;
        first.choices = { QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c"),
            QStringLiteral("a long caption for d that stays behind"), QStringLiteral("e"), {} };
        Item gap = first;
        gap.choices[3].clear();
        ItemExam::start(t, { first, gap });
        // Measured while the first item is shown. After the move, the hidden label keeps both this
        // height and its old caption.
        const int dHeight = label(t, 3)->height();
        t->NextButtonClick();
        QVERIFY(label(t, 3)->isHidden());
        QCOMPARE(label(t, 3)->text(), first.choices[3]);
        QCOMPARE(label(t, 3)->height(), dHeight);
        QCOMPARE(t->ExpText->y(), label(t, 2)->y() + label(t, 2)->height() + 40);
        // The chain's 15-pixel gap runs through the hidden label. If d sits at y = 300 with height
        // 34, e sits at 349.
        QCOMPARE(label(t, 4)->y(), label(t, 3)->y() + dHeight + 15);
        QVERIFY(t->RadioButtons[3]->isHidden());
        QVERIFY(!t->RadioButtons[4]->isHidden());

        // Only choice a: the explanation stands 40 below where b's hidden label is.
        Item onlyA;
        // With only a present, the layout treats b's hidden label as the last in the chain.
        onlyA.choices = { QStringLiteral("a"), {}, {}, {}, {}, {} };
        ItemExam::start(t, { onlyA });
        QCOMPARE(t->ExpText->y(), label(t, 1)->y() + label(t, 1)->height() + 40);
        QVERIFY(label(t, 1)->isHidden());
    }

    // A long item: the scroll bar shows, the question wraps inside the visible width, and the
    // chain below it stays as the pass makes it.
    void longItemScrolls()
    {
        // Three hundred words of question, six 80-word choices and a 200-word explanation together
        // exceed any window height, so the vertical scroll bar must appear.
        TTestForm* t = forms().TestForm;
        Item big;
        big.question = words(300, QStringLiteral("question"));
        big.choices = { words(80), words(80), words(80), words(80), words(80), words(80) };
        big.explanation = words(200, QStringLiteral("explained"));
        ItemExam::start(t, { big });
        // The scroll bar shows from the event loop, so the test waits for it. Its width is then
        // taken from the viewport, which is narrower than the scroll area.
        QTRY_VERIFY(t->ScrollBox1->verticalScrollBar()->isVisible());
        const int client = t->ScrollBox1->viewport()->width();
        QVERIFY(client < t->ScrollBox1->width());
        QCOMPARE(t->ItemArea->width(), client);
        QCOMPARE(t->QPanel->width(), client);
        QCOMPARE(t->Shape1->width(), client);
        QCOMPARE(t->QText->width(), client - 16);
        // The question wraps at the client width minus 16. The panel is 16 taller than the wrapped
        // text, and the first label follows 42 below the panel.
        const QSize wrapped
            = FontMetricsMeasurer().wrappedSize(big.question, client - 16, t->QText->font());
        QCOMPARE(t->QText->height(), wrapped.height());
        QVERIFY(wrapped.width() <= client - 16);
        QCOMPARE(t->QPanel->height(), wrapped.height() + 16);
        QCOMPARE(label(t, 0)->y(), t->QPanel->height() + 42);
        for (int i = 1; i < 6; ++i)
            QCOMPARE(label(t, i)->y(), label(t, i - 1)->y() + label(t, i - 1)->height() + 15);
        for (int i = 0; i < 6; ++i)
            QVERIFY(label(t, i)->width() <= t->ScrollBox1->width() - 110);
        QCOMPARE(t->CalcButton->x(), client - 38);
        QCOMPARE(t->ItemArea->height(), expectedContentHeight(t));
        // This is the usual scroll-area range: content height minus the visible height. Example:
        // content 2400 in a 600-high viewport gives a maximum of 1800.
        QCOMPARE(t->ScrollBox1->verticalScrollBar()->maximum(),
            t->ItemArea->height() - t->ScrollBox1->viewport()->height());

        // Every showing starts at the top.
        QScrollBar* bar = t->ScrollBox1->verticalScrollBar();
        // A range above 100 ensures that setValue(100) below really moves the bar.
        QVERIFY(bar->maximum() > 100);
        bar->setValue(bar->maximum());
        QCOMPARE(bar->value(), bar->maximum());
        // ShowItem resets the bar to 0. The check is repeated after settle so that no later event
        // can restore the old value.
        t->ShowItem();
        QCOMPARE(t->ScrollBox1->verticalScrollBar()->value(), 0);
        settle();
        QCOMPARE(t->ScrollBox1->verticalScrollBar()->value(), 0);
        bar->setValue(100);
        // Moving the dataset to its first record shows the item again, even though that record is
        // already current, and the bar returns to the top.
        t->dtCurrentSet->first();
        QCOMPARE(t->ScrollBox1->verticalScrollBar()->value(), 0);

        // Learn Now: the range grows to take in the explanation.
        const int without = t->ItemArea->height();
        t->LearnButtonClick();
        QCOMPARE(t->ItemArea->height(), t->ExpText->y() + t->ExpText->height() + 17);
        QVERIFY(t->ItemArea->height() > without);
    }

    // A narrower window lays the item out at the new width; a reveal by Learn Now stays.
    void resizeKeepsReveal()
    {
        // Key b with a 40-word caption for a. After the resize, a's label must nearly fill its
        // maximum width, while the reveal's highlight stays on b only.
        TTestForm* t = forms().TestForm;
        Item item;
        item.key = QStringLiteral("010000");
        item.choices[0] = words(40);
        ItemExam::start(t, { item });
        t->LearnButtonClick();
        QVERIFY(!t->ExpText->isHidden());
        t->resize(800, 600);
        QTRY_COMPARE(t->width(), 800);
        // The explicit call only lets the queued layout run; no ShowItem is called here.
        settle(); // the window's resize lays the item out again by itself
        const int area = t->ScrollBox1->width();
        QVERIFY(area < 800);
        QVERIFY(label(t, 0)->width() <= area - 110);
        QVERIFY(label(t, 0)->width() > area - 110 - 80); // a long text fills its width
        QVERIFY(t->ExpText->width() <= area - 38);
        QVERIFY(!t->ExpText->isHidden());
        QCOMPARE(background(label(t, 1)), Aqua);
        QCOMPARE(background(label(t, 0)), White);
        QCOMPARE(t->ItemArea->height(), expectedContentHeight(t));
        QCOMPARE(t->CalcButton->x(), t->ScrollBox1->viewport()->width() - 38);
    }

    void header_data()
    {
        // count is the number of items and position the 1-based record to show. prev and next are
        // the expected enabled states of the navigation buttons.
        QTest::addColumn<int>("count");
        QTest::addColumn<int>("position");
        QTest::addColumn<QString>("label1");
        QTest::addColumn<bool>("prev");
        QTest::addColumn<bool>("next");
        QTest::newRow("first of three") << 3 << 1 << "Item 1 of 3" << false << true;
        QTest::newRow("middle") << 3 << 2 << "Item 2 of 3" << true << true;
        QTest::newRow("last") << 3 << 3 << "Item 3 of 3" << true << false;
        QTest::newRow("only item") << 1 << 1 << "Item 1 of 1" << false << false;
        QTest::newRow("seventh of sixty") << 60 << 7 << "Item 7 of 60" << true << true;
    }
    void header()
    {
        QFETCH(int, count);
        QFETCH(int, position);
        TTestForm* t = forms().TestForm;
        QList<Item> items;
        for (int i = 0; i < count; ++i) {
            Item item;
            // Only the record at position gets orNumber 123. Every other record gets 500 + i, so
            // "Item ID: 123" proves that record is the one shown.
            item.orNumber = i == position - 1 ? 123 : 500 + i;
            items << item;
        }
        ItemExam::start(t, items);
        // setRecNo is 1-based, the same as position.
        t->dtCurrentSet->setRecNo(position);
        // QTEST compares the value with the current row's column of that name.
        QTEST(t->Label1->text(), "label1");
        QCOMPARE(t->Label2->text(), QStringLiteral("Item ID: 123"));
        QTEST(t->PrevButton->isEnabled(), "prev");
        QTEST(t->NextButton->isEnabled(), "next");
    }

    // Previous and Next move by one record and stop at the ends.
    void prevAndNext()
    {
        TTestForm* t = forms().TestForm;
        // Three default items; only the navigation is under test.
        QList<Item> items(3);
        ItemExam::start(t, items);
        QTest::mouseClick(t->NextButton, Qt::LeftButton);
        QCOMPARE(t->dtCurrentSet->recNo(), 2);
        QTest::mouseClick(t->NextButton, Qt::LeftButton);
        QCOMPARE(t->dtCurrentSet->recNo(), 3);
        QVERIFY(!t->NextButton->isEnabled());
        // Calling the handler directly bypasses the disabled button. This shows the handler itself
        // stops at the last record.
        t->NextButtonClick(); // beyond the end: stays
        QCOMPARE(t->dtCurrentSet->recNo(), 3);
        QCOMPARE(t->Label1->text(), QStringLiteral("Item 3 of 3"));
        QTest::mouseClick(t->PrevButton, Qt::LeftButton);
        QCOMPARE(t->dtCurrentSet->recNo(), 2);
        QCOMPARE(t->Label1->text(), QStringLiteral("Item 2 of 3"));
        t->PrevButtonClick();
        t->PrevButtonClick();
        QCOMPARE(t->dtCurrentSet->recNo(), 1);
        QVERIFY(!t->PrevButton->isEnabled());
    }

    void answerKey_data()
    {
        // key and chosen are six-character flag strings for choices a to f. aqua gives, per label,
        // whether its background is expected to be Aqua.
        QTest::addColumn<int>("mode");
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("chosen");
        QTest::addColumn<bool>("explanation");
        QTest::addColumn<QString>("aqua");
        QTest::addColumn<QString>("verdict");
        QTest::newRow("running") << 1 << "001000"
                                 << "001000" << false << "000000"
                                 << "Correct";
        QTest::newRow("running, wrong") << 1 << "001000"
                                        << "100000" << false << "000000"
                                        << "Incorrect";
        QTest::newRow("answers shown") << 3 << "001000"
                                       << "001000" << true << "001000"
                                       << "Correct";
        QTest::newRow("answers shown, wrong") << 3 << "101000"
                                              << "100000" << true << "101000"
                                              << "Incorrect";
        // A key flag of an empty choice lights its hidden label too.
        QTest::newRow("key on empty choice") << 3 << "000001"
                                             << "000000" << true << "000001"
                                             << "Incorrect";
    }
    void answerKey()
    {
        QFETCH(int, mode);
        QFETCH(QString, key);
        QFETCH(QString, chosen);
        TTestForm* t = forms().TestForm;
        Item item;
        item.key = key;
        item.multiple = true;
        ItemExam::start(t, { item, item });
        // The chosen answer is stored on item 0 and graded before the mode changes. first() then
        // shows item 0 again under the new mode.
        itemStates()[0].Chosen = ItemExam::flags(chosen);
        t->UpdateCorrect();
        t->SessionMode = mode;
        if (mode == AnswersShown)
            t->ReviewControls();
        t->dtCurrentSet->first();
        QTEST(!t->ExpText->isHidden(), "explanation");
        QFETCH(QString, aqua);
        for (int i = 0; i < 6; ++i)
            QCOMPARE(background(label(t, i)), aqua.at(i) == QLatin1Char('1') ? Aqua : White);
        QFETCH(QString, verdict);
        QCOMPARE(t->CorrectLabel->text(), verdict);
        // Blue for Correct and red for Incorrect, as full RGB values.
        QCOMPARE(t->CorrectLabel->textColor(),
            verdict == QLatin1String("Correct") ? QColor(0, 0, 255) : QColor(255, 0, 0));
        QCOMPARE(t->ItemArea->height(), expectedContentHeight(t));
        if (mode == AnswersShown)
            QCOMPARE(t->ItemArea->height(), t->ExpText->y() + t->ExpText->height() + 17);
        // Showing the item leaves the stored answer exactly as it was set.
        QCOMPARE(ItemExam::text(itemStates()[0].Chosen), chosen);
    }

    // Learn Now reveals until the next move while the exam runs.
    void learnNowUntilNextMove()
    {
        // Key b and d. The reveal must light exactly those two labels, store no grade and no
        // chosen flags, and be undone by moving away and back.
        TTestForm* t = forms().TestForm;
        Item item;
        item.key = QStringLiteral("010100");
        ItemExam::start(t, { item, item });
        QVERIFY(t->ExpText->isHidden());
        QTest::mouseClick(t->LearnButton, Qt::LeftButton);
        QVERIFY(!t->ExpText->isHidden());
        QCOMPARE(background(label(t, 1)), Aqua);
        QCOMPARE(background(label(t, 3)), Aqua);
        QCOMPARE(background(label(t, 0)), White);
        QCOMPARE(t->ItemArea->height(), t->ExpText->y() + t->ExpText->height() + 17);
        QCOMPARE(itemStates()[0].Correct, std::uint8_t(0)); // nothing stored
        QCOMPARE(ItemExam::text(itemStates()[0].Chosen), QStringLiteral("000000"));
        t->NextButtonClick();
        t->PrevButtonClick();
        QVERIFY(t->ExpText->isHidden());
        for (int i = 0; i < 6; ++i)
            QCOMPARE(background(label(t, i)), White);
        QCOMPARE(t->ItemArea->height(), expectedContentHeight(t));
    }

    // Nothing is shown while no exam runs, nor while the note window is open.
    void notificationsIgnored()
    {
        // Three items; only the second has its own question text.
        TTestForm* t = forms().TestForm;
        QList<Item> items(3);
        items[1].question = QStringLiteral("second");
        ItemExam::start(t, items);
        QCOMPARE(t->Label1->text(), QStringLiteral("Item 1 of 3"));

        forms().NoteForm->show();
        // The record moves while the note window is open, but the header and question stay on item
        // 1.
        t->dtCurrentSet->next();
        QCOMPARE(t->Label1->text(), QStringLiteral("Item 1 of 3"));
        QCOMPARE(t->QText->text(), QStringLiteral("Which one?"));
        forms().NoteForm->hide();

        t->SessionMode = NoExam;
        t->dtCurrentSet->next();
        QCOMPARE(t->Label1->text(), QStringLiteral("Item 1 of 3"));
        t->SessionMode = ExamRunning;
        // By now the dataset stands at record 3, after one move with the note window open and one
        // with no exam. first() followed by next() brings it to record 2 under a running exam.
        t->dtCurrentSet->first();
        t->dtCurrentSet->next();
        QCOMPARE(t->Label1->text(), QStringLiteral("Item 2 of 3"));
        QCOMPARE(t->QText->text(), QStringLiteral("second"));
    }

    // Setting the boxes from the stored answer stores nothing, whatever the boxes report.
    void showItemKeepsStoredAnswer_data()
    {
        // chosen, marked and correct are planted in the stored state. The test expects every one
        // of them back unchanged after showing.
        QTest::addColumn<bool>("multiple");
        QTest::addColumn<int>("mode");
        QTest::addColumn<QString>("chosen");
        QTest::addColumn<bool>("marked");
        QTest::addColumn<int>("correct");
        QTest::newRow("single, c") << false << 1 << "001000" << true << 1;
        QTest::newRow("single, none") << false << 1 << "000000" << false << 0;
        // Not a state a click can make, but the pass must not change it either.
        QTest::newRow("single, two chosen") << false << 1 << "100001" << true << 0;
        QTest::newRow("multiple, a c f") << true << 1 << "101001" << false << 0;
        QTest::newRow("multiple, none, marked") << true << 1 << "000000" << true << 0;
        QTest::newRow("answers shown, single") << false << 3 << "010000" << true << 0;
        QTest::newRow("answers shown, multiple") << true << 3 << "011000" << false << 1;
    }
    void showItemKeepsStoredAnswer()
    {
        QFETCH(bool, multiple);
        QFETCH(int, mode);
        QFETCH(QString, chosen);
        QFETCH(bool, marked);
        QFETCH(int, correct);
        TTestForm* t = forms().TestForm;
        Item item;
        item.multiple = multiple;
        item.key = QStringLiteral("001000");
        item.choices = { QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c"),
            QStringLiteral("d"), QStringLiteral("e"), QStringLiteral("f") };
        Item other = item;
        other.multiple = !multiple;
        // The other item is of the opposite kind, so moving to it and back switches between radio
        // buttons and check boxes.
        ItemExam::start(t, { item, other });
        // The other item's answer differs, so that moving really changes every box.
        itemStates()[1].Chosen = ItemExam::flags(QStringLiteral("110110"));
        itemStates()[1].Marked = !marked;
        itemStates()[0].Chosen = ItemExam::flags(chosen);
        itemStates()[0].Marked = marked;
        // Correct is planted without regard to the key. In "answers shown, multiple", chosen
        // 011000 against key 001000 must still read 1 afterwards, which shows that showing does
        // not regrade.
        itemStates()[0].Correct = std::uint8_t(correct);
        t->SessionMode = mode;

        // Two rounds, each moving away and back and then calling ShowItem directly. A second pass
        // over boxes that are already set must change nothing.
        for (int round = 0; round < 2; ++round) {
            t->dtCurrentSet->next();
            t->dtCurrentSet->prior();
            t->ShowItem();
            QCOMPARE(ItemExam::text(itemStates()[0].Chosen), chosen);
            QCOMPARE(itemStates()[0].Marked, marked);
            QCOMPARE(int(itemStates()[0].Correct), correct);
            QCOMPARE(ItemExam::text(itemStates()[1].Chosen), QStringLiteral("110110"));
            QCOMPARE(itemStates()[1].Marked, !marked);
            for (int i = 0; i < 6; ++i) {
                QAbstractButton* box = multiple
                    ? static_cast<QAbstractButton*>(t->CheckBoxes[size_t(i)])
                    : t->RadioButtons[size_t(i)];
                // In the "single, two chosen" row, two radio buttons are expected to be checked at
                // once.
                QCOMPARE(box->isChecked(), chosen.at(i) == QLatin1Char('1'));
            }
            QCOMPARE(t->MarkBox->isChecked(), marked);
        }
        // The radio group is exclusive again for the user's clicks.
        QVERIFY(t->RadioGroup->exclusive());
    }

    // Exhibit windows: sized to the picture, centred once, then left where the user put them.
    void exhibitWindows()
    {
        // Two bitmaps are written into the program folder. diagram.gif is never written; its
        // extension alone is expected to refuse it.
        TTestForm* t = forms().TestForm;
        QImage net(123, 45, QImage::Format_RGB32);
        net.fill(Qt::darkCyan);
        QVERIFY(net.save(m_folder->file(QStringLiteral("net.bmp")), "BMP"));
        QImage wide(200, 80, QImage::Format_RGB32);
        wide.fill(Qt::darkGreen);
        QVERIFY(wide.save(m_folder->file(QStringLiteral("wide.bmp")), "BMP"));
        Item one;
        one.pict1 = QStringLiteral("net.bmp");
        one.pict2 = QStringLiteral("wide.bmp");
        Item two;
        two.pict1 = QStringLiteral("wide.bmp");
        two.pict2 = QStringLiteral("diagram.gif");
        ItemExam::start(t, { one, two });

        TPict1Form* p1 = forms().Pict1Form;
        QSize shownSize;
        QString title;
        bool shown = false;
        QPoint where;
        // Arms a timer on the window for 50 ms after the call. When it fires, it records what the
        // window shows, optionally moves it, records its position and closes it. The results are
        // read right after the click returns, so the timer must be armed first. A null moveTo
        // means no move, so a move to (0, 0) cannot be requested.
        auto closeLater = [&](QDialog* window, QPoint moveTo = QPoint()) {
            QTimer::singleShot(50, window, [&, window, moveTo] {
                shown = window->isVisible();
                shownSize = window->size();
                title = window->windowTitle();
                if (!moveTo.isNull())
                    window->move(moveTo);
                where = window->pos();
                window->close();
            });
        };
        closeLater(p1);
        QTest::mouseClick(t->ExhBtnA, Qt::LeftButton);
        QVERIFY(shown);
        QCOMPARE(title, QStringLiteral("Exhibit 1"));
        QCOMPARE(shownSize, QSize(123, 45));
        QCOMPARE(p1->Image1->geometry(), QRect(0, 0, 123, 45));
        QCOMPARE(p1->Image1->pixmap().size(), QSize(123, 45));
        // The timer closed the window before the click returned.
        QVERIFY(!p1->isVisible());
        // Centred on the screen the first time, with its frame.
        const QRect desk = t->screen()->availableGeometry();
        const QSize outer = p1->frameGeometry().size();
        QCOMPARE(where,
            desk.topLeft()
                + QPoint((desk.width() - outer.width()) / 2, (desk.height() - outer.height()) / 2));

        // Moved by the user, then opened for another item: new size, same place.
        closeLater(p1, where + QPoint(37, 21));
        // The position the timer moved the window to becomes where, because the position is read
        // after the move.
        t->ExhBtnAClick();
        const QPoint moved = where;
        // The second item uses wide.bmp as exhibit 1, so the same window opens at a new size.
        t->NextButtonClick();
        closeLater(p1);
        t->ExhBtnAClick();
        QCOMPARE(shownSize, QSize(200, 80));
        QCOMPARE(where, moved);

        // Exhibit 2 of the first item, in its own window.
        t->PrevButtonClick();
        // Exhibit 2 of the first item is wide.bmp, at 200 x 80.
        closeLater(forms().Pict2Form);
        t->ExhBtnBClick();
        QVERIFY(shown);
        QCOMPARE(title, QStringLiteral("Exhibit 2"));
        QCOMPARE(shownSize, QSize(200, 80));

        // A refused picture opens nothing and keeps the earlier one.
        t->NextButtonClick();
        // shown is cleared, so a true value left from the earlier opening cannot pass the check
        // below.
        shown = false;
        closeLater(forms().Pict2Form);
        QString error;
        // Called directly rather than through a click, the handler lets AppError escape to the
        // caller, where its text can be read.
        try {
            t->ExhBtnBClick();
        } catch (const AppError& e) {
            error = e.text();
        }
        QCOMPARE(error, QStringLiteral("Unknown picture file extension (.gif)"));
        // The wait is longer than the 50 ms timer, so had the window opened, the timer would have
        // recorded it.
        QTest::qWait(100);
        QVERIFY(!shown);
        // The refused picture leaves the window holding the earlier one.
        QCOMPARE(forms().Pict2Form->Image1->pixmap().size(), QSize(200, 80));

        // With wide.bmp removed, going back to the first item makes exhibit 2 fail to open.
        QVERIFY(QFile::remove(m_folder->file(QStringLiteral("wide.bmp"))));
        t->PrevButtonClick();
        error.clear();
        try {
            t->ExhBtnBClick();
        } catch (const AppError& e) {
            error = e.text();
        }
        QCOMPARE(error, QStringLiteral("Cannot open file wide.bmp"));
    }

    // Pictures for the tour: a single-response item and a multiple-response item with exhibits.
    void tourShots()
    {
        // The size is set again so that the saved pictures come out at 1032 wide whatever earlier
        // tests did.
        TTestForm* t = forms().TestForm;
        t->resize(1032, 700);
        QTRY_COMPARE(t->width(), 1032);
        Item single;
        single.question = QStringLiteral(
            "A file server in a branch office must keep serving files when one of its four data "
            "disks fails, and the office wants to lose as little capacity as possible to "
            "redundancy. Which disk arrangement should the administrator choose?");
        single.choices = { QStringLiteral("RAID 0 across all four disks"),
            QStringLiteral("RAID 1 on two pairs of disks, with the pairs joined as one volume"),
            QStringLiteral("RAID 5 across all four disks"),
            QStringLiteral("Four separate volumes, one on each disk, backed up every night"), {},
            {} };
        single.key = QStringLiteral("001000");
        single.orNumber = 1042;
        single.explanation = QStringLiteral(
            "RAID 5 keeps the data available when any one disk fails and gives up only one disk's "
            "capacity to parity. RAID 0 has no redundancy; mirrored pairs give up half the "
            "capacity.");
        Item multi;
        multi.multiple = true;
        multi.question = QStringLiteral(
            "Refer to the exhibits. Users on the 192.168.20.0/24 network cannot reach the file "
            "server at 10.1.5.20, while users on 192.168.10.0/24 can. Which two changes would "
            "let both networks reach the server? (Choose two.)");
        multi.choices = { QStringLiteral("Add a route to 10.1.5.0/24 through 192.168.20.1 on the "
                                         "branch router"),
            QStringLiteral("Add a route to 192.168.20.0/24 on the server's default gateway"),
            QStringLiteral("Change the subnet mask of the server to 255.255.0.0"),
            QStringLiteral("Allow 192.168.20.0/24 in the access list on the core router's "
                           "inbound interface"),
            QStringLiteral("Restart the DHCP service on the branch router"), {} };
        multi.key = QStringLiteral("010100");
        multi.pict1 = QStringLiteral("route1.bmp");
        multi.pict2 = QStringLiteral("r1table.bmp");
        multi.orNumber = 2317;
        ItemExam::start(t, { single, multi });
        // The click selects c, which matches the key, before the picture is taken; the wait lets
        // the window repaint.
        t->RadioButtons[2]->click();
        QTest::qWait(50);
        const QImage first(TestSupport::saveShot(t, QStringLiteral("10-single-response-item")));
        QVERIFY(!first.isNull());
        // The blue line under the question, across the whole area.
        const QPoint line = t->Shape1->mapTo(t, QPoint(0, 0));
        // The separator is expected to be pure blue near its left end and one pixel short of its
        // right end.
        QCOMPARE(first.pixelColor(line + QPoint(5, 0)), QColor(0, 0, 255));
        QCOMPARE(first.pixelColor(line + QPoint(t->Shape1->width() - 2, 0)), QColor(0, 0, 255));
        t->NextButtonClick();
        t->CheckBoxes[1]->click();
        t->CheckBoxes[3]->click();
        t->MarkBox->click();
        QTest::qWait(50);
        const QImage second(
            TestSupport::saveShot(t, QStringLiteral("11-multiple-response-with-exhibits")));
        QVERIFY(!second.isNull());
        // Checking b and d matches key 010100, so the item is graded correct.
        QCOMPARE(itemStates()[1].Correct, std::uint8_t(1));
        // The verdict label and the answer key after grading, for the same item.
        t->SessionMode = AnswersShown;
        t->ReviewControls();
        t->dtCurrentSet->first();
        t->NextButtonClick();
        QTest::qWait(50);
        QVERIFY(!QImage(TestSupport::saveShot(t, QStringLiteral("12-answers-shown"))).isNull());
    }

private:
    // Owns the program folder and the windows for the whole run; it is released in
    // cleanupTestCase.
    std::unique_ptr<TestSupport::ProgramWindows> m_folder;
};

KORVANE_TEST_MAIN(TestItemDisplay)
#include "tst_itemdisplay.moc"
