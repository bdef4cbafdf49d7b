// The options dialog: its look, its opening state, the live fonts, what OK applies and writes,
// and the failures it reports.
#include "ItemExam.h"
#include "TestSupport.h"
#include "app/Forms.h"
#include "app/KorvaneApplication.h"
#include "exam/ExamClock.h"
#include "exam/RunBtn.h"
#include "exam/TestUnit.h"
#include "settings/OptionsUnit.h"
#include "settings/SettingsStore.h"
#include "toolkit/MessageBoxes.h"
#include "toolkit/OutlinedLabel.h"
#include "toolkit/Panel.h"
#include "toolkit/SpinEdit.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QFileSystemModel>
#include <QFontDialog>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollArea>
#include <QTabWidget>
#include <QTimer>
#include <QToolButton>

#include <functional>
#include <optional>

namespace {

// Font and file dialogs that answer from a script and remember what they were offered.
class ScriptedDialogs : public Options::PlatformDialogs {
public:
    std::optional<std::pair<QFont, QColor>> font; // nothing: the user cancels
    QString program; // empty: the user cancels
    int fontRuns = 0;
    int programRuns = 0;
    QFont offeredFont;
    QColor offeredColor;
    QString offeredPath;

    bool chooseFont(QFont& f, QColor& c, QWidget*) override
    {
        ++fontRuns;
        offeredFont = f;
        offeredColor = c;
        if (!font)
            return false;
        f = font->first;
        c = font->second;
        return true;
    }
    QString chooseProgram(const QString& current, QWidget*) override
    {
        ++programRuns;
        offeredPath = current;
        return program;
    }
};

// Rejects a dialog that a failing check left open.
struct DialogCloser {
    QDialog* dialog;
    ~DialogCloser()
    {
        if (dialog->isVisible())
            dialog->reject();
    }
};

struct SetOnExit {
    bool& flag;
    ~SetOnExit() { flag = true; }
};

QByteArray contentOf(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

void makeProgram(const QString& path, bool runnable)
{
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write("#!/bin/sh\nexit 0\n");
    f.close();
    if (runnable)
        QVERIFY(f.setPermissions(f.permissions() | QFile::ExeOwner));
}

} // namespace

class TestOptions : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase()
    {
        TestSupport::initTestEnvironment();
        QVERIFY(m_config.isValid());
        m_calc = m_config.filePath(QStringLiteral("calc"));
        makeProgram(m_calc, true);
        m_store = m_config.filePath(QStringLiteral("Korvane 4.0.conf"));
    }
    void init()
    {
        writeStore("[Options]\nCalcPath=" + m_calc.toUtf8() + "\n");
        start();
    }
    void cleanup() { stop(); }
    void cleanupTestCase() { TTestForm::setSettingsFile(QString()); }

    void layout()
    {
        QCOMPARE(o->windowTitle(), QStringLiteral("Options"));
        // The client area of the design inside the dialog's border of 5.
        QCOMPARE(o->size(), QSize(343, 364));
        QCOMPARE(o->minimumSize(), o->maximumSize());
        QCOMPARE(o->ClientArea->geometry(), QRect(5, 5, 333, 354));
        QCOMPARE(o->GroupBox1->geometry(), QRect(0, 0, 333, 121));
        QCOMPARE(o->GroupBox1->title(), QStringLiteral("Fonts"));
        QCOMPARE(o->ListBox1->geometry(), QRect(8, 24, 149, 85));
        QCOMPARE(o->Panel1->geometry(), QRect(164, 24, 157, 53));
        QCOMPARE(o->BitBtn3->geometry(), QRect(164, 80, 157, 29));
        QCOMPARE(o->BitBtn3->text(), QStringLiteral("Change Font"));
        QCOMPARE(o->ListBox1->count(), 3);
        QCOMPARE(o->ListBox1->item(0)->text(), QStringLiteral("Question"));
        QCOMPARE(o->ListBox1->item(1)->text(), QStringLiteral("Answers"));
        QCOMPARE(o->ListBox1->item(2)->text(), QStringLiteral("Explanation"));
        QCOMPARE(o->ListBox1->visualItemRect(o->ListBox1->item(1)).height(), 16);
        QCOMPARE(o->PageControl1->geometry(), QRect(0, 121, 333, 196));
        QCOMPARE(o->PageControl1->count(), 3);
        QCOMPARE(o->PageControl1->tabText(0), QStringLiteral("'Learn Now' button"));
        QCOMPARE(o->PageControl1->tabText(1), QStringLiteral("Calculator"));
        QCOMPARE(o->PageControl1->tabText(2), QStringLiteral("Timer"));
        QCOMPARE(o->Panel2->geometry(), QRect(0, 317, 333, 37));
        QCOMPARE(o->BitBtn1->geometry(), QRect(248, 325, 83, 29));
        QCOMPARE(o->BitBtn1->text(), QStringLiteral("OK"));
        QVERIFY(o->BitBtn1->isDefault());
        // There is no Cancel: the close box ends the dialog without OK.
        for (const QPushButton* b : o->findChildren<QPushButton*>())
            QVERIFY(b->text() != QLatin1String("Cancel"));

        const struct {
            Options::RadioGroup* group;
            QWidget* page;
            const char* caption;
            const char* first;
            const char* second;
        } groups[] = {
            { o->LearnBtnGroup, o->TabSheet1, "Learn Now Button",
                "Show 'Learn Now' button (not recomended)", "Do not show 'Learn Now' button" },
            { o->CalcBtnGroup, o->TabSheet2, "Calculator Button", "Show calculator button",
                "Do not show calculator button" },
            { o->TimerGroup, o->TabSheet3, "Timer", "Timer On", "Timer Off" },
        };
        for (const auto& g : groups) {
            QCOMPARE(g.group->parentWidget(), g.page);
            QCOMPARE(g.group->geometry(), QRect(12, 12, 301, 97));
            QCOMPARE(g.group->title(), QString::fromLatin1(g.caption));
            QCOMPARE(g.group->count(), 2);
            QCOMPARE(g.group->choiceText(0), QString::fromLatin1(g.first));
            QCOMPARE(g.group->choiceText(1), QString::fromLatin1(g.second));
        }
        QCOMPARE(o->Label1->text(), QStringLiteral("Calculator path:"));
        QCOMPARE(o->Label1->pos(), QPoint(12, 113));
        QCOMPARE(o->Edit1->geometry(), QRect(12, 133, 277, 24));
        QCOMPARE(o->SpeedButton1->geometry(), QRect(292, 133, 23, 24));
        QVERIFY(!o->SpeedButton1->icon().isNull());
        QCOMPARE(o->Label2->text(), QStringLiteral("Deafault Time (min):"));
        QCOMPARE(o->Label2->pos(), QPoint(14, 129));
        QCOMPARE(o->SpinEdit1->geometry(), QRect(144, 123, 169, 26));
        QCOMPARE(o->SpinEdit1->minimum(), 1);
        QCOMPARE(o->SpinEdit1->maximum(), 9000);
    }

    // Whatever was shown when the dialog was last closed, it opens on the first tab with
    // "Question" selected and the example in the question font, and with the switches, the
    // time and the path of the test window's settings.
    void openingState()
    {
        t->Settings.DefaultTime = 45;
        openOptions([&] {
            o->PageControl1->setCurrentIndex(2);
            o->ListBox1->setCurrentRow(2);
            QCOMPARE(o->Panel1->text(), QStringLiteral("Explanation"));
            o->TimerGroup->setItemIndex(1);
            o->LearnBtnGroup->setItemIndex(0);
            o->SpinEdit1->setValue(300);
            o->Edit1->setText(QStringLiteral("/somewhere/else"));
            o->close();
        });
        // The close box applies nothing.
        QVERIFY(t->Settings.TimerOn);
        QVERIFY(!t->Settings.ShowLearnBtn);
        QCOMPARE(t->Settings.DefaultTime, 45);
        QCOMPARE(t->Settings.CalcPath, m_calc);

        t->Settings.ShowCalcBtn = false;
        openOptions([&] {
            QCOMPARE(o->PageControl1->currentIndex(), 0);
            QCOMPARE(o->ListBox1->currentRow(), 0);
            QCOMPARE(o->Panel1->text(), QStringLiteral("Question"));
            QCOMPARE(o->Panel1->font(), t->QText->font());
            QCOMPARE(o->Panel1->palette().color(QPalette::WindowText),
                t->QText->palette().color(QPalette::WindowText));
            QCOMPARE(o->LearnBtnGroup->itemIndex(), 1);
            QCOMPARE(o->TimerGroup->itemIndex(), 0);
            QCOMPARE(o->CalcBtnGroup->itemIndex(), 1);
            QVERIFY(!o->PendingLearn);
            QVERIFY(o->PendingTimer);
            QVERIFY(!o->PendingCalc);
            QCOMPARE(o->SpinEdit1->value(), 45);
            QCOMPARE(o->Edit1->text(), m_calc);
            o->close();
        });
        QVERIFY(contentOf(m_store).contains("CalcPath="));
        QVERIFY(!contentOf(m_store).contains("TimerOn"));
    }

    // A default time outside the spin field's range is brought into it when the dialog opens.
    void openingTimeIsBroughtIntoRange_data()
    {
        QTest::addColumn<int>("stored");
        QTest::addColumn<int>("shown");
        QTest::newRow("zero") << 0 << 1;
        QTest::newRow("negative") << -7 << 1;
        QTest::newRow("largest") << 9000 << 9000;
        QTest::newRow("too large") << 2147483647 << 9000;
    }
    void openingTimeIsBroughtIntoRange()
    {
        QFETCH(int, stored);
        t->Settings.DefaultTime = stored;
        openOptions([&] {
            QTEST(o->SpinEdit1->value(), "shown");
            QCOMPARE(o->SpinEdit1->text(), QString::number(o->SpinEdit1->value()));
            o->close();
        });
    }

    void examplePanel_data()
    {
        QTest::addColumn<int>("row");
        QTest::addColumn<QString>("caption");
        QTest::newRow("question") << 0 << "Question";
        QTest::newRow("answers") << 1 << "Answers";
        QTest::newRow("explanation") << 2 << "Explanation";
    }
    void examplePanel()
    {
        QFETCH(int, row);
        QFETCH(QString, caption);
        QWidget* const controls[] = { t->QText, t->ScrollBox1, t->ExpText };
        openOptions([&] {
            QTest::mouseClick(o->ListBox1->viewport(), Qt::LeftButton, Qt::KeyboardModifiers(),
                o->ListBox1->visualItemRect(o->ListBox1->item(row)).center());
            QCOMPARE(o->ListBox1->currentRow(), row);
            QCOMPARE(o->Panel1->text(), caption);
            QCOMPARE(o->Panel1->font(), controls[row]->font());
            QCOMPARE(o->Panel1->palette().color(QPalette::WindowText),
                controls[row]->palette().color(QPalette::WindowText));
            o->close();
        });
        // The explanation is navy by default, the others black.
        if (row == 2)
            QCOMPARE(o->Panel1->palette().color(QPalette::WindowText), QColor(0, 0, 128));
    }

    // A font chosen in the font dialog goes into the test window at once and stays for the run,
    // also when the dialog is closed without OK; only OK stores it, without the underline.
    void liveFontChange_data()
    {
        QTest::addColumn<bool>("confirm");
        QTest::newRow("closed by the close box") << false;
        QTest::newRow("confirmed with OK") << true;
    }
    void liveFontChange()
    {
        QFETCH(bool, confirm);
        const QByteArray before = contentOf(m_store);
        ItemExam::start(t, { ItemExam::Item() });
        t->show();
        QVERIFY(QTest::qWaitForWindowExposed(t));
        const int labelHeight = t->ALabels[0]->height();
        const QFont answersBefore = t->ScrollBox1->font();

        QFont chosen(QStringLiteral("Verdana"));
        chosen.setPointSize(20);
        chosen.setBold(true);
        chosen.setUnderline(true);
        m_dialogs.font = std::make_pair(chosen, QColor(255, 0, 0));
        openOptions([&] {
            o->ListBox1->setCurrentRow(1);
            QTest::mouseClick(o->BitBtn3, Qt::LeftButton);
            QCOMPARE(m_dialogs.fontRuns, 1);
            // The dialog was given the example's font, which is the answers font.
            QCOMPARE(m_dialogs.offeredFont, answersBefore);
            QCOMPARE(m_dialogs.offeredColor, QColor(Qt::black));
            // The example follows.
            QCOMPARE(o->Panel1->text(), QStringLiteral("Answers"));
            QCOMPARE(o->Panel1->font().family(), QStringLiteral("Verdana"));
            QVERIFY(o->Panel1->font().underline());
            QCOMPARE(o->Panel1->palette().color(QPalette::WindowText), QColor(255, 0, 0));
            if (confirm)
                QTest::mouseClick(o->BitBtn1, Qt::LeftButton);
            else
                o->close();
        });

        // The answers on the test window show the new font, and the item was laid out for it.
        QLabel* choice = t->ALabels[0];
        QCOMPARE(choice->font().family(), QStringLiteral("Verdana"));
        QCOMPARE(choice->font().pointSize(), 20);
        QVERIFY(choice->font().bold());
        QVERIFY(choice->font().underline());
        QCOMPARE(choice->palette().color(QPalette::WindowText), QColor(255, 0, 0));
        QVERIFY(choice->height() > labelHeight);
        QVERIFY(t->QText->font().family() != QLatin1String("Verdana"));

        if (!confirm) {
            QCOMPARE(contentOf(m_store), before);
        } else {
            QCOMPARE(stored("AFontName"), QStringLiteral("Verdana"));
            QCOMPARE(stored("AFontSize"), QStringLiteral("20"));
            QCOMPARE(stored("AFontBold"), QStringLiteral("1"));
            QCOMPARE(stored("AFontItalic"), QStringLiteral("0"));
            QCOMPARE(stored("AFontColor"), QStringLiteral("255"));
        }

        // The next start shows what the store holds, never the underline.
        t->CloseCurrentExam();
        stop();
        start();
        const QFont next = t->ScrollBox1->font();
        QCOMPARE(
            next.family(), confirm ? QStringLiteral("Verdana") : QStringLiteral("MS Sans Serif"));
        QCOMPARE(next.pointSize(), confirm ? 20 : 10);
        QCOMPARE(next.bold(), confirm);
        QVERIFY(!next.underline());
    }

    // A font dialog that is cancelled changes nothing, and the example is still refreshed.
    void fontDialogCancelled()
    {
        const QFont question = t->QText->font();
        m_dialogs.font.reset();
        openOptions([&] {
            o->Panel1->setText(QStringLiteral("stale"));
            QTest::mouseClick(o->BitBtn3, Qt::LeftButton);
            QCOMPARE(m_dialogs.fontRuns, 1);
            QCOMPARE(o->Panel1->text(), QStringLiteral("Question"));
            o->close();
        });
        QCOMPARE(t->QText->font(), question);
    }

    // OK without any change writes all twenty values, the calculator switch as the test window
    // has it now: "0" when the calculator was hidden at start because its file was missing.
    void okWithoutChanges()
    {
        stop();
        writeStore("[Options]\nQFontName=Arial\nQFontSize=12\nQFontColor=-2147483640\n"
                   "EXPFontItalic=1\nShowLearnBtn=1\nTimerOn=0\nShowCalcBtn=1\nDefaultTime=75\n"
                   "CalcPath="
            + m_config.filePath(QStringLiteral("no calc")).toUtf8() + "\n[Other]\nKeep=1\n");
        start();
        QVERIFY(!t->Settings.ShowCalcBtn);
        openOptions([&] { QTest::mouseClick(o->BitBtn1, Qt::LeftButton); });

        const QList<std::pair<QString, QString>> expected {
            { "QFontName", "Arial" },
            { "QFontColor", "-2147483640" },
            { "QFontSize", "12" },
            { "DefaultTime", "75" },
            { "QFontBold", "0" },
            { "QFontItalic", "0" },
            { "AFontName", "MS Sans Serif" },
            { "AFontColor", "0" },
            { "AFontSize", "10" },
            { "AFontBold", "0" },
            { "AFontItalic", "0" },
            { "EXPFontName", "MS Sans Serif" },
            { "EXPFontColor", "8388608" },
            { "EXPFontSize", "10" },
            { "EXPFontBold", "0" },
            { "EXPFontItalic", "1" },
            { "ShowLearnBtn", "1" },
            { "TimerOn", "0" },
            { "ShowCalcBtn", "0" },
            { "CalcPath", m_config.filePath(QStringLiteral("no calc")) },
        };
        for (const auto& [name, text] : expected)
            QCOMPARE(stored(name.toLatin1().constData()), text);
        QCOMPARE(SettingsStore::storedValues(t->Settings), expected);
        // Nothing else of the file is lost.
        QCOMPARE(contentOf(m_store).count('\n'), 1 + 20 + 1 + 2);
        QVERIFY(contentOf(m_store).contains("[Other]\nKeep=1\n"));
        QVERIFY(m_boxes->asked().empty());
    }

    // The timer switch runs the exam clock's start: during an exam switching it on shows the
    // full time limit and starts the clock from zero; in any other case the clock stays off.
    void timerSwitch_data()
    {
        QTest::addColumn<bool>("examRunning");
        QTest::addColumn<bool>("switchOn");
        QTest::addColumn<bool>("clockRuns");
        QTest::newRow("on during an exam") << true << true << true;
        QTest::newRow("off during an exam") << true << false << false;
        QTest::newRow("off outside an exam") << false << false << false;
        QTest::newRow("on outside an exam") << false << true << false;
    }
    void timerSwitch()
    {
        QFETCH(bool, examRunning);
        QFETCH(bool, switchOn);
        TestWallClock clock;
        t->Timer1->setWallClock(&clock);
        t->Settings.TimerOn = !switchOn;
        if (examRunning) {
            ItemExam::start(t, { ItemExam::Item(), ItemExam::Item() });
            t->TimeLimit = 20 / 1440.0;
            t->StartExamClock();
            t->show();
            clock.advanceSeconds(330);
            t->Timer1->fireTick();
        }
        openOptions([&] {
            o->PageControl1->setCurrentWidget(o->TabSheet3);
            QRadioButton* choice = o->TimerGroup->findChild<QRadioButton*>(
                switchOn ? QStringLiteral("choice0") : QStringLiteral("choice1"));
            QTest::mouseClick(
                choice, Qt::LeftButton, Qt::KeyboardModifiers(), QPoint(6, choice->height() / 2));
            QCOMPARE(o->PendingTimer, switchOn);
            QTest::mouseClick(o->BitBtn1, Qt::LeftButton);
        });
        QCOMPARE(t->Settings.TimerOn, switchOn);
        QFETCH(bool, clockRuns);
        QCOMPARE(t->Timer1->enabled(), clockRuns);
        QCOMPARE(!t->TimeLabel->isHidden(), clockRuns);
        if (clockRuns) {
            QCOMPARE(t->TimeLabel->text(), QStringLiteral("0:20:00"));
            QCOMPARE(t->Timer1->elapsedSeconds(), qint64(0));
            clock.advanceSeconds(1);
            QVERIFY(t->Timer1->fireTick());
            QCOMPARE(t->TimeLabel->text(), QStringLiteral("0:19:59"));
        }
        QCOMPARE(stored("TimerOn"), switchOn ? QStringLiteral("1") : QStringLiteral("0"));
        if (examRunning)
            t->CloseCurrentExam();
        t->Timer1->setWallClock(nullptr);
    }

    // The same switch left as it was does not touch the clock.
    void timerUnchangedLeavesTheClock()
    {
        TestWallClock clock;
        t->Timer1->setWallClock(&clock);
        ItemExam::start(t, { ItemExam::Item() });
        t->TimeLimit = 20 / 1440.0;
        t->StartExamClock();
        clock.advanceSeconds(90);
        t->Timer1->fireTick();
        openOptions([&] { QTest::mouseClick(o->BitBtn1, Qt::LeftButton); });
        QCOMPARE(t->Timer1->elapsedSeconds(), qint64(90));
        QCOMPARE(t->TimeLabel->text(), QStringLiteral("0:18:30"));
        t->CloseCurrentExam();
        t->Timer1->setWallClock(nullptr);
    }

    // The default time typed into the spin field is brought into 1 to 9000; text that is not a
    // whole number counts as 1.
    void defaultTime_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<int>("taken");
        QTest::newRow("0") << "0" << 1;
        QTest::newRow("10000") << "10000" << 9000;
        QTest::newRow("9000") << "9000" << 9000;
        QTest::newRow("1") << "1" << 1;
        QTest::newRow("45") << "45" << 45;
        QTest::newRow("negative") << "-30" << 1;
        QTest::newRow("letters") << "abc" << 1;
        QTest::newRow("empty") << "" << 1;
    }
    void defaultTime()
    {
        QFETCH(QString, typed);
        QFETCH(int, taken);
        openOptions([&] {
            o->PageControl1->setCurrentWidget(o->TabSheet3);
            o->SpinEdit1->setFocus();
            o->SpinEdit1->selectAll();
            QTest::keyClick(o->SpinEdit1, Qt::Key_Delete);
            QTest::keyClicks(o->SpinEdit1, typed);
            QTest::mouseClick(o->BitBtn1, Qt::LeftButton);
        });
        QCOMPARE(t->Settings.DefaultTime, taken);
        QCOMPARE(o->PendingTime, taken);
        QCOMPARE(stored("DefaultTime"), QString::number(taken));
    }

    // A new calculator path is given to the button; a refused one is reported, the button keeps
    // its program, and the dialog still ends with OK so that the store gets the new path.
    void calculatorPath_data()
    {
        QTest::addColumn<QString>("file"); // "runnable", "plain", "missing"
        QTest::addColumn<QString>("error"); // %1 is the path
        QTest::newRow("runnable") << "runnable"
                                  << "";
        QTest::newRow("not runnable") << "plain"
                                      << "%1 is not an executable file.";
        QTest::newRow("missing") << "missing"
                                 << "The file: %1 cannot be found.";
        QTest::newRow("empty") << ""
                               << "The file:  cannot be found.";
    }
    void calculatorPath()
    {
        QFETCH(QString, file);
        QFETCH(QString, error);
        const QString path
            = file.isEmpty() ? QString() : m_config.filePath(QStringLiteral("new ") + file);
        if (!path.isEmpty())
            QFile::remove(path);
        if (file == QLatin1String("runnable") || file == QLatin1String("plain"))
            makeProgram(path, file == QLatin1String("runnable"));
        QCOMPARE(t->CalcButton->commandLine(), m_calc);

        int result = -1;
        connect(o, &QDialog::finished, this, [&](int r) { result = r; });
        openOptions([&] {
            o->PageControl1->setCurrentWidget(o->TabSheet2);
            o->Edit1->selectAll();
            QTest::keyClick(o->Edit1, Qt::Key_Delete);
            QTest::keyClicks(o->Edit1, path);
            QTest::mouseClick(o->BitBtn1, Qt::LeftButton);
        });
        disconnect(o, &QDialog::finished, this, nullptr);
        QVERIFY(!o->isVisible());
        QCOMPARE(o->result(), int(QDialog::Accepted));
        QCOMPARE(t->Settings.CalcPath, path);
        QCOMPARE(stored("CalcPath"), path);
        if (error.isEmpty()) {
            QVERIFY(m_boxes->asked().empty());
            QCOMPARE(t->CalcButton->commandLine(), path);
        } else {
            QCOMPARE(m_boxes->asked().size(), size_t(1));
            QVERIFY(m_boxes->asked()[0].isError);
            QCOMPARE(m_boxes->asked()[0].text, QString(error).replace(QLatin1String("%1"), path));
            QCOMPARE(t->CalcButton->commandLine(), m_calc);
        }
    }

    // An unchanged path is not tried again, even when it no longer names a program.
    void unchangedPathIsNotTried()
    {
        QVERIFY(QFile::remove(m_calc));
        openOptions([&] { QTest::mouseClick(o->BitBtn1, Qt::LeftButton); });
        makeProgram(m_calc, true);
        QVERIFY(m_boxes->asked().empty());
        QCOMPARE(t->CalcButton->commandLine(), m_calc);
    }

    // The button switches show and hide their buttons at once; the calculator's without a test
    // of its path.
    void buttonSwitches()
    {
        stop();
        writeStore(
            "[Options]\nCalcPath=" + m_config.filePath(QStringLiteral("no calc")).toUtf8() + "\n");
        start();
        QVERIFY(t->CalcButton->isHidden());
        QVERIFY(t->LearnButton->isHidden());
        openOptions([&] {
            o->LearnBtnGroup->setItemIndex(0);
            o->CalcBtnGroup->setItemIndex(0);
            QTest::mouseClick(o->BitBtn1, Qt::LeftButton);
        });
        QVERIFY(!t->CalcButton->isHidden());
        QVERIFY(!t->LearnButton->isHidden());
        QVERIFY(m_boxes->asked().empty());
        QCOMPARE(stored("ShowCalcBtn"), QStringLiteral("1"));
        QCOMPARE(stored("ShowLearnBtn"), QStringLiteral("1"));

        openOptions([&] {
            o->LearnBtnGroup->setItemIndex(1);
            o->CalcBtnGroup->setItemIndex(1);
            QTest::mouseClick(o->BitBtn1, Qt::LeftButton);
        });
        QVERIFY(t->CalcButton->isHidden());
        QVERIFY(t->LearnButton->isHidden());
    }

    // A store that cannot be written: the store's error in the error box, what OK applied stays
    // applied, and the dialog is closed.
    void unwritableStore()
    {
        stop();
        QFile blocker(m_config.filePath(QStringLiteral("a file")));
        QVERIFY(blocker.open(QIODevice::WriteOnly));
        blocker.close();
        start(blocker.fileName() + QStringLiteral("/Korvane 4.0.conf"));
        openOptions([&] {
            o->LearnBtnGroup->setItemIndex(0);
            QTest::mouseClick(o->BitBtn1, Qt::LeftButton);
        });
        QVERIFY(!o->isVisible());
        QCOMPARE(m_boxes->asked().size(), size_t(1));
        QVERIFY(m_boxes->asked()[0].isError);
        QCOMPARE(m_boxes->asked()[0].text, QStringLiteral("Failed to set data for 'QFontName'"));
        QVERIFY(t->Settings.ShowLearnBtn);
        QVERIFY(!t->LearnButton->isHidden());
        QCOMPARE(QFileInfo(blocker.fileName()).size(), 0);
    }

    // The browse button puts the chosen program's path into the field; choosing none keeps it.
    void browse_data()
    {
        QTest::addColumn<QString>("chosen");
        QTest::newRow("a program") << "/opt/tools/bin/calc";
        QTest::newRow("none") << "";
    }
    void browse()
    {
        QFETCH(QString, chosen);
        m_dialogs.program = chosen;
        openOptions([&] {
            o->PageControl1->setCurrentWidget(o->TabSheet2);
            o->Edit1->setText(QStringLiteral("/usr/bin/old"));
            QTest::mouseClick(o->SpeedButton1, Qt::LeftButton);
            QCOMPARE(m_dialogs.programRuns, 1);
            QCOMPARE(m_dialogs.offeredPath, QStringLiteral("/usr/bin/old"));
            QCOMPARE(o->Edit1->text(), chosen.isEmpty() ? QStringLiteral("/usr/bin/old") : chosen);
            o->close();
        });
    }

    // Enter confirms the dialog from the fields.
    void enterMeansOk()
    {
        openOptions([&] {
            o->PageControl1->setCurrentWidget(o->TabSheet1);
            o->LearnBtnGroup->setItemIndex(0);
            o->PageControl1->setCurrentWidget(o->TabSheet3);
            o->SpinEdit1->setFocus();
            QTest::keyClick(o->SpinEdit1, Qt::Key_Return);
        });
        QVERIFY(!o->isVisible());
        QVERIFY(t->Settings.ShowLearnBtn);
    }

    // The real file dialog lists folders and the files one may run, and gives back the full
    // path of the chosen one.
    void systemFileDialog()
    {
        QTemporaryDir dir;
        makeProgram(dir.filePath(QStringLiteral("runme")), true);
        makeProgram(dir.filePath(QStringLiteral("readme.txt")), false);
        QVERIFY(QDir(dir.path()).mkdir(QStringLiteral("sub")));
        o->setPlatformDialogs(nullptr);
        openOptions([&] {
            o->Edit1->setText(dir.filePath(QStringLiteral("readme.txt")));
            QTimer::singleShot(0, [&] {
                auto* fd = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
                QVERIFY(fd);
                const DialogCloser closer { fd };
                auto* view = fd->findChild<QListView*>(QStringLiteral("listView"));
                QVERIFY(view);
                const auto entries = [&] {
                    QStringList names;
                    const QModelIndex root = view->rootIndex();
                    for (int r = 0; r < view->model()->rowCount(root); ++r)
                        names << view->model()->index(r, 0, root).data().toString();
                    names.sort();
                    return names;
                };
                // The folder is read in the background; what it shows settles.
                QTRY_COMPARE_WITH_TIMEOUT(entries(),
                    (QStringList { QStringLiteral("runme"), QStringLiteral("sub") }), 5000);
                // The user types the program's name and presses Enter.
                auto* name = fd->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
                QVERIFY(name);
                name->setText(QStringLiteral("runme"));
                QTest::keyClick(name, Qt::Key_Return);
            });
            QTest::mouseClick(o->SpeedButton1, Qt::LeftButton);
            QCOMPARE(o->Edit1->text(), dir.filePath(QStringLiteral("runme")));
            o->close();
        });
    }

    // The real font dialog offers colour beside strike-out and underline.
    void systemFontDialog()
    {
        o->setPlatformDialogs(nullptr);
        openOptions([&] {
            o->ListBox1->setCurrentRow(2);
            QTimer::singleShot(0, [&] {
                auto* fd = qobject_cast<QFontDialog*>(QApplication::activeModalWidget());
                QVERIFY(fd);
                const DialogCloser closer { fd };
                auto* colors = fd->findChild<QComboBox*>(QStringLiteral("fontColor"));
                QVERIFY(colors);
                // The explanation's navy is offered as the current colour.
                QCOMPARE(colors->currentText(), QStringLiteral("Navy"));
                colors->setCurrentIndex(colors->findText(QStringLiteral("Red")));
                Q_EMIT colors->activated(colors->currentIndex());
                QCheckBox* underline = nullptr;
                for (QCheckBox* box : fd->findChildren<QCheckBox*>())
                    if (box->text().contains(QLatin1String("Underline")))
                        underline = box;
                QVERIFY(underline);
                underline->click();
                fd->accept();
            });
            QTest::mouseClick(o->BitBtn3, Qt::LeftButton);
            o->close();
        });
        QCOMPARE(t->ExpText->palette().color(QPalette::WindowText), QColor(255, 0, 0));
        QVERIFY(t->ExpText->font().underline());
    }

private:
    // Opens the options through the menu item as a user would; the script runs while the
    // dialog is shown and must end it. Returns when the menu item's handler has returned.
    void openOptions(const std::function<void()>& script)
    {
        bool finished = false;
        QTimer::singleShot(0, t, [&] {
            SetOnExit done { finished };
            QTimer::singleShot(0, o, [&] {
                const DialogCloser closer { o }; // should the script fail
                QVERIFY(o->isVisible());
                script();
            });
            t->Options1->trigger();
        });
        QTRY_VERIFY_WITH_TIMEOUT(finished, 20000);
        QVERIFY(!o->isVisible());
    }

    // A value of the options file, or "<missing>".
    QString stored(const char* name) const
    {
        return SettingsStore(m_store)
            .readText(QString::fromLatin1(name))
            .value_or(QStringLiteral("<missing>"));
    }

    void writeStore(const QByteArray& content)
    {
        QFile::remove(m_store);
        QFile file(m_store);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(content);
    }

    // The program's windows over a copy of its folder, with the settings store given.
    void start(const QString& store = QString())
    {
        TTestForm::setSettingsFile(store.isEmpty() ? m_store : store);
        m_boxes = std::make_unique<ScriptedMessageBoxes>();
        m_windows = std::make_unique<TestSupport::ProgramWindows>();
        QVERIFY(m_windows->isValid());
        t = forms().TestForm;
        o = forms().OptionsForm;
        t->setWindowState(Qt::WindowNoState);
        t->resize(900, 650);
        m_dialogs = ScriptedDialogs();
        o->setPlatformDialogs(&m_dialogs);
    }
    void stop()
    {
        if (t)
            t->hide();
        m_windows.reset();
        m_boxes.reset();
        t = nullptr;
        o = nullptr;
    }

    QTemporaryDir m_config;
    QString m_store;
    QString m_calc;
    ScriptedDialogs m_dialogs;
    std::unique_ptr<ScriptedMessageBoxes> m_boxes;
    std::unique_ptr<TestSupport::ProgramWindows> m_windows;
    TTestForm* t = nullptr;
    TOptionsForm* o = nullptr;
};

KORVANE_TEST_MAIN(TestOptions)
#include "tst_options.moc"
