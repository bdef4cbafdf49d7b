// A walk through the program's windows that saves a picture of each into the build folder's
// tour/ folder, so that anyone can look at what the program shows.
#include "app/AboutUnit.h"
#include "app/Forms.h"
#include "app/KorvaneApplication.h"
#include "app/MainUnit.h"
#include "exam/NameUnit.h"
#include "exam/TestUnit.h"
#include "grading/ScoreUnit.h"
#include "settings/OptionsUnit.h"
#include "store/Table.h"
#include "toolkit/MessageBoxes.h"
#include "toolkit/OutlinedLabel.h"
#include "toolkit/Panel.h"
#include "toolkit/ShadeButton.h"
#include "TestSupport.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QFontDialog>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QListWidget>
#include <QScrollArea>
#include <QTabWidget>
#include <QTimer>

class TestTour : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase()
    {
        TestSupport::initTestEnvironment();
        m_folder = std::make_unique<TestSupport::ProgramWindows>();
        QVERIFY(m_folder->isValid());
    }
    void cleanupTestCase()
    {
        m_folder.reset();
    }

    void startMenu()
    {
        TMainForm* f = forms().MainForm;
        f->show();
        QVERIFY(QTest::qWaitForWindowExposed(f));
        const QImage shot(TestSupport::saveShot(f, QStringLiteral("01-main-window")));
        QVERIFY(!shot.isNull());
        QCOMPARE(shot.width(), 232);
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
        t->setWindowState(Qt::WindowNoState);
        t->resize(1032, 700);
        t->show();
        QVERIFY(QTest::qWaitForWindowExposed(t));
        QVERIFY(!QImage(TestSupport::saveShot(t, QStringLiteral("03-welcome-panel"))).isNull());
    }

    // A whole practice exam through the real windows: choose exam A, type a name, answer, grade,
    // look at the answers, end the exam.
    void wholeExam()
    {
        TTestForm* t = forms().TestForm;
        QVERIFY(t->isVisible());
        TNameForm* dialog = forms().NameForm;
        QTimer::singleShot(100, [&] {
            QVERIFY(dialog->isVisible());
            dialog->NameEdit->setText(QStringLiteral("Robin Meyer"));
            TestSupport::saveShot(dialog, QStringLiteral("04-start-dialog"));
            QTest::mouseClick(dialog->BitBtn1, Qt::LeftButton);
        });
        QTest::mouseClick(t->fcShapeBtns[0], Qt::LeftButton);
        QCOMPARE(t->SessionMode, qint32(ExamRunning));
        QCOMPARE(t->ExamTitle, QStringLiteral("Practice Exam A"));
        QCOMPARE(t->ItemCount, 14);
        QCOMPARE(t->Label1->text(), QStringLiteral("Item 1 of 14"));
        QCOMPARE(t->TimeLabel->text(), QStringLiteral("1:30:00"));
        QTest::qWait(50);
        TestSupport::saveShot(t, QStringLiteral("05-first-item"));

        // Answer every item with its first choice, marking item 2.
        for (int i = 0; i < t->ItemCount; ++i) {
            QTest::mouseClick(t->findChild<QLabel*>(QStringLiteral("ALabel1")), Qt::LeftButton,
                              Qt::KeyboardModifiers(), QPoint(2, 2));
            QVERIFY(itemStates()[t->dtCurrentSet->recNo() - 1].Chosen[0]);
            if (i == 1)
                QTest::mouseClick(t->MarkBox, Qt::LeftButton, Qt::KeyboardModifiers(), QPoint(5, 8));
            if (t->NextButton->isEnabled())
                QTest::mouseClick(t->NextButton, Qt::LeftButton);
        }
        QCOMPARE(t->Label1->text(), QStringLiteral("Item 14 of 14"));
        QVERIFY(itemStates()[1].Marked);

        ScriptedMessageBoxes boxes;
        boxes.answer(MessageBoxes::Ok);
        TScoreForm* score = forms().ScoreForm;
        QTimer::singleShot(100, [&] {
            QVERIFY(score->isVisible());
            TestSupport::saveShot(score, QStringLiteral("06-score-window"));
            QTest::mouseClick(score->BitBtn1, Qt::LeftButton);
        });
        QTest::mouseClick(t->GradeButton, Qt::LeftButton);
        QCOMPARE(t->SessionMode, qint32(AnswersShown));
        QCOMPARE(t->Label1->text(), QStringLiteral("Item 1 of 14"));
        QVERIFY(t->ScrollBox1->isVisible());
        QVERIFY(t->ExpText->isVisible());
        QCOMPARE(t->GradeButton->text(), QStringLiteral("Score Report"));
        QTest::qWait(50);
        TestSupport::saveShot(t, QStringLiteral("07-answers-shown"));

        boxes.answer(MessageBoxes::Yes);
        QTest::mouseClick(t->Button3, Qt::LeftButton);
        QCOMPARE(t->SessionMode, qint32(NoExam));
        QVERIFY(t->Panel4->isVisible());
        t->hide();
    }

    // The options dialog on each of its tabs, and the font dialog that its Change Font opens.
    void optionsDialog()
    {
        TTestForm* t = forms().TestForm;
        TOptionsForm* o = forms().OptionsForm;
        bool finished = false;
        QTimer::singleShot(0, t, [&] {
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
                QTimer::singleShot(100, [&] {
                    auto* fonts = qobject_cast<QFontDialog*>(QApplication::activeModalWidget());
                    QVERIFY(fonts);
                    TestSupport::saveShot(fonts, QStringLiteral("options-4-font-dialog"));
                    fonts->reject();
                });
                QTest::mouseClick(o->BitBtn3, Qt::LeftButton);
                o->close();
            });
            t->Options1->trigger();
            finished = true;
        });
        QTRY_VERIFY_WITH_TIMEOUT(finished, 20000);
        QVERIFY(!o->isVisible());
    }

private:
    std::unique_ptr<TestSupport::ProgramWindows> m_folder;
};

KORVANE_TEST_MAIN(TestTour)
#include "tst_tour.moc"
