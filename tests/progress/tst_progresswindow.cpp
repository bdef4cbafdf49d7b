// The progress history through the real windows: two exams graded and what "My Progress" shows
// of them (hand-computed figures), deleting after a confirmation, exporting through the file
// dialog, a damaged attempts table at grading and in the window, and the exam of one's weak
// areas from the Exams menu to its own kept attempt.
#include "../grading/ScoreExam.h"
#include "ProgressFixtures.h"
#include "TestSupport.h"
#include "app/Forms.h"
#include "app/KorvaneApplication.h"
#include "exam/ExamClock.h"
#include "exam/NameUnit.h"
#include "exam/TestUnit.h"
#include "grading/ScoreUnit.h"
#include "progress/AttemptsStore.h"
#include "progress/ProgressHistoryUnit.h"
#include "store/Table.h"
#include "store/TableDir.h"
#include "toolkit/MessageBoxes.h"
#include "toolkit/SpinEdit.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QScopeGuard>
#include <QSet>
#include <QTimer>
#include <QTreeWidget>

#include <cmath>
#include <functional>

using ScoreExam::Counts;

namespace {

QString historyPath()
{
    return QDir(TableDir::path()).absoluteFilePath(QStringLiteral("korvaneatt.DAT"));
}

void removeHistory()
{
    for (const char* suffix : { "", "-wal", "-shm" })
        QFile::remove(historyPath() + QLatin1String(suffix));
}

bool same(double a, double b)
{
    return (std::isnan(a) && std::isnan(b)) || std::fabs(a - b) < 1e-9;
}

// Runs `inside` once the modal window `w` is up, then closes it with `close` (unless it closed
// already); a window that never comes is not waited for longer than 20 seconds.
void whileShown(QWidget* w, const std::function<void()>& inside, const std::function<void()>& open)
{
    QTimer::singleShot(0, w, [w, inside] {
        QTRY_VERIFY_WITH_TIMEOUT(w->isVisible(), 5000);
        inside();
    });
    open();
}

} // namespace

class TestProgressWindow : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase()
    {
        TestSupport::initTestEnvironment();
        m_folder = std::make_unique<TestSupport::ProgramWindows>();
        QVERIFY(m_folder->isValid());
        QVERIFY(m_folder->showTestWindow());
        forms().TestForm->Timer1->setWallClock(&m_clock);
    }
    void cleanupTestCase()
    {
        forms().TestForm->Timer1->setWallClock(nullptr);
        forms().TestForm->hide();
        m_folder.reset();
    }
    void init() { removeHistory(); }

    // The two items come last in the Exams menu, behind a separator, and can only be reached
    // while no exam runs.
    void menuItems()
    {
        TTestForm* t = forms().TestForm;
        const QList<QAction*> items = t->N21->actions();
        QCOMPARE(items.size(), 14);
        QVERIFY(items[11]->isSeparator());
        QCOMPARE(items[12], t->ProgressAct);
        QCOMPARE(items[13], t->WeakAct);
        QCOMPARE(t->ProgressAct->text(), QStringLiteral("My &Progress..."));
        QCOMPARE(t->WeakAct->text(), QStringLiteral("&Weak Areas Exam..."));
        QCOMPARE(items[10], t->UserAct);
        QVERIFY(t->N21->menuAction()->isEnabled());
        ScoreExam::start({ 1, 0, 0, 0, 0, 0 }, { 1, 0, 0, 0, 0, 0 });
        QVERIFY(!t->N21->menuAction()->isEnabled());
        t->CloseCurrentExam();
        QVERIFY(t->N21->menuAction()->isEnabled());
    }

    // Two exams graded, then the window: the attempts newest first, the scores, every section's
    // share in each exam and over both, and the weakest sections, all worked out by hand.
    void twoExamsInTheWindow()
    {
        gradeExam({ 2, 1, 0, 3, 1, 1 }, { 1, 1, 0, 3, 0, 0 }, 10, 1200); // 5 of 8: 625
        gradeExam({ 2, 2, 1, 1, 0, 0 }, { 2, 1, 1, 0, 0, 0 }, 12, 754); // 4 of 6: 666.67

        const std::vector<Attempt> kept = AttemptsStore().load();
        QCOMPARE(kept.size(), size_t(2));
        QCOMPARE(kept[0].items, 8);
        QCOMPARE(kept[0].correct, 5);
        QCOMPARE(kept[0].shownScore, 625);
        QVERIFY(!kept[0].passed);
        QCOMPARE(kept[0].secondsUsed, qint64(1200));
        QCOMPARE(kept[0].secondsLimit, qint64(90 * 60));
        QCOMPARE(kept[0].examinee, QStringLiteral("Ann Example"));
        QCOMPARE(kept[0].examTitle, QStringLiteral("Practice Exam C"));
        QCOMPARE(kept[0].takenAt, day(10, 9).addSecs(1200));
        QCOMPARE(kept[1].shownScore, 667);
        QVERIFY(std::fabs(kept[1].score - 4000.0 / 6) < 1e-9);
        // Per item: its Q_OR_NUMBER, section, chosen letters, correct flag and mark.
        QCOMPARE(kept[0].answers.size(), size_t(8));
        QCOMPARE(kept[0].answers[0].orNumber, qint64(101));
        QCOMPARE(kept[0].answers[0].section, 1);
        QVERIFY(kept[0].answers[0].correct);
        QCOMPARE(kept[0].answers[0].chosen, quint8(0x05));
        QVERIFY(!kept[0].answers[1].correct);
        QVERIFY(kept[0].answers[1].marked);
        QCOMPARE(kept[0].answers[7].section, 6);

        ProgressHistoryForm* form = nullptr;
        openWindow([&](ProgressHistoryForm* f) {
            form = f;
            QCOMPARE(f->windowTitle(), QStringLiteral("My Progress"));
            QCOMPARE(f->AttemptList->topLevelItemCount(), 2);
            const QStringList newest = rowTexts(f, 0);
            QCOMPARE(newest,
                QStringList({ "2024-03-12 09:12", "Practice Exam C", "667", "Fail", "0:12:34" }));
            QCOMPARE(rowTexts(f, 1),
                QStringList({ "2024-03-10 09:20", "Practice Exam C", "625", "Fail", "0:20:00" }));

            const LineChartModel& scores = f->ScoreChart->model();
            QCOMPARE(scores.lines.size(), 1);
            QCOMPARE(scores.lines[0].values.size(), 2);
            QVERIFY(same(scores.lines[0].values[0], 625));
            QVERIFY(same(scores.lines[0].values[1], 4000.0 / 6));
            QCOMPARE(scores.marks.size(), 1);
            QCOMPARE(scores.marks[0].value, 850.0);
            QCOMPARE(scores.axisMaximum, 1000.0);
            QCOMPARE(scores.categories, QStringList({ "10 Mar", "12 Mar" }));

            const LineChartModel& sections = f->SectionChart->model();
            QCOMPARE(sections.lines.size(), 6);
            const double none = std::nan("");
            const QList<QList<double>> expected
                = { { 50, 100 }, { 100, 50 }, { none, 100 }, { 100, 0 }, { 0, none }, { 0, none } };
            const QStringList labels = { "Planning (75 %)", "Installation and Configuration (67 %)",
                "Managing Resources (100 %)", "Connectivity (75 %)",
                "Monitoring and Optimization (0 %)", "Troubleshooting (0 %)" };
            for (int k = 0; k < 6; ++k) {
                QCOMPARE(sections.lines[k].label, labels[k]);
                for (int i = 0; i < 2; ++i)
                    QVERIFY2(same(sections.lines[k].values[i], expected[k][i]),
                        qPrintable(QStringLiteral("section %1 attempt %2").arg(k + 1).arg(i)));
            }
            QCOMPARE(f->WeakLabel->text(),
                QStringLiteral("Your weakest sections are Monitoring and Optimization (0 %), "
                               "Troubleshooting (0 %) and Installation and Configuration (67 %)."));
            QCOMPARE(f->SummaryLabel->text(),
                QStringLiteral("2 attempts, 0 passed. Latest score: 667 (Fail). Best score: 667."));
            // What a screen reader reads of the score chart.
            QVERIFY(f->ScoreChart->accessibleDescription().contains(
                QStringLiteral("Score: 10 Mar 625, 12 Mar 666.67")));
            QVERIFY(f->DeleteBtn->isEnabled());
            QVERIFY(f->PrintBtn->isEnabled());
        });
        QVERIFY(form && !form->isVisible());
    }

    void emptyHistoryInTheWindow()
    {
        openWindow([&](ProgressHistoryForm* f) {
            QCOMPARE(f->AttemptList->topLevelItemCount(), 0);
            QCOMPARE(f->SummaryLabel->text(), QStringLiteral("No exam has been graded yet."));
            QVERIFY(f->ScoreChart->model().lines[0].values.isEmpty());
            for (QPushButton* b : { f->DeleteBtn, f->DeleteAllBtn, f->ExportBtn, f->PrintBtn })
                QVERIFY(!b->isEnabled());
            QVERIFY(f->CloseBtn->isEnabled());
        });
        QVERIFY(!QFile::exists(historyPath())); // looking makes no file
    }

    // Deleting one attempt and the whole history, each only after a Yes.
    void deleting()
    {
        gradeExam({ 1, 0, 0, 0, 0, 0 }, { 1, 0, 0, 0, 0, 0 }, 10, 60);
        gradeExam({ 0, 1, 0, 0, 0, 0 }, { 0, 0, 0, 0, 0, 0 }, 11, 60);
        gradeExam({ 0, 0, 1, 0, 0, 0 }, { 0, 0, 1, 0, 0, 0 }, 12, 60);
        ScriptedMessageBoxes boxes;
        openWindow([&](ProgressHistoryForm* f) {
            // The middle attempt (11 March) is row 1.
            f->AttemptList->setCurrentItem(f->AttemptList->topLevelItem(1));
            boxes.answer(MessageBoxes::No);
            QTest::mouseClick(f->DeleteBtn, Qt::LeftButton);
            QCOMPARE(boxes.asked().size(), size_t(1));
            QCOMPARE(boxes.asked()[0].text,
                QStringLiteral("Delete the attempt of 2024-03-11 09:01 (Practice Exam C, score 0) "
                               "from your progress history?"));
            QCOMPARE(boxes.asked()[0].type, MessageBoxes::Confirmation);
            QCOMPARE(boxes.asked()[0].buttons, MessageBoxes::Yes | MessageBoxes::No);
            QCOMPARE(f->AttemptList->topLevelItemCount(), 3);
            QCOMPARE(AttemptsStore().count(), 3);

            boxes.answer(MessageBoxes::Yes);
            QTest::mouseClick(f->DeleteBtn, Qt::LeftButton);
            QCOMPARE(f->AttemptList->topLevelItemCount(), 2);
            QCOMPARE(rowTexts(f, 0)[0], QStringLiteral("2024-03-12 09:01"));
            QCOMPARE(rowTexts(f, 1)[0], QStringLiteral("2024-03-10 09:01"));
            // The next one down is selected in its place.
            QCOMPARE(f->AttemptList->currentItem(), f->AttemptList->topLevelItem(1));
            const std::vector<Attempt> left = AttemptsStore().load();
            QCOMPARE(left.size(), size_t(2));
            QCOMPARE(left[0].takenAt.date(), QDate(2024, 3, 10));
            QCOMPARE(left[1].takenAt.date(), QDate(2024, 3, 12));
            QCOMPARE(f->ScoreChart->model().lines[0].values, QList<double>({ 1000.0, 1000.0 }));

            boxes.clear();
            boxes.answer(MessageBoxes::No);
            QTest::mouseClick(f->DeleteAllBtn, Qt::LeftButton);
            QCOMPARE(boxes.asked()[0].text,
                QStringLiteral("Delete your whole progress history (2 attempts)? It cannot be "
                               "brought back."));
            QCOMPARE(AttemptsStore().count(), 2);
            boxes.answer(MessageBoxes::Yes);
            QTest::mouseClick(f->DeleteAllBtn, Qt::LeftButton);
            QCOMPARE(AttemptsStore().count(), 0);
            QCOMPARE(f->AttemptList->topLevelItemCount(), 0);
            QVERIFY(!f->DeleteAllBtn->isEnabled());
        });
    }

    // Export through the file dialog: two files beside each other, read back.
    void exporting()
    {
        gradeExam(
            { 2, 1, 0, 0, 0, 0 }, { 1, 1, 0, 0, 0, 0 }, 10, 300, QStringLiteral("Kim, \"K\""));
        QTemporaryDir out;
        const QString chosen = out.filePath(QStringLiteral("my history.csv"));
        ScriptedMessageBoxes boxes;
        boxes.answer(MessageBoxes::Ok);
        openWindow([&](ProgressHistoryForm* f) {
            QTimer::singleShot(100, [&] {
                auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
                QVERIFY(dialog);
                QCOMPARE(dialog->acceptMode(), QFileDialog::AcceptSave);
                // Typed into the name field, as a user would.
                auto* name = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
                QVERIFY(name);
                name->setText(chosen);
                static_cast<QDialog*>(dialog)->accept();
            });
            QTest::mouseClick(f->ExportBtn, Qt::LeftButton);
        });
        QCOMPARE(boxes.asked().size(), size_t(1));
        QCOMPARE(boxes.asked()[0].type, MessageBoxes::Information);
        QVERIFY2(boxes.asked()[0].text.contains(QDir::toNativeSeparators(chosen)),
            qPrintable(boxes.asked()[0].text));
        const QString items = out.filePath(QStringLiteral("my history items.csv"));
        QVERIFY(boxes.asked()[0].text.contains(QDir::toNativeSeparators(items)));

        bool ok = false;
        QFile a(chosen);
        QVERIFY(a.open(QIODevice::ReadOnly));
        const QList<QStringList> rows = ProgressFixtures::parseCsv(a.readAll(), &ok);
        QVERIFY(ok);
        QCOMPARE(rows.size(), 2);
        QCOMPARE(rows[1].mid(1),
            QStringList({ "2024-03-10 09:05:00", "Kim, \"K\"", "Practice Exam C", "3", "2", "667",
                "Fail", "0:05:00", "1:30:00" }));
        QFile i(items);
        QVERIFY(i.open(QIODevice::ReadOnly));
        const QList<QStringList> itemRows = ProgressFixtures::parseCsv(i.readAll(), &ok);
        QVERIFY(ok);
        QCOMPARE(itemRows.size(), 4);
        QCOMPARE(itemRows[1].mid(1),
            QStringList({ "1", "101", "Bank", "1", "Planning", "ac", "Yes", "No" }));
        QCOMPARE(itemRows[2].mid(1),
            QStringList({ "2", "102", "Bank", "1", "Planning", "", "No", "Yes" }));
    }

    // A damaged attempts table: grading still shows the score window with the result, after an
    // error box that says what is wrong; the window then offers a new history, keeping the
    // damaged file.
    void damagedTable()
    {
        {
            QFile f(historyPath());
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write(QByteArray(10000, '\x33'));
        }
        ScriptedMessageBoxes boxes;
        const QString shown = gradeExam({ 2, 1, 0, 0, 0, 0 }, { 1, 1, 0, 0, 0, 0 }, 10, 60);
        QCOMPARE(shown, QStringLiteral("Passing Score: 850   Your Score: 667   Grade: Fail"));
        QCOMPARE(boxes.asked().size(), size_t(1));
        const QString error = boxes.asked()[0].text;
        QVERIFY(boxes.asked()[0].isError);
        QVERIFY2(error.startsWith(QStringLiteral("This exam could not be added to your progress "
                                                 "history: Table file korvaneatt.DAT in "))
                && error.contains(QLatin1String("damaged")),
            qPrintable(error));

        // The window: No leaves everything as it was.
        boxes.clear();
        boxes.answer(MessageBoxes::No);
        forms().TestForm->ProgressAct->trigger();
        QCOMPARE(boxes.asked().size(), size_t(1));
        QCOMPARE(boxes.asked()[0].type, MessageBoxes::Confirmation);
        QVERIFY(boxes.asked()[0].text.endsWith(
            QStringLiteral("\rSet the damaged file aside and start a new progress history? The "
                           "damaged file is kept under another name.")));
        QVERIFY(!ProgressHistoryForm::of(forms().TestForm)->isVisible());
        QCOMPARE(QFileInfo(historyPath()).size(), qint64(10000));

        // Yes: the damaged file is kept under another name and the history starts anew.
        boxes.answer(MessageBoxes::Yes);
        openWindow(
            [&](ProgressHistoryForm* f) { QCOMPARE(f->AttemptList->topLevelItemCount(), 0); });
        const QStringList aside
            = QDir(TableDir::path()).entryList({ QStringLiteral("korvaneatt.DAT.damaged-*") });
        QCOMPARE(aside.size(), 1);
        QCOMPARE(QFileInfo(QDir(TableDir::path()).filePath(aside[0])).size(), qint64(10000));
        QFile::remove(QDir(TableDir::path()).filePath(aside[0]));
        gradeExam({ 1, 0, 0, 0, 0, 0 }, { 1, 0, 0, 0, 0, 0 }, 11, 60);
        QCOMPARE(AttemptsStore().count(), 1);
    }

    void weakAreasWithoutHistory()
    {
        ScriptedMessageBoxes boxes;
        TTestForm* t = forms().TestForm;
        t->WeakAct->trigger();
        QCOMPARE(boxes.asked().size(), size_t(1));
        QCOMPARE(boxes.asked()[0].text,
            QStringLiteral("No exam has been graded yet, so there are no weak areas to practise."));
        QCOMPARE(boxes.asked()[0].type, MessageBoxes::Information);
        QCOMPARE(boxes.asked()[0].buttons, int(MessageBoxes::Ok));
        QCOMPARE(t->SessionMode, qint32(NoExam));
        QVERIFY(!forms().NameForm->isVisible());
    }

    // Practice exam A with some items wrong or marked, then the exam of one's weak areas: the
    // start dialog of the random exam offers exactly those, and the exam holds them; graded, it
    // is kept like the others.
    void weakAreasExam()
    {
        TTestForm* t = forms().TestForm;
        TNameForm* dialog = forms().NameForm;
        QTimer::singleShot(100, [&] { QTest::mouseClick(dialog->BitBtn1, Qt::LeftButton); });
        t->Action1Execute();
        QCOMPARE(t->SessionMode, qint32(ExamRunning));
        const int n = t->ItemCount;
        QVERIFY(n >= 10);
        QSet<qint64> missed;
        std::vector<qint64> numbers = orNumbers();
        for (int i = 0; i < n; ++i) {
            ItemState& s = itemStates()[i];
            s.Correct = i < 5 || i == 6 ? 1 : 0; // item 7 right, but marked
            s.Marked = i == 6;
            if (!(i < 5) || i == 6)
                missed << numbers[size_t(i)];
        }
        gradeRunning();
        t->CloseCurrentExam();

        int offered = 0, maximum = 0;
        bool enabled = false;
        QString caption;
        QTimer::singleShot(100, [&] {
            caption = dialog->windowTitle();
            offered = dialog->SpinEdit2->value();
            maximum = dialog->SpinEdit2->maximum();
            enabled = dialog->SpinEdit2->isEnabled();
            QTest::mouseClick(dialog->BitBtn1, Qt::LeftButton);
        });
        t->WeakAct->trigger();
        QCOMPARE(caption, QStringLiteral("Weak Areas Exam"));
        QVERIFY(enabled);
        QCOMPARE(offered, int(missed.size()));
        QCOMPARE(maximum, poolSize()); // every question of the practice exams
        QCOMPARE(t->SessionMode, qint32(ExamRunning));
        QCOMPARE(t->ExamTitle, QStringLiteral("Weak Areas Exam"));
        QCOMPARE(t->ItemCount, int(missed.size()));
        numbers = orNumbers();
        QCOMPARE(QSet<qint64>(numbers.begin(), numbers.end()), missed);
        QVERIFY(t->NoteButton->isVisible()); // a bank exam: notes can be taken

        gradeRunning();
        t->CloseCurrentExam();
        const std::vector<Attempt> kept = AttemptsStore().load();
        QCOMPARE(kept.size(), size_t(2));
        QCOMPARE(kept[1].examTitle, QStringLiteral("Weak Areas Exam"));
        QCOMPARE(kept[1].source, AttemptSource::Bank);
        QCOMPARE(kept[1].items, int(missed.size()));
    }

private:
    static QDateTime day(int d, int hour = 9)
    {
        return QDateTime(QDate(2024, 3, d), QTime(hour, 0));
    }

    // Writes an exam of items[s - 1] items of section s (the first correct[s - 1] of them right),
    // started on day `d` of March 2024 at nine; the first item has choices a and c chosen, the
    // second is marked. Graded `seconds` later; returns the score line the score window showed.
    QString gradeExam(const Counts& items, const Counts& correct, int d, int seconds,
        const QString& name = QStringLiteral("Ann Example"))
    {
        TTestForm* t = forms().TestForm;
        m_clock.setNow(day(d));
        ScoreExam::start(items, correct, name);
        t->TimeLimit = 90.0 / 1440;
        if (!itemStates().isEmpty())
            itemStates()[0].Chosen = { true, false, true, false, false, false };
        if (itemStates().size() > 1)
            itemStates()[1].Marked = true;
        m_clock.advanceSeconds(seconds);
        const QString line = gradeRunning();
        t->CloseCurrentExam();
        return line;
    }

    // Grades the running exam and leaves the score window through View Answers.
    QString gradeRunning()
    {
        TScoreForm* s = forms().ScoreForm;
        QString line;
        whileShown(
            s,
            [&] {
                line = s->TotalLabel->text();
                QTest::mouseClick(s->BitBtn1, Qt::LeftButton);
            },
            [] { forms().TestForm->GradeExam(); });
        return line;
    }

    // Opens "My Progress", runs `inside` and closes the window.
    void openWindow(const std::function<void(ProgressHistoryForm*)>& inside)
    {
        ProgressHistoryForm* f = ProgressHistoryForm::of(forms().TestForm);
        bool ran = false;
        QTimer::singleShot(0, f, [&, f] {
            // Closed also when a check inside fails.
            const auto close = qScopeGuard([f] { QTest::mouseClick(f->CloseBtn, Qt::LeftButton); });
            QTRY_VERIFY_WITH_TIMEOUT(f->isVisible(), 5000);
            inside(f);
            ran = true;
        });
        forms().TestForm->ProgressAct->trigger();
        QVERIFY(ran || !f->isVisible());
    }

    static QStringList rowTexts(ProgressHistoryForm* f, int row)
    {
        QStringList out;
        const QTreeWidgetItem* item = f->AttemptList->topLevelItem(row);
        for (int c = 0; c < 5; ++c)
            out << item->text(c);
        return out;
    }

    // The bank questions that are in some practice exam.
    static int poolSize()
    {
        Table bank;
        bank.setTableName(QStringLiteral("korvane.DAT"));
        bank.setFilter(QStringLiteral("Q_EXAM_N<>0"));
        bank.setFiltered(true);
        bank.open();
        return bank.recordCount();
    }

    static std::vector<qint64> orNumbers()
    {
        Table* ces = forms().TestForm->dtCurrentSet;
        std::vector<qint64> out;
        const Table::Bookmark keep = ces->bookmark();
        for (ces->first(); !ces->eof(); ces->next())
            out.push_back(ces->asInteger(QStringLiteral("Q_OR_NUMBER")));
        ces->gotoBookmark(keep);
        return out;
    }

    TestWallClock m_clock;
    std::unique_ptr<TestSupport::ProgramWindows> m_folder;
};

KORVANE_TEST_MAIN(TestProgressWindow)
#include "tst_progresswindow.moc"
