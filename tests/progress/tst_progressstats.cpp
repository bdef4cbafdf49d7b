// The figures of the progress history worked out from kept attempts: the order, the scores, the
// section shares and the weakest sections in words; the choice of questions for an exam of one's
// weak areas; the history as comma-separated values, read back.
#include "ProgressFixtures.h"
#include "TestSupport.h"
#include "app/KorvaneApplication.h"
#include "exam/Shuffle.h"
#include "progress/HistoryCsv.h"
#include "progress/ProgressStats.h"
#include "progress/WeakAreas.h"
#include "store/AppError.h"

#include <QTemporaryDir>
#include <cmath>

using ProgressFixtures::attempt;
using ProgressFixtures::day;

namespace {

using Ids = QList<qint64>;

// Two bank exams: question 2 wrong, then right again; question 3 right, then right but marked;
// question 4 wrong and marked; question 5 wrong. Sections 1, 2 and 4 have answers.
std::vector<Attempt> twoExams()
{
    return {
        attempt(QStringLiteral("1/1+ 2/1- 3/2+ 4/4-m"), day(10)),
        attempt(QStringLiteral("2/1+ 5/2- 3/2+m 6/4+"), day(12)),
    };
}

// The bank exams are drawn from: questions 1 to 10 with their sections; question 7 is of section
// 3, which no attempt has met, and 11 has no known section.
std::vector<BankQuestion> pool()
{
    return { { 1, 1 }, { 2, 1 }, { 3, 2 }, { 4, 4 }, { 5, 2 }, { 6, 4 }, { 7, 3 }, { 8, 1 },
        { 9, 6 }, { 10, 4 }, { 11, 0 } };
}

bool same(double a, double b)
{
    return (std::isnan(a) && std::isnan(b)) || std::fabs(a - b) < 1e-9;
}

} // namespace

class TestProgressStats : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase() { TestSupport::initTestEnvironment(); }

    // Kept out of order, the attempts are still read by date: the figures of the two exams by
    // hand.
    void summaryOfTwoExams()
    {
        std::vector<Attempt> attempts = twoExams();
        std::swap(attempts[0], attempts[1]);
        attempts[0].id = 7;
        attempts[1].id = 9;
        const ProgressSummary s = summarize(attempts);
        QCOMPARE(s.chronological, (std::vector<int> { 1, 0 }));
        QCOMPARE(newestFirst(s), (std::vector<int> { 0, 1 }));
        QCOMPARE(s.scores, QList<double>({ 500.0, 750.0 }));
        const double none = std::nan("");
        const QList<QList<double>> expected = { { 50, 100 }, { 100, 50 }, { none, none },
            { 0, 100 }, { none, none }, { none, none } };
        for (int k = 0; k < 6; ++k) {
            QCOMPARE(s.sectionPercents[size_t(k)].size(), 2);
            for (int i = 0; i < 2; ++i)
                QVERIFY2(same(s.sectionPercents[size_t(k)][i], expected[k][i]),
                    qPrintable(QStringLiteral("section %1, attempt %2: %3")
                                   .arg(k + 1)
                                   .arg(i)
                                   .arg(s.sectionPercents[size_t(k)][i])));
        }
        QCOMPARE(s.overall[0].correct, qint64(2));
        QCOMPARE(s.overall[0].items, qint64(3));
        QCOMPARE(s.overall[1].correct, qint64(2));
        QCOMPARE(s.overall[1].items, qint64(3));
        QCOMPARE(s.overall[3].correct, qint64(1));
        QCOMPARE(s.overall[3].items, qint64(2));
        QVERIFY(!s.overall[2].hasItems());
        QCOMPARE(s.overall[0].wholePercent(), 67);
        QCOMPARE(s.overall[3].wholePercent(), 50);
        // Equal shares: the lower section number first.
        QCOMPARE(s.ranking, QList<int>({ 4, 1, 2 }));
        QCOMPARE(historySummaryText(attempts, s),
            QStringLiteral("2 attempts, 0 passed. Latest score: 750 (Fail). Best score: 750."));
    }

    // Two attempts at the same minute keep the order they were kept in.
    void sameTimeKeepsOrder()
    {
        std::vector<Attempt> attempts = { attempt(QStringLiteral("1/1+"), day(10)),
            attempt(QStringLiteral("1/1-"), day(10)) };
        attempts[0].id = 2;
        attempts[1].id = 1;
        QCOMPARE(summarize(attempts).chronological, (std::vector<int> { 1, 0 }));
    }

    void weakestSectionsInWords_data()
    {
        QTest::addColumn<QStringList>("history");
        QTest::addColumn<QString>("text");
        QTest::newRow("no history") << QStringList() << "No exam has been graded yet.";
        QTest::newRow("three below the passing share")
            << QStringList { "1/1+ 2/1- 3/2+ 4/4-m", "2/1+ 5/2- 3/2+m 6/4+" }
            << "Your weakest sections are Connectivity (50 %), Planning (67 %) and Installation "
               "and Configuration (67 %).";
        QTest::newRow("at most three named")
            << QStringList { "1/1- 2/2- 3/3- 4/4- 5/5+ 6/6+", "7/1+ 8/2+ 9/3- 10/4+" }
            << "Your weakest sections are Managing Resources (0 %), Planning (50 %) and "
               "Installation and Configuration (50 %).";
        QTest::newRow("one below")
            << QStringList { "1/1- 2/2+" } << "Your weakest section is Planning (0 %).";
        QTest::newRow("none below")
            << QStringList { "1/5+ 2/6+ 3/6+ 4/6+ 5/6+ 6/6+ 7/6+ 8/6+ 9/6+ 10/6-" }
            << "Every section is at 85 % or better. Your weakest section is Troubleshooting "
               "(89 %).";
        // 17 of 20 is exactly the passing share: not weak.
        QTest::newRow("exactly 85 %")
            << QStringList { "1/2+ 2/2+ 3/2+ 4/2+ 5/2+ 6/2+ 7/2+ 8/2+ 9/2+ 10/2+ 11/2+ 12/2+ "
                             "13/2+ 14/2+ 15/2+ 16/2+ 17/2+ 18/2- 19/2- 20/2-" }
            << "Every section is at 85 % or better. Your weakest section is Installation and "
               "Configuration (85 %).";
        QTest::newRow("no known section") << QStringList { "1/0+ 2/9-" }
                                          << "No answer of these exams belongs to an exam section.";
    }
    void weakestSectionsInWords()
    {
        QFETCH(QStringList, history);
        QFETCH(QString, text);
        std::vector<Attempt> attempts;
        for (int i = 0; i < history.size(); ++i)
            attempts.push_back(attempt(history[i], day(10 + i)));
        QCOMPARE(weakestSectionsText(summarize(attempts)), text);
    }

    // Shares are rounded as the score window rounds its section results.
    void sharesRoundLikeGrading_data()
    {
        QTest::addColumn<int>("correct");
        QTest::addColumn<int>("items");
        QTest::addColumn<int>("percent");
        QTest::addColumn<QString>("text");
        QTest::newRow("1 of 8") << 1 << 8 << 12 << "Planning: 12 % (1 of 8)";
        QTest::newRow("3 of 8") << 3 << 8 << 38 << "Planning: 38 % (3 of 8)";
        QTest::newRow("59 of 200") << 59 << 200 << 29 << "Planning: 29 % (59 of 200)";
        QTest::newRow("none right") << 0 << 5 << 0 << "Planning: 0 % (0 of 5)";
        QTest::newRow("no answers") << 0 << 0 << 0 << "Planning: no answers yet";
    }
    void sharesRoundLikeGrading()
    {
        QFETCH(int, correct);
        QFETCH(int, items);
        QFETCH(int, percent);
        QFETCH(QString, text);
        const SectionShare share { qint64(items), qint64(correct) };
        QCOMPARE(share.wholePercent(), percent);
        QCOMPARE(sectionShareText(1, share), text);
    }

    // Which questions an exam of one's weak areas offers first, and in which order the sections
    // top them up.
    void weakAreaPlan_data()
    {
        QTest::addColumn<QStringList>("history"); // oldest first; "U:" for a user exam
        QTest::addColumn<Ids>("priority");
        QTest::addColumn<QList<qint32>>("sections"); // of the top-up groups
        QTest::addColumn<QList<Ids>>("groups");
        // 2: wrong, then right again; 3: right, then marked; 4: wrong and marked; 5: wrong;
        // 7, 8, 9, 10 never met; section 3 has no answers and comes after those that have.
        QTest::newRow("two exams") << QStringList { "1/1+ 2/1- 3/2+ 4/4-m", "2/1+ 5/2- 3/2+m 6/4+" }
                                   << Ids { 3, 4, 5 } << QList<qint32> { 4, 1, 3, 6, 0 }
                                   << QList<Ids> { { 6, 10 }, { 1, 2, 8 }, { 7 }, { 9 }, { 11 } };
        QTest::newRow("right, then wrong")
            << QStringList { "1/1+", "1/1-" } << Ids { 1 } << QList<qint32> { 1, 2, 3, 4, 6, 0 }
            << QList<Ids> { { 2, 8 }, { 3, 5 }, { 7 }, { 4, 6, 10 }, { 9 }, { 11 } };
        QTest::newRow("marked, then answered unmarked")
            << QStringList { "6/4+m", "6/4+" } << Ids {} << QList<qint32> { 4, 1, 2, 3, 6, 0 }
            << QList<Ids> { { 4, 6, 10 }, { 1, 2, 8 }, { 3, 5 }, { 7 }, { 9 }, { 11 } };
        // The user's own questions have Q_IDs of their own table: a wrong answer there says
        // nothing of bank question 1, but it counts in the section's share.
        QTest::newRow("user exam")
            << QStringList { "U:1/2- 2/2-", "1/1+" } << Ids {} << QList<qint32> { 2, 1, 3, 4, 6, 0 }
            << QList<Ids> { { 3, 5 }, { 1, 2, 8 }, { 7 }, { 4, 6, 10 }, { 9 }, { 11 } };
        // A question no longer in the bank is left out.
        QTest::newRow("question gone")
            << QStringList { "99/1- 1/1-" } << Ids { 1 } << QList<qint32> { 1, 2, 3, 4, 6, 0 }
            << QList<Ids> { { 2, 8 }, { 3, 5 }, { 7 }, { 4, 6, 10 }, { 9 }, { 11 } };
    }
    void weakAreaPlan()
    {
        QFETCH(QStringList, history);
        QFETCH(Ids, priority);
        QFETCH(QList<qint32>, sections);
        QFETCH(QList<Ids>, groups);
        std::vector<Attempt> attempts;
        for (int i = 0; i < history.size(); ++i) {
            QString items = history[i];
            const bool user = items.startsWith(QLatin1String("U:"));
            if (user)
                items.remove(0, 2);
            attempts.push_back(
                attempt(items, day(10 + i), user ? AttemptSource::UserSet : AttemptSource::Bank));
        }
        const WeakAreaPlan plan = planWeakAreas(attempts, pool());
        QCOMPARE(plan.priority, priority);
        QCOMPARE(plan.topUpSections, sections);
        QCOMPARE(plan.topUp, groups);
        QCOMPARE(plan.available(), 11);
        QCOMPARE(plan.suggested(),
            priority.isEmpty() ? int(groups.first().size()) : int(priority.size()));
    }

    // The groups are taken in order; the group where the count runs out is drawn from at random.
    void pickInOrder_data()
    {
        QTest::addColumn<int>("count");
        QTest::addColumn<Ids>("sure"); // taken whatever the draw
        QTest::addColumn<Ids>("drawnFrom");
        QTest::addColumn<int>("drawn");
        QTest::newRow("part of the missed ones") << 2 << Ids {} << Ids { 3, 4, 5 } << 2;
        QTest::newRow("just the missed ones") << 3 << Ids { 3, 4, 5 } << Ids {} << 0;
        QTest::newRow("topped up from section 4") << 4 << Ids { 3, 4, 5 } << Ids { 6, 10 } << 1;
        QTest::newRow("into section 1") << 6 << Ids { 3, 4, 5, 6, 10 } << Ids { 1, 2, 8 } << 1;
        QTest::newRow("everything")
            << 11 << Ids { 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11 } << Ids {} << 0;
    }
    void pickInOrder()
    {
        QFETCH(int, count);
        QFETCH(Ids, sure);
        QFETCH(Ids, drawnFrom);
        QFETCH(int, drawn);
        const WeakAreaPlan plan = planWeakAreas(twoExams(), pool());
        for (quint32 seed : { 0u, 1u, 4711u, 86399999u }) {
            RandomSource random(seed);
            const Ids picked = pickWeakAreas(plan, count, random);
            QCOMPARE(picked.size(), count);
            QCOMPARE(QSet<qint64>(picked.begin(), picked.end()).size(), count);
            int fromDraw = 0;
            for (qint64 id : picked) {
                if (drawnFrom.contains(id))
                    ++fromDraw;
                else
                    QVERIFY2(sure.contains(id), qPrintable(QString::number(id)));
            }
            QCOMPARE(fromDraw, drawn);
            // The same seed draws the same questions.
            RandomSource again(seed);
            QCOMPARE(pickWeakAreas(plan, count, again), picked);
        }
    }

    void pickRefusesCounts_data()
    {
        QTest::addColumn<int>("count");
        QTest::newRow("none") << 0;
        QTest::newRow("negative") << -3;
        QTest::newRow("more than the bank") << 12;
    }
    void pickRefusesCounts()
    {
        QFETCH(int, count);
        const WeakAreaPlan plan = planWeakAreas(twoExams(), pool());
        RandomSource random(5);
        QVERIFY_THROWS_EXCEPTION(AppError, pickWeakAreas(plan, count, random));
    }

    void csvField_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("field");
        QTest::newRow("plain") << "Ann Example"
                               << "Ann Example";
        QTest::newRow("empty") << ""
                               << "";
        QTest::newRow("comma") << "Example, Ann"
                               << "\"Example, Ann\"";
        QTest::newRow("quote") << "Ann \"the Ace\""
                               << "\"Ann \"\"the Ace\"\"\"";
        QTest::newRow("line break") << "Ann\r\nExample"
                                    << "\"Ann\r\nExample\"";
        QTest::newRow("bare LF") << "Ann\nExample"
                                 << "\"Ann\nExample\"";
        QTest::newRow("blanks kept") << "  Ann "
                                     << "  Ann ";
    }
    void csvField()
    {
        QFETCH(QString, text);
        QFETCH(QString, field);
        QCOMPARE(HistoryCsv::field(text), field);
    }

    // Both files written and read back: every attempt and every answered item, names with
    // commas, quotes, line breaks and letters beyond ASCII intact.
    void csvReadBack()
    {
        std::vector<Attempt> attempts = twoExams();
        attempts[0].id = 1;
        attempts[1].id = 2;
        attempts[0].examinee = QStringLiteral("Zoë \"Z\" Ångström, Jr.\r\nsecond line");
        attempts[1].source = AttemptSource::UserSet;
        attempts[1].examTitle = QStringLiteral("User Exam");
        attempts[1].secondsUsed = 3725;
        attempts[1].answers[1].chosen = 0x05; // a and c
        QTemporaryDir dir;
        const QString main = dir.filePath(QStringLiteral("history.csv"));
        QCOMPARE(HistoryCsv::itemsPathFor(main), dir.filePath(QStringLiteral("history items.csv")));
        HistoryCsv::write(attempts, main, HistoryCsv::itemsPathFor(main));

        QFile a(main);
        QVERIFY(a.open(QIODevice::ReadOnly));
        bool ok = false;
        const QList<QStringList> rows = ProgressFixtures::parseCsv(a.readAll(), &ok);
        QVERIFY(ok);
        QCOMPARE(rows.size(), 3);
        QCOMPARE(rows[0],
            QStringList({ "Attempt", "Date", "Name", "Exam", "Items", "Correct", "Score", "Grade",
                "Time used", "Time limit" }));
        QCOMPARE(rows[1],
            QStringList({ "1", "2024-03-10 10:00:00", attempts[0].examinee, "Practice Exam A", "4",
                "2", "500", "Fail", "0:04:00", "1:30:00" }));
        QCOMPARE(rows[2],
            QStringList({ "2", "2024-03-12 10:00:00", "Ann Example", "User Exam", "4", "3", "750",
                "Fail", "1:02:05", "1:30:00" }));

        QFile i(HistoryCsv::itemsPathFor(main));
        QVERIFY(i.open(QIODevice::ReadOnly));
        const QList<QStringList> items = ProgressFixtures::parseCsv(i.readAll(), &ok);
        QVERIFY(ok);
        QCOMPARE(items.size(), 9);
        QCOMPARE(items[0],
            QStringList({ "Attempt", "Item", "Item ID", "Question set", "Section", "Section name",
                "Chosen", "Correct", "Marked" }));
        QCOMPARE(
            items[1], QStringList({ "1", "1", "1", "Bank", "1", "Planning", "a", "Yes", "No" }));
        QCOMPARE(items[4],
            QStringList({ "1", "4", "4", "Bank", "4", "Connectivity", "b", "No", "Yes" }));
        QCOMPARE(items[6],
            QStringList({ "2", "2", "5", "User set", "2", "Installation and Configuration", "ac",
                "No", "No" }));
        QCOMPARE(items[7][8], QStringLiteral("Yes"));
    }

    // A file that cannot be written is reported, not passed over.
    void csvUnwritable()
    {
        QTemporaryDir dir;
        const QString main = dir.filePath(QStringLiteral("missing folder/history.csv"));
        QVERIFY_THROWS_EXCEPTION(
            AppError, HistoryCsv::write(twoExams(), main, HistoryCsv::itemsPathFor(main)));
    }
};

KORVANE_TEST_MAIN(TestProgressStats)
#include "tst_progressstats.moc"
