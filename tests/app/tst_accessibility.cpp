// What a screen reader gets from the windows, read through their accessible interfaces and
// compared with what the windows paint: names of the controls, the score charts, the review
// list's statuses, the item on display with its answer key, the verdict and the clock; and the
// announcements when the item changes, none from the clock's ticks.
#include "../grading/ScoreExam.h"
#include "ItemExam.h"
#include "Keys.h"
#include "TestSupport.h"
#include "app/AboutUnit.h"
#include "app/Forms.h"
#include "app/KorvaneApplication.h"
#include "app/MainUnit.h"
#include "exam/ExamClock.h"
#include "exam/NameUnit.h"
#include "exam/PictUnit1.h"
#include "exam/ProgressUnit.h"
#include "exam/RunBtn.h"
#include "exam/TestUnit.h"
#include "grading/ScoreUnit.h"
#include "review/NoteUnit.h"
#include "review/ReviewUnit.h"
#include "sampler/SamplerUnit.h"
#include "settings/OptionsUnit.h"
#include "store/Table.h"
#include "toolkit/Accel.h"
#include "toolkit/BarChart.h"
#include "toolkit/OutlinedLabel.h"

#include <QAbstractSpinBox>
#include <QAccessible>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QTabBar>
#include <QTabWidget>
#include <QTextEdit>

namespace {

TTestForm* t()
{
    return forms().TestForm;
}

QAccessibleInterface* face(QObject* o)
{
    return QAccessible::queryAccessibleInterface(o);
}

QString nameOf(QObject* o)
{
    QAccessibleInterface* i = face(o);
    return i ? i->text(QAccessible::Name) : QString();
}

QString descriptionOf(QObject* o)
{
    QAccessibleInterface* i = face(o);
    return i ? i->text(QAccessible::Description) : QString();
}

ItemExam::Item item(const QString& question, int choices, const QString& key, bool multiple)
{
    ItemExam::Item it;
    it.question = question;
    const char* const words[] = { "one", "two", "three", "four", "five", "six" };
    for (int i = 0; i < 6; ++i)
        it.choices[size_t(i)] = i < choices ? QString::fromLatin1(words[i]) : QString();
    it.key = key;
    it.multiple = multiple;
    return it;
}

} // namespace

class TestAccessibility : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase()
    {
        TestSupport::initTestEnvironment();
        m_windows = std::make_unique<TestSupport::ProgramWindows>();
        QVERIFY(m_windows->isValid());
        QVERIFY(m_windows->showTestWindow());
        QVERIFY(Keys::backTo(t()));
    }
    void cleanupTestCase()
    {
        t()->CloseCurrentExam();
        m_windows.reset();
    }

    // Every control that the keyboard reaches, and every picture, says what it is.
    void everyControlIsNamed_data()
    {
        QTest::addColumn<QString>("look");
        for (const char* look :
            { "main", "about", "welcome", "item", "answers", "name", "score", "review", "note",
                "options0", "options1", "options2", "sampler", "progress", "exhibit" })
            QTest::newRow(look) << QString::fromLatin1(look);
    }
    void everyControlIsNamed()
    {
        QFETCH(QString, look);
        if (look == QLatin1String("score")) {
            // The score window as grading shows it.
            ScoreExam::start({ 1, 1, 1, 1, 1, 1 }, { 1, 1, 1, 0, 0, 0 });
            TScoreForm* score = forms().ScoreForm;
            bool checked = false;
            Keys::whenActive(score, [&] {
                checkNames(score);
                checked = true;
                score->BitBtn1->click();
            });
            t()->GradeExam();
            QVERIFY(checked);
            t()->CloseCurrentExam();
            return;
        }
        QWidget* window = bringUp(look);
        QVERIFY(window);
        auto putAway = qScopeGuard([&] {
            if (window != t())
                window->hide();
            t()->CloseCurrentExam();
        });
        checkNames(window);
    }

private:
    void checkContrast(QWidget* window, const QString& look)
    {
        // Texts whose colours the design gives exactly (and the colour behind them, where the
        // design gives that too): reported, not changed.
        static const QStringList fixed { QStringLiteral("fcLabel3"), // aqua on the white panel
            QStringLiteral("Panel5Caption"), // lime on the white panel
            QStringLiteral("StartTestBtn"), QStringLiteral("SamplerBtn"),
            QStringLiteral("fcShapeBtn3"), // white on navy, purple, teal
            QStringLiteral("fcShapeBtn1"), QStringLiteral("fcShapeBtn2"),
            QStringLiteral("fcShapeBtn4"), QStringLiteral("fcShapeBtn5"),
            QStringLiteral("fcShapeBtn6"), QStringLiteral("fcShapeBtn7"), QStringLiteral("AllQBtn"),
            QStringLiteral("RandomBtn"), QStringLiteral("UserBtn"),
            QStringLiteral("CorrectLabel"), // blue or red
            QStringLiteral("ReviewLabel"), // navy
            QStringLiteral("TotalChart title"), // navy on white
            QStringLiteral("Chart1 title"), // blue on white
            QStringLiteral("fcLabel4") }; // aqua on grey
        QStringList lines;
        QStringList short_;
        for (const Accel::TextColours& c : Accel::textContrasts(window)) {
            const bool designed
                = fixed.contains(c.what) || c.what.startsWith(QLatin1String("ALabel"));
            lines << QStringLiteral("%1 %2 on %3: %4%5")
                         .arg(c.what, c.foreground.name(), c.background.name())
                         .arg(c.ratio, 0, 'f', 2)
                         .arg(designed ? QStringLiteral(" (colours of the design)") : QString());
            if (c.ratio < 4.5 && !designed)
                short_ << lines.last();
        }
        qInfo().noquote() << look << "\n  " << lines.join(QStringLiteral("\n   "));
        QVERIFY(!lines.isEmpty());
        QVERIFY2(short_.isEmpty(), qPrintable(short_.join(QLatin1Char('\n'))));
    }

    void checkNames(QWidget* window)
    {
        QVERIFY(!window->windowTitle().isEmpty() || window == forms().ProgressForm);
        int controls = 0;
        for (QWidget* w : window->findChildren<QWidget*>()) {
            if (w->window() != window || !w->isVisible() || w->focusProxy())
                continue;
            const auto* label = qobject_cast<QLabel*>(w);
            const bool picture = label && !label->pixmap().isNull();
            const bool control = (w->focusPolicy() & Qt::TabFocus)
                || qobject_cast<QAbstractButton*>(w) || qobject_cast<BarChart*>(w)
                || qobject_cast<QProgressBar*>(w);
            // The parts that belong to another control: a spin box's or combo box's line edit,
            // the tab bar's scroll buttons.
            if (qobject_cast<QAbstractSpinBox*>(w->parentWidget())
                || qobject_cast<QComboBox*>(w->parentWidget())
                || qobject_cast<QTabBar*>(w->parentWidget()))
                continue;
            if (!control && !picture)
                continue;
            ++controls;
            const QString name = nameOf(w);
            QVERIFY2(name.contains(QRegularExpression(QStringLiteral("[A-Za-z0-9]"))),
                qPrintable(QStringLiteral("%1 (%2) has no name: \"%3\"")
                               .arg(w->objectName(),
                                   QString::fromLatin1(w->metaObject()->className()), name)));
        }
        QVERIFY(controls > 0);
    }

private Q_SLOTS:

    // Text against its background, per window: at least 4.5 : 1 wherever the colours are the
    // platform's or the program's own choice. The colours that the design fixes are listed with
    // their figures and left as they are.
    void textContrast_data()
    {
        QTest::addColumn<QString>("look");
        for (const char* look : { "main", "about", "welcome", "item", "answers", "name", "score",
                 "review", "note", "options0", "options1", "options2", "sampler" })
            QTest::newRow(look) << QString::fromLatin1(look);
    }
    void textContrast()
    {
        QFETCH(QString, look);
        if (look == QLatin1String("score")) {
            ScoreExam::start({ 1, 1, 1, 1, 1, 1 }, { 1, 1, 1, 0, 0, 0 });
            TScoreForm* score = forms().ScoreForm;
            bool checked = false;
            Keys::whenActive(score, [&] {
                checkContrast(score, look);
                checked = true;
                score->BitBtn1->click();
            });
            t()->GradeExam();
            QVERIFY(checked);
            t()->CloseCurrentExam();
            return;
        }
        QWidget* window = bringUp(look);
        QVERIFY(window);
        auto putAway = qScopeGuard([&] {
            if (window != t())
                window->hide();
            t()->CloseCurrentExam();
        });
        checkContrast(window, look);
    }

    // Both score charts read out their bars as they are drawn; the figures are the grading's.
    void scoreCharts()
    {
        // 9 of 14 right: 1000 / 14 * 9 = 642.857...
        ScoreExam::start({ 3, 3, 3, 2, 2, 1 }, { 3, 2, 1, 2, 1, 0 });
        TScoreForm* score = forms().ScoreForm;
        QString totalName, totalDescription, sectionName, sectionDescription, line;
        QList<ChartBar> totalBars, sectionBars;
        Keys::whenActive(score, [&] {
            totalName = nameOf(score->TotalChart);
            totalDescription = descriptionOf(score->TotalChart);
            sectionName = nameOf(score->Chart1);
            sectionDescription = descriptionOf(score->Chart1);
            totalBars = score->TotalChart->model().bars;
            sectionBars = score->Chart1->model().bars;
            line = nameOf(score->TotalLabel);
            score->BitBtn1->click();
        });
        t()->GradeExam();
        QTRY_VERIFY(!score->isVisible());

        QCOMPARE(totalName, QStringLiteral("Ann Example,  Korvane 4.0,  Practice Exam C"));
        QCOMPARE(totalDescription, QStringLiteral("Required score: 850\nYour score: 642.86"));
        QCOMPARE(sectionName, QStringLiteral("Sections"));
        const QStringList sections = sectionDescription.split(QLatin1Char('\n'));
        QCOMPARE(sections.size(), 6);
        const int items[] = { 3, 3, 3, 2, 2, 1 };
        const int right[] = { 3, 2, 1, 2, 1, 0 };
        for (int s = 0; s < 6; ++s) {
            const int percent = int(std::lround(100.0 * right[s] / items[s]));
            QVERIFY2(sections[s].endsWith(
                         QStringLiteral("(%1/%2): %3").arg(right[s]).arg(items[s]).arg(percent)),
                qPrintable(sections[s]));
        }
        // What is read is what is drawn: each bar's label and length, top bar first.
        auto drawn = [](const QList<ChartBar>& bars) {
            QStringList lines;
            for (auto it = bars.crbegin(); it != bars.crend(); ++it)
                lines << it->label.trimmed();
            return lines;
        };
        QStringList readLabels;
        for (const QString& l : totalDescription.split(QLatin1Char('\n')))
            readLabels << l.section(QStringLiteral(": "), 0, 0);
        QCOMPARE(readLabels, drawn(totalBars));
        QCOMPARE(totalBars.size(), 2);
        QCOMPARE(sectionBars.size(), 6);
        QCOMPARE(line, QStringLiteral("Passing Score: 850   Your Score: 643   Grade: Fail"));
        t()->CloseCurrentExam();
    }

    // Each review entry reads its caption and, in words, the status its picture shows.
    void reviewEntries_data()
    {
        QTest::addColumn<bool>("graded");
        QTest::addColumn<QString>("chosen");
        QTest::addColumn<bool>("marked");
        QTest::addColumn<bool>("correct");
        QTest::addColumn<QString>("read");
        QTest::newRow("unanswered") << false << "000000" << false << false << "7  , incomplete";
        QTest::newRow("answered") << false << "010100" << false << false << "7  BD, complete";
        QTest::newRow("marked") << false << "010100" << true << false << "7  BD, marked";
        QTest::newRow("marked, unanswered") << false << "000000" << true << false << "7  , marked";
        QTest::newRow("graded, wrong") << true << "010100" << true << false << "7  BD, incorrect";
        QTest::newRow("graded, right") << true << "000011" << false << true << "7  EF, correct";
        QTest::newRow("graded, never answered")
            << true << "000000" << false << false << "7  , incorrect";
    }
    void reviewEntries()
    {
        QFETCH(bool, graded);
        QFETCH(QString, chosen);
        QFETCH(bool, marked);
        QFETCH(bool, correct);
        QFETCH(QString, read);
        QList<ItemExam::Item> items;
        for (int i = 0; i < 8; ++i)
            items << item(QStringLiteral("Q%1").arg(i + 1), 6, QStringLiteral("000011"), true);
        ItemExam::start(t(), items);
        ItemState& s = itemStates()[6];
        s.Chosen = ItemExam::flags(chosen);
        s.Marked = marked;
        s.Correct = correct;
        TReviewForm* review = forms().ReviewForm;
        if (graded)
            t()->FillResultList();
        else
            t()->FillProgressList();
        review->show();
        QVERIFY(QTest::qWaitForWindowExposed(review));
        auto putAway = qScopeGuard([&] {
            review->hide();
            t()->CloseCurrentExam();
        });

        // A screen reader is told when a list is filled anew; without one running here, the
        // list's old interface is dropped by hand.
        QAccessible::deleteAccessibleInterface(QAccessible::uniqueId(face(review->ListView1)));
        QAccessibleInterface* list = face(review->ListView1);
        QVERIFY(list && list->tableInterface());
        QAccessibleInterface* cell = list->tableInterface()->cellAt(6, 0);
        QVERIFY(cell);
        QCOMPARE(cell->text(QAccessible::Name), read);
        // The picture drawn beside the caption is the one the words name.
        const QListWidgetItem* entry = review->ListView1->item(6);
        QCOMPARE(read.section(QStringLiteral(", "), 0, 0), entry->text());
        const QString word = read.section(QStringLiteral(", "), 1);
        static const QHash<QString, int> pictures { { QStringLiteral("incomplete"), 0 },
            { QStringLiteral("complete"), 1 }, { QStringLiteral("correct"), 1 },
            { QStringLiteral("marked"), 2 }, { QStringLiteral("incorrect"), 3 } };
        QCOMPARE(entry->data(Qt::UserRole).toInt(), pictures.value(word));
        // Its neighbours read theirs too.
        QCOMPARE(list->tableInterface()->cellAt(0, 0)->text(QAccessible::Name),
            graded ? QStringLiteral("1  , incorrect") : QStringLiteral("1  , incomplete"));
    }

    // The item on display: the question, each choice's letter and text on its box, the boxes'
    // states, the answer key in words where it is painted aqua, the verdict, the position.
    void itemDisplay()
    {
        ItemExam::start(t(),
            { item(QStringLiteral("Which two are right?"), 6, QStringLiteral("100001"), true),
                item(QStringLiteral("Which one?"), 4, QStringLiteral("0100"), false) });
        itemStates()[0].Chosen = ItemExam::flags(QStringLiteral("100000"));
        t()->dtCurrentSet->first();
        t()->ShowItem();
        QCOMPARE(nameOf(t()->QText), t()->QText->text());
        QCOMPARE(nameOf(t()->QText), QStringLiteral("Which two are right?"));
        QCOMPARE(nameOf(t()->Label1), QStringLiteral("Item 1 of 2"));
        compareChoicesWithScreen();
        QVERIFY(face(t()->CheckBoxes[0])->state().checked);
        QVERIFY(!face(t()->CheckBoxes[5])->state().checked);

        // Learn Now paints the key: the boxes say so.
        t()->LearnButtonClick();
        compareChoicesWithScreen();
        QCOMPARE(descriptionOf(t()->CheckBoxes[5]), QStringLiteral("correct answer"));
        QCOMPARE(descriptionOf(t()->CheckBoxes[1]), QString());
        t()->NextButtonClick();
        compareChoicesWithScreen();
        QCOMPARE(descriptionOf(t()->RadioButtons[1]), QString());

        // Answers shown: the key and the verdict as painted.
        t()->SessionMode = AnswersShown;
        t()->ReviewControls();
        t()->dtCurrentSet->first();
        compareChoicesWithScreen();
        QCOMPARE(descriptionOf(t()->CheckBoxes[0]), QStringLiteral("correct answer"));
        QCOMPARE(nameOf(t()->CorrectLabel), t()->CorrectLabel->text());
        QCOMPARE(nameOf(t()->CorrectLabel), QStringLiteral("Incorrect"));
        t()->dtCurrentSet->next();
        compareChoicesWithScreen();
        QCOMPARE(descriptionOf(t()->RadioButtons[1]), QStringLiteral("correct answer"));
        t()->CloseCurrentExam();
    }

    // Moving to another item: what a screen reader reads is the new position and question, and
    // Qt announces both (a label announces each change of its text as a change of its name while
    // it has no accessible name of its own). The focus on a choice that the new item lacks goes
    // to its first choice, which is announced as the focus.
    void movingAnnouncesTheItem()
    {
        ItemExam::start(t(),
            { item(QStringLiteral("First question"), 6, QStringLiteral("000001"), true),
                item(QStringLiteral("Second question"), 4, QStringLiteral("0100"), false) });
        QVERIFY(Keys::backTo(t()));
        t()->CheckBoxes[5]->setFocus(Qt::TabFocusReason);
        QTRY_COMPARE(QApplication::focusWidget(), static_cast<QWidget*>(t()->CheckBoxes[5]));
        QCOMPARE(nameOf(t()->Label1), QStringLiteral("Item 1 of 2"));
        t()->NextButtonClick();
        QCOMPARE(nameOf(t()->Label1), QStringLiteral("Item 2 of 2"));
        QCOMPARE(nameOf(t()->QText), QStringLiteral("Second question"));
        for (QLabel* announcing : { static_cast<QLabel*>(t()->Label1), t()->QText,
                 static_cast<QLabel*>(t()->CorrectLabel), t()->Label2 })
            QVERIFY2(announcing->accessibleName().isEmpty(), qPrintable(announcing->objectName()));
        QCOMPARE(QApplication::focusWidget(), static_cast<QWidget*>(t()->RadioButtons[0]));
        QCOMPARE(nameOf(QApplication::focusWidget()), QStringLiteral("a. one"));
        // Back to the first item: the focus stays on the first choice.
        t()->PrevButtonClick();
        QCOMPARE(QApplication::focusWidget(), static_cast<QWidget*>(t()->CheckBoxes[0]));
        t()->CloseCurrentExam();
    }

    // The clock reads the time left when asked, and announces none of its ticks: the label has
    // a name of its own, so its changing text is never announced as a change of name.
    void clockStaysQuiet()
    {
        TestWallClock wall;
        wall.setNow(QDateTime(QDate(2026, 3, 2), QTime(9, 0, 0)));
        t()->Timer1->setWallClock(&wall);
        auto restore = qScopeGuard([] {
            t()->Timer1->setWallClock(nullptr);
            t()->CloseCurrentExam();
        });
        const bool timerOn = t()->Settings.TimerOn;
        t()->Settings.TimerOn = true;
        auto settings = qScopeGuard([&] { t()->Settings.TimerOn = timerOn; });
        ItemExam::start(t(), { item(QStringLiteral("Q"), 4, QStringLiteral("1000"), false) });
        t()->TimeLimit = 90 / 1440.0;
        t()->StartExamClock();
        QCOMPARE(nameOf(t()->TimeLabel), QStringLiteral("Time left: 1:30:00"));
        const QString description = descriptionOf(t()->TimeLabel);
        for (int s = 0; s < 5; ++s) {
            wall.advanceSeconds(1);
            QVERIFY(t()->Timer1->fireTick());
        }
        QCOMPARE(t()->TimeLabel->text(), QStringLiteral("1:29:55"));
        QCOMPARE(nameOf(t()->TimeLabel), QStringLiteral("Time left: 1:29:55"));
        QCOMPARE(t()->TimeLabel->accessibleName(), QStringLiteral("Time left"));
        QCOMPARE(descriptionOf(t()->TimeLabel), description);
    }

    // The exhibit window's picture is named by the exhibit and the picture file.
    void exhibitPicture()
    {
        ItemExam::Item it
            = item(QStringLiteral("See the exhibit."), 4, QStringLiteral("1000"), false);
        it.pict1 = QStringLiteral("raid5.bmp");
        ItemExam::start(t(), { it });
        TPict1Form* exhibit = forms().Pict1Form;
        QString name, description;
        Keys::whenActive(exhibit, [&] {
            name = nameOf(exhibit->Image1);
            description = descriptionOf(exhibit->Image1);
            exhibit->close();
        });
        t()->ExhBtnAClick();
        QCOMPARE(name, QStringLiteral("Exhibit 1"));
        QCOMPARE(description, QStringLiteral("raid5.bmp"));
        t()->CloseCurrentExam();
    }

private:
    // Each shown choice box reads its letter and the text painted beside it, and calls itself a
    // correct answer exactly where the text is painted on aqua.
    void compareChoicesWithScreen()
    {
        for (size_t i = 0; i < 6; ++i) {
            QAbstractButton* box = t()->RadioButtons[i]->isVisible()
                ? static_cast<QAbstractButton*>(t()->RadioButtons[i])
                : static_cast<QAbstractButton*>(t()->CheckBoxes[i]);
            const QLabel* label = t()->ALabels[i];
            if (!label->isVisible()) {
                QVERIFY(!box->isVisible());
                continue;
            }
            QCOMPARE(
                nameOf(box), QString(QChar(u'a' + int(i))) + QStringLiteral(". ") + label->text());
            const bool aqua = label->palette().color(QPalette::Window) == QColor(0, 255, 255);
            QCOMPARE(descriptionOf(box), aqua ? QStringLiteral("correct answer") : QString());
            QCOMPARE(face(box)->state().checked, box->isChecked());
        }
    }

    QWidget* bringUp(const QString& look)
    {
        auto shown = [](QWidget* w) -> QWidget* {
            w->show();
            return QTest::qWaitForWindowExposed(w) ? w : nullptr;
        };
        if (look == QLatin1String("main"))
            return shown(forms().MainForm);
        if (look == QLatin1String("about"))
            return shown(forms().AboutForm);
        if (look == QLatin1String("name")) {
            forms().NameForm->setWindowTitle(QStringLiteral("Begin Practice Exam A"));
            return shown(forms().NameForm);
        }
        if (look == QLatin1String("review")) {
            forms().ReviewForm->fill(
                { { QStringLiteral("1  A"), 1 }, { QStringLiteral("2  "), 0 } },
                TReviewForm::ProgressLegend);
            return shown(forms().ReviewForm);
        }
        if (look == QLatin1String("note"))
            return shown(forms().NoteForm);
        if (look.startsWith(QLatin1String("options"))) {
            forms().OptionsForm->PageControl1->setCurrentIndex(look.right(1).toInt());
            return shown(forms().OptionsForm);
        }
        if (look == QLatin1String("sampler")) {
            forms().SamplerForm->fcLabel4->setText(QStringLiteral("Item ID: 1"));
            return shown(forms().SamplerForm);
        }
        if (look == QLatin1String("progress")) {
            forms().ProgressForm->ProgressBar1->setRange(0, 10);
            forms().ProgressForm->ProgressBar1->setValue(4);
            return shown(forms().ProgressForm);
        }
        if (look == QLatin1String("exhibit")) {
            TPict1Form* exhibit = forms().Pict1Form;
            exhibit->Image1->setPixmap(QPixmap(16, 16));
            return shown(exhibit);
        }
        if (look == QLatin1String("welcome")) {
            t()->CloseCurrentExam();
            return shown(t());
        }
        ItemExam::Item it = item(QStringLiteral("Which?"), 6, QStringLiteral("000001"), true);
        it.pict1 = it.pict2 = QStringLiteral("raid5.bmp");
        ItemExam::start(t(), { it, it });
        t()->Label3->setText(QStringLiteral("Practice Exam A"));
        t()->CalcButton->show();
        if (look == QLatin1String("answers")) {
            t()->SessionMode = AnswersShown;
            t()->ReviewControls();
            t()->dtCurrentSet->first();
        }
        return shown(t());
    }

    std::unique_ptr<TestSupport::ProgramWindows> m_windows;
};

KORVANE_TEST_MAIN(TestAccessibility)
#include "tst_accessibility.moc"
