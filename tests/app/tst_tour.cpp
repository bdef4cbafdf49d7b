// A walk through the program's windows that saves a picture of each into the build folder's
// tour/ folder, so that anyone can look at what the program shows.
#include "ItemExam.h"
#include "Keys.h"
#include "TestSupport.h"
#include "app/AboutUnit.h"
#include "app/Forms.h"
#include "app/KorvaneApplication.h"
#include "app/MainUnit.h"
#include "exam/NameUnit.h"
#include "exam/PictUnit1.h"
#include "exam/PictUnit2.h"
#include "exam/TestUnit.h"
#include "grading/ItemPrinting.h"
#include "grading/ScoreUnit.h"
#include "progress/AttemptsStore.h"
#include "progress/ProgressHistoryUnit.h"
#include "review/NoteUnit.h"
#include "review/ReviewUnit.h"
#include "sampler/ImportUnit.h"
#include "sampler/SamplerUnit.h"
#include "settings/OptionsUnit.h"
#include "store/Table.h"
#include "toolkit/DbControls.h"
#include "toolkit/MessageBoxes.h"
#include "toolkit/OutlinedLabel.h"
#include "toolkit/Panel.h"
#include "toolkit/PictureLoader.h"
#include "toolkit/ShadeButton.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFontDialog>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenuBar>
#include <QPainter>
#include <QPrintDialog>
#include <QPrinter>
#include <QProcess>
#include <QPushButton>
#include <QScopeGuard>
#include <QScrollArea>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTimer>
#include <QTreeWidget>
#include <functional>

// Walks the program's windows in the order Qt Test runs these slots, saving a picture of each
// through TestSupport::saveShot and checking enough of each window to know the picture shows the
// intended state. The slots share the windows from forms() and build on each other: welcomePanel
// leaves the test window shown for wholeExam, and progressWindow expects the attempt that
// wholeExam graded. A window whose opening click or trigger returns only once it closes is driven
// by a QTimer::singleShot callback queued just before that call; the callback pictures the window
// and closes it. Printouts go into m_printouts, and printedFirstPage turns each into a picture.
class TestTour : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Sets up the environment and the ProgramWindows fixture once for all slots; every later slot
    // assumes both are ready.
    void initTestCase()
    {
        TestSupport::initTestEnvironment();
        m_folder = std::make_unique<TestSupport::ProgramWindows>();
        QVERIFY(m_folder->isValid());
    }
    // Releases the fixture once every slot has run.
    void cleanupTestCase() { m_folder.reset(); }

    // Shows the main window and the About box one at a time, pictures each and hides it again, so
    // the next slot starts with both hidden.
    void startMenu()
    {
        TMainForm* f = forms().MainForm;
        f->show();
        QVERIFY(QTest::qWaitForWindowExposed(f));
        const QImage shot(TestSupport::saveShot(f, QStringLiteral("01-main-window")));
        QVERIFY(!shot.isNull());
        // The window is 232 logical pixels wide and the picture is in device pixels, so at a
        // device pixel ratio of 2 the picture must be 464 wide.
        QCOMPARE(shot.width(), qRound(232 * f->devicePixelRatioF()));
        f->hide();
        TAboutForm* a = forms().AboutForm;
        a->show();
        QVERIFY(QTest::qWaitForWindowExposed(a));
        QVERIFY(!QImage(TestSupport::saveShot(a, QStringLiteral("02-about-box"))).isNull());
        a->hide();
    }

    void welcomePanel()
    {
        TTestForm* t = forms().TestForm;
        // Clears any maximized or minimized state so the resize below takes hold and the picture
        // has the same 1032 by 700 size on every run.
        t->setWindowState(Qt::WindowNoState);
        t->resize(1032, 700);
        // The window is left shown on purpose, because wholeExam begins by checking that it is
        // visible.
        t->show();
        QVERIFY(QTest::qWaitForWindowExposed(t));
        QVERIFY(!QImage(TestSupport::saveShot(t, QStringLiteral("03-welcome-panel"))).isNull());
    }

    // A whole practice exam through the real windows: choose exam A, type a name, answer, grade,
    // look at the answers, end the exam.
    void wholeExam()
    {
        TTestForm* t = forms().TestForm;
        // Relies on welcomePanel having left the test window open on its welcome panel.
        QVERIFY(t->isVisible());
        TNameForm* dialog = forms().NameForm;
        // Queued before the click because the click on the exam button returns only after the name
        // dialog it opens is closed; the callback types the name and presses BitBtn1, which lets
        // the click return.
        QTimer::singleShot(100, [&] {
            QVERIFY(dialog->isVisible());
            dialog->NameEdit->setText(QStringLiteral("Robin Meyer"));
            TestSupport::saveShot(dialog, QStringLiteral("04-start-dialog"));
            QTest::mouseClick(dialog->BitBtn1, Qt::LeftButton);
        });
        // The first letter button is Practice Exam A, the accessible name that tst_windows checks.
        QTest::mouseClick(t->fcShapeBtns[0], Qt::LeftButton);
        QCOMPARE(t->SessionMode, qint32(ExamRunning));
        QCOMPARE(t->ExamTitle, QStringLiteral("Practice Exam A"));
        // Number of items the bank holds for exam 1, so the labels read, for a 14-item exam, "Item
        // 1 of 14".
        const int count = TestSupport::Bank::examItems(1);
        const QString of = QStringLiteral(" of %1").arg(count);
        QCOMPARE(t->ItemCount, count);
        QCOMPARE(t->Label1->text(), QStringLiteral("Item 1") + of);
        QCOMPARE(t->TimeLabel->text(), QStringLiteral("1:30:00"));
        // Lets the window repaint before the picture is taken.
        QTest::qWait(50);
        TestSupport::saveShot(t, QStringLiteral("05-first-item"));

        // Answer every item with its first choice, marking item 2.
        for (int i = 0; i < t->ItemCount; ++i) {
            // Clicks near the top left of the first choice's label. The check after it reads the
            // current item's state, where recNo counts from 1 and the item states count from 0.
            QTest::mouseClick(t->findChild<QLabel*>(QStringLiteral("ALabel1")), Qt::LeftButton,
                Qt::KeyboardModifiers(), QPoint(2, 2));
            QVERIFY(itemStates()[t->dtCurrentSet->recNo() - 1].Chosen[0]);
            // Only the second pass (i == 1) marks its item, which the check after the loop reads
            // back as itemStates()[1].
            if (i == 1)
                QTest::mouseClick(
                    t->MarkBox, Qt::LeftButton, Qt::KeyboardModifiers(), QPoint(5, 8));
            // Next is disabled on the last item, so after ItemCount passes the exam rests on its
            // last item, as the label check below expects.
            if (t->NextButton->isEnabled())
                QTest::mouseClick(t->NextButton, Qt::LeftButton);
        }
        QCOMPARE(t->Label1->text(), QStringLiteral("Item %1").arg(count) + of);
        QVERIFY(itemStates()[1].Marked);
        // Review and note windows are pictured while the exam is still running, before grading
        // changes what they show.
        shootReview(QStringLiteral("05a-review-exam-running"));
        shootNote(QStringLiteral("05b-note-window"));

        // Answers the program's message boxes without a user for the rest of the slot: Ok while
        // grading, and Yes later when Button3 ends the exam.
        ScriptedMessageBoxes boxes;
        boxes.answer(MessageBoxes::Ok);
        TScoreForm* score = forms().ScoreForm;
        // Runs while the grade click waits on the score window; it pictures that window and closes
        // it with BitBtn1.
        QTimer::singleShot(100, [&] {
            QVERIFY(score->isVisible());
            TestSupport::saveShot(score, QStringLiteral("06-score-window"));
            QTest::mouseClick(score->BitBtn1, Qt::LeftButton);
        });
        // Grading switches the exam to showing answers, goes back to item 1 and turns the grade
        // button into Score Report.
        QTest::mouseClick(t->GradeButton, Qt::LeftButton);
        QCOMPARE(t->SessionMode, qint32(AnswersShown));
        QCOMPARE(t->Label1->text(), QStringLiteral("Item 1") + of);
        QVERIFY(t->ScrollBox1->isVisible());
        QVERIFY(t->ExpText->isVisible());
        QCOMPARE(t->GradeButton->text(), QStringLiteral("Score Report"));
        QTest::qWait(50);
        TestSupport::saveShot(t, QStringLiteral("07-answers-shown"));
        shootReview(QStringLiteral("07a-review-answers-shown"));

        // Both printouts through the print dialog to files; their first pages as pictures.
        t->dtCurrentSet->setRecNo(2);
        // Item 2 is made current just above so that Print1 prints it and the file name says Item
        // 2. At 60 dpi an 8.5 by 11 inch page is 510 by 660 pixels, so this size means a full
        // first page came out.
        QCOMPARE(
            printedFirstPage(t->Print1, t->ItemReport->printer(),
                QStringLiteral("Practice Exam A - Item 2.pdf"), QStringLiteral("08-item-page")),
            QSize(510, 660));
        QCOMPARE(
            printedFirstPage(t->Print2, t->ppReport1->printer(),
                QStringLiteral("All Items in Practice Exam A.pdf"), QStringLiteral("09-all-items")),
            QSize(510, 660));
        QCOMPARE(t->Label1->text(), QStringLiteral("Item 2") + of);

        // Yes answers the question raised when Button3 ends the exam; afterwards no exam is in
        // session and the welcome panel is back.
        boxes.answer(MessageBoxes::Yes);
        QTest::mouseClick(t->Button3, Qt::LeftButton);
        QCOMPARE(t->SessionMode, qint32(NoExam));
        QVERIFY(t->Panel4->isVisible());
        t->hide();
    }

    // "My Progress" after the exam above and a few earlier ones, and its printed page.
    void progressWindow()
    {
        // Earlier attempts, a few days apart, getting better.
        const int scores[] = { 14, 9, 10, 11, 12, 11, 13 };
        // Writes seven earlier attempts into the attempts store and closes it before the progress
        // window is opened.
        AttemptsStore store;
        for (int n = 0; n < 7; ++n) {
            Attempt a;
            // Attempts are three days apart and an hour back: n = 0 is 21 days ago and n = 6 is 3
            // days ago.
            a.takenAt = QDateTime::currentDateTime().addDays(-3 * (7 - n)).addSecs(-3600);
            a.examinee = QStringLiteral("Robin Meyer");
            // Gives the letters A to G, one per attempt, because n never reaches 7.
            a.examTitle = QStringLiteral("Practice Exam %1").arg(QChar(u'A' + n % 7));
            for (int i = 0; i < 14; ++i) {
                AnsweredItem item;
                // Numbers continue across attempts so that none repeat: the first item of attempt
                // 1 is 1 * 14 + 0 + 1 = 15.
                item.orNumber = n * 14 + i + 1;
                item.section = 1 + (i + n) % 6;
                // Because 5 and 14 share no factor, (i * 5 + n) % 14 takes each value from 0 to 13
                // once as i runs, so exactly scores[n] items are correct; attempt 0 gets all 14.
                item.correct = (i * 5 + n) % 14 < scores[n];
                item.marked = i == 3;
                a.answers.push_back(item);
                a.correct += item.correct ? 1 : 0;
            }
            a.items = 14;
            // Score is on a 1000 scale: 12 correct gives 857.14, shown as 857 and a pass; 11
            // correct gives 785.71, a fail.
            a.score = 1000.0 / 14 * a.correct;
            a.shownScore = qRound(a.score);
            a.passed = a.score >= 850;
            a.secondsUsed = 1500 + 97 * n;
            a.secondsLimit = 5400;
            store.append(a);
        }
        store.close();

        TTestForm* t = forms().TestForm;
        t->show();
        // The callback works on the window returned here, and it waits until ProgressAct has shown
        // that window.
        ProgressHistoryForm* f = ProgressHistoryForm::of(t);
        bool done = false;
        // Queued before the trigger, because the trigger returns only once the window is closed.
        QTimer::singleShot(0, f, [&] {
            // Closed also when a check inside fails.
            const auto close = qScopeGuard([f] { QTest::mouseClick(f->CloseBtn, Qt::LeftButton); });
            QTRY_VERIFY(f->isVisible());
            // Eight rows: the seven attempts written above plus the exam graded in wholeExam.
            QCOMPARE(f->AttemptList->topLevelItemCount(), 8);
            QTest::qWait(50);
            QVERIFY(
                !QImage(TestSupport::saveShot(f, QStringLiteral("10-progress-window"))).isNull());
            // The window's own Print button goes through the same print-dialog handling as the
            // exam's print commands.
            QCOMPARE(printedFirstPage([f] { QTest::mouseClick(f->PrintBtn, Qt::LeftButton); },
                         f->Report->printer(), QStringLiteral("Progress Report.pdf"),
                         QStringLiteral("11-progress-page")),
                QSize(510, 660));
            // A failing check returns from the callback before this line. The check after the
            // trigger then fails the slot, so the failure is not lost inside the callback.
            done = true;
        });
        t->ProgressAct->trigger();
        QVERIFY(done);
        t->hide();
    }

    // The test sampler: a new item written through its window, then a picture of each tab.
    void sampler()
    {
        TMainForm* f = forms().MainForm;
        f->show();
        QVERIFY(QTest::qWaitForWindowExposed(f));
        ScriptedMessageBoxes boxes;
        boxes.answer(MessageBoxes::Ok); // "Are you sure to exit?"
        TSamplerForm* s = forms().SamplerForm;
        QStringList shots;
        QTimer::singleShot(100, [&] {
            QVERIFY(s->isVisible());
            // Adds a record and fills in the question, then picks entries in the second tab's
            // list, then types four answers and ticks the first and third (DNS and WINS), then
            // writes the explanation.
            s->AddAct->trigger();
            QTest::keyClicks(s->DBMemo1,
                QStringLiteral("A user cannot reach the file server by name, but can by its "
                               "address. Which two services should you check first?"));
            s->PageControl1->setCurrentWidget(s->TabSheet2);
            s->ComboBox1->setCurrentIndex(1);
            s->ListBox1->setCurrentRow(3);
            s->PageControl1->setCurrentWidget(s->TabSheet3);
            const char* choices[] = { "DNS", "DHCP", "WINS", "File sharing" };
            for (int i = 0; i < 4; ++i)
                QTest::keyClicks(s->DBEdits[size_t(i)], QLatin1String(choices[i]));
            QTest::mouseClick(s->DBCheckBoxes[0], Qt::LeftButton);
            QTest::mouseClick(s->DBCheckBoxes[2], Qt::LeftButton);
            s->PageControl1->setCurrentWidget(s->TabSheet4);
            QTest::keyClicks(s->DBMemo2,
                QStringLiteral("Names are resolved by DNS, and by WINS for older clients; the "
                               "address works, so the network itself is fine."));
            QTest::mouseClick(s->BitBtn1, Qt::LeftButton);
            // Pictures each tab in turn; the check after the click expects four pictures, one per
            // tab.
            for (int tab = 0; tab < s->PageControl1->count(); ++tab) {
                s->PageControl1->setCurrentIndex(tab);
                QTest::qWait(30);
                shots << TestSupport::saveShot(s, QStringLiteral("08-sampler-tab%1").arg(tab + 1));
            }
            // Closing asks "Are you sure to exit?", which boxes answers Ok, and this lets the
            // click below return.
            s->close();
        });
        QTest::mouseClick(f->SamplerBtn, Qt::LeftButton);
        QCOMPARE(shots.size(), 4);
        for (const QString& shot : shots)
            QVERIFY(!QImage(shot).isNull());
        // Leaving the sampler shows the main window again.
        QVERIFY(f->isVisible());
        f->hide();
    }

    // Where the keyboard is, as a keyboard user sees it: a choice reached by Tab on an item with
    // six choices (the menu's "File" without its underline, as choice f has the letter), the
    // focused entry of the review list, a letter button of the welcome panel.
    void keyboardFocus()
    {
        TTestForm* t = forms().TestForm;
        t->setWindowState(Qt::WindowNoState);
        t->resize(1032, 700);
        t->show();
        ItemExam::Item item;
        item.question = QStringLiteral("Which two of these addresses are private?");
        item.choices = { QStringLiteral("10.200.5.1"), QStringLiteral("172.32.0.1"),
            QStringLiteral("172.20.1.1"), QStringLiteral("192.169.1.1"), QStringLiteral("11.0.0.1"),
            QStringLiteral("192.168.255.254") };
        // The key has one character per choice in order, 1 for correct, so choices a, c and f are
        // the correct ones.
        item.key = QStringLiteral("101001");
        // Several answers may be chosen, so the choices are the check boxes that the Tab steps
        // below reach.
        item.multiple = true;
        // Two copies of the item make a short exam on the test window.
        ItemExam::start(t, { item, item });
        QVERIFY(Keys::backTo(t));
        // CheckBoxes[2] is choice c. Space then ticks it, and QTRY waits until the key has been
        // handled.
        QVERIFY(tabTo(t->CheckBoxes[2]));
        Keys::press(Qt::Key_Space);
        QTRY_VERIFY(t->CheckBoxes[2]->isChecked());
        // File carries no & here, since choice f owns that letter.
        QCOMPARE(t->menuBar()->actions().first()->text(), QStringLiteral("File"));
        QVERIFY(!QImage(TestSupport::saveShot(t, QStringLiteral("13-keys-choice-focus"))).isNull());

        TReviewForm* review = forms().ReviewForm;
        // Its callback works in the review window that Button1Click opens: Down then Up brings
        // focus back to the first entry for the picture, and Alt+R leaves the window, as the wait
        // below checks.
        Keys::whenActive(review, [&] {
            Keys::press(Qt::Key_Down);
            Keys::press(Qt::Key_Up);
            TestSupport::saveShot(review, QStringLiteral("13a-keys-review-focus"));
            Keys::alt(Qt::Key_R);
        });
        t->Button1Click();
        QTRY_VERIFY(!review->isVisible());

        // Ending the exam brings back the welcome panel, whose sixth letter button is then reached
        // by Tab.
        t->CloseCurrentExam();
        QVERIFY(Keys::backTo(t));
        QVERIFY(tabTo(t->fcShapeBtns[5]));
        QVERIFY(
            !QImage(TestSupport::saveShot(t, QStringLiteral("13b-keys-welcome-focus"))).isNull());
        t->hide();
    }

    // The preview of a question file that Import questions shows, with a problem chosen.
    void importPreview()
    {
        // Replaces the file dialogs while the slot runs: it installs itself when constructed and
        // removes itself when destroyed. The import choice always returns the GIFT sample with an
        // unknown format.
        struct Files : QuestionFileDialogs {
            Files() { install(this); }
            ~Files() override { install(nullptr); }
            QString chooseImportFile(QWidget*, Interchange::Format* format) override
            {
                *format = Interchange::Format::Unknown;
                return TestSupport::sourceDir()
                    + QStringLiteral("/tests/interchange/samples/gift.gift");
            }
            QString chooseExportFile(QWidget*, Interchange::Format*) override { return {}; }
        } files;
        TSamplerForm* s = forms().SamplerForm;
        s->OpenUserSet();
        s->show();
        QVERIFY(QTest::qWaitForWindowExposed(s));
        QString shot;
        // Runs while the import command waits on its modal preview, which it finds as the active
        // modal widget.
        QTimer::singleShot(300, [&] {
            auto* form = qobject_cast<TImportForm*>(QApplication::activeModalWidget());
            QVERIFY(form);
            // Setting the current row alone does not emit itemActivated, so the signal is emitted
            // by hand to show the second problem the way a user's activation would.
            form->ProblemList->setCurrentItem(form->ProblemList->topLevelItem(1));
            Q_EMIT form->ProblemList->itemActivated(form->ProblemList->topLevelItem(1), 0);
            QTest::qWait(30);
            shot = TestSupport::saveShot(form, QStringLiteral("08-sampler-import-preview"));
            // Rejecting the preview lets the trigger below return.
            form->reject();
        });
        s->ImportQuestions1->trigger();
        QVERIFY(!QImage(shot).isNull());
        // Closing the sampler asks for confirmation, so Ok is set up before close is called.
        ScriptedMessageBoxes boxes;
        boxes.answer(MessageBoxes::Ok);
        s->close();
        forms().MainForm->hide();
    }

    // The options dialog on each of its tabs, and the font dialog that its Change Font opens.
    void optionsDialog()
    {
        TTestForm* t = forms().TestForm;
        TOptionsForm* o = forms().OptionsForm;
        bool finished = false;
        // Runs the options visit from the event loop while QTRY_VERIFY_WITH_TIMEOUT below polls
        // finished for up to 20 seconds. finished is set only after Options1's trigger has
        // returned, that is, once the dialog is closed.
        QTimer::singleShot(0, t, [&] {
            // Queued before the trigger, which returns only when the options dialog is closed.
            QTimer::singleShot(100, o, [&] {
                QVERIFY(o->isVisible());
                const char* const names[] = { "options-1-learn-now-tab", "options-2-calculator-tab",
                    "options-3-timer-tab" };
                for (int tab = 0; tab < 3; ++tab) {
                    o->PageControl1->setCurrentIndex(tab);
                    QTest::qWait(20);
                    QVERIFY(!QImage(TestSupport::saveShot(o, QString::fromLatin1(names[tab])))
                                 .isNull());
                }
                o->ListBox1->setCurrentRow(2);
                // Queued before the click on BitBtn3, Change Font, whose font dialog keeps that
                // click from returning until the dialog is rejected.
                QTimer::singleShot(100, [&] {
                    auto* fonts = qobject_cast<QFontDialog*>(QApplication::activeModalWidget());
                    QVERIFY(fonts);
                    TestSupport::saveShot(fonts, QStringLiteral("options-4-font-dialog"));
                    fonts->reject();
                });
                QTest::mouseClick(o->BitBtn3, Qt::LeftButton);
                // Closing the dialog lets Options1's trigger return, which then sets finished.
                o->close();
            });
            t->Options1->trigger();
            finished = true;
        });
        QTRY_VERIFY_WITH_TIMEOUT(finished, 20000);
        QVERIFY(!o->isVisible());
    }

    // The bank's items whose exhibits are not bitmaps (metafiles, an icon, a picture without an
    // extension), each opened through its exhibit button into the real exhibit window; and a
    // picture larger than the screen, scrolled.
    void exhibits()
    {
        QList<ItemExam::Item> items;
        const QDir bank(TestSupport::sourceDir() + QStringLiteral("/data/bank"));
        // Reads every JSON bank file and keeps only items whose pict1 names an exhibit that is not
        // a .bmp.
        for (const QString& name : bank.entryList({ QStringLiteral("*.json") })) {
            QFile source(bank.filePath(name));
            QVERIFY(source.open(QIODevice::ReadOnly));
            for (const QJsonValue& v :
                QJsonDocument::fromJson(source.readAll())[u"items"].toArray()) {
                const QJsonObject o = v.toObject();
                const QString pict1 = o[u"pict1"].toString();
                if (pict1.isEmpty() || pict1.endsWith(QLatin1String(".bmp")))
                    continue;
                ItemExam::Item item;
                item.question = o[u"text"].toString();
                const QJsonArray choices = o[u"choices"].toArray();
                // Pads the item to six choices with empty strings when the bank item has fewer.
                for (int i = 0; i < 6; ++i)
                    item.choices[size_t(i)] = i < choices.size() ? choices[i].toString() : QString();
                item.key = QStringLiteral("000000");
                for (const QJsonValue& letter : o[u"correct"].toArray())
                    item.key[letter.toString().at(0).unicode() - 'a'] = QLatin1Char('1');
                item.multiple = o[u"type"].toString() == QLatin1String("multiple");
                item.pict1 = pict1;
                item.explanation = o[u"explanation"].toString();
                item.section = o[u"section"].toInt();
                items << item;
            }
        }
        // The bank must supply at least six such items.
        QVERIFY(items.size() >= 6);
        QVERIFY(m_folder->showTestWindow());
        TTestForm* t = forms().TestForm;
        // All the kept items make one exam, which the loop below walks with Next.
        ItemExam::start(t, items);
        for (int i = 0; i < items.size(); ++i) {
            // completeBaseName drops only the last suffix, and a name without an extension is used
            // whole.
            const QString name = QFileInfo(items[i].pict1).completeBaseName();
            QTest::qWait(30);
            // Only the first item's test window is pictured, while every exhibit gets its own
            // picture.
            if (i == 0)
                TestSupport::saveShot(t, QStringLiteral("10-exhibit-item"));
            QVERIFY(t->ExhBtnA->isVisible());
            QString shot;
            // Queued before the exhibit click, which returns after the exhibit window closes.
            QTimer::singleShot(150, forms().Pict1Form, [&] {
                QVERIFY(forms().Pict1Form->isVisible());
                shot = TestSupport::saveShot(
                    forms().Pict1Form, QStringLiteral("10-exhibit-%1").arg(name));
                forms().Pict1Form->close();
            });
            QTest::mouseClick(t->ExhBtnA, Qt::LeftButton);
            // Exactly the picture, unless the screen is smaller (the tour at scale 2).
            const QSize picture = PictureLoader::load(items[i].pict1).size();
            const qreal ratio = forms().Pict1Form->devicePixelRatioF();
            const QSize free = forms().Pict1Form->screen()->availableGeometry().size();
            // free equals its expansion only if it is at least picture + 40 by 60 both ways, as
            // 1920 by 1040 is for an 800 by 600 picture (840 by 660). In that case the shot must
            // be exactly the picture in device pixels; otherwise it must only be no larger than
            // the free screen area.
            if (free.expandedTo(picture + QSize(40, 60)) == free)
                QCOMPARE(QImage(shot).size(), picture * ratio);
            else
                QVERIFY(free * ratio == (free * ratio).expandedTo(QImage(shot).size()));
            if (t->NextButton->isEnabled())
                QTest::mouseClick(t->NextButton, Qt::LeftButton);
        }

        // A screenshot larger than the screen in exhibit 2: the window fits the screen and
        // scrolls.
        const QSize screen = t->screen()->availableGeometry().size();
        // The image is 400 by 300 pixels larger than the free screen area, so the exhibit window
        // cannot show it whole.
        QImage big(screen + QSize(400, 300), QImage::Format_RGB32);
        big.fill(QColor(0x1f, 0x3b, 0x73));
        QPainter painter(&big);
        painter.setPen(Qt::white);
        painter.setFont(QFont(QStringLiteral("Arial"), 28));
        // Coordinates written every 360 by 120 pixels show in the picture which part the window
        // has scrolled to.
        for (int y = 60; y < big.height(); y += 120)
            for (int x = 20; x < big.width(); x += 360)
                painter.drawText(x, y, QStringLiteral("%1, %2").arg(x).arg(y));
        painter.end();
        // Saved in the fixture's folder; the item below refers to it by its file name only.
        QVERIFY(big.save(m_folder->file(QStringLiteral("bigscreen.bmp")), "BMP"));
        ItemExam::Item item;
        item.pict2 = QStringLiteral("bigscreen.bmp");
        ItemExam::start(t, { item });
        QString shot;
        QTimer::singleShot(150, forms().Pict2Form, [&] {
            shot = TestSupport::saveShot(forms().Pict2Form, QStringLiteral("10-exhibit-oversized"));
            forms().Pict2Form->close();
        });
        QTest::mouseClick(t->ExhBtnB, Qt::LeftButton);
        // Measured in device pixels: at ratio 2, a 1920 by 1040 free area allows a shot of up to
        // 3840 by 2080.
        const QSize fits = screen * forms().Pict2Form->devicePixelRatioF();
        QVERIFY(QImage(shot).width() <= fits.width());
        QVERIFY(QImage(shot).height() <= fits.height());
        // No exam is left in session before the window is hidden.
        t->SessionMode = NoExam;
        t->hide();
    }

private:
    static bool tabTo(QWidget* target)
    {
        // Presses Tab at most 60 times; if focus never lands on target, the false result fails the
        // caller's check instead of looping forever.
        for (int i = 0; i < 60 && Keys::focus() != target; ++i)
            Keys::press(Qt::Key_Tab);
        return Keys::focus() == target;
    }

    // The review window as Items Review opens it, left with Return.
    void shootReview(const QString& name)
    {
        TReviewForm* review = forms().ReviewForm;
        // Queued before Button1's click, which returns once the review window is closed. The
        // callback captures by reference and runs while this function still waits in that click.
        QTimer::singleShot(100, [&] {
            QVERIFY(review->isVisible());
            QVERIFY(!QImage(TestSupport::saveShot(review, name)).isNull());
            QTest::mouseClick(review->BitBtn1, Qt::LeftButton);
        });
        QTest::mouseClick(forms().TestForm->Button1, Qt::LeftButton);
        QVERIFY(!review->isVisible());
    }
    // The note window with a note being typed, left with Exit.
    void shootNote(const QString& name)
    {
        TNoteForm* note = forms().NoteForm;
        // Queued before the note click. The text is typed so the picture shows a note being
        // written, and then Button3 (Exit) closes the window.
        QTimer::singleShot(100, [&] {
            QVERIFY(note->isVisible());
            QTest::keyClicks(note->DBMemo1, QStringLiteral("Read up on subnet masks."));
            QVERIFY(!QImage(TestSupport::saveShot(note, name)).isNull());
            QTest::mouseClick(note->Button3, Qt::LeftButton);
        });
        QTest::mouseClick(forms().TestForm->NoteButton, Qt::LeftButton);
        QVERIFY(!note->isVisible());
    }

    // Prints through `command` and the accepted print dialog into the temporary folder (the
    // command names the file), and saves the file and its first page at 60 dpi into the tour
    // folder; returns the picture's size.
    QSize printedFirstPage(
        QAction* command, QPrinter& printer, const QString& fileName, const QString& shot)
    {
        // Wraps the action's trigger as the command for the overload below.
        return printedFirstPage([command] { command->trigger(); }, printer, fileName, shot);
    }
    QSize printedFirstPage(const std::function<void()>& command, QPrinter& printer,
        const QString& fileName, const QString& shot)
    {
        // The file the command is expected to write, under the name it chooses; only this name is
        // checked below.
        const QString pdf = m_printouts.filePath(fileName);
        // Points the printer into the temporary folder. The command names the final file itself,
        // so printout.pdf is never looked for.
        printer.setOutputFileName(m_printouts.filePath(QStringLiteral("printout.pdf")));
        // Accepts whichever print dialog is modal when the event loop next runs, which happens
        // inside command(); with no dialog open it does nothing.
        QTimer::singleShot(0, this, [] {
            if (auto* dialog = qobject_cast<QPrintDialog*>(QApplication::activeModalWidget()))
                dialog->accept();
        });
        command();
        // No file gives an empty size, which fails the caller's comparison with 510 by 660.
        if (!QFile::exists(pdf))
            return {};
        const QString dir = TestSupport::binaryDir() + QStringLiteral("/tour");
        QDir().mkpath(dir);
        const QString base = dir + QLatin1Char('/') + shot;
        // Old outputs are removed first, so a failed copy or conversion cannot leave an earlier
        // run's picture to be measured.
        QFile::remove(base + QStringLiteral(".png"));
        QFile::remove(base + QStringLiteral(".pdf"));
        QFile::copy(pdf, base + QStringLiteral(".pdf"));
        // pdftoppm renders only page 1 at 60 dpi; -singlefile writes base.png without a
        // page-number suffix.
        QProcess::execute(QStringLiteral("pdftoppm"),
            { QStringLiteral("-png"), QStringLiteral("-r"), QStringLiteral("60"),
                QStringLiteral("-f"), QStringLiteral("1"), QStringLiteral("-l"),
                QStringLiteral("1"), QStringLiteral("-singlefile"), pdf, base });
        // Gives a null size if pdftoppm is missing or failed, because the PNG was removed above.
        return QImage(base + QStringLiteral(".png")).size();
    }

    // Created in initTestCase and released in cleanupTestCase.
    std::unique_ptr<TestSupport::ProgramWindows> m_folder;
    // Temporary folder for the printouts, removed together with the test object.
    QTemporaryDir m_printouts;
};

KORVANE_TEST_MAIN(TestTour)
#include "tst_tour.moc"
