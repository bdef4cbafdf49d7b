// A whole practice exam taken with the keyboard alone, from the main window to the score and
// back: the accelerators, Tab and Space, Enter and Escape, the menus by F10. The score is the one
// the answers deserve.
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
#include "toolkit/DbControls.h"
#include "toolkit/OutlinedLabel.h"
#include "toolkit/Panel.h"
#include "toolkit/ShadeButton.h"

#include <algorithm>
#include <cmath>

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QScopeGuard>

namespace {

TTestForm* t()
{
    return forms().TestForm;
}

// Presses Tab until `target` has the focus; false when a whole round of the window did not
// reach it.
bool tabTo(QWidget* target)
{
    for (int i = 0; i < 60; ++i) {
        if (Keys::focus() == target)
            return true;
        Keys::press(Qt::Key_Tab);
    }
    return Keys::focus() == target;
}

// The answer planned for an item of practice exam A, by its place in the exam: right, except the
// fifth item (one wrong choice more), and with detours on the way (a wrong choice taken and dropped
// again on a multiple-response item of the tenth, the keys in reverse order on the twelfth).
struct Plan {
    QList<int> presses; // choice indexes 0..5 in the order pressed
    bool correct = true;
};

Plan planFor(
    int position, bool multiple, const std::array<bool, 6>& key, const std::array<bool, 6>& filled)
{
    Plan plan;
    for (int i = 0; i < 6; ++i) {
        if (key[size_t(i)])
            plan.presses << i;
    }
    int wrong = -1; // the last choice that is shown but not keyed
    for (int i = 0; i < 6; ++i) {
        if (filled[size_t(i)] && !key[size_t(i)])
            wrong = i;
    }
    if (position == 5 && wrong >= 0) {
        if (multiple)
            plan.presses << wrong;
        else
            plan.presses = { wrong };
        plan.correct = false;
    } else if (position == 10 && multiple && wrong >= 0) {
        plan.presses << wrong << wrong;
    } else if (position == 12) {
        std::reverse(plan.presses.begin(), plan.presses.end());
    }
    return plan;
}

int itemCount()
{
    return TestSupport::Bank::examItems(1);
}

QString itemLine(int position)
{
    return QStringLiteral("Item %1 of %2").arg(position).arg(itemCount());
}

} // namespace

class TestKeyboard : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase()
    {
        TestSupport::initTestEnvironment();
        qApp->setQuitOnLastWindowClosed(false);
        m_windows = std::make_unique<TestSupport::ProgramWindows>();
        QVERIFY(m_windows->isValid());
    }
    void cleanupTestCase() { m_windows.reset(); }

    void wholeExamByKeys()
    {
        TMainForm* m = forms().MainForm;
        m->show();
        QVERIFY(Keys::backTo(m));
        bool finished = false;
        bool entered = false;
        Keys::whenActive(t(), [&] {
            entered = true;
            auto closeOnFailure = qScopeGuard([&] {
                if (QWidget* popup = QApplication::activePopupWidget())
                    popup->close();
                t()->hide();
            });
            examByKeys();
            if (!QTest::currentTestFailed()) {
                finished = true;
                closeOnFailure.dismiss();
            }
        });
        Keys::alt(Qt::Key_T); // "Start &Testing"
        QTRY_VERIFY_WITH_TIMEOUT(finished || (entered && !t()->isVisible()), 120000);
        QVERIFY(finished);
        QTRY_VERIFY(m->isVisible());
        QVERIFY(!t()->isVisible());
        QCOMPARE(t()->SessionMode, qint32(NoExam));

        // The note typed during the exam is in the question bank.
        Table bank;
        bank.setTableName(QStringLiteral("korvane.DAT"));
        bank.open();
        QVERIFY(bank.findKey(m_noteItem));
        QCOMPARE(bank.asString(QStringLiteral("U_MEMO")), QStringLiteral("Check quotas."));
        bank.close();

        // Enter on the focused "E&xit" button ends the program's main window.
        QVERIFY(Keys::backTo(m));
        QVERIFY(tabTo(m->fcShapeBtn3));
        Keys::press(Qt::Key_Return);
        QTRY_VERIFY(!m->isVisible());
    }

    // Tab and Shift+Tab reach every command of each window in the order of the screen: from
    // the top down, left to right along a row.
    void tabOrderFollowsTheScreen_data()
    {
        QTest::addColumn<QString>("look");
        for (const char* look : { "main", "about", "welcome", "item", "answers", "name", "score",
                 "review", "note", "options", "sampler" })
            QTest::newRow(look) << QString::fromLatin1(look);
    }
    void tabOrderFollowsTheScreen()
    {
        QFETCH(QString, look);
        QWidget* window = bringUp(look);
        QVERIFY(window);
        QVERIFY(Keys::backTo(window));
        auto putAway = qScopeGuard([&] {
            if (window == t())
                t()->CloseCurrentExam();
            window->hide();
        });

        if (!Keys::focus() || Keys::focus()->window() != window)
            Keys::press(Qt::Key_Tab); // a window shown with nothing focused
        QWidgetList round = tabRound(Qt::Key_Tab);
        QVERIFY(!round.isEmpty());
        QStringList names;
        for (QWidget* w : round)
            names << w->objectName();
        qInfo().noquote() << look << ":" << names.join(QStringLiteral(", "));

        // Every button, box and field that Tab can reach is in the round.
        for (QWidget* w : window->findChildren<QWidget*>()) {
            if (w->window() != window || !w->isVisible() || !w->isEnabled()
                || !(w->focusPolicy() & Qt::TabFocus) || w->focusProxy())
                continue;
            if (qobject_cast<QAbstractButton*>(w) || qobject_cast<QLineEdit*>(w))
                QVERIFY2(round.contains(w) || round.contains(w->parentWidget()),
                    qPrintable(w->objectName() + QStringLiteral(" is not reached by Tab")));
        }
        // The round starts at the top left and follows the screen.
        const int start
            = int(std::min_element(round.begin(), round.end(), readsBefore) - round.begin());
        std::rotate(round.begin(), round.begin() + start, round.end());
        for (int i = 1; i < round.size(); ++i)
            QVERIFY2(readsBefore(round[i - 1], round[i]),
                qPrintable(QStringLiteral("%1 comes before %2")
                               .arg(round[i - 1]->objectName(), round[i]->objectName())));
        // Shift+Tab goes the same way back.
        QWidgetList back = tabRound(Qt::Key_Backtab);
        std::reverse(back.begin(), back.end());
        QCOMPARE(back.size(), round.size());
        const int at = int(back.indexOf(round.first()));
        QVERIFY(at >= 0);
        std::rotate(back.begin(), back.begin() + at, back.end());
        QCOMPARE(back, round);
    }

private:
    // The widgets that Tab (or Shift+Tab) visits, once round, from the focus.
    static QWidgetList tabRound(Qt::Key key)
    {
        QWidgetList round;
        for (int i = 0; i < 100; ++i) {
            QWidget* w = Keys::focus();
            if (!w || round.contains(w))
                break;
            round << w;
            Keys::press(key, key == Qt::Key_Backtab ? Qt::ShiftModifier : Qt::NoModifier);
        }
        return round;
    }

    // Whether a is read before b on the screen: above it, or beside it to its left.
    static bool readsBefore(const QWidget* a, const QWidget* b)
    {
        const QRect ra(a->mapToGlobal(QPoint(0, 0)), a->size());
        const QRect rb(b->mapToGlobal(QPoint(0, 0)), b->size());
        const bool sameRow = ra.top() <= rb.bottom() && rb.top() <= ra.bottom();
        if (sameRow)
            return ra.left() < rb.left() || (ra.left() == rb.left() && ra.top() < rb.top());
        return ra.top() < rb.top();
    }

    QWidget* bringUp(const QString& look)
    {
        TTestForm* test = t();
        auto shown = [](QWidget* w) -> QWidget* {
            w->show();
            return QTest::qWaitForWindowExposed(w) ? w : nullptr;
        };
        if (look == QLatin1String("main"))
            return shown(forms().MainForm);
        if (look == QLatin1String("about"))
            return shown(forms().AboutForm);
        if (look == QLatin1String("name"))
            return shown(forms().NameForm);
        if (look == QLatin1String("score"))
            return shown(forms().ScoreForm);
        if (look == QLatin1String("review")) {
            forms().ReviewForm->fill(
                { { QStringLiteral("1  A"), 1 }, { QStringLiteral("2  "), 0 } },
                TReviewForm::ProgressLegend);
            forms().ReviewForm->BitBtn2->setEnabled(true);
            return shown(forms().ReviewForm);
        }
        if (look == QLatin1String("note"))
            return shown(forms().NoteForm);
        if (look == QLatin1String("options"))
            return shown(forms().OptionsForm);
        if (look == QLatin1String("sampler"))
            return shown(forms().SamplerForm);
        test->setWindowState(Qt::WindowNoState);
        test->resize(1032, 700);
        if (look == QLatin1String("welcome")) {
            test->CloseCurrentExam();
            return shown(test);
        }
        ItemExam::Item item;
        item.choices = { QStringLiteral("one"), QStringLiteral("two"), QStringLiteral("three"),
            QStringLiteral("four"), QStringLiteral("five"), QStringLiteral("six") };
        item.multiple = true;
        item.pict1 = item.pict2 = QStringLiteral("net.bmp");
        ItemExam::start(test, { item, item });
        test->dtCurrentSet->setRecNo(2); // Previous and Next both enabled
        if (look == QLatin1String("answers")) {
            test->SessionMode = AnswersShown;
            test->ReviewControls();
            test->dtCurrentSet->first();
            test->dtCurrentSet->next();
        }
        return shown(test);
    }

    // Everything from the welcome panel of the test window to its closing.
    void examByKeys()
    {
        TTestForm* test = t();
        QCOMPARE(test->SessionMode, qint32(NoExam));

        // Practice exam A by its letter; the start dialog by keys: name, then Enter for OK.
        TNameForm* dialog = forms().NameForm;
        QWidget* focusInDialog = nullptr;
        Keys::whenActive(dialog, [&] {
            focusInDialog = Keys::focus();
            Keys::press(Qt::Key_A, Qt::ControlModifier);
            Keys::type(QStringLiteral("Kim Lee"));
            Keys::press(Qt::Key_Tab);
            Keys::press(Qt::Key_Return);
        });
        Keys::alt(Qt::Key_A);
        QTRY_COMPARE(test->SessionMode, qint32(ExamRunning));
        QCOMPARE(focusInDialog, static_cast<QWidget*>(dialog->NameEdit));
        QCOMPARE(test->ExamineeName, QStringLiteral("Kim Lee"));
        QCOMPARE(test->ExamTitle, QStringLiteral("Practice Exam A"));
        QCOMPARE(test->ItemCount, itemCount());
        QVERIFY(Keys::backTo(test));

        // Every item answered by the choices' letters; e and f among them.
        int correct = 0;
        bool usedE = false;
        bool usedF = false;
        for (int position = 1; position <= itemCount(); ++position) {
            QTRY_COMPARE(test->Label1->text(), itemLine(position));
            const Table* ces = test->dtCurrentSet;
            const int itemId = int(ces->asInteger(QStringLiteral("Q_OR_NUMBER")));
            const bool multiple = ces->asBoolean(QStringLiteral("Q_TYPE"));
            std::array<bool, 6> key {};
            std::array<bool, 6> filled {};
            for (int i = 0; i < 6; ++i) {
                key[size_t(i)] = ces->asBoolean(QStringLiteral("A%1").arg(i + 1));
                filled[size_t(i)] = !ces->asString(QStringLiteral("Q%1").arg(i + 1)).isEmpty();
            }
            const Plan plan = planFor(position, multiple, key, filled);
            for (int choice : plan.presses) {
                QAbstractButton* box = multiple
                    ? static_cast<QAbstractButton*>(test->CheckBoxes[size_t(choice)])
                    : static_cast<QAbstractButton*>(test->RadioButtons[size_t(choice)]);
                QVERIFY2(box->isVisible(), qPrintable(QStringLiteral("item %1").arg(itemId)));
                const bool before = box->isChecked();
                Keys::alt(Qt::Key(Qt::Key_A + choice));
                QTRY_COMPARE(box->isChecked(), multiple ? !before : true);
                usedE = usedE || choice == 4;
                usedF = usedF || choice == 5;
            }
            QVERIFY(!QApplication::activePopupWidget());
            QCOMPARE(bool(itemStates()[position - 1].Correct), plan.correct);
            correct += plan.correct ? 1 : 0;

            if (position == 3) {
                Keys::alt(Qt::Key_M);
                QTRY_VERIFY(test->MarkBox->isChecked());
                QVERIFY(itemStates()[2].Marked);
            }
            if (position == itemCount())
                break;
            if (position == 5) {
                // Back and forth by the other arrow, then on by Tab and Space.
                Keys::alt(Qt::Key_Less);
                QTRY_COMPARE(test->Label1->text(), itemLine(4));
                Keys::alt(Qt::Key_Greater);
                QTRY_COMPARE(test->Label1->text(), itemLine(5));
                QVERIFY(tabTo(test->NextButton));
                Keys::press(Qt::Key_Space);
            } else {
                Keys::alt(Qt::Key_Greater);
            }
        }
        QVERIFY(usedE && usedF);
        QCOMPARE(correct, itemCount() - 1);
        QVERIFY(!test->NextButton->isEnabled());

        // Items Review: Escape does not leave it; End, Home and Enter go to item 1.
        TReviewForm* review = forms().ReviewForm;
        bool reviewStayed = false;
        Keys::whenActive(review, [&] {
            Keys::press(Qt::Key_Escape);
            reviewStayed = review->isVisible();
            Keys::press(Qt::Key_End);
            Keys::press(Qt::Key_Home);
            Keys::press(Qt::Key_Return);
        });
        Keys::alt(Qt::Key_R);
        QTRY_COMPARE(test->Label1->text(), itemLine(1));
        QTRY_VERIFY(!review->isVisible());
        QVERIFY(reviewStayed);
        QVERIFY(Keys::backTo(test));

        // A note on item 1: typed, saved by Tab and Space, the window left by its Exit button.
        TNoteForm* note = forms().NoteForm;
        m_noteItem = test->dtCurrentSet->asInteger(QStringLiteral("Q_OR_NUMBER"));
        bool saved = false;
        Keys::whenActive(note, [&] {
            if (Keys::focus() != note->DBMemo1)
                return;
            Keys::type(QStringLiteral("Check quotas."));
            if (!tabTo(note->Button1))
                return;
            Keys::press(Qt::Key_Space);
            QTRY_VERIFY(!note->Button1->isEnabled());
            saved = true;
            if (tabTo(note->Button3))
                Keys::press(Qt::Key_Space);
        });
        Keys::alt(Qt::Key_N);
        QTRY_VERIFY(saved);
        QTRY_VERIFY(!note->isVisible());
        QVERIFY(Keys::backTo(test));

        // "Grade Now" has lost its letter with the exam's start: Tab to it and Space. Escape in
        // the question cancels, Enter confirms.
        QCOMPARE(test->GradeButton->text(), QStringLiteral("Grade Now"));
        QVERIFY(tabTo(test->GradeButton));
        bool escaped = false;
        Keys::whenModal(Keys::titled(QStringLiteral("Confirm")), [&](QWidget*) {
            Keys::press(Qt::Key_Escape);
            escaped = true;
        });
        Keys::press(Qt::Key_Space);
        QTRY_VERIFY(escaped);
        QTRY_COMPARE(QApplication::activeModalWidget(), static_cast<QWidget*>(test));
        QCOMPARE(test->SessionMode, qint32(ExamRunning));
        QVERIFY(Keys::backTo(test));

        TScoreForm* score = forms().ScoreForm;
        QString scoreLine;
        bool scoreStayed = false;
        Keys::whenModal(
            Keys::titled(QStringLiteral("Confirm")), [](QWidget*) { Keys::press(Qt::Key_Return); });
        Keys::whenActive(score, [&] {
            scoreLine = score->TotalLabel->text();
            Keys::press(Qt::Key_Escape); // no way out but its buttons
            scoreStayed = score->isVisible();
            Keys::press(Qt::Key_Return); // View Answers
        });
        QCOMPARE(Keys::focus(), static_cast<QWidget*>(test->GradeButton));
        Keys::press(Qt::Key_Space);
        QTRY_COMPARE(test->SessionMode, qint32(AnswersShown));
        QVERIFY(scoreStayed);
        // All but one right: 1000 / n * (n - 1), rounded to the nearest (ties to even).
        const int expected = int(std::nearbyint(1000.0 / itemCount() * (itemCount() - 1)));
        QCOMPARE(scoreLine,
            QStringLiteral("Passing Score: 850   Your Score: %1   Grade: Pass").arg(expected));
        QVERIFY(Keys::backTo(test));

        // The answers, item by item, with their verdicts.
        for (int position = 1; position <= 3; ++position) {
            QTRY_COMPARE(test->Label1->text(), itemLine(position));
            QCOMPARE(test->CorrectLabel->text(),
                itemStates()[position - 1].Correct ? QStringLiteral("Correct")
                                                   : QStringLiteral("Incorrect"));
            QVERIFY(test->ExpText->isVisible());
            Keys::alt(Qt::Key_Greater);
        }

        // The review of the results, left by its "&Return".
        QStringList captions;
        Keys::whenActive(review, [&] {
            for (int i = 0; i < review->ListView1->count(); ++i)
                captions << review->ListView1->item(i)->text();
            Keys::alt(Qt::Key_R);
        });
        Keys::alt(Qt::Key_R);
        QTRY_COMPARE(captions.size(), itemCount());
        QTRY_VERIFY(!review->isVisible());
        QVERIFY(Keys::backTo(test));

        // "Score Report" has no letter: Tab to it and Space; there Exit Exam, confirmed by Enter.
        QCOMPARE(test->GradeButton->text(), QStringLiteral("Score Report"));
        QVERIFY(tabTo(test->GradeButton));
        Keys::whenActive(score, [] { Keys::alt(Qt::Key_X); });
        Keys::whenModal(
            Keys::titled(QStringLiteral("Confirm")), [](QWidget*) { Keys::press(Qt::Key_Return); });
        Keys::press(Qt::Key_Space);
        QTRY_COMPARE(test->SessionMode, qint32(NoExam));
        QTRY_VERIFY(!score->isVisible());
        QVERIFY(test->Panel4->isVisible());
        QVERIFY(Keys::backTo(test));

        // Out of the test window by the File menu, reached by F10.
        Keys::press(Qt::Key_F10);
        QTRY_COMPARE(QApplication::activePopupWidget(), static_cast<QWidget*>(test->File1));
        Keys::press(Qt::Key_X);
        QTRY_VERIFY(!test->isVisible());
    }

    std::unique_ptr<TestSupport::ProgramWindows> m_windows;
    qint64 m_noteItem = 0;
};

KORVANE_TEST_MAIN(TestKeyboard)
#include "tst_keyboard.moc"
