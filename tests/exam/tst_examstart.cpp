// Starting an exam from the test window: the ten choices, the start dialog driven through its
// own fields and buttons, the progress window, and what the window holds afterwards, also when
// the dialog is cancelled, the user set is empty, an exam has no questions or a table fails.
#include "TestSupport.h"
#include "app/Forms.h"
#include "app/KorvaneApplication.h"
#include "exam/NameUnit.h"
#include "exam/ProgressUnit.h"
#include "exam/TestUnit.h"
#include "store/AppError.h"
#include "store/Table.h"
#include "store/TableSession.h"
#include "toolkit/MessageBoxes.h"
#include "toolkit/OutlinedLabel.h"
#include "toolkit/Panel.h"
#include "toolkit/ShadeButton.h"
#include "toolkit/SpinEdit.h"

#include <QAction>
#include <QDate>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QMenu>
#include <QProgressBar>
#include <QPushButton>
#include <QScopeGuard>
#include <QScrollArea>
#include <QSet>
#include <QTimer>

#include <functional>

namespace {

constexpr int DefaultTime = 45; // minutes, set in the test window's settings
// Bank questions in some practice exam (a few more are in none).
int offeredCount()
{
    return TestSupport::Bank::inExams();
}

// What the start dialog showed when it came up.
struct Seen {
    bool shown = false;
    QString caption;
    QString date;
    QString name;
    QString time;
    int count = 0;
    int countMax = 0;
    bool countEnabled = false;
    QColor countBackground;
};

// Waits for the start dialog to come up, notes what it shows, fills its fields through the
// keyboard and closes it. Lives for one start; a start dialog that never comes is not touched.
class StartDialogDriver : public QObject {
public:
    enum Close { Ok, EnterKey, CancelButton, Escape, CloseBox };
    std::function<void(TNameForm*)> fill;
    Close how = Ok;
    Seen seen;
    // The progress window as seen while the exam set was assembled.
    bool progressShownDuringAssembly = false;

    StartDialogDriver()
    {
        connect(&m_timer, &QTimer::timeout, this, &StartDialogDriver::poll);
        m_timer.start(5);
    }

private:
    void poll()
    {
        TNameForm* d = forms().NameForm;
        if (!d->isVisible() || seen.shown)
            return;
        m_timer.stop();
        seen.shown = true;
        seen.caption = d->windowTitle();
        seen.date = d->Label1->text();
        seen.name = d->NameEdit->text();
        seen.time = d->SpinEdit1->text();
        seen.count = d->SpinEdit2->value();
        seen.countMax = d->SpinEdit2->maximum();
        seen.countEnabled = d->SpinEdit2->isEnabled();
        seen.countBackground = d->SpinEdit2->palette().color(QPalette::Base);
        d->activateWindow(); // as the desktop does with a new modal dialog
        (void)QTest::qWaitForWindowActive(d);
        if (fill)
            fill(d);
        // Runs while the progress window shows its first picture.
        QTimer::singleShot(
            0, this, [this] { progressShownDuringAssembly = forms().ProgressForm->isVisible(); });
        switch (how) {
        case Ok:
            QTest::mouseClick(d->BitBtn1, Qt::LeftButton);
            break;
        case EnterKey: // in the time field, which takes what was typed and passes the key on
            QTest::keyClick(d->SpinEdit1, Qt::Key_Return);
            break;
        case CancelButton:
            QTest::mouseClick(d->BitBtn2, Qt::LeftButton);
            break;
        case Escape:
            QTest::keyClick(d, Qt::Key_Escape);
            break;
        case CloseBox:
            d->close();
            break;
        }
    }
    QTimer m_timer;
};

// Clicks into a field (on its text, away from any arrows) and types over what it holds.
void typeInto(QWidget* field, const QString& text)
{
    QTest::mouseClick(field, Qt::LeftButton, {}, QPoint(10, field->height() / 2));
    if (auto* edit = qobject_cast<QLineEdit*>(field))
        edit->selectAll();
    else if (auto* spin = qobject_cast<QAbstractSpinBox*>(field))
        spin->selectAll();
    if (text.isEmpty())
        QTest::keyClick(field, Qt::Key_Backspace);
    else
        QTest::keyClicks(field, text);
}

std::function<void(TNameForm*)> typing(
    const QString& name, const QString& time, const QString& count = QString())
{
    return [=](TNameForm* d) {
        typeInto(d->NameEdit, name);
        typeInto(d->SpinEdit1, time);
        if (!count.isNull())
            typeInto(d->SpinEdit2, count);
    };
}

bool welcomeLook(TTestForm* t)
{
    return t->Panel4->isVisible() && !t->ScrollBox1->isVisible() && !t->Panel2->isVisible()
        && t->fcLabel1->isVisible() && t->N21->menuAction()->isEnabled() && !t->Print1->isEnabled();
}

bool examLook(TTestForm* t)
{
    return !t->Panel4->isVisible() && t->ScrollBox1->isVisible() && t->Panel2->isVisible()
        && !t->fcLabel1->isVisible() && !t->N21->menuAction()->isEnabled() && t->Print1->isEnabled()
        && t->Label3->isVisible();
}

// Answer states that no assembly would make, to see whether they were replaced.
ItemStates dirtyStates()
{
    ItemStates states(3);
    states[0].Marked = true;
    states[1].Chosen[2] = true;
    states[2].Correct = 1;
    states[2].Section = 9;
    return states;
}

bool sameStates(const ItemStates& a, const ItemStates& b)
{
    if (a.size() != b.size())
        return false;
    for (qsizetype i = 0; i < a.size(); ++i)
        if (a[i].Chosen != b[i].Chosen || a[i].Marked != b[i].Marked || a[i].Correct != b[i].Correct
            || a[i].Section != b[i].Section)
            return false;
    return true;
}

QString removeTable(const QString& path)
{
    QFile::remove(path + QStringLiteral("-wal"));
    QFile::remove(path + QStringLiteral("-shm"));
    QFile::remove(path);
    return path;
}

} // namespace

class TestExamStart : public QObject {
    Q_OBJECT

private:
    std::unique_ptr<TestSupport::ProgramFolder> m_folder;
    QString m_password;

    TTestForm* t() const { return forms().TestForm; }

    std::function<void()> route(const QString& choice, bool viaMenu)
    {
        TTestForm* f = t();
        QAbstractButton* button = nullptr;
        QAction* action = nullptr;
        if (choice.size() == 1) {
            const int i = choice.at(0).unicode() - 'A';
            button = f->fcShapeBtns[size_t(i)];
            action = f->Actions[size_t(i)];
        } else if (choice == QLatin1String("all")) {
            button = f->AllQBtn;
            action = f->AllQAct;
        } else if (choice == QLatin1String("random")) {
            button = f->RandomBtn;
            action = f->RandAct;
        } else {
            button = f->UserBtn;
            action = f->UserAct;
        }
        if (viaMenu)
            return [action] { action->trigger(); };
        return [button] { QTest::mouseClick(button, Qt::LeftButton); };
    }

    // The Q_IDs of the bank that a filter selects, read through a table of the test's own.
    QList<qint64> bankIds(const QString& filter)
    {
        Table bank;
        bank.setTableName(QStringLiteral("korvane.DAT"));
        bank.setFilter(filter);
        bank.setFiltered(true);
        bank.open();
        QList<qint64> ids;
        for (bank.first(); !bank.eof(); bank.next())
            ids.append(bank.asInteger(QStringLiteral("Q_ID")));
        return ids;
    }

    // The items of the running exam, by the Q_ID they were copied from, in exam order.
    QList<qint64> examIds()
    {
        Table* ces = t()->dtCurrentSet;
        QList<qint64> ids;
        for (ces->first(); !ces->eof(); ces->next())
            ids.append(ces->asInteger(QStringLiteral("Q_OR_NUMBER")));
        ces->first();
        return ids;
    }

    // The common state of a started exam.
    void checkStarted(int itemCount, const QString& title)
    {
        TTestForm* f = t();
        QCOMPARE(f->SessionMode, qint32(ExamRunning));
        QVERIFY(examLook(f));
        QCOMPARE(f->ExamTitle, title);
        QCOMPARE(f->Label3->text(), title);
        QCOMPARE(f->ItemCount, itemCount);
        QCOMPARE(f->FirstItemNo, 1);
        QCOMPARE(f->dtCurrentSet->recNo(), 1);
        QVERIFY(f->dtCurrentSet->exclusive());
        // One clear answer state per item, with the item's section.
        QCOMPARE(itemStates().size(), itemCount);
        Table* ces = f->dtCurrentSet;
        for (ces->first(); !ces->eof(); ces->next()) {
            const ItemState& s = itemStates()[ces->recNo() - 1];
            QCOMPARE(s.Chosen, (std::array<bool, 6> {}));
            QVERIFY(!s.Marked);
            QCOMPARE(s.Correct, std::uint8_t(0));
            QCOMPARE(s.Section, qint32(ces->asInteger(QStringLiteral("Q_SECT"))));
        }
        ces->first();
        // The progress window went through every item and is closed.
        TProgressForm* p = forms().ProgressForm;
        QVERIFY(!p->isVisible());
        QCOMPARE(p->ProgressBar1->maximum(), itemCount);
        QCOMPARE(p->position(), itemCount - 1);
    }

    void endExam()
    {
        t()->CloseCurrentExam();
        QCOMPARE(t()->SessionMode, qint32(NoExam));
        QVERIFY(welcomeLook(t()));
    }

    void makeUserSet(int records, int deleteRecNo = 0)
    {
        const QString path = removeTable(m_folder->file(QStringLiteral("korvaneusr.DAT")));
        Table::createFile(path, m_password);
        if (records == 0)
            return;
        Table user;
        user.setTableName(QStringLiteral("korvaneusr.DAT"));
        user.open();
        for (int i = 1; i <= records; ++i) {
            user.append();
            user.setValue(QStringLiteral("Q_SECT"), 1 + i % 6);
            user.setValue(QStringLiteral("Q_TEXT"), QStringLiteral("My question %1").arg(i));
            user.setValue(QStringLiteral("Q_EXPL"), QStringLiteral("My explanation %1").arg(i));
            user.setValue(QStringLiteral("Q_TYPE"), i % 2 == 0);
            user.setValue(QStringLiteral("Q1"), QStringLiteral("yes"));
            user.setValue(QStringLiteral("Q2"), QStringLiteral("no"));
            user.setValue(QStringLiteral("A1"), true);
            user.setValue(QStringLiteral("Q_EXAM_N"), 2);
            user.setValue(QStringLiteral("Q_SIM"), QStringLiteral("sim"));
            user.setValue(QStringLiteral("PICT1"), QStringLiteral("raid5.bmp"));
            user.setValue(QStringLiteral("PICT2"), QStringLiteral("wan1.bmp"));
            user.setValue(QStringLiteral("U_MEMO"), QStringLiteral("memo %1").arg(i));
            user.post();
        }
        if (deleteRecNo) {
            user.setRecNo(deleteRecNo);
            user.remove();
        }
    }

private Q_SLOTS:
    void initTestCase()
    {
        TestSupport::initTestEnvironment();
        m_folder = std::make_unique<TestSupport::ProgramFolder>();
        QVERIFY(m_folder->isValid());
        m_password = TableSession::deploymentPassword(m_folder->path());
        TTestForm::setSettingsFile(m_folder->file(QStringLiteral("settings.conf")));
        Forms::create();
        t()->Settings.DefaultTime = DefaultTime;
        t()->Settings.TimerOn = false; // no clock ticks in the middle of a test
        t()->setWindowState(Qt::WindowNoState);
        t()->resize(1000, 700);
        t()->show();
        QVERIFY(QTest::qWaitForWindowExposed(t()));
    }
    void cleanupTestCase()
    {
        Forms::destroy();
        TTestForm::setSettingsFile(QString());
        m_folder.reset();
    }
    void init() { QVERIFY(welcomeLook(t())); }
    // A failed check must not leave its exam running into the next test.
    void cleanup()
    {
        if (forms().NameForm->isVisible())
            forms().NameForm->reject();
        if (t()->SessionMode != NoExam || t()->dtCurrentSet->isOpen() || t()->dtQSet->isOpen()
            || t()->dtUserSet->isOpen())
            t()->CloseCurrentExam();
    }

    // The time field starts at 90; the random exam does not set it.
    void randomExamFirstShowing()
    {
        ScriptedMessageBoxes boxes;
        StartDialogDriver driver;
        driver.how = StartDialogDriver::CancelButton;
        route(QStringLiteral("random"), false)();
        QVERIFY(driver.seen.shown);
        QCOMPARE(driver.seen.time, QStringLiteral("90"));
        QCOMPARE(driver.seen.name, QStringLiteral("Your Name"));
        QCOMPARE(driver.seen.caption, QStringLiteral("Random Exam"));
    }

    // The keys of the tables were derived in the background after the windows were made: the
    // first exam of the run derives none.
    void firstExamDerivesNoKey()
    {
        // As a user's first click comes later (the opening would wait for them otherwise).
        TableSession::instance().derivedKeys().waitForDerivations();
        const int before = TableSession::instance().derivedKeys().derivations();
        QVERIFY(before >= 2); // the bank and the exam set at least
        ScriptedMessageBoxes boxes;
        StartDialogDriver driver;
        route(QStringLiteral("D"), false)();
        QVERIFY(driver.seen.shown);
        QCOMPARE(t()->SessionMode, qint32(ExamRunning));
        endExam();
        QCOMPARE(TableSession::instance().derivedKeys().derivations(), before);
        QVERIFY(boxes.asked().empty());
    }

    void startDialogLayout()
    {
        TNameForm* d = forms().NameForm;
        QCOMPARE(d->size(), QSize(305, 204));
        QCOMPARE(d->Label1->geometry().right() + 1, 289);
        QCOMPARE(d->Label1->geometry().top(), 8);
        QCOMPARE(d->Label1->alignment() & Qt::AlignHorizontal_Mask, Qt::AlignRight);
        QCOMPARE(d->NameEdit->geometry(), QRect(100, 32, 193, 24));
        QCOMPARE(d->SpinEdit1->geometry(), QRect(172, 72, 121, 26));
        QCOMPARE(d->SpinEdit2->geometry(), QRect(172, 116, 121, 26));
        QCOMPARE(d->BitBtn1->geometry(), QRect(140, 171, 75, 29));
        QCOMPARE(d->BitBtn2->geometry(), QRect(220, 171, 75, 29));
        QCOMPARE(d->Label3->text(), QStringLiteral("Your Name: "));
        QCOMPARE(d->Label2->text(), QStringLiteral("Time (min):"));
        QCOMPARE(d->Label4->text(), QStringLiteral("Number of questions:"));
        QCOMPARE(d->SpinEdit1->minimum(), 1);
        QCOMPARE(d->SpinEdit1->maximum(), 600);
        QVERIFY(d->BitBtn1->isDefault());
        QCOMPARE(d->font().pixelSize(), 13);
    }

    // Each practice exam and all questions, from the welcome button or the Exams menu: the
    // dialog as the choice sets it up, and an exam set with each of the exam's questions once.
    void bankExam_data()
    {
        QTest::addColumn<QString>("choice");
        QTest::addColumn<bool>("viaMenu");
        QTest::addColumn<QString>("caption");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("filter");
        QTest::addColumn<int>("count");
        for (int i = 0; i < 7; ++i) {
            const QChar letter(u'A' + i);
            for (bool menu : { false, true })
                QTest::addRow("%c %s", char('A' + i), menu ? "menu" : "button")
                    << QString(letter) << menu << QStringLiteral("Begin Practice Exam ") + letter
                    << QStringLiteral("Practice Exam ") + letter
                    << QStringLiteral("Q_EXAM_N=%1").arg(i + 1)
                    << TestSupport::Bank::examItems(i + 1);
        }
        for (bool menu : { false, true })
            QTest::addRow("all questions %s", menu ? "menu" : "button")
                << QStringLiteral("all") << menu << QStringLiteral("Take All Questions")
                << QStringLiteral("All Questions") << QStringLiteral("Q_EXAM_N<>0")
                << offeredCount();
    }
    void bankExam()
    {
        QFETCH(QString, choice);
        QFETCH(bool, viaMenu);
        QFETCH(QString, caption);
        QFETCH(QString, title);
        QFETCH(QString, filter);
        QFETCH(int, count);
        ScriptedMessageBoxes boxes;
        itemStates() = dirtyStates();
        forms().NameForm->SpinEdit1->setValue(300); // replaced by the default time
        StartDialogDriver driver;
        driver.fill = typing(QStringLiteral("Ann Example"), QStringLiteral("30"));
        route(choice, viaMenu)();

        QVERIFY(driver.seen.shown);
        QCOMPARE(driver.seen.caption, caption);
        QCOMPARE(driver.seen.time, QString::number(DefaultTime));
        QVERIFY(!driver.seen.countEnabled);
        QCOMPARE(driver.seen.countBackground, QColor(0xC0, 0xC0, 0xC0));
        QCOMPARE(driver.seen.count, offeredCount());
        QCOMPARE(driver.seen.countMax, offeredCount());
        QCOMPARE(driver.seen.date,
            QStringLiteral("Date: ")
                + QLocale().toString(QDate::currentDate(), QLocale::ShortFormat));
        QVERIFY(driver.progressShownDuringAssembly);
        QVERIFY(boxes.asked().empty());

        checkStarted(count, title);
        QCOMPARE(t()->ExamineeName, QStringLiteral("Ann Example"));
        QCOMPARE(t()->TimeLimit, 30 / 1440.0);
        QVERIFY(t()->NoteButton->isVisible());
        QVERIFY(t()->dtQSet->isOpen());
        QCOMPARE(t()->dtQSet->filter(), filter);
        QList<qint64> ids = examIds();
        std::sort(ids.begin(), ids.end());
        QCOMPARE(ids, bankIds(filter)); // each question of the exam exactly once
        endExam();
    }

    // The random exam: the count field is offered, holds M before each showing, and what is
    // typed into it is brought into 1 .. M.
    void randomExam_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<int>("count");
        QTest::addColumn<bool>("viaMenu");
        QTest::newRow("one question") << "1" << 1 << false;
        QTest::newRow("all M questions")
            << QString::number(offeredCount()) << offeredCount() << true;
        QTest::newRow("more than M")
            << QString::number(offeredCount() + 50) << offeredCount() << false;
        QTest::newRow("zero") << "0" << 1 << true;
        QTest::newRow("letters") << "many" << 1 << false;
        QTest::newRow("twenty") << "20" << 20 << false;
    }
    void randomExam()
    {
        QFETCH(QString, typed);
        QFETCH(int, count);
        QFETCH(bool, viaMenu);
        ScriptedMessageBoxes boxes;
        itemStates() = dirtyStates();
        StartDialogDriver driver;
        driver.fill = typing(QStringLiteral("Bo"), QStringLiteral("75"), typed);
        route(QStringLiteral("random"), viaMenu)();

        QVERIFY(driver.seen.shown);
        QCOMPARE(driver.seen.caption, QStringLiteral("Random Exam"));
        QVERIFY(driver.seen.countEnabled);
        QCOMPARE(driver.seen.countBackground, QColor(Qt::white));
        QCOMPARE(driver.seen.count, offeredCount());
        QCOMPARE(driver.seen.countMax, offeredCount());
        checkStarted(count, QStringLiteral("Random Exam"));
        QCOMPARE(t()->TimeLimit, 75 / 1440.0);
        const QList<qint64> ids = examIds();
        const QList<qint64> offered = bankIds(QStringLiteral("Q_EXAM_N<>0"));
        QCOMPARE(QSet<qint64>(ids.begin(), ids.end()).size(), count); // distinct
        for (qint64 id : ids)
            QVERIFY(offered.contains(id)); // no question outside the practice exams
        for (Table* ces = t()->dtCurrentSet; !ces->eof(); ces->next())
            QVERIFY(ces->asInteger(QStringLiteral("Q_EXAM_N")) != 0);
        endExam();
    }

    // The time field: out-of-range values go to the nearest bound, other text counts as 1.
    void timeFieldClamping_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<int>("minutes");
        QTest::addColumn<bool>("enterKey"); // OK by the Enter key instead of a click
        QTest::newRow("0") << "0" << 1 << false;
        QTest::newRow("900") << "900" << 600 << false;
        QTest::newRow("letters") << "abc" << 1 << false;
        QTest::newRow("negative") << "-5" << 1 << false;
        QTest::newRow("empty") << "" << 1 << false;
        QTest::newRow("600") << "600" << 600 << false;
        QTest::newRow("1") << "1" << 1 << false;
        QTest::newRow("120") << "120" << 120 << false;
        QTest::newRow("900, Enter") << "900" << 600 << true;
        QTest::newRow("letters, Enter") << "abc" << 1 << true;
        QTest::newRow("77, Enter") << "77" << 77 << true;
    }
    void timeFieldClamping()
    {
        QFETCH(QString, typed);
        QFETCH(int, minutes);
        QFETCH(bool, enterKey);
        ScriptedMessageBoxes boxes;
        StartDialogDriver driver;
        if (enterKey)
            driver.how = StartDialogDriver::EnterKey;
        driver.fill = typing(QStringLiteral("Cy"), typed);
        route(QStringLiteral("A"), false)();
        QVERIFY(driver.seen.shown);
        QCOMPARE(t()->SessionMode, qint32(ExamRunning));
        QCOMPARE(t()->TimeLimit, minutes / 1440.0);
        QCOMPARE(forms().NameForm->SpinEdit1->value(), minutes);
        endExam();
    }

    // The name keeps the last text typed, even an empty one; the time field shows the default
    // time for every exam but the random one, which shows what the field held when it was last
    // closed.
    void fieldsKeepTheirValues()
    {
        ScriptedMessageBoxes boxes;
        {
            StartDialogDriver driver;
            driver.fill = typing(QStringLiteral("Dee"), QStringLiteral("33"));
            route(QStringLiteral("B"), false)();
            QCOMPARE(driver.seen.time, QString::number(DefaultTime));
            endExam();
        }
        {
            StartDialogDriver driver;
            driver.fill = typing(QString(), QStringLiteral("140"), QStringLiteral("3"));
            route(QStringLiteral("random"), false)();
            QCOMPARE(driver.seen.name, QStringLiteral("Dee"));
            QCOMPARE(driver.seen.time, QStringLiteral("33"));
            QCOMPARE(t()->ExamineeName, QString());
            endExam();
        }
        {
            StartDialogDriver driver; // cancelled: the field keeps 140 all the same
            driver.how = StartDialogDriver::CancelButton;
            route(QStringLiteral("random"), true)();
            QCOMPARE(driver.seen.name, QString());
            QCOMPARE(driver.seen.time, QStringLiteral("140"));
        }
        {
            StartDialogDriver driver;
            driver.how = StartDialogDriver::Escape;
            driver.fill = typing(QStringLiteral("Eve"), QStringLiteral("zz"));
            route(QStringLiteral("all"), false)();
            QCOMPARE(driver.seen.time, QString::number(DefaultTime));
        }
        {
            StartDialogDriver driver;
            route(QStringLiteral("C"), false)();
            QCOMPARE(driver.seen.name, QStringLiteral("Eve"));
            QCOMPARE(driver.seen.time, QString::number(DefaultTime));
            QCOMPARE(t()->TimeLimit, DefaultTime / 1440.0);
            endExam();
        }
    }

    // Cancel, Escape and the close box leave the window exactly as it was.
    void cancelChangesNothing_data()
    {
        QTest::addColumn<QString>("choice");
        QTest::addColumn<int>("how");
        const std::pair<const char*, int> closes[] = { { "cancel",
                                                           StartDialogDriver::CancelButton },
            { "escape", StartDialogDriver::Escape }, { "close box", StartDialogDriver::CloseBox } };
        for (const char* choice : { "D", "all", "random", "user" })
            for (const auto& [name, how] : closes)
                QTest::addRow("%s, %s", choice, name) << QString::fromLatin1(choice) << how;
    }
    void cancelChangesNothing()
    {
        QFETCH(QString, choice);
        QFETCH(int, how);
        makeUserSet(2);
        ScriptedMessageBoxes boxes;
        TTestForm* f = t();
        itemStates() = dirtyStates();
        f->ExamineeName = QStringLiteral("Before");
        f->TimeLimit = 0.25;
        f->ItemCount = 3;
        f->Label3->setText(QStringLiteral("Old title"));
        StartDialogDriver driver;
        driver.how = StartDialogDriver::Close(how);
        driver.fill = typing(QStringLiteral("After"), QStringLiteral("12"));
        route(choice, false)();
        QVERIFY(driver.seen.shown);
        QVERIFY(!forms().NameForm->isVisible());
        QCOMPARE(f->SessionMode, qint32(NoExam));
        QVERIFY(welcomeLook(f));
        QVERIFY(sameStates(itemStates(), dirtyStates()));
        QCOMPARE(f->ExamineeName, QStringLiteral("Before"));
        QCOMPARE(f->TimeLimit, 0.25);
        QCOMPARE(f->ItemCount, 3);
        QCOMPARE(f->Label3->text(), QStringLiteral("Old title"));
        QVERIFY(!f->dtQSet->isOpen());
        QVERIFY(!f->dtCurrentSet->isOpen());
        QVERIFY(!forms().ProgressForm->isVisible());
        QVERIFY(boxes.asked().empty());
        // The user set stays open until the next end of an exam.
        QCOMPARE(f->dtUserSet->isOpen(), choice == QLatin1String("user"));
        f->CloseCurrentExam();
        QVERIFY(!f->dtUserSet->isOpen());
    }

    // The user exam: the user's questions in random order, by their own Q_IDs, without exam
    // number, Q_SIM or exhibits, and without the note button.
    void userExam()
    {
        makeUserSet(4, 2); // Q_IDs 1, 3, 4
        ScriptedMessageBoxes boxes;
        itemStates() = dirtyStates();
        StartDialogDriver driver;
        driver.fill = typing(QStringLiteral("Fay"), QStringLiteral("20"));
        route(QStringLiteral("user"), false)();
        QVERIFY(driver.seen.shown);
        QCOMPARE(driver.seen.caption, QStringLiteral("User Exam"));
        QCOMPARE(driver.seen.time, QString::number(DefaultTime));
        QVERIFY(!driver.seen.countEnabled);
        QCOMPARE(driver.seen.count, offeredCount());
        checkStarted(3, QStringLiteral("User Exam"));
        QVERIFY(t()->NoteButton->isHidden());
        QVERIFY(t()->dtUserSet->isOpen());
        QList<qint64> ids = examIds();
        std::sort(ids.begin(), ids.end());
        QCOMPARE(ids, QList<qint64>({ 1, 3, 4 }));
        Table* ces = t()->dtCurrentSet;
        for (ces->first(); !ces->eof(); ces->next()) {
            const qint64 id = ces->asInteger(QStringLiteral("Q_OR_NUMBER"));
            QCOMPARE(
                ces->asString(QStringLiteral("Q_TEXT")), QStringLiteral("My question %1").arg(id));
            QCOMPARE(ces->asString(QStringLiteral("Q_EXPL")),
                QStringLiteral("My explanation %1").arg(id));
            QCOMPARE(ces->asInteger(QStringLiteral("Q_SECT")), 1 + id % 6);
            QCOMPARE(ces->asBoolean(QStringLiteral("Q_TYPE")), id % 2 == 0);
            QCOMPARE(ces->asString(QStringLiteral("Q1")), QStringLiteral("yes"));
            QVERIFY(ces->asBoolean(QStringLiteral("A1")));
            QVERIFY(!ces->asBoolean(QStringLiteral("A2")));
            QCOMPARE(ces->asString(QStringLiteral("U_MEMO")), QStringLiteral("memo %1").arg(id));
            for (const char* field : { "Q_EXAM_N", "Q_SIM", "PICT1", "PICT2" })
                QVERIFY2(ces->isNull(QLatin1String(field)), field);
        }
        ces->first();
        QVERIFY(!t()->ExhBtnA->isVisible());
        endExam();
        QVERIFY(!t()->NoteButton->isHidden()); // shown again, on the hidden button bar
    }

    void emptyUserSet()
    {
        makeUserSet(0);
        ScriptedMessageBoxes boxes;
        itemStates() = dirtyStates();
        StartDialogDriver driver;
        route(QStringLiteral("user"), true)();
        QVERIFY(!driver.seen.shown);
        QCOMPARE(boxes.asked().size(), size_t(1));
        QCOMPARE(boxes.asked()[0].text, QStringLiteral("User defined question set is empty!"));
        QCOMPARE(boxes.asked()[0].type, MessageBoxes::Information);
        QCOMPARE(boxes.asked()[0].buttons, int(MessageBoxes::Ok));
        QVERIFY(!boxes.asked()[0].isError);
        QVERIFY(!t()->dtUserSet->isOpen());
        QCOMPARE(t()->SessionMode, qint32(NoExam));
        QVERIFY(welcomeLook(t()));
        QVERIFY(sameStates(itemStates(), dirtyStates()));
    }

    // A question bank that cannot be opened at the start of an exam: the application's error box
    // with the engine's words, before any start dialog, and nothing else changes; the text is the
    // same whether or not the bank was opened before in this run.
    void bankCannotBeOpened_data()
    {
        QTest::addColumn<QString>("damage");
        QTest::addColumn<QString>("choice");
        for (const char* damage :
            { "missing", "garbage", "damaged in place", "wrong password", "locked" })
            for (const char* choice : { "B", "all", "random", "user" })
                QTest::addRow("%s, %s", damage, choice)
                    << QString::fromLatin1(damage) << QString::fromLatin1(choice);
    }
    void bankCannotBeOpened()
    {
        QFETCH(QString, damage);
        QFETCH(QString, choice);
        makeUserSet(2);
        const QString bankPath = m_folder->file(QStringLiteral("korvane.DAT"));
        const QString savedPath = m_folder->file(QStringLiteral("saved-bank.DAT"));
        const QString folder = QDir::toNativeSeparators(m_folder->path());
        QVERIFY(QFile::copy(bankPath, savedPath));
        std::unique_ptr<Table> holder;
        auto undo = [&] {
            holder.reset();
            TableSession::instance().setLockRetry(15, 100);
            removeTable(bankPath);
            QFile::rename(savedPath, bankPath);
        };
        auto restore = qScopeGuard(undo);
        {
            // The bank's key is known to this run before it goes bad.
            ScriptedMessageBoxes boxes;
            StartDialogDriver driver;
            route(QStringLiteral("A"), false)();
            endExam();
        }
        QString expected;
        if (damage == QLatin1String("missing")) {
            removeTable(bankPath);
            expected = QStringLiteral("Table file korvane.DAT not found in %1.").arg(folder);
        } else if (damage == QLatin1String("locked")) {
            holder = std::make_unique<Table>();
            holder->setTableName(QStringLiteral("korvane.DAT"));
            holder->setExclusive(true);
            holder->open();
            TableSession::instance().setLockRetry(2, 50);
            expected = QStringLiteral("Table file korvane.DAT in %1 is locked by another program "
                                      "(database is locked)")
                           .arg(folder);
        } else {
            if (damage == QLatin1String("garbage")) {
                removeTable(bankPath);
                QFile f(bankPath);
                QVERIFY(f.open(QIODevice::WriteOnly));
                f.write(QByteArray(20000, 'k'));
            } else if (damage == QLatin1String("damaged in place")) {
                QFile f(bankPath); // the start of the file, its salt, stays
                QVERIFY(f.open(QIODevice::ReadWrite));
                f.seek(100);
                f.write(QByteArray(600, '\x55'));
            } else {
                removeTable(bankPath);
                const QString other = QStringLiteral("Not-the-password");
                Table::createFile(bankPath, other);
                TableSession session;
                session.addPassword(other);
                Table bank;
                bank.setSession(&session);
                bank.setTableName(QStringLiteral("korvane.DAT"));
                bank.open();
                bank.append();
                bank.setValue(QStringLiteral("Q_EXAM_N"), 2);
                bank.post();
            }
            expected = QStringLiteral("Table file korvane.DAT in %1 cannot be opened: it is "
                                      "damaged, it is not a Korvane table, or the password was not "
                                      "accepted (file is encrypted or is not a database)")
                           .arg(folder);
        }

        ScriptedMessageBoxes boxes;
        itemStates() = dirtyStates();
        {
            StartDialogDriver driver;
            route(choice, false)();
            QVERIFY(!driver.seen.shown);
        }
        QCOMPARE(boxes.asked().size(), size_t(1));
        QVERIFY(boxes.asked()[0].isError);
        QCOMPARE(boxes.asked()[0].text, expected);
        QCOMPARE(t()->SessionMode, qint32(NoExam));
        QVERIFY(welcomeLook(t()));
        QVERIFY(!forms().ProgressForm->isVisible());
        QVERIFY(sameStates(itemStates(), dirtyStates()));
        QVERIFY(!t()->dtQSet->isOpen());
        QVERIFY(!t()->dtCurrentSet->isOpen());
        // The user exam had opened its set before the bank failed; it stays open until the next
        // end of an exam.
        QCOMPARE(t()->dtUserSet->isOpen(), choice == QLatin1String("user"));
        t()->CloseCurrentExam();

        // A table of a session that never opened the bank says the same.
        TableSession fresh;
        fresh.addPassword(m_password);
        fresh.setLockRetry(2, 50);
        Table bank;
        bank.setSession(&fresh);
        bank.setTableName(QStringLiteral("korvane.DAT"));
        QString freshText;
        try {
            bank.open();
        } catch (const AppError& e) {
            freshText = MessageBoxes::errorText(e.text());
        }
        QCOMPARE(freshText, expected);

        restore.dismiss();
        undo();
        StartDialogDriver again;
        route(choice == QLatin1String("user") ? QStringLiteral("G") : choice, false)();
        QCOMPARE(t()->SessionMode, qint32(ExamRunning));
        endExam();
    }

    // A bank replaced on disk between two exam starts is read afresh, whether it is a new file or
    // an earlier copy of the one opened before.
    void replacedBankIsReadAfresh()
    {
        const QString bankPath = m_folder->file(QStringLiteral("korvane.DAT"));
        const QString savedPath = m_folder->file(QStringLiteral("saved-bank.DAT"));
        QVERIFY(QFile::copy(bankPath, savedPath));
        auto restore = qScopeGuard([&] {
            removeTable(bankPath);
            QFile::rename(savedPath, bankPath);
        });
        ScriptedMessageBoxes boxes;
        auto startC = [&] {
            StartDialogDriver driver;
            route(QStringLiteral("C"), false)();
            return driver.seen;
        };
        const int offered = int(bankIds(QStringLiteral("Q_EXAM_N<>0")).size());
        const QList<qint64> examC = bankIds(QStringLiteral("Q_EXAM_N=3"));
        Seen seen = startC();
        QCOMPARE(seen.count, offered);
        checkStarted(int(examC.size()), QStringLiteral("Practice Exam C"));
        endExam();

        // A new bank of the same name: five questions, three of them in practice exam C.
        removeTable(bankPath);
        Table::createFile(bankPath, m_password);
        {
            Table bank;
            bank.setTableName(QStringLiteral("korvane.DAT"));
            bank.open();
            for (int exam : { 3, 1, 3, 0, 3 }) {
                bank.append();
                bank.setValue(QStringLiteral("Q_EXAM_N"), exam);
                bank.setValue(QStringLiteral("Q_SECT"), 2);
                bank.setValue(QStringLiteral("Q_TEXT"),
                    QStringLiteral("Replaced question %1").arg(bank.recordCount() + 1));
                bank.post();
            }
        }
        seen = startC();
        QCOMPARE(seen.count, 4);
        checkStarted(3, QStringLiteral("Practice Exam C"));
        QList<qint64> ids = examIds();
        std::sort(ids.begin(), ids.end());
        QCOMPARE(ids, QList<qint64>({ 1, 3, 5 }));
        for (Table* ces = t()->dtCurrentSet; !ces->eof(); ces->next())
            QVERIFY(ces->asString(QStringLiteral("Q_TEXT")).startsWith(QLatin1String("Replaced")));
        t()->dtCurrentSet->first();
        endExam();

        // The earlier bank copied back: the same salt as the bank first opened, its own records.
        removeTable(bankPath);
        QVERIFY(QFile::copy(savedPath, bankPath));
        seen = startC();
        QCOMPARE(seen.count, offered);
        checkStarted(int(examC.size()), QStringLiteral("Practice Exam C"));
        ids = examIds();
        std::sort(ids.begin(), ids.end());
        QCOMPARE(ids, examC);
        endExam();
        QVERIFY(boxes.asked().empty());
    }
    // A choice whose filter selects no question says so and starts nothing.
    void examWithoutQuestions_data()
    {
        QTest::addColumn<QString>("choice");
        QTest::addColumn<QList<int>>("bankExams"); // the exam number of each bank record
        QTest::newRow("practice exam G empty") << "G" << QList<int> { 1, 2, 3, 4, 5, 6, 0 };
        QTest::newRow("all questions, none offered") << "all" << QList<int> { 0, 0 };
        QTest::newRow("random exam, none offered") << "random" << QList<int> { 0, 0, 0 };
        QTest::newRow("random exam, empty bank") << "random" << QList<int> {};
    }
    void examWithoutQuestions()
    {
        QFETCH(QString, choice);
        QFETCH(QList<int>, bankExams);
        const QString bankPath = m_folder->file(QStringLiteral("korvane.DAT"));
        const QString savedPath = m_folder->file(QStringLiteral("saved-bank.DAT"));
        QVERIFY(!t()->dtQSet->isOpen());
        QVERIFY(QFile::rename(bankPath, savedPath));
        auto restore = qScopeGuard([&] {
            t()->dtQSet->close();
            removeTable(bankPath);
            QFile::rename(savedPath, bankPath);
        });
        Table::createFile(bankPath, m_password);
        {
            Table bank;
            bank.setTableName(QStringLiteral("korvane.DAT"));
            bank.open();
            for (int exam : bankExams) {
                bank.append();
                bank.setValue(QStringLiteral("Q_EXAM_N"), exam);
                bank.setValue(QStringLiteral("Q_SECT"), 1);
                bank.setValue(QStringLiteral("Q_TEXT"), QStringLiteral("Question"));
                bank.post();
            }
        }
        ScriptedMessageBoxes boxes;
        itemStates() = dirtyStates();
        StartDialogDriver driver;
        route(choice, false)();
        QVERIFY(!driver.seen.shown);
        QCOMPARE(boxes.asked().size(), size_t(1));
        QCOMPARE(boxes.asked()[0].text, QStringLiteral("This exam has no questions."));
        QCOMPARE(boxes.asked()[0].type, MessageBoxes::Information);
        QCOMPARE(boxes.asked()[0].buttons, int(MessageBoxes::Ok));
        QCOMPARE(t()->SessionMode, qint32(NoExam));
        QVERIFY(welcomeLook(t()));
        QVERIFY(!t()->dtQSet->isOpen());
        QVERIFY(!t()->dtCurrentSet->isOpen());
        QVERIFY(sameStates(itemStates(), dirtyStates()));
        // The count field keeps its lower bound of 1.
        QCOMPARE(forms().NameForm->SpinEdit2->minimum(), 1);
    }

    // A damaged exam set is only scratch space: it is put aside under a dated name and made anew,
    // and the exam starts without a word, for bank and user exams alike.
    void damagedExamSetIsMadeAnew_data()
    {
        QTest::addColumn<QString>("choice");
        QTest::newRow("practice exam") << "E";
        QTest::newRow("user exam") << "user";
    }
    void damagedExamSetIsMadeAnew()
    {
        QFETCH(QString, choice);
        makeUserSet(3);
        const QString cesPath = m_folder->file(QStringLiteral("ces.DAT"));
        removeTable(cesPath);
        const QByteArray garbage = QByteArray("this is not a question table; ").repeated(200);
        {
            QFile f(cesPath);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write(garbage);
        }
        ScriptedMessageBoxes boxes;
        StartDialogDriver driver;
        driver.fill = typing(QStringLiteral("Gus"), QStringLiteral("10"), QStringLiteral("5"));
        route(choice, false)();
        QVERIFY(driver.seen.shown);
        QCOMPARE(boxes.asked().size(), size_t(0));
        QCOMPARE(t()->SessionMode, qint32(ExamRunning));
        QVERIFY(t()->ItemCount > 0);
        t()->CloseCurrentExam();

        const QStringList aside
            = QDir(m_folder->path())
                  .entryList({ QStringLiteral("ces.DAT.damaged-*") }, QDir::Files);
        QCOMPARE(aside.size(), 1);
        QFile kept(m_folder->file(aside.first()));
        QVERIFY(kept.open(QIODevice::ReadOnly));
        QCOMPARE(kept.readAll(), garbage);
        kept.remove();
    }

    // A table error while the exam set is assembled: the application's error box, mode 0, the
    // welcome look, the progress window closed, the answer states untouched; the next exam works.
    void tableErrorDuringAssembly_data()
    {
        QTest::addColumn<QString>("damage");
        QTest::addColumn<QString>("choice");
        QTest::addColumn<QString>("message");
        QTest::newRow("exam set locked") << "locked"
                                         << "random"
                                         << "is locked by another program";
    }
    void tableErrorDuringAssembly()
    {
        QFETCH(QString, damage);
        QFETCH(QString, choice);
        QFETCH(QString, message);
        makeUserSet(3);
        const QString cesPath = m_folder->file(QStringLiteral("ces.DAT"));
        QVERIFY(!t()->dtCurrentSet->isOpen());
        std::unique_ptr<Table> holder;
        if (damage == QLatin1String("garbage")) {
            removeTable(cesPath);
            QFile f(cesPath);
            QVERIFY(f.open(QIODevice::WriteOnly));
            for (int i = 0; i < 200; ++i)
                f.write("this is not a question table; ");
        } else {
            holder = std::make_unique<Table>();
            holder->setTableName(QStringLiteral("ces.DAT"));
            holder->setExclusive(true);
            holder->open();
            TableSession::instance().setLockRetry(2, 50);
        }
        auto restore = qScopeGuard([&] {
            holder.reset();
            TableSession::instance().setLockRetry(15, 100);
            if (damage == QLatin1String("garbage")) {
                removeTable(cesPath);
                Table::createFile(cesPath, m_password);
            }
        });

        ScriptedMessageBoxes boxes;
        itemStates() = dirtyStates();
        StartDialogDriver driver;
        driver.fill = typing(QStringLiteral("Gus"), QStringLiteral("10"), QStringLiteral("5"));
        route(choice, false)(); // the click goes through the application, which shows the error
        QVERIFY(driver.seen.shown);
        QCOMPARE(boxes.asked().size(), size_t(1));
        QVERIFY(boxes.asked()[0].isError);
        QVERIFY2(boxes.asked()[0].text.contains(QLatin1String("ces.DAT"))
                && boxes.asked()[0].text.contains(message),
            qPrintable(boxes.asked()[0].text));
        QCOMPARE(t()->SessionMode, qint32(NoExam));
        QVERIFY(welcomeLook(t()));
        QVERIFY(!forms().ProgressForm->isVisible());
        QVERIFY(sameStates(itemStates(), dirtyStates()));
        QVERIFY(!t()->dtCurrentSet->isOpen());
        QVERIFY(!t()->dtQSet->isOpen());
        QVERIFY(!t()->dtUserSet->isOpen());

        restore.dismiss();
        holder.reset();
        TableSession::instance().setLockRetry(15, 100);
        if (damage == QLatin1String("garbage")) {
            removeTable(cesPath);
            Table::createFile(cesPath, m_password);
        }
        StartDialogDriver again;
        route(QStringLiteral("F"), false)();
        checkStarted(TestSupport::Bank::examItems(6), QStringLiteral("Practice Exam F"));
        endExam();
    }
};

KORVANE_TEST_MAIN(TestExamStart)
#include "tst_examstart.moc"
