// Starting an exam through the program's own windows, as a user does it: from the click on a
// practice exam's letter until the start dialog is painted, and from OK until item 1 of the exam
// is painted. The same starts run in turns over the encrypted tables and over plain copies of the
// same tables, in one process, and each step of a start is timed from the windows' and the
// tables' own events. Then "All Questions" on a bank of 20,000 questions, OK to item 1, against
// appending the same records in one transaction through the bare engine, with the longest moment
// in which the progress window stood still.
#include "app/Forms.h"
#include "app/KorvaneApplication.h"
#include "exam/NameUnit.h"
#include "exam/ProgressUnit.h"
#include "exam/TestUnit.h"
#include "store/ProgramDir.h"
#include "store/Table.h"
#include "store/TableDir.h"
#include "store/TableKeys.h"
#include "store/TableSession.h"
#include "toolkit/MessageBoxes.h"
#include "toolkit/ShadeButton.h"

#include "BenchRecords.h"
#include "RawAppend.h"

#include <QAbstractButton>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QLabel>
#include <QMouseEvent>
#include <QProgressBar>
#include <QPushButton>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTimer>
#include <QWindow>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace {

const QString Password = QStringLiteral("Bench#Start-789");
constexpr int KdfIterations = 64000; // as the table layer writes its files
constexpr int ExamSize = 14; // questions in each of the seven practice exams

// ---- the tables -----------------------------------------------------------------------------

// The encrypted tables of one bank and plain copies of them, each set in a folder of its own.
struct TableFolders {
    QString encrypted;
    QString plain;
};

void writeBank(const QString& path, int count, bool practiceExams)
{
    TableSession session; // not the program's: it must start this run without keys
    session.addPassword(Password);
    Table::createFile(path, Password);
    Table bank;
    bank.setSession(&session);
    bank.setTableName(path);
    bank.open();
    if (practiceExams) {
        // Seven practice exams of 14 questions each and two questions in none, as delivered.
        bank.beginTransaction();
        const auto& source = BenchRecords::records();
        for (int i = 0; i < count; ++i) {
            const BenchRecords::Record& r = source[size_t(i)];
            bank.append();
            bank.setValue(QStringLiteral("Q_EXAM_N"), i < 7 * ExamSize ? i % 7 + 1 : 0);
            bank.setValue(QStringLiteral("Q_SECT"), r.sect);
            bank.setValue(QStringLiteral("Q_TEXT"), r.text);
            bank.setValue(QStringLiteral("Q_EXPL"), r.expl);
            bank.setValue(QStringLiteral("Q_TYPE"), r.multiple);
            for (int k = 0; k < 6; ++k) {
                bank.setValue(QStringLiteral("Q%1").arg(k + 1), r.choices[size_t(k)]);
                bank.setValue(QStringLiteral("A%1").arg(k + 1), r.keys[size_t(k)]);
            }
            bank.setValue(QStringLiteral("PICT1"), r.pict1);
            bank.post();
        }
        bank.commit();
    } else {
        BenchRecords::appendThroughTable(bank); // 20,000, all in some practice exam
    }
}

TableFolders makeTables(const QString& root, int bankSize, bool practiceExams)
{
    TableFolders f { root + QStringLiteral("/encrypted"), root + QStringLiteral("/plain") };
    QDir().mkpath(f.encrypted);
    QDir().mkpath(f.plain);
    for (const char* name : { "korvane.DAT", "ces.DAT", "korvaneusr.DAT" }) {
        const QString enc = f.encrypted + QLatin1Char('/') + QLatin1String(name);
        if (QLatin1String(name) == QLatin1String("korvane.DAT"))
            writeBank(enc, bankSize, practiceExams);
        else
            Table::createFile(enc, Password);
        if (!RawAppend::exportPlain(
                enc, f.plain + QLatin1Char('/') + QLatin1String(name), Password.toUtf8()))
            std::fprintf(stderr, "no plain copy of %s\n", name);
    }
    return f;
}

TableSession& plainSession()
{
    static TableSession session;
    session.setEncrypted(false);
    return session;
}

// Points the test window's tables at one of the two sets.
void useTables(const TableFolders& folders, bool plain)
{
    TTestForm* t = forms().TestForm;
    TableSession* session = plain ? &plainSession() : nullptr; // none: the program's own
    for (Table* table : { t->dtQSet, t->dtCurrentSet, t->dtUserSet })
        table->setSession(session);
    TableDir::setOverride(plain ? folders.plain : folders.encrypted);
}

// ---- one start, timed -----------------------------------------------------------------------

void click(QAbstractButton* button)
{
    // Through the application, as a click of the window system comes: an error escaping the
    // handler goes to the application's error box.
    const QPointF local(button->width() / 2.0, button->height() / 2.0);
    const QPointF global = button->mapToGlobal(local);
    QMouseEvent press(
        QEvent::MouseButtonPress, local, global, Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QMouseEvent release(
        QEvent::MouseButtonRelease, local, global, Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
    QCoreApplication::sendEvent(button, &press);
    QCoreApplication::sendEvent(button, &release);
}

struct Mark {
    std::string what;
    qint64 ns;
};

// Notes the steps of one start from the events of the windows and tables; presses OK as soon as
// the start dialog is painted.
class StartProbe : public QObject {
public:
    StartProbe()
    {
        TTestForm* t = forms().TestForm;
        m_watched = { forms().NameForm, forms().ProgressForm, forms().ProgressForm->ProgressBar1,
            t->QText };
        for (QObject* o : m_watched)
            o->installEventFilter(this);
        watchOpening(t->dtQSet, "bank opened", "bank closed");
        QProgressBar* bar = forms().ProgressForm->ProgressBar1;
        m_connections.push_back(connect(bar, &QProgressBar::valueChanged, this, [this](int v) {
            if (v > 0 && at("progress bar moving") < 0)
                mark("progress bar moving");
        }));
        watchOpening(t->dtCurrentSet, "exam set opened", "exam set closed");
        m_clock.start();
    }
    ~StartProbe() override
    {
        for (QObject* o : m_watched)
            o->removeEventFilter(this);
        for (const auto& c : m_connections)
            disconnect(c);
    }

    std::vector<Mark> marks;
    qint64 longestStillNs = 0; // of the progress window, between two pictures of its bar

    void mark(const char* what) { marks.push_back({ what, m_clock.nsecsElapsed() }); }
    qint64 at(const char* what) const
    {
        for (const Mark& m : marks)
            if (m.what == what)
                return m.ns;
        return -1;
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        const QEvent::Type type = event->type();
        if (watched == forms().NameForm) {
            if (type == QEvent::Show)
                mark("start dialog shown");
            else if (type == QEvent::Hide)
                mark("start dialog closed");
            else if (type == QEvent::Paint && !m_dialogPainted) {
                m_dialogPainted = true;
                mark("start dialog painted");
                QTimer::singleShot(0, this, [this] {
                    mark("OK clicked");
                    click(forms().NameForm->BitBtn1);
                });
            }
        } else if (watched == forms().ProgressForm) {
            if (type == QEvent::Show) {
                mark("progress window shown");
                m_lastProgressPicture = m_clock.nsecsElapsed();
            } else if (type == QEvent::Hide) {
                mark("progress window closed");
                still();
            }
        } else if (watched == forms().ProgressForm->ProgressBar1 && type == QEvent::Paint) {
            still();
        } else if (watched == forms().TestForm->QText && type == QEvent::Paint && !m_itemPainted
            && at("OK clicked") >= 0) {
            m_itemPainted = true;
            mark("item 1 painted");
        }
        return false;
    }

private:
    void watchOpening(Table* table, const char* opened, const char* closed)
    {
        auto wasOpen = std::make_shared<bool>(table->isOpen());
        m_connections.push_back(connect(table, &Table::stateChanged, this, [=, this] {
            if (table->isOpen() != *wasOpen)
                mark(table->isOpen() ? opened : closed);
            *wasOpen = table->isOpen();
        }));
    }
    void still()
    {
        const qint64 now = m_clock.nsecsElapsed();
        if (m_lastProgressPicture >= 0)
            longestStillNs = std::max(longestStillNs, now - m_lastProgressPicture);
        m_lastProgressPicture = now;
    }

    QElapsedTimer m_clock;
    std::vector<QObject*> m_watched;
    std::vector<QMetaObject::Connection> m_connections;
    bool m_dialogPainted = false;
    bool m_itemPainted = false;
    qint64 m_lastProgressPicture = -1;
};

struct Start {
    double toDialogMs = 0; // click to start dialog painted
    double toItemMs = 0; // OK to item 1 painted
    double progressStillMs = 0;
    std::vector<Mark> marks;
    bool ok = false;
};

// One exam started by a click on the button and confirmed with OK, then ended (untimed).
Start startExam(QAbstractButton* button, int expectedItems)
{
    Start s;
    ScriptedMessageBoxes boxes;
    {
        StartProbe probe;
        probe.mark("click");
        click(button);
        QCoreApplication::processEvents(); // the exam look and item 1 are painted
        if (probe.at("item 1 painted") < 0)
            probe.mark("item 1 painted"); // painted within the handler
        s.toDialogMs = double(probe.at("start dialog painted") - probe.at("click")) / 1e6;
        s.toItemMs = double(probe.at("item 1 painted") - probe.at("OK clicked")) / 1e6;
        s.progressStillMs = double(probe.longestStillNs) / 1e6;
        s.marks = probe.marks;
        s.ok = probe.at("start dialog painted") >= 0 && probe.at("OK clicked") >= 0;
    }
    TTestForm* t = forms().TestForm;
    s.ok = s.ok && boxes.asked().empty() && t->SessionMode == ExamRunning
        && t->ItemCount == expectedItems && t->dtCurrentSet->recNo() == 1;
    for (const auto& a : boxes.asked())
        std::fprintf(stderr, "message box: %s\n", qPrintable(a.text));
    t->CloseCurrentExam();
    QCoreApplication::processEvents();
    return s;
}

double median(std::vector<double> v)
{
    if (v.empty())
        return 0;
    std::sort(v.begin(), v.end());
    const size_t n = v.size();
    return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

// The steps of a start, each with the time it took since the step before.
void printSteps(const char* title, const Start& s)
{
    std::printf("  steps of %s:", title);
    for (size_t i = 1; i < s.marks.size(); ++i)
        std::printf("%s %s +%.2f", i == 1 ? "" : ",", s.marks[i].what.c_str(),
            double(s.marks[i].ns - s.marks[i - 1].ns) / 1e6);
    std::printf(" ms\n");
}

// The run closest to the median of its kind, for its steps.
const Start& typical(const std::vector<Start>& runs)
{
    std::vector<double> total;
    for (const Start& s : runs)
        total.push_back(s.toDialogMs + s.toItemMs);
    const double m = median(total);
    size_t best = 0;
    for (size_t i = 1; i < runs.size(); ++i)
        if (std::abs(total[i] - m) < std::abs(total[best] - m))
            best = i;
    return runs[best];
}

struct Setup {
    QTemporaryDir dir;
    TableFolders practice;
    TableFolders big;
    QString rawPath;
    QByteArray rawKey;
    double keysReadyMs = 0; // after the windows were made
    Start firstStart;
};

Setup* g_setup = nullptr;
std::map<std::string, std::vector<Start>> g_starts;
std::vector<double> g_rawAppendMs;

// ---- benchmarks -----------------------------------------------------------------------------

// The seven practice exams in turn, each started over the encrypted tables and then over their
// plain copies.
void BM_PracticeExamStartsInTurns(benchmark::State& state)
{
    TTestForm* t = forms().TestForm;
    int letter = 0;
    bool ok = true;
    for (auto _ : state) {
        QAbstractButton* button = t->fcShapeBtns[size_t(letter++ % 7)];
        for (bool plain : { false, true }) {
            useTables(g_setup->practice, plain);
            Start s = startExam(button, ExamSize);
            ok = ok && s.ok;
            g_starts[plain ? "plain" : "encrypted"].push_back(s);
        }
        state.SetIterationTime(
            (g_starts["encrypted"].back().toDialogMs + g_starts["encrypted"].back().toItemMs)
            / 1000);
    }
    if (!ok)
        state.SkipWithError("an exam did not start as it should");
}
BENCHMARK(BM_PracticeExamStartsInTurns)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(21)
    ->UseManualTime();

// All Questions on 20,000 questions, and the reference append of the same records, in turns.
void BM_AllQuestions20000InTurns(benchmark::State& state)
{
    TTestForm* t = forms().TestForm;
    useTables(g_setup->big, false);
    bool ok = startExam(t->AllQBtn, BenchRecords::RecordCount).ok; // keys and caches, untimed
    ok = RawAppend::appendRaw(g_setup->rawPath, g_setup->rawKey) && ok;
    for (auto _ : state) {
        Start s = startExam(t->AllQBtn, BenchRecords::RecordCount);
        ok = ok && s.ok;
        g_starts["all questions"].push_back(s);
        QElapsedTimer timer;
        timer.start();
        ok = RawAppend::appendRaw(g_setup->rawPath, g_setup->rawKey) && ok;
        g_rawAppendMs.push_back(double(timer.nsecsElapsed()) / 1e6);
        state.SetIterationTime(s.toItemMs / 1000);
    }
    if (!ok)
        state.SkipWithError("an exam did not start as it should");
}
BENCHMARK(BM_AllQuestions20000InTurns)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(5)
    ->UseManualTime();

void printFigures()
{
    const Start& first = g_setup->firstStart;
    std::printf("keys of the tables derived in the background, ready %.0f ms after the windows "
                "were made\n",
        g_setup->keysReadyMs);
    std::printf("first start of the run: click to start dialog %.1f ms, OK to item 1 %.1f ms\n",
        first.toDialogMs, first.toItemMs);
    printSteps("the first start", first);

    auto figure = [](const char* kind, double Start::*field) {
        std::vector<double> v;
        for (const Start& s : g_starts[kind])
            v.push_back(s.*field);
        return median(v);
    };
    if (!g_starts["encrypted"].empty() && !g_starts["plain"].empty()) {
        const double encDialog = figure("encrypted", &Start::toDialogMs);
        const double plainDialog = figure("plain", &Start::toDialogMs);
        const double encItem = figure("encrypted", &Start::toItemMs);
        const double plainItem = figure("plain", &Start::toItemMs);
        const size_t n = g_starts["encrypted"].size();
        std::printf("practice exam of %d items, median of %zu starts each: click to start dialog "
                    "%.1f ms encrypted, %.1f ms plain, ratio %.2f (target: 16 ms; %s)\n",
            ExamSize, n, encDialog, plainDialog, encDialog / plainDialog,
            encDialog <= 16 ? "met" : "NOT met");
        std::printf("practice exam of %d items, median of %zu starts each: OK to item 1 %.1f ms "
                    "encrypted, %.1f ms plain, ratio %.2f (target: 100 ms; %s)\n",
            ExamSize, n, encItem, plainItem, encItem / plainItem,
            encItem <= 100 ? "met" : "NOT met");
        std::printf("ratios encrypted over plain: start dialog %.2f, item 1 %.2f (aim: 1.3 or "
                    "below)\n",
            encDialog / plainDialog, encItem / plainItem);
        printSteps("a typical encrypted start", typical(g_starts["encrypted"]));
        printSteps("a typical plain start", typical(g_starts["plain"]));
    }
    if (!g_starts["all questions"].empty() && !g_rawAppendMs.empty()) {
        const double item = figure("all questions", &Start::toItemMs);
        const double still = figure("all questions", &Start::progressStillMs);
        double worstStill = 0;
        for (const Start& st : g_starts["all questions"])
            worstStill = std::max(worstStill, st.progressStillMs);
        const double raw = median(g_rawAppendMs);
        std::printf("All Questions of %d, median of %zu: OK to item 1 %.1f ms, raw append of the "
                    "same records %.1f ms, ratio %.2f (target <= 2: %s)\n",
            BenchRecords::RecordCount, g_starts["all questions"].size(), item, raw, item / raw,
            item / raw <= 2 ? "met" : "NOT met");
        std::printf("All Questions of %d: the progress window's longest still moment %.1f ms "
                    "(median of the starts), %.1f ms (worst start)\n",
            BenchRecords::RecordCount, still, worstStill);
        printSteps("a typical All Questions start", typical(g_starts["all questions"]));
    }
}

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    KorvaneApplication app(argc, argv);
    QStandardPaths::setTestModeEnabled(true);
    KorvaneApplication::setUpLook();
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;

    Setup setup;
    g_setup = &setup;
    const QString root = setup.dir.path();
    {
        QFile ini(root + QStringLiteral("/korvane.ini"));
        ini.open(QIODevice::WriteOnly);
        ini.write("[Data]\nPassword=" + Password.toUtf8() + "\nTables=program\n");
    }
    setup.practice = makeTables(root + QStringLiteral("/practice"), 7 * ExamSize + 2, true);
    setup.big = makeTables(root + QStringLiteral("/big"), BenchRecords::RecordCount, false);
    setup.rawPath = root + QStringLiteral("/raw.DAT");
    Table::createFile(setup.rawPath, Password);
    setup.rawKey = TableKeys::derive(Password, TableKeys::fileSalt(setup.rawPath), KdfIterations);
    RawAppend::rawRecords();

    ProgramDir::setOverride(root);
    TTestForm::setSettingsFile(root + QStringLiteral("/settings.conf"));
    TableDir::setOverride(setup.practice.encrypted); // where the program finds its tables
    QElapsedTimer sinceCreation;
    sinceCreation.start();
    Forms::create();
    TTestForm* t = forms().TestForm;
    t->setWindowState(Qt::WindowNoState);
    t->resize(1032, 700);
    t->show();
    for (int i = 0; i < 200 && !(t->windowHandle() && t->windowHandle()->isExposed()); ++i)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    QCoreApplication::processEvents();

    // The keys are derived in the background meanwhile; a user's first click comes later.
    useTables(setup.practice, false);
    TableSession::instance().derivedKeys().waitForDerivations();
    setup.keysReadyMs = double(sinceCreation.nsecsElapsed()) / 1e6;
    setup.firstStart = startExam(t->fcShapeBtns[0], ExamSize);

    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    printFigures();

    Forms::destroy();
    TableDir::setOverride(QString());
    ProgramDir::setOverride(QString());
    return 0;
}
