// Every window's accelerators listed in each of its looks; no key does two things at once, and
// each underlined letter does what it promises, the choice letters of an item ahead of the menu
// bar's titles.
#include "ItemExam.h"
#include "Keys.h"
#include "TestSupport.h"
#include "app/AboutUnit.h"
#include "app/Forms.h"
#include "app/KorvaneApplication.h"
#include "app/MainUnit.h"
#include "exam/NameUnit.h"
#include "exam/TestUnit.h"
#include "grading/ScoreUnit.h"
#include "review/NoteUnit.h"
#include "review/ReviewUnit.h"
#include "sampler/SamplerUnit.h"
#include "settings/OptionsUnit.h"
#include "store/Table.h"
#include "toolkit/Accel.h"
#include "toolkit/MessageBoxes.h"
#include "toolkit/ShadeButton.h"

#include <QAction>
#include <QCheckBox>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>

namespace {

// The item of the test window's exam with every choice present, single or multiple response.
ItemExam::Item sixChoices(bool multiple)
{
    ItemExam::Item item;
    item.question = QStringLiteral("Which of these?");
    item.choices = { QStringLiteral("one"), QStringLiteral("two"), QStringLiteral("three"),
        QStringLiteral("four"), QStringLiteral("five"), QStringLiteral("six") };
    item.key = QStringLiteral("000001");
    item.multiple = multiple;
    item.pict1 = QStringLiteral("net.bmp");
    item.pict2 = QStringLiteral("net.bmp");
    return item;
}

ItemExam::Item fourChoices()
{
    ItemExam::Item item;
    item.question = QStringLiteral("Which one?");
    item.key = QStringLiteral("010000");
    return item;
}

// "Alt+F  button "&f." (shown)", one line per accelerator, for the log.
QString listing(const QWidget* window)
{
    QStringList lines;
    static const char* const kinds[]
        = { "button", "label", "group box", "tab", "menu title", "menu item", "shortcut" };
    for (const Accel::Entry& e : Accel::accelerators(window)) {
        lines << QStringLiteral("  %1  %2 \"%3\"%4%5")
                     .arg(e.key.toString(QKeySequence::PortableText), -8)
                     .arg(QLatin1String(kinds[e.kind]), e.text,
                         e.scope.isEmpty() ? QString() : QStringLiteral(" in ") + e.scope,
                         e.live ? QStringLiteral(" (acts now)") : QString());
    }
    return lines.join(QLatin1Char('\n'));
}

QStringList menuTitles(QMainWindow* window)
{
    QStringList titles;
    for (QAction* a : window->menuBar()->actions())
        titles << a->text();
    return titles;
}

} // namespace

class TestAccelerators : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase()
    {
        TestSupport::initTestEnvironment();
        m_windows = std::make_unique<TestSupport::ProgramWindows>();
        QVERIFY(m_windows->isValid());
        QVERIFY(m_windows->showTestWindow());
        forms().TestForm->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(forms().TestForm));
    }
    void cleanupTestCase()
    {
        if (TTestForm* t = forms().TestForm)
            t->CloseCurrentExam();
        m_windows.reset();
    }
    void cleanup()
    {
        if (QWidget* popup = QApplication::activePopupWidget())
            popup->close();
    }

    // Each look of each window: the list of its keys, and no key that would do two things.
    void noClashes_data()
    {
        QTest::addColumn<QString>("look");
        QTest::newRow("main window") << "main";
        QTest::newRow("about box") << "about";
        QTest::newRow("welcome panel") << "welcome";
        QTest::newRow("item with six choices, check boxes") << "multiple6";
        QTest::newRow("item with six choices, radio buttons") << "single6";
        QTest::newRow("item with four choices") << "single4";
        QTest::newRow("answers shown, six choices") << "answers6";
        QTest::newRow("answers shown, four choices") << "answers4";
        QTest::newRow("start dialog") << "name";
        QTest::newRow("score window") << "score";
        QTest::newRow("items review") << "review";
        QTest::newRow("note window") << "note";
        QTest::newRow("options, 'Learn Now' tab") << "options0";
        QTest::newRow("options, Calculator tab") << "options1";
        QTest::newRow("options, Timer tab") << "options2";
        QTest::newRow("sampler") << "sampler";
    }
    void noClashes()
    {
        QFETCH(QString, look);
        QWidget* window = bringUp(look);
        QVERIFY(window);
        qInfo().noquote() << window->windowTitle() << "-" << look << "\n" << listing(window);
        const auto groups = Accel::clashes(window);
        QVERIFY2(groups.isEmpty(), qPrintable(Accel::describe(groups)));
        putAway(window);
    }

    // The menu bar gives a title's letter to a shown control that carries it, and takes it back
    // when the control goes.
    void menuTitlesGiveWay()
    {
        TTestForm* t = forms().TestForm;
        const QStringList designed { "&File", "Exa&ms", "&Help" };
        t->CloseCurrentExam();
        QCoreApplication::processEvents();
        // The welcome panel's "&F" button: practice exam F takes Alt+F.
        QCOMPARE(menuTitles(t), QStringList({ "File", "Exa&ms", "&Help" }));
        ItemExam::start(t, { sixChoices(true), fourChoices(), sixChoices(false) });
        QCoreApplication::processEvents();
        // Choice f and the mark box take Alt+F and Alt+M.
        QCOMPARE(menuTitles(t), QStringList({ "File", "Exams", "&Help" }));
        t->NextButtonClick();
        QCoreApplication::processEvents();
        QCOMPARE(menuTitles(t), QStringList({ "&File", "Exams", "&Help" }));
        t->NextButtonClick();
        QCoreApplication::processEvents();
        QCOMPARE(menuTitles(t), QStringList({ "File", "Exams", "&Help" }));
        // Answers shown: no mark box, so the Exams title has its letter again.
        t->SessionMode = AnswersShown;
        t->ReviewControls();
        t->dtCurrentSet->setRecNo(2);
        QCoreApplication::processEvents();
        QCOMPARE(menuTitles(t), designed);
        t->CloseCurrentExam();
    }

    // Alt and a letter do what the underline promises, whoever had the letter before.
    void lettersDoWhatTheyPromise()
    {
        TTestForm* t = forms().TestForm;
        ItemExam::start(t, { sixChoices(true), fourChoices(), sixChoices(false) });
        t->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(t));
        QCoreApplication::processEvents();

        // Choice f of a multiple-response item: ticked and unticked, no menu.
        Keys::alt(Qt::Key_F);
        QTRY_VERIFY(t->CheckBoxes[5]->isChecked());
        QVERIFY(!QApplication::activePopupWidget());
        QVERIFY(itemStates()[0].Chosen[5]);
        QVERIFY(itemStates()[0].Correct);
        Keys::alt(Qt::Key_F);
        QTRY_VERIFY(!t->CheckBoxes[5]->isChecked());
        QVERIFY(!itemStates()[0].Chosen[5]);
        // The mark box, not the Exams menu.
        Keys::alt(Qt::Key_M);
        QTRY_VERIFY(t->MarkBox->isChecked());
        QVERIFY(!QApplication::activePopupWidget());
        QVERIFY(itemStates()[0].Marked);
        // Choice e and the exhibits' letters are the item's too.
        Keys::alt(Qt::Key_E);
        QTRY_VERIFY(t->CheckBoxes[4]->isChecked());

        // Next item (four choices): Alt+F opens the File menu.
        Keys::alt(Qt::Key_Greater);
        QTRY_COMPARE(t->dtCurrentSet->recNo(), 2);
        QCoreApplication::processEvents();
        Keys::alt(Qt::Key_F);
        QTRY_COMPARE(QApplication::activePopupWidget(), static_cast<QWidget*>(t->File1));
        Keys::press(Qt::Key_Escape);
        QTRY_VERIFY(!t->File1->isVisible());
        Keys::press(Qt::Key_Escape);

        // Single response with choice f: the radio button.
        Keys::alt(Qt::Key_Greater);
        QTRY_COMPARE(t->dtCurrentSet->recNo(), 3);
        QCoreApplication::processEvents();
        Keys::alt(Qt::Key_F);
        QTRY_VERIFY(t->RadioButtons[5]->isChecked());
        QVERIFY(!QApplication::activePopupWidget());
        QVERIFY(itemStates()[2].Correct);
        Keys::alt(Qt::Key_A);
        QTRY_VERIFY(t->RadioButtons[0]->isChecked());
        QVERIFY(!itemStates()[2].Correct);

        // F10 opens the File menu whatever the item shows.
        Keys::press(Qt::Key_F10);
        QTRY_COMPARE(QApplication::activePopupWidget(), static_cast<QWidget*>(t->File1));
        Keys::press(Qt::Key_Escape);
        QTRY_VERIFY(!t->File1->isVisible());
        // The second Escape leaves the menu bar.
        QVERIFY(t->menuBar()->activeAction());
        Keys::press(Qt::Key_Escape);
        QTRY_VERIFY(!t->menuBar()->activeAction());
        t->CloseCurrentExam();
    }

    // On the welcome panel the "&F" button starts practice exam F; Alt+M opens the Exams menu.
    void welcomeLetters()
    {
        TTestForm* t = forms().TestForm;
        t->CloseCurrentExam();
        t->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(t));
        QCoreApplication::processEvents();
        TNameForm* dialog = forms().NameForm;
        QString caption;
        Keys::whenActive(dialog, [&] {
            caption = dialog->windowTitle();
            Keys::press(Qt::Key_Escape);
        });
        Keys::alt(Qt::Key_F);
        QTRY_COMPARE(caption, QStringLiteral("Begin Practice Exam F"));
        QTRY_VERIFY(!dialog->isVisible());
        QCOMPARE(t->SessionMode, qint32(NoExam));
        QVERIFY(Keys::backTo(t));

        Keys::alt(Qt::Key_M);
        QTRY_COMPARE(QApplication::activePopupWidget(), static_cast<QWidget*>(t->N21));
        Keys::press(Qt::Key_Escape);
        QTRY_VERIFY(!t->N21->isVisible());
        Keys::press(Qt::Key_Escape);
        Keys::press(Qt::Key_F10);
        QTRY_COMPARE(QApplication::activePopupWidget(), static_cast<QWidget*>(t->File1));
        Keys::press(Qt::Key_Escape);
        QTRY_VERIFY(!t->File1->isVisible());
        // The second Escape leaves the menu bar.
        QVERIFY(t->menuBar()->activeAction());
        Keys::press(Qt::Key_Escape);
        QTRY_VERIFY(!t->menuBar()->activeAction());
    }

    // Alt alone puts the menu bar into its keyboard mode; Enter opens the first menu.
    void altAloneReachesTheMenu()
    {
        TTestForm* t = forms().TestForm;
        ItemExam::start(t, { sixChoices(true) });
        t->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(t));
        QCoreApplication::processEvents();
        QVERIFY(!t->menuBar()->activeAction());
        Keys::altAlone();
        QTRY_COMPARE(t->menuBar()->activeAction(), t->File1->menuAction());
        QVERIFY(!QApplication::activePopupWidget());
        Keys::press(Qt::Key_Down);
        QTRY_COMPARE(QApplication::activePopupWidget(), static_cast<QWidget*>(t->File1));
        Keys::press(Qt::Key_Escape);
        Keys::press(Qt::Key_Escape);
        QTRY_VERIFY(!t->File1->isVisible());
        t->CloseCurrentExam();
    }

private:
    QWidget* bringUp(const QString& look)
    {
        TTestForm* t = forms().TestForm;
        if (look == QLatin1String("main"))
            return shown(forms().MainForm);
        if (look == QLatin1String("about"))
            return shown(forms().AboutForm);
        if (look == QLatin1String("welcome")) {
            t->CloseCurrentExam();
            return shown(t);
        }
        if (look.startsWith(QLatin1String("multiple6")) || look == QLatin1String("single6")) {
            ItemExam::start(t, { sixChoices(look.startsWith(QLatin1String("multiple"))) });
            return shown(t);
        }
        if (look == QLatin1String("single4")) {
            ItemExam::start(t, { fourChoices() });
            return shown(t);
        }
        if (look.startsWith(QLatin1String("answers"))) {
            ItemExam::start(
                t, { look.endsWith(QLatin1Char('6')) ? sixChoices(true) : fourChoices() });
            t->SessionMode = AnswersShown;
            t->ReviewControls();
            t->GradeButton->setText(QStringLiteral("Score Report"));
            t->dtCurrentSet->first();
            return shown(t);
        }
        if (look == QLatin1String("name")) {
            forms().NameForm->setCountEnabled(true);
            return shown(forms().NameForm);
        }
        if (look == QLatin1String("score"))
            return shown(forms().ScoreForm);
        if (look == QLatin1String("review"))
            return shown(forms().ReviewForm);
        if (look == QLatin1String("note"))
            return shown(forms().NoteForm);
        if (look.startsWith(QLatin1String("options"))) {
            TOptionsForm* o = forms().OptionsForm;
            o->PageControl1->setCurrentIndex(look.right(1).toInt());
            return shown(o);
        }
        if (look == QLatin1String("sampler"))
            return shown(forms().SamplerForm);
        return nullptr;
    }
    QWidget* shown(QWidget* w)
    {
        w->show();
        if (!QTest::qWaitForWindowExposed(w))
            return nullptr;
        QCoreApplication::processEvents();
        return w;
    }
    void putAway(QWidget* w)
    {
        if (w != forms().TestForm)
            w->hide();
    }

    std::unique_ptr<TestSupport::ProgramWindows> m_windows;
};

KORVANE_TEST_MAIN(TestAccelerators)
#include "tst_accelerators.moc"
