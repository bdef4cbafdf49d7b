// Importing and exporting through the test sampler's real windows: the two menu items, the
// preview of a file with its problem lines, the default section, Import writing the good items
// and Cancel (before or while writing) writing nothing, Export, and a user exam that takes the
// imported items.
#include "ItemText.h"
#include "app/Forms.h"
#include "app/KorvaneApplication.h"
#include "app/MainUnit.h"
#include "exam/NameUnit.h"
#include "exam/TestUnit.h"
#include "interchange/CsvFormat.h"
#include "interchange/UserSetTransfer.h"
#include "sampler/ImportUnit.h"
#include "sampler/ItemTree.h"
#include "sampler/Rep1Unit.h"
#include "sampler/SamplerUnit.h"
#include "store/Table.h"
#include "toolkit/MessageBoxes.h"
#include "toolkit/OutlinedLabel.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QProgressBar>
#include <QPushButton>
#include <QTableView>
#include <QTemporaryDir>
#include <QTimer>
#include <QTreeView>
#include <QTreeWidget>

using namespace Interchange;

namespace {
// Shorthand for the sampler window every test drives.
TSamplerForm* s()
{
    return forms().SamplerForm;
}

// The table the sampler works on; the tests read its cursor, record count and current ID from
// here.
Table* userSet()
{
    return forms().DM->dtUserSet;
}

// Answers the file dialogs from the test.
class ScriptedFiles : public QuestionFileDialogs {
public:
    // Installing on construction and removing on destruction means the dialogs are answered only
    // while this object lives, so each test keeps it in scope until its trigger returns.
    ScriptedFiles() { install(this); }
    ~ScriptedFiles() override { install(nullptr); }
    // Counts the call and returns the path and format the test set; the default Format::Unknown
    // leaves the format to be recognised, which previewAndCancel sees as "(GIFT)" in the file
    // label.
    QString chooseImportFile(QWidget*, Format* format) override
    {
        ++asked;
        *format = importFormat;
        return importPath;
    }
    // The same for export; the format defaults to CSV.
    QString chooseExportFile(QWidget*, Format* format) override
    {
        ++asked;
        *format = exportFormat;
        return exportPath;
    }
    QString importPath;
    Format importFormat = Format::Unknown;
    QString exportPath;
    Format exportFormat = Format::Csv;
    // Counts both dialogs together; exportEmptySet checks that it stays at zero.
    int asked = 0;
};

// Replaces the user set with these items through a table of its own.
void writeUserSet(const QList<Item>& items)
{
    // A table of its own rather than the sampler's, which is why the tests call this before
    // openSampler.
    Table user;
    user.setTableName(QStringLiteral("korvaneusr.DAT"));
    user.setExclusive(true);
    user.open();
    user.emptyTable();
    appendToUserSet(user, items, 1);
    user.close();
}

QList<Item> storedItems()
{
    // A fresh table reads what is in the file, not what the sampler's cursor shows.
    Table user;
    user.setTableName(QStringLiteral("korvaneusr.DAT"));
    user.open();
    return readUserSet(user);
}

// Runs `step` on the preview once it shows what it has read, while the command waits in it.
void onPreview(std::function<void(TImportForm*)> step)
{
    // The timer has to be set up before the command is triggered, because the trigger does not
    // return while the modal preview is open; the polling every 20 ms runs inside the preview's
    // own event loop.
    auto* timer = new QTimer;
    timer->setInterval(20);
    QObject::connect(timer, &QTimer::timeout, [timer, step] {
        // Null while no modal window is up or another kind is; an empty summary means the file is
        // not read yet, so the timer tries again.
        auto* form = qobject_cast<TImportForm*>(QApplication::activeModalWidget());
        if (!form || form->SummaryLabel->text().isEmpty())
            return;
        // Stopped and scheduled for deletion before step runs, so step runs once even if it starts
        // event loops of its own.
        timer->stop();
        timer->deleteLater();
        step(form);
    });
    timer->start();
}

QString cell(TImportForm* form, int row, int column)
{
    const QAbstractItemModel* m = form->ItemList->model();
    return m->index(row, column).data().toString();
}

QStringList problemRows(TImportForm* form)
{
    // Each row becomes three columns joined by '|'; in the tests these are the line, the item
    // number and the text, with the first two empty for a problem of the whole file.
    QStringList out;
    for (int i = 0; i < form->ProblemList->topLevelItemCount(); ++i) {
        const QTreeWidgetItem* row = form->ProblemList->topLevelItem(i);
        out << row->text(0) + QLatin1Char('|') + row->text(1) + QLatin1Char('|') + row->text(2);
    }
    return out;
}

QList<Item> someItems(int count)
{
    QList<Item> out;
    // Item i gets section 1 + i % 6, so sections run from 1 to 6 and start again: the seventh item
    // (i = 6) is in section 1.
    for (int i = 0; i < count; ++i)
        out << ItemText::item(QStringLiteral("Question %1?").arg(i + 1),
            { QStringLiteral("yes"), QStringLiteral("no") }, QStringLiteral("A"), false, 1 + i % 6,
            QStringLiteral("Explanation %1.").arg(i + 1));
    return out;
}
} // namespace

class TestImportUnit : public QObject {
    Q_OBJECT

    std::unique_ptr<TestSupport::ProgramWindows> m_folder;

    void openSampler()
    {
        // OpenUserSet comes before show, and the wait for exposure lets the mouse clicks of the
        // tests reach the window.
        s()->OpenUserSet();
        s()->show();
        QVERIFY(QTest::qWaitForWindowExposed(s()));
    }
    void closeSampler()
    {
        // Answers Ok to any message box that closing raises, and hides the main form too, so no
        // window of one test stays up into the next.
        ScriptedMessageBoxes boxes;
        boxes.answer(MessageBoxes::Ok);
        s()->close();
        QVERIFY(!s()->isVisible());
        forms().MainForm->hide();
    }

private Q_SLOTS:
    void initTestCase()
    {
        TestSupport::initTestEnvironment();
        m_folder = std::make_unique<TestSupport::ProgramWindows>();
        QVERIFY(m_folder->isValid());
    }
    void cleanupTestCase() { m_folder.reset(); }
    // A test that fails before closing the sampler still leaves it closed for the next one.
    void cleanup()
    {
        if (s()->isVisible())
            closeSampler();
    }

    // The two items stand after the sampler's own, behind a separator, and are offered while the
    // item actions are.
    void menuItems()
    {
        const QList<QAction*> actions = s()->Items1->actions();
        // Eight: the three item actions, a separator, Emptyquestionset1, a separator and the two
        // new items.
        QCOMPARE(actions.size(), 8);
        QCOMPARE(actions[0], s()->AddAct);
        QCOMPARE(actions[1], s()->EditAct);
        QCOMPARE(actions[2], s()->DelAct);
        QVERIFY(actions[3]->isSeparator());
        QCOMPARE(actions[4], s()->Emptyquestionset1);
        QVERIFY(actions[5]->isSeparator());
        QCOMPARE(actions[6]->text(), QStringLiteral("&Import questions..."));
        QCOMPARE(actions[7]->text(), QStringLiteral("E&xport question set..."));

        writeUserSet(someItems(1));
        openSampler();
        QVERIFY(s()->ImportQuestions1->isEnabled());
        // While an item is being added both items are disabled; BitBtn2 ends that state and both
        // come back.
        s()->AddAct->trigger();
        QVERIFY(!s()->ImportQuestions1->isEnabled());
        QVERIFY(!s()->ExportQuestionSet1->isEnabled());
        QTest::mouseClick(s()->BitBtn2, Qt::LeftButton);
        QVERIFY(s()->ImportQuestions1->isEnabled());
        QVERIFY(s()->ExportQuestionSet1->isEnabled());
    }

    // The preview lists every item found and every problem with its line; Cancel writes nothing.
    void previewAndCancel()
    {
        writeUserSet(someItems(2));
        const QList<Item> before = storedItems();
        openSampler();
        ScriptedFiles files;
        files.importPath = ItemText::samplePath(QStringLiteral("gift.gift"));
        // Set inside the step, so the test fails if the preview never showed.
        bool seen = false;
        onPreview([&](TImportForm* form) {
            seen = true;
            QCOMPARE(form->windowTitle(), QStringLiteral("Import questions"));
            QCOMPARE(form->FileLabel->text(), QStringLiteral("gift.gift (GIFT)"));
            // The five problem rows belong to items 4, 6, 7, 8 and 9; item 4 gets only a note, so
            // items 6 to 9 are the four left out.
            QCOMPARE(form->SummaryLabel->text(),
                QStringLiteral("9 items were found: 5 will be imported, 4 are left out."));
            QCOMPARE(form->ItemList->model()->rowCount(), 9);
            QCOMPARE(cell(form, 0, 0), QStringLiteral("1"));
            QCOMPARE(cell(form, 0, 1), QStringLiteral("5"));
            QCOMPARE(cell(form, 0, 2), QStringLiteral("Which port does DNS use by default?"));
            QCOMPARE(cell(form, 0, 3), QStringLiteral("3"));
            QCOMPARE(cell(form, 1, 4), QStringLiteral("a, b"));
            QCOMPARE(cell(form, 1, 5), QStringLiteral("Multiple"));
            QCOMPARE(cell(form, 1, 6), QStringLiteral("Connectivity"));
            QCOMPARE(cell(form, 3, 2), QStringLiteral("Which service hands out addresses? ..."));
            // Row 5 is item 6, one of the four left out.
            QCOMPARE(cell(form, 5, 7), QStringLiteral("No"));
            QCOMPARE(problemRows(form),
                QStringList({ "26|4|Choice c gives partial credit (50%); it is taken as a wrong "
                              "choice.",
                    "34|6|The item is a true-false question, not a multiple-choice one.",
                    "36|7|The item is a short-answer question, not a multiple-choice one.",
                    "38|8|The item is an essay question, not a multiple-choice one.",
                    "40|9|The closing brace } of the answers is missing." }));
            // Activating a problem shows its item.
            Q_EMIT form->ProblemList->itemActivated(form->ProblemList->topLevelItem(2), 0);
            // The third problem row (index 2) is for item 7, whose row in the zero-based item list
            // is 6.
            QCOMPARE(form->ItemList->currentIndex().row(), 6);
            QVERIFY(form->ImportBtn->isEnabled());
            QTest::mouseClick(form->CancelBtn, Qt::LeftButton);
        });
        // Returns only after the preview closes, which is why onPreview was set up first.
        s()->ImportQuestions1->trigger();
        QVERIFY(seen);
        QCOMPARE(files.asked, 1);
        // Compared as described text, so a difference shows as readable lines.
        QCOMPARE(ItemText::describe(storedItems()), ItemText::describe(before));
        // The tree still holds only the two items written before.
        QCOMPARE(s()->TreeModel()->rowCount(), 2);
    }

    // Import writes the good items after those there; items without a section get the one
    // chosen in the preview; the first new item becomes the current one.
    void importWritesTheGoodItems()
    {
        writeUserSet(someItems(1));
        openSampler();
        ScriptedFiles files;
        files.importPath = ItemText::samplePath(QStringLiteral("questions.csv"));
        files.importFormat = Format::Csv;
        onPreview([&](TImportForm* form) {
            QCOMPARE(form->DefaultSection(), 1); // the section the sampler shows
            QCOMPARE(cell(form, 3, 6), QStringLiteral("Planning (default)"));
            // Index 2 of the box is section 3, the section the expected items below are given.
            form->SectionBox->setCurrentIndex(2);
            QCOMPARE(cell(form, 3, 6), QStringLiteral("Managing Resources (default)"));
            QCOMPARE(cell(form, 0, 6), QStringLiteral("Connectivity"));
            // Row 4 is left out, so it shows no section.
            QCOMPARE(cell(form, 4, 6), QString()); // left out
            QTest::mouseClick(form->ImportBtn, Qt::LeftButton);
        });
        s()->ImportQuestions1->trigger();
        QVERIFY(!QApplication::activeModalWidget());

        // Expected: the one item already there, then the accepted CSV items in the order
        // acceptedItems gives, with a zero section replaced by 3 as chosen above.
        QList<Item> expected = someItems(1);
        const ReadResult csv = readFile(ItemText::samplePath(QStringLiteral("questions.csv")));
        for (Item item : csv.acceptedItems()) {
            if (!item.section)
                item.section = 3;
            expected << item;
        }
        QCOMPARE(ItemText::describe(storedItems()), ItemText::describe(expected));
        // One item was there before, so the first new item gets ID 2, and the label and the tree's
        // current row agree.
        QCOMPARE(userSet()->asInteger(QStringLiteral("Q_ID")), 2);
        QCOMPARE(s()->fcLabel4->text(), QStringLiteral("Item ID: 2"));
        // The one item from before and 5 accepted from the CSV make 6.
        QCOMPARE(s()->StatusPanels[1]->text(), QStringLiteral(" Items: 6"));
        QCOMPARE(s()->TreeModel()->rowCount(), 6);
        QCOMPARE(s()->fcDBTreeView1->currentIndex().data().toString(), QStringLiteral("2"));
        QCOMPARE(s()->ListBox1->currentRow(), 3); // Connectivity
        QVERIFY(s()->AddAct->isEnabled() && s()->EditAct->isEnabled());
        QVERIFY(!s()->BitBtn1->isEnabled());
    }

    // Cancel while the items are being written leaves the set as it was: they are written in
    // one transaction.
    void cancelWhileWriting()
    {
        writeUserSet(someItems(3));
        const QList<Item> before = storedItems();
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("many.csv"));
        {
            QFile f(path);
            QVERIFY(f.open(QIODevice::WriteOnly));
            // 400 items so the cancel can come while the write runs; progressSeen > 0 below
            // confirms the write had started.
            f.write(writeCsv(someItems(400)));
        }
        openSampler();
        // Moved to the second record so the test can check the cursor is put back after the
        // cancel.
        userSet()->setRecNo(2);
        ScriptedFiles files;
        files.importPath = path;
        int progressSeen = 0;
        onPreview([&](TImportForm* form) {
            QCOMPARE(form->SummaryLabel->text(),
                QStringLiteral("400 items were found; all of them will be imported."));
            // Both zero-time timers are queued from inside the step; the second reads the progress
            // bar and cancels, and the checks below rely on it landing while the items are still
            // being written.
            QTimer::singleShot(0, form->ImportBtn, &QPushButton::click);
            QTimer::singleShot(0, form, [&progressSeen, form] {
                progressSeen = form->ProgressBar1->value();
                form->CancelBtn->click();
            });
        });
        s()->ImportQuestions1->trigger();
        QVERIFY(progressSeen > 0);
        // Nothing of the 400 is left: the items, the record count and the tree are as before.
        QCOMPARE(ItemText::describe(storedItems()), ItemText::describe(before));
        QCOMPARE(userSet()->recordCount(), 3);
        QCOMPARE(userSet()->recNo(), 2); // back where it was
        QCOMPARE(s()->TreeModel()->rowCount(), 3);
    }

    // A file the preview finds nothing in offers no Import.
    void nothingToImport()
    {
        writeUserSet({});
        openSampler();
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("notes.txt"));
        {
            QFile f(path);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write("Just some notes.\nNothing to see.\n");
        }
        ScriptedFiles files;
        files.importPath = path;
        onPreview([&](TImportForm* form) {
            // No format in parentheses, since none was recognised.
            QCOMPARE(form->FileLabel->text(), QStringLiteral("notes.txt"));
            QCOMPARE(
                form->SummaryLabel->text(), QStringLiteral("No items were found in the file."));
            QCOMPARE(problemRows(form),
                QStringList { "||The file's format is not recognised. Choose its format in the "
                              "file dialog's list of file types." });
            QVERIFY(!form->ImportBtn->isEnabled());
            // Escape closes the preview as Cancel would.
            QTest::keyClick(form, Qt::Key_Escape);
        });
        s()->ImportQuestions1->trigger();
        QVERIFY(storedItems().isEmpty());
    }

    // Export writes the whole set; reading the file back gives the same items.
    void exportWritesTheSet()
    {
        const QList<Item> items = someItems(3);
        writeUserSet(items);
        openSampler();
        // Moved to the third item so the checks below show that exporting leaves the current item
        // where it was.
        userSet()->setRecNo(3);
        QTemporaryDir dir;
        ScriptedFiles files;
        files.exportPath = dir.filePath(QStringLiteral("set.xml"));
        files.exportFormat = Format::MoodleXml;
        ScriptedMessageBoxes boxes;
        // Answers the one information box the export shows.
        boxes.answer(MessageBoxes::Ok);
        s()->ExportQuestionSet1->trigger();
        QCOMPARE(boxes.asked().size(), size_t(1));
        QCOMPARE(boxes.asked()[0].text, QStringLiteral("3 items were written to set.xml."));
        QCOMPARE(boxes.asked()[0].type, MessageBoxes::Information);
        // Read back with the format left to be recognised, so the check also shows the written
        // file is recognised as Moodle XML.
        const ReadResult back = readFile(files.exportPath);
        QCOMPARE(back.format, Format::MoodleXml);
        QCOMPARE(ItemText::describe(back.acceptedItems()), ItemText::describe(items));
        QCOMPARE(userSet()->recNo(), 3); // the current item stays
        QCOMPARE(s()->fcLabel4->text(), QStringLiteral("Item ID: 3"));

        // Aiken says what it leaves out.
        files.exportPath = dir.filePath(QStringLiteral("set.txt"));
        files.exportFormat = Format::Aiken;
        boxes.clear();
        boxes.answer(MessageBoxes::Ok);
        s()->ExportQuestionSet1->trigger();
        // Only the start is compared: the count sentence, then the opening of what Aiken leaves
        // out.
        QVERIFY(boxes.asked()[0].text.startsWith(
            QStringLiteral("3 items were written to set.txt.\rAiken files hold only")));
    }

    void exportEmptySet()
    {
        writeUserSet({});
        openSampler();
        ScriptedFiles files;
        ScriptedMessageBoxes boxes;
        boxes.answer(MessageBoxes::Ok);
        s()->ExportQuestionSet1->trigger();
        // The empty set is reported before any file dialog opens.
        QCOMPARE(files.asked, 0);
        QCOMPARE(boxes.asked().size(), size_t(1));
        QCOMPARE(boxes.asked()[0].text,
            QStringLiteral("The question set is empty; there is nothing to export."));
    }

    // A user exam takes the imported items, sections included.
    void userExamTakesImportedItems()
    {
        writeUserSet({});
        openSampler();
        ScriptedFiles files;
        files.importPath = ItemText::samplePath(QStringLiteral("moodle.xml"));
        onPreview([](TImportForm* form) {
            // Items with no section in the file get section 2; in this sample only the diagram
            // question has section 0, so it alone ends up in 2, as checked below.
            form->SetDefaultSection(2);
            QTest::mouseClick(form->ImportBtn, Qt::LeftButton);
        });
        s()->ImportQuestions1->trigger();
        // Closed before the exam form opens.
        closeSampler();

        TTestForm* t = forms().TestForm;
        t->Settings.TimerOn = false;
        t->setWindowState(Qt::WindowNoState);
        t->resize(1000, 700);
        t->show();
        QVERIFY(QTest::qWaitForWindowExposed(t));
        // UserAct opens the name dialog modally, so a name is entered and confirmed from this
        // single shot while the trigger waits.
        QTimer::singleShot(100, [] {
            TNameForm* d = forms().NameForm;
            d->NameEdit->setText(QStringLiteral("Sam"));
            QTest::mouseClick(d->BitBtn1, Qt::LeftButton);
        });
        t->UserAct->trigger();
        QCOMPARE(t->SessionMode, qint32(ExamRunning));
        // The three items the sample gives once its two left-out ones are dropped.
        QCOMPARE(t->ItemCount, 3);
        QStringList questions;
        QList<qint64> sections;
        Table* exam = t->dtCurrentSet;
        // The loop moves the exam's cursor, so its position is saved and put back afterwards.
        const Table::Bookmark mark = exam->bookmark();
        for (exam->first(); !exam->eof(); exam->next()) {
            questions << exam->asString(QStringLiteral("Q_TEXT"));
            sections << exam->asInteger(QStringLiteral("Q_SECT"));
            // Q_TYPE is true just for the multiple-answer question, the one beginning "Which two".
            QCOMPARE(exam->asBoolean(QStringLiteral("Q_TYPE")),
                questions.last().startsWith(QStringLiteral("Which two")));
        }
        exam->gotoBookmark(mark);
        // Sorted so the check does not depend on the order the exam puts the items in.
        QStringList sorted = questions;
        sorted.sort();
        QCOMPARE(sorted,
            QStringList(
                { "Look at the diagram:\nWhere is the fault?", "What does a disk quota limit?",
                    "Which two permissions let a user change a file? (a < b)" }));
        // Sections follow the default chosen at import: 2 for the diagram question, 3 for the two
        // that had section 3 in the file.
        for (int i = 0; i < questions.size(); ++i)
            QCOMPARE(sections[i], questions[i].startsWith(QStringLiteral("Look")) ? 2 : 3);
        t->SessionMode = NoExam;
        t->CloseCurrentExam();
        t->hide();
    }
};

KORVANE_TEST_MAIN(TestImportUnit)
#include "tst_importunit.moc"
