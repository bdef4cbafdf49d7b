// The windows: their creation order, the main window and its buttons, the About box, and the test
// window's welcome and exam looks.
#include "app/AboutUnit.h"
#include "app/Forms.h"
#include "app/KorvaneApplication.h"
#include "app/MainUnit.h"
#include "exam/TestUnit.h"
#include "sampler/SamplerUnit.h"
#include "store/Table.h"
#include "toolkit/MessageBoxes.h"
#include "toolkit/Modal.h"
#include "toolkit/OutlinedLabel.h"
#include "toolkit/Panel.h"
#include "toolkit/ShadeButton.h"
#include "TestSupport.h"

#include <QAccessible>
#include <QAction>
#include <QCheckBox>
#include <QDir>
#include <QMenu>
#include <QPushButton>
#include <QScrollArea>
#include <QTimer>

// Checks the program's windows through the forms that Forms::create builds once in initTestCase.
// It covers the order the forms are made in, the working folder start-up moves to, the shades
// derived for shaded buttons, and the main window's size, captions and accessibility. It also
// covers going from the main window to the test window or sampler and back, the About box, where
// the welcome buttons sit for a given window width, what each look of the test window enables and
// shows, and how item states are set up. All slots share these forms, so each slot that shows a
// window hides or closes it again.
class TestWindows : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase()
    {
        TestSupport::initTestEnvironment();
        m_folder = std::make_unique<TestSupport::ProgramFolder>();
        QVERIFY(m_folder->isValid());
        QDir::setCurrent(QDir::tempPath()); // start-up must move to the program's folder
        // Made after the working folder was moved away, so workingDirectoryIsProgramFolder can
        // tell that start-up moved it back.
        Forms::create();
    }
    void cleanupTestCase()
    {
        // The forms are destroyed before the folder fixture is released.
        Forms::destroy();
        m_folder.reset();
    }

    void creationOrder()
    {
        const QStringList expected { "TMainForm", "TTestForm", "TProgressForm", "TScoreForm",
                                     "TNameForm", "TReviewForm", "TNoteForm", "TOptionsForm",
                                     "TDM", "TAboutForm", "TSamplerForm", "TPict1Form",
                                     "TPict2Form" };
        QCOMPARE(Forms::creationOrder(), expected);
    }

    void workingDirectoryIsProgramFolder()
    {
        QCOMPARE(QDir::current().canonicalPath(), QDir(m_folder->path()).canonicalPath());
    }

    // The rows fix the rounding. Light is each channel halfway to 255 rounded down (0x01 gives
    // 0x80, 0x03 gives 0x81). Highlight is halfway again from light (light 0x80 gives 0xbf).
    // Shadow is half the channel (0xFF gives 0x7f). Darkest is a quarter rounded down (0x03 gives
    // 0x00).
    void shades_data()
    {
        QTest::addColumn<QColor>("base");
        QTest::addColumn<QString>("light");
        QTest::addColumn<QString>("highlight");
        QTest::addColumn<QString>("shadow");
        QTest::addColumn<QString>("darkest");
        QTest::newRow("navy") << QColor(0x00, 0x00, 0x80) << "#7f7fbf" << "#bfbfdf" << "#000040" << "#000020";
        QTest::newRow("purple") << QColor(0x80, 0x00, 0x80) << "#bf7fbf" << "#dfbfdf" << "#400040" << "#200020";
        QTest::newRow("teal") << QColor(0x00, 0x80, 0x80) << "#7fbfbf" << "#bfdfdf" << "#004040" << "#002020";
        QTest::newRow("odd") << QColor(0x01, 0xFF, 0x03) << "#80ff81" << "#bfffc0" << "#007f01" << "#003f00";
    }
    void shades()
    {
        QFETCH(QColor, base);
        const ShadeButton::Shades s = ShadeButton::shadesOf(base);
        QTEST(s.light.name(), "light");
        QTEST(s.highlight.name(), "highlight");
        QTEST(s.shadow.name(), "shadow");
        QTEST(s.darkest.name(), "darkest");
    }

    void mainWindow()
    {
        TMainForm* f = forms().MainForm;
        QCOMPARE(f->windowTitle(), QStringLiteral("Korvane 4.0"));
        // 232 is also the width that tst_tour checks its first picture against.
        QCOMPARE(f->width(), 232);
        QCOMPARE(f->StartTestBtn->text(), QStringLiteral("Start &Testing"));
        QCOMPARE(f->SamplerBtn->text(), QStringLiteral("Test &Sampler"));
        QCOMPARE(f->fcShapeBtn3->text(), QStringLiteral("E&xit"));
        QCOMPARE(f->StartTestBtn->color(), QColor(0x00, 0x00, 0x80));
        QCOMPARE(f->SamplerBtn->color(), QColor(0x80, 0x00, 0x80));
        QCOMPARE(f->fcShapeBtn3->color(), QColor(0x00, 0x80, 0x80));
        QVERIFY(f->SamplerBtn->isEnabled());
        QCOMPARE(f->StartTestBtn->geometry(), QRect(47, 14, 138, 34));
        QCOMPARE(f->fcShapeBtn3->geometry(), QRect(47, 102, 138, 34));
        // The shaded buttons are real buttons that screen readers name by their captions.
        f->show();
        QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(f->StartTestBtn);
        QVERIFY(iface);
        QCOMPARE(iface->role(), QAccessible::Button);
        // The accessible name drops the & that marks the mnemonic in the caption.
        QCOMPARE(iface->text(QAccessible::Name), QStringLiteral("Start Testing"));
        f->hide();
    }

    // Start Testing hides the main window and shows the test window on its welcome panel;
    // closing the test window brings the main window back.
    void startTestingAndBack()
    {
        TMainForm* f = forms().MainForm;
        f->show();
        bool welcome = false, mainHidden = false;
        // Runs while the Start Testing click waits. It records what is shown and closes the test
        // window, which brings the main window back and lets the click return.
        QTimer::singleShot(100, [&] {
            TTestForm* t = forms().TestForm;
            welcome = t->isVisible() && t->Panel4->isVisible() && !t->ScrollBox1->isVisible()
                && !t->Panel2->isVisible() && t->fcLabel1->isVisible();
            mainHidden = !f->isVisible();
            t->close();
        });
        QTest::mouseClick(f->StartTestBtn, Qt::LeftButton);
        QVERIFY(welcome);
        QVERIFY(mainHidden);
        QVERIFY(f->isVisible());
        // Closing from the welcome panel leaves no exam in session.
        QCOMPARE(forms().TestForm->SessionMode, qint32(NoExam));
    }

    void samplerAndBack()
    {
        TMainForm* f = forms().MainForm;
        f->show();
        ScriptedMessageBoxes boxes;
        boxes.answer(MessageBoxes::Ok); // "Are you sure to exit?"
        bool shown = false, mainHidden = false;
        // Checked inside the callback because the sampler is open only while the click is waiting.
        QTimer::singleShot(100, [&] {
            shown = forms().SamplerForm->isVisible();
            mainHidden = !f->isVisible();
            QCOMPARE(forms().SamplerForm->windowTitle(), QStringLiteral("Vantrel Test Sampler"));
            forms().SamplerForm->close();
        });
        QTest::mouseClick(f->SamplerBtn, Qt::LeftButton);
        QVERIFY(shown);
        QVERIFY(mainHidden);
        QVERIFY(f->isVisible());
        f->hide();
    }

    void aboutBox()
    {
        TAboutForm* a = forms().AboutForm;
        QCOMPARE(a->windowTitle(), QStringLiteral("About Vantrel"));
        QCOMPARE(a->size(), QSize(310, 233));
        QCOMPARE(a->OKButton->geometry(), QRect(225, 200, 79, 29));
        // The About box keeps About1Click from returning until OK is clicked.
        QTimer::singleShot(50, [a] { QTest::mouseClick(a->OKButton, Qt::LeftButton); });
        forms().TestForm->About1Click();
        QVERIFY(!a->isVisible());
    }

    // For an outer width W the rows fit (W - 252) / 2 for the first letter button, 252 being seven
    // 36-pixel steps; for example, (1032 - 252) / 2 = 390.
    void welcomeButtons_data()
    {
        QTest::addColumn<int>("width");
        QTest::addColumn<int>("letters");
        QTest::addColumn<int>("wide");
        QTest::newRow("1032") << 1032 << 390 << 346; // 346.5 goes to the even 346
        QTest::newRow("1034") << 1034 << 391 << 348; // 347.5 goes to the even 348
        QTest::newRow("800") << 800 << 274 << 230;
    }
    void welcomeButtons()
    {
        QFETCH(int, width);
        TTestForm* t = forms().TestForm;
        t->setWindowState(Qt::WindowNoState);
        t->show();
        QVERIFY(QTest::qWaitForWindowExposed(t));
        // W is the outer width, frame included.
        t->resize(width - (t->frameGeometry().width() - t->width()), 700);
        // The window system applies the frame later, so QTRY waits until the outer width matches.
        QTRY_COMPARE(t->frameGeometry().width(), width);
        // Lays the buttons out again for the new width before their positions are read.
        t->LayoutWelcomeButtons();
        QTEST(t->fcShapeBtns[0]->x(), "letters");
        // Each letter button sits 36 pixels right of the one before it, and the three wide buttons
        // are 115 apart.
        for (int i = 1; i < 7; ++i)
            QCOMPARE(t->fcShapeBtns[i]->x(), t->fcShapeBtns[i - 1]->x() + 36);
        QCOMPARE(t->fcShapeBtns[6]->y(), 44);
        QCOMPARE(t->fcShapeBtns[0]->y(), 45);
        QTEST(t->AllQBtn->x(), "wide");
        QCOMPARE(t->RandomBtn->x(), t->AllQBtn->x() + 115);
        QCOMPARE(t->UserBtn->x(), t->RandomBtn->x() + 115);
        QCOMPARE(t->AllQBtn->y(), 156);
        t->hide();
    }

    void menusFollowTheLook()
    {
        TTestForm* t = forms().TestForm;
        // Before any exam, N21's menu is usable and both print commands are off. ExamControls,
        // ReviewControls and CloseCurrentExam then switch these and the panels between the
        // welcome, exam and answers looks.
        QVERIFY(t->N21->menuAction()->isEnabled());
        QVERIFY(!t->Print1->isEnabled());
        QVERIFY(!t->Print2->isEnabled());
        QCOMPARE(t->Print1->text(), QStringLiteral("&Print this item"));
        QCOMPARE(t->Print2->text(), QStringLiteral("Print all items in this exam"));
        QCOMPARE(t->Actions[6]->text(), QStringLiteral("Practice Exam&G"));
        QCOMPARE(t->AllQAct->text(), QStringLiteral("&Take All &Questions"));

        t->show();
        t->ExamControls();
        QVERIFY(!t->N21->menuAction()->isEnabled());
        QVERIFY(t->Print1->isEnabled());
        QVERIFY(t->Print2->isEnabled());
        QVERIFY(t->ScrollBox1->isVisible());
        QVERIFY(!t->Panel4->isVisible());
        QVERIFY(t->Panel2->isVisible());
        QVERIFY(!t->fcLabel1->isVisible());
        QVERIFY(t->MarkBox->isVisible());
        QVERIFY(!t->CorrectLabel->isVisible());
        QCOMPARE(t->GradeButton->text(), QStringLiteral("Grade Now"));

        t->ReviewControls();
        QVERIFY(!t->MarkBox->isVisible());
        QVERIFY(!t->TimeLabel->isVisible());
        QVERIFY(!t->LearnButton->isEnabled());
        QVERIFY(t->CorrectLabel->isVisible());
        QVERIFY(t->ReviewLabel->isVisible());

        t->CloseCurrentExam();
        QVERIFY(t->N21->menuAction()->isEnabled());
        QVERIFY(!t->Print1->isEnabled());
        QVERIFY(t->Panel4->isVisible());
        QVERIFY(!t->ScrollBox1->isVisible());
        QVERIFY(!t->Panel2->isVisible());
        QVERIFY(t->fcLabel1->isVisible());
        QCOMPARE(t->SessionMode, qint32(NoExam));
        t->hide();
    }

    // Item states: one per record of the current exam set, sections from Q_SECT, no value 0.
    void initItemStates()
    {
        TTestForm* t = forms().TestForm;
        Table* ces = t->dtCurrentSet;
        // Opened exclusive and emptied, so only the three records added below exist.
        ces->setExclusive(true);
        ces->open();
        ces->emptyTable();
        const int sections[] = { 3, 0, 6 };
        for (int s : sections) {
            ces->append();
            ces->setValue(QStringLiteral("Q_TEXT"), QStringLiteral("question"));
            // The middle record gets no Q_SECT, and its state must read section 0.
            if (s)
                ces->setValue(QStringLiteral("Q_SECT"), s);
            ces->post();
        }
        // Five stale states with the first one marked show that InitItemStates resizes to the
        // record count and clears marks.
        itemStates() = ItemStates(5);
        itemStates()[0].Marked = true;
        t->InitItemStates();
        QCOMPARE(itemStates().size(), 3);
        QCOMPARE(itemStates()[0].Section, 3);
        QCOMPARE(itemStates()[1].Section, 0);
        QCOMPARE(itemStates()[2].Section, 6);
        QVERIFY(!itemStates()[0].Marked);
        t->CloseCurrentExam();
        QCOMPARE(itemStates().size(), 3); // kept after the exam has ended
    }

    // Every control is reachable by name and keyboard.
    void controlsAreNamed()
    {
        TTestForm* t = forms().TestForm;
        for (const char* name : { "PrevButton", "NextButton", "LearnButton", "Button1", "NoteButton",
                                  "GradeButton", "Button3", "MarkBox", "ScrollBox1", "QText",
                                  "ExpText", "ExhBtnA", "ExhBtnB", "AllQBtn", "RandomBtn", "UserBtn",
                                  "fcShapeBtn1", "fcShapeBtn7", "ALabel1", "RadioButton6", "CheckBox6" })
            QVERIFY2(t->findChild<QWidget*>(QString::fromLatin1(name)), name);
        // Strong focus lets a letter button take focus both by Tab and by click, and its
        // accessible name is the exam it starts.
        QCOMPARE(t->fcShapeBtns[0]->focusPolicy(), Qt::StrongFocus);
        QCOMPARE(t->fcShapeBtns[0]->accessibleName(), QStringLiteral("Practice Exam A"));
    }

private:
    // Program folder fixture, made in initTestCase and released last.
    std::unique_ptr<TestSupport::ProgramFolder> m_folder;
};

KORVANE_TEST_MAIN(TestWindows)
#include "tst_windows.moc"
