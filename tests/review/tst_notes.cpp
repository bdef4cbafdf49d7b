// The user's notes through the real windows: the note window on a bank exam, typing, Save Note,
// Cancel, Exit and the close box, the note coming back in later exams and after a restart, the
// two-table failures, and a note surviving the program being killed right after Save Note.
#include "TestSupport.h"
#include "app/Forms.h"
#include "app/KorvaneApplication.h"
#include "exam/NameUnit.h"
#include "exam/TestUnit.h"
#include "review/NoteUnit.h"
#include "store/ProgramDir.h"
#include "store/Table.h"
#include "store/TableSession.h"
#include "toolkit/DbControls.h"
#include "toolkit/MessageBoxes.h"
#include "toolkit/OutlinedLabel.h"
#include "toolkit/ShadeButton.h"

#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>
#include <csignal>
#include <cstdio>
#include <functional>
#include <unistd.h>

namespace {

const QString fMemo = QStringLiteral("U_MEMO");
const QString fOrNumber = QStringLiteral("Q_OR_NUMBER");
const char* const ChildSwitch = "--save-note-then-wait";

QString longNote()
{
    QString text;
    for (int i = 0; text.size() < 10000; ++i)
        text += QStringLiteral("Line %1: \"quoted\", it's; \u00e9\u4e2d\U0001F600\n").arg(i);
    text.truncate(10000);
    return text;
}

// What the note of the kill test says: line breaks, quotes, other scripts and emoji.
QString killNote()
{
    return QStringLiteral("Saved before the kill:\n\"Это\" 'note' \u05e9\u05dc\u05d5\u05dd "
                          "\u65e5\u672c \U0001F9EA\U0001F44D\U0001F3FD\n\tend");
}

// Chooses an exam on the welcome panel and confirms the start dialog.
void startExam(QAbstractButton* choice)
{
    TNameForm* dialog = forms().NameForm;
    QTimer::singleShot(0, dialog, [dialog] {
        dialog->NameEdit->setText(QStringLiteral("Kim Tester"));
        QTest::mouseClick(dialog->BitBtn1, Qt::LeftButton);
    });
    QTest::mouseClick(choice, Qt::LeftButton);
}

// Opens the note window from the test window; check runs while it is open, and the window is
// closed afterwards if check left it open.
void openNote(const std::function<void(TNoteForm*)>& check)
{
    TNoteForm* n = forms().NoteForm;
    bool ran = false;
    QTimer::singleShot(0, n, [&] {
        QVERIFY(QTest::qWaitForWindowExposed(n));
        ran = true;
        check(n);
        if (n->isVisible())
            n->close();
    });
    QTest::mouseClick(forms().TestForm->NoteButton, Qt::LeftButton);
    QVERIFY(ran);
    QVERIFY(!n->isVisible());
}

// Replaces the memo's text as the user would by selecting all and pasting.
void typeNote(TNoteForm* n, const QString& text)
{
    n->DBMemo1->setFocus();
    n->DBMemo1->selectAll();
    n->DBMemo1->insertPlainText(text);
}

// The note a table file holds for a record: the bank's by Q_ID, the exam set's by Q_OR_NUMBER.
// Null when there is no such record.
QString storedNote(const QString& filePath, qint64 id, bool byOrNumber)
{
    Table table;
    table.setTableName(filePath);
    table.open();
    if (!byOrNumber)
        return table.findKey(id) ? table.asString(fMemo) : QString();
    for (table.first(); !table.eof(); table.next()) {
        if (table.asInteger(fOrNumber) == id)
            return table.asString(fMemo);
    }
    return QString();
}

// Every question of the bank without a note, so that each test starts from the delivered bank.
void clearBankNotes()
{
    Table bank;
    bank.setTableName(QStringLiteral("korvane.DAT"));
    bank.open();
    bank.beginTransaction();
    for (bank.first(); !bank.eof(); bank.next()) {
        if (bank.isNull(fMemo))
            continue;
        bank.edit();
        bank.setNull(fMemo);
        bank.post();
    }
    bank.commit();
}

// Moves the current exam set to the item copied from the bank question id; false if none.
bool gotoBankItem(TTestForm* t, qint64 id)
{
    for (int n = 1; n <= t->ItemCount; ++n) {
        t->dtCurrentSet->setRecNo(n);
        if (t->dtCurrentSet->asInteger(fOrNumber) == id)
            return true;
    }
    return false;
}

// The child of the kill test: starts practice exam A in the folder, saves the note on its first
// item, tells the parent the item's bank number and waits to be killed.
int saveNoteThenWait(int argc, char** argv)
{
    KorvaneApplication app(argc, argv);
    TestSupport::initTestEnvironment();
    const QString folder = QString::fromLocal8Bit(argv[2]);
    ProgramDir::setOverride(folder);
    QDir::setCurrent(folder);
    Forms::create();
    TTestForm* t = forms().TestForm;
    t->show();
    if (!QTest::qWaitForWindowExposed(t))
        return 1;
    startExam(t->fcShapeBtns[0]);
    if (t->SessionMode != ExamRunning)
        return 2;
    TNoteForm* n = forms().NoteForm;
    QTimer::singleShot(0, n, [t, n] {
        typeNote(n, killNote());
        QTest::mouseClick(n->Button1, Qt::LeftButton);
        if (n->Button1->isEnabled())
            ::_exit(3); // not saved
        std::printf("saved %lld\n", t->dtCurrentSet->asInteger(fOrNumber));
        std::fflush(stdout);
        for (;;)
            ::pause();
    });
    QTest::mouseClick(t->NoteButton, Qt::LeftButton);
    return 4;
}

} // namespace

class TestNotes : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase()
    {
        TestSupport::initTestEnvironment();
        // Locked tables fail after a short wait here.
        TableSession::instance().setLockRetry(3, 20);
        m_folder = std::make_unique<TestSupport::ProgramWindows>();
        QVERIFY(m_folder->isValid());
        QVERIFY(m_folder->showTestWindow());
        t = forms().TestForm;
    }
    void cleanupTestCase()
    {
        m_folder.reset();
        TableSession::instance().setLockRetry(15, 100);
    }
    void init()
    {
        clearBankNotes();
        startExam(t->fcShapeBtns[0]);
        QCOMPARE(t->SessionMode, qint32(ExamRunning));
        QCOMPARE(t->ExamTitle, QStringLiteral("Practice Exam A"));
        QVERIFY(t->NoteButton->isVisible());
    }
    void cleanup()
    {
        if (t->SessionMode != NoExam)
            t->CloseCurrentExam();
    }

    void windowLayout()
    {
        TNoteForm* n = forms().NoteForm;
        QCOMPARE(n->windowTitle(), QStringLiteral("Vantrel"));
        QCOMPARE(n->size(), QSize(286, 222));
        QCOMPARE(n->fcLabel1->text(), QStringLiteral("User Note"));
        QCOMPARE(n->DBMemo1->geometry(), QRect(0, 41, 286, 140));
        QCOMPARE(n->Button1->text(), QStringLiteral("Save Note"));
        QCOMPARE(n->Button2->text(), QStringLiteral("Cancel"));
        QCOMPARE(n->Button3->text(), QStringLiteral("Exit"));
        QCOMPARE(n->Button1->geometry(), QRect(4, 8, 85, 29));
        QCOMPARE(n->Button2->geometry(), QRect(92, 8, 84, 29));
        QCOMPARE(n->Button3->geometry(), QRect(200, 8, 83, 29));
        QVERIFY(n->windowFlags() & Qt::WindowCloseButtonHint);
    }

    // The window opens on the current item with its item line, an empty memo for an item
    // without a note and both buttons off; one typed character turns them on, Cancel gives back
    // the stored text and turns them off.
    void typingAndCancel()
    {
        t->dtCurrentSet->setRecNo(3);
        const qint64 id = t->dtCurrentSet->asInteger(fOrNumber);
        QVERIFY(id > 0);
        openNote([&](TNoteForm* n) {
            QCOMPARE(n->Label2->text(), QStringLiteral("Practice Exam A,  Item ID: %1").arg(id));
            QCOMPARE(n->DBMemo1->toPlainText(), QString());
            QVERIFY(!n->Button1->isEnabled());
            QVERIFY(!n->Button2->isEnabled());
            QCOMPARE(t->dtCurrentSet->state(), Table::Browse);
            QTest::keyClicks(n->DBMemo1, QStringLiteral("x"));
            QVERIFY(n->Button1->isEnabled());
            QVERIFY(n->Button2->isEnabled());
            QCOMPARE(t->dtCurrentSet->state(), Table::Edit);
            QTest::mouseClick(n->Button2, Qt::LeftButton);
            QCOMPARE(n->DBMemo1->toPlainText(), QString());
            QVERIFY(!n->Button1->isEnabled());
            QVERIFY(!n->Button2->isEnabled());
            QCOMPARE(t->dtCurrentSet->state(), Table::Browse);
            QVERIFY(n->isVisible());
        });
        QCOMPARE(storedNote(QStringLiteral("korvane.DAT"), id, false), QString());
    }

    // Saved notes of any text come back: in the exam at once, from the bank in a later exam
    // that draws the item, and after the tables and windows were made again; an empty memo
    // saved afterwards empties the note in both tables.
    void roundTrip_data()
    {
        QTest::addColumn<QString>("note");
        QTest::newRow("lines and quotes")
            << QStringLiteral("Check the \"default gateway\" first.\nIt's on page 3.\n\n-- me");
        QTest::newRow("scripts and emoji") << QStringLiteral(
            "Ελληνικά кириллица עברית العربية 日本語 한국어 \U0001F600\U0001F44D\U0001F3FD");
        QTest::newRow("10,000 characters") << longNote();
    }
    void roundTrip()
    {
        QFETCH(QString, note);
        const QString bank = QStringLiteral("korvane.DAT");
        t->dtCurrentSet->setRecNo(2);
        const qint64 id = t->dtCurrentSet->asInteger(fOrNumber);
        openNote([&](TNoteForm* n) {
            typeNote(n, note);
            QTest::mouseClick(n->Button1, Qt::LeftButton);
            QVERIFY(n->isVisible()); // the window stays open
            QVERIFY(!n->Button1->isEnabled());
            QVERIFY(!n->Button2->isEnabled());
            QCOMPARE(t->dtCurrentSet->state(), Table::Browse);
            QCOMPARE(t->dtCurrentSet->asString(fMemo), note);
            QCOMPARE(storedNote(bank, id, false), note);
        });
        QCOMPARE(t->dtCurrentSet->recNo(), 2);
        t->CloseCurrentExam();
        QCOMPARE(storedNote(QStringLiteral("ces.DAT"), id, true), note);

        // A later exam drawing the same question shows the note.
        startExam(t->AllQBtn);
        QCOMPARE(t->ExamTitle, QStringLiteral("All Questions"));
        QVERIFY(gotoBankItem(t, id));
        openNote([&](TNoteForm* n) {
            QCOMPARE(n->Label2->text(), QStringLiteral("All Questions,  Item ID: %1").arg(id));
            QCOMPARE(n->DBMemo1->fieldText(), note);
            QVERIFY(!n->Button1->isEnabled());
        });
        t->CloseCurrentExam();

        // The program made again over the same folder: the note is still there.
        restartWindows();
        startExam(t->fcShapeBtns[0]);
        QVERIFY(gotoBankItem(t, id));
        openNote([&](TNoteForm* n) {
            QCOMPARE(n->DBMemo1->fieldText(), note);
            // Deleting all text and saving stores an empty note in both tables.
            n->DBMemo1->selectAll();
            QTest::keyClick(n->DBMemo1, Qt::Key_Delete);
            QCOMPARE(n->DBMemo1->toPlainText(), QString());
            QVERIFY(n->Button1->isEnabled());
            QTest::mouseClick(n->Button1, Qt::LeftButton);
            QVERIFY(!n->Button1->isEnabled());
            QCOMPARE(storedNote(bank, id, false), QString());
        });
        t->CloseCurrentExam();
        QCOMPARE(storedNote(QStringLiteral("ces.DAT"), id, true), QString());
        QVERIFY(!storedNote(QStringLiteral("ces.DAT"), id, true).isNull());
    }

    // Saving while the answers are shown after grading works as during the exam.
    void saveDuringReview()
    {
        t->SessionMode = AnswersShown;
        t->ReviewControls();
        t->dtCurrentSet->setRecNo(4);
        const qint64 id = t->dtCurrentSet->asInteger(fOrNumber);
        openNote([&](TNoteForm* n) {
            typeNote(n, QStringLiteral("Reviewed after grading."));
            QTest::mouseClick(n->Button1, Qt::LeftButton);
            QVERIFY(!n->Button1->isEnabled());
        });
        QCOMPARE(storedNote(QStringLiteral("korvane.DAT"), id, false),
            QStringLiteral("Reviewed after grading."));
    }

    // Exit and the close box drop unsaved typing without a question; both tables keep the
    // note saved before.
    void closingDropsTyping_data()
    {
        QTest::addColumn<bool>("closeBox");
        QTest::newRow("Exit") << false;
        QTest::newRow("close box") << true;
    }
    void closingDropsTyping()
    {
        QFETCH(bool, closeBox);
        ScriptedMessageBoxes boxes;
        t->dtCurrentSet->setRecNo(5);
        const qint64 id = t->dtCurrentSet->asInteger(fOrNumber);
        openNote([&](TNoteForm* n) {
            typeNote(n, QStringLiteral("kept"));
            QTest::mouseClick(n->Button1, Qt::LeftButton);
            QTest::keyClicks(n->DBMemo1, QStringLiteral(" and typed"));
            QVERIFY(n->Button1->isEnabled());
            // Escape does not drop it.
            QTest::keyClick(n->DBMemo1, Qt::Key_Escape);
            QVERIFY(n->isVisible());
            if (closeBox)
                n->close();
            else
                QTest::mouseClick(n->Button3, Qt::LeftButton);
            QVERIFY(!n->isVisible());
        });
        QVERIFY(boxes.asked().empty());
        QCOMPARE(t->dtCurrentSet->state(), Table::Browse);
        QCOMPARE(t->dtCurrentSet->asString(fMemo), QStringLiteral("kept"));
        QCOMPARE(storedNote(QStringLiteral("korvane.DAT"), id, false), QStringLiteral("kept"));
        openNote([&](TNoteForm* n) {
            QCOMPARE(n->DBMemo1->toPlainText(), QStringLiteral("kept"));
            QVERIFY(!n->Button1->isEnabled());
            QVERIFY(!n->Button2->isEnabled());
        });
        t->CloseCurrentExam();
        QCOMPARE(storedNote(QStringLiteral("ces.DAT"), id, true), QStringLiteral("kept"));
    }

    // While the note window is open the item behind it is not drawn again, neither for typing
    // nor for saving nor for closing.
    void itemNotRedrawn()
    {
        t->dtCurrentSet->setRecNo(2);
        const QString sentinel = QStringLiteral("drawn before");
        openNote([&](TNoteForm* n) {
            t->Label1->setText(sentinel);
            typeNote(n, QStringLiteral("a note"));
            QTest::mouseClick(n->Button1, Qt::LeftButton);
            QTest::keyClicks(n->DBMemo1, QStringLiteral("!"));
            QTest::mouseClick(n->Button3, Qt::LeftButton);
        });
        QCOMPARE(t->Label1->text(), sentinel);
        // The next move draws as ever.
        t->dtCurrentSet->setRecNo(3);
        QCOMPARE(t->Label1->text(), QStringLiteral("Item 3 of %1").arg(t->ItemCount));
    }

    // The exam set's post fails: the bank is not touched, the buttons stay on and the typing
    // stays; once the lock is gone Save Note stores it in both.
    void examSetWriteFails()
    {
        ScriptedMessageBoxes boxes;
        // The exam set is normally in exclusive use; shared here, so another program can lock it.
        Table* ces = t->dtCurrentSet;
        ces->close();
        ces->setExclusive(false);
        ces->open();
        ces->setRecNo(6);
        const qint64 id = ces->asInteger(fOrNumber);
        Table locker;
        locker.setTableName(QStringLiteral("ces.DAT"));
        openNote([&](TNoteForm* n) {
            typeNote(n, QStringLiteral("first try"));
            locker.open();
            locker.beginTransaction();
            QTest::mouseClick(n->Button1, Qt::LeftButton);
            QCOMPARE(boxes.asked().size(), size_t(1));
            QVERIFY(boxes.asked()[0].isError);
            QVERIFY(boxes.asked()[0].text.contains(QStringLiteral("ces.DAT")));
            QVERIFY(boxes.asked()[0].text.contains(QStringLiteral("locked")));
            QVERIFY(n->Button1->isEnabled());
            QVERIFY(n->Button2->isEnabled());
            QCOMPARE(n->DBMemo1->toPlainText(), QStringLiteral("first try"));
            QCOMPARE(storedNote(QStringLiteral("korvane.DAT"), id, false), QString());

            locker.rollback();
            locker.close();
            QTest::mouseClick(n->Button1, Qt::LeftButton);
            QCOMPARE(boxes.asked().size(), size_t(1));
            QVERIFY(!n->Button1->isEnabled());
            QCOMPARE(
                storedNote(QStringLiteral("korvane.DAT"), id, false), QStringLiteral("first try"));
            QCOMPARE(storedNote(QStringLiteral("ces.DAT"), id, true), QStringLiteral("first try"));
        });
        ces->close();
        ces->setExclusive(true);
    }

    // The bank write fails after the exam set was written: the error says so, the note is not
    // reported as saved, and the next Save Note writes both.
    void bankWriteFails()
    {
        ScriptedMessageBoxes boxes;
        t->dtCurrentSet->setRecNo(7);
        const qint64 id = t->dtCurrentSet->asInteger(fOrNumber);
        Table locker;
        locker.setTableName(QStringLiteral("korvane.DAT"));
        openNote([&](TNoteForm* n) {
            typeNote(n, QStringLiteral("second try"));
            locker.open();
            locker.beginTransaction();
            QTest::mouseClick(n->Button1, Qt::LeftButton);
            QCOMPARE(boxes.asked().size(), size_t(1));
            const QString text = boxes.asked()[0].text;
            QVERIFY(boxes.asked()[0].isError);
            QVERIFY2(text.startsWith(QStringLiteral(
                         "The note is saved in this exam but not in the question bank: ")),
                qPrintable(text));
            QVERIFY(text.contains(QStringLiteral("korvane.DAT")));
            QVERIFY(text.contains(QStringLiteral("locked")));
            QVERIFY(n->Button1->isEnabled());
            QVERIFY(n->Button2->isEnabled());
            QCOMPARE(t->dtQSet->state(), Table::Browse);
            QCOMPARE(t->dtCurrentSet->asString(fMemo), QStringLiteral("second try"));
            locker.rollback();
            QCOMPARE(locker.findKey(id) ? locker.asString(fMemo) : QStringLiteral("?"), QString());
            locker.close();

            QTest::mouseClick(n->Button1, Qt::LeftButton);
            QCOMPARE(boxes.asked().size(), size_t(1));
            QVERIFY(!n->Button1->isEnabled());
            QVERIFY(!n->Button2->isEnabled());
            QCOMPARE(
                storedNote(QStringLiteral("korvane.DAT"), id, false), QStringLiteral("second try"));
        });
        t->CloseCurrentExam();
        QCOMPARE(storedNote(QStringLiteral("ces.DAT"), id, true), QStringLiteral("second try"));
    }

    // A note survives the program being killed right after Save Note returned: both tables hold
    // it when they are opened again.
    void survivesKill()
    {
        QTemporaryDir folder;
        QVERIFY(folder.isValid());
        const QDir source(TestSupport::runtimeDir());
        for (const QFileInfo& fi : source.entryInfoList(QDir::Files)) {
            const QString suffix = fi.suffix().toLower();
            if (suffix == QLatin1String("dat") || suffix == QLatin1String("ini"))
                QVERIFY(QFile::copy(fi.filePath(), folder.filePath(fi.fileName())));
        }
        QProcess child;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        child.setProcessEnvironment(env);
        child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        child.start(QCoreApplication::applicationFilePath(),
            { QString::fromLatin1(ChildSwitch), folder.path() });
        QVERIFY(child.waitForStarted());
        QByteArray line;
        while (!line.contains('\n') && child.state() == QProcess::Running) {
            child.waitForReadyRead(1000);
            line += child.readAllStandardOutput();
        }
        QVERIFY2(line.startsWith("saved "), line.constData());
        const qint64 id = line.mid(6).trimmed().toLongLong();
        QVERIFY(id > 0);
        ::kill(pid_t(child.processId()), SIGKILL);
        QVERIFY(child.waitForFinished(10000));
        QCOMPARE(child.exitStatus(), QProcess::CrashExit);

        QCOMPARE(storedNote(folder.filePath(QStringLiteral("korvane.DAT")), id, false), killNote());
        QCOMPARE(storedNote(folder.filePath(QStringLiteral("ces.DAT")), id, true), killNote());
    }

private:
    // The windows made again over the same folder, as at the next start of the program.
    void restartWindows()
    {
        t->hide();
        Forms::destroy();
        Forms::create();
        t = forms().TestForm;
        QVERIFY(m_folder->showTestWindow());
    }

    TTestForm* t = nullptr;
    std::unique_ptr<TestSupport::ProgramWindows> m_folder;
};

int main(int argc, char** argv)
{
    if (argc >= 3 && qstrcmp(argv[1], ChildSwitch) == 0)
        return saveNoteThenWait(argc, argv);
    KorvaneApplication app(argc, argv);
    TestNotes tc;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&tc, argc, argv);
}

#include "tst_notes.moc"
