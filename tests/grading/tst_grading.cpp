/*
 * Checks the grading functions on item-state lists built by makeExam. ComputeTotalScore is tested
 * for its long double score, its half-even shown score and its pass flag. ComputeSectionResults is
 * tested for its six per-section rows, and ScoreLine, ResultTitle and SectionLabel for the texts
 * built from those results. Where a score should land on a value or a fixed number of ulps from
 * it, the test compares bit for bit, with stepsFrom giving the expected neighbour. The
 * rounding-mode test changes the floating-point environment and restores it before any check, so
 * later tests run in the default mode.
 */
#include "TestSupport.h"
#include "grading/Grading.h"
#include "store/SectionNames.h"

#include <QTest>
#include <cfenv>
#include <climits>
#include <cmath>

namespace {

// An exam of `items` items of which the first `correct` are answered right, all in `section`.
ItemStates makeExam(int items, int correct, int section = 1)
{
    // Correct items come first. For example, makeExam(4, 1, 2) gives Correct values 1, 0, 0, 0,
    // all in section 2.
    ItemStates states(items);
    for (int i = 0; i < items; ++i) {
        states[i].Section = section;
        states[i].Correct = i < correct ? 1 : 0;
    }
    return states;
}

// The value `steps` units in the last place away from `nominal` in the 64-bit significand.
long double stepsFrom(long double nominal, int steps)
{
    long double value = nominal;
    for (int i = 0; i < std::abs(steps); ++i)
        value = std::nextafter(value, steps < 0 ? 0.0L : 2000.0L);
    return value;
}

// Used in the ulps column. It makes totalScore accept any score within 1e-9 instead of demanding
// exact equality.
constexpr int NotExact = INT_MIN; // the score is not a whole number of units from a nice value

} // namespace

// Grading figures: total score, section percentages and the result texts.
class TestGrading : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase() { TestSupport::initTestEnvironment(); }
    void totalScore_data();
    void totalScore();
    void allCorrectAlwaysShows1000AndPasses();
    void correctCountsOnlyByteOne();
    void emptyExam();
    void roundingModeOfCallerIsIgnored();
    void sectionResults_data();
    void sectionResults();
    void sectionsAlwaysSixRows();
    void sectionOutsideRangeCountsInTotalOnly();
    void scoreLine_data();
    void scoreLine();
    void resultTitle();
    void sectionLabel_data();
    void sectionLabel();
    void roundHalfEven_data();
    void roundHalfEven();
};

void TestGrading::totalScore_data()
{
    QTest::addColumn<int>("items");
    QTest::addColumn<int>("correct");
    // Score == nominal stepped `ulps` units in the last place (negative: below).
    QTest::addColumn<double>("nominal");
    QTest::addColumn<int>("ulps");
    QTest::addColumn<int>("shown");
    QTest::addColumn<bool>("passed");

    // The score is correct * 1000 / items, and a pass needs the unrounded score to reach 850. 17
    // of 20 lands exactly on 850 and passes.
    QTest::newRow("20 of 17 exactly 850") << 20 << 17 << 850.0 << 0 << 850 << true;
    // 51 of 60 is 850 on paper, but the computed score is one ulp below. It shows 850 and still
    // fails; the multiples of 51/60 below behave the same way.
    QTest::newRow("60 of 51 one ulp below 850") << 60 << 51 << 850.0 << -1 << 850 << false;
    QTest::newRow("120 of 102") << 120 << 102 << 850.0 << -1 << 850 << false;
    QTest::newRow("240 of 204") << 240 << 204 << 850.0 << -1 << 850 << false;
    QTest::newRow("480 of 408") << 480 << 408 << 850.0 << -1 << 850 << false;
    QTest::newRow("960 of 816") << 960 << 816 << 850.0 << -1 << 850 << false;
    // 283 of 333 gives about 849.85. That rounds to a shown 850, but the score is under 850, so
    // the exam fails.
    QTest::newRow("333 of 283 about 849.85")
        << 333 << 283 << 849.8498498498498 << NotExact << 850 << false;
    // Shown scores round half to even: 62.5 becomes 62 and 187.5 becomes 188. 21 of 112 is 187.5
    // on paper but lands one ulp below, so it shows 187.
    QTest::newRow("16 of 1 exactly 62.5") << 16 << 1 << 62.5 << 0 << 62 << false;
    QTest::newRow("16 of 3 exactly 187.5") << 16 << 3 << 187.5 << 0 << 188 << false;
    QTest::newRow("112 of 21 just below 187.5") << 112 << 21 << 187.5 << -1 << 187 << false;
    QTest::newRow("30 of 29 unrounded about 966.67")
        << 30 << 29 << 966.6666666666666 << NotExact << 967 << true;
    QTest::newRow("all 20 correct") << 20 << 20 << 1000.0 << 0 << 1000 << true;
    QTest::newRow("all 1 correct") << 1 << 1 << 1000.0 << 0 << 1000 << true;
    QTest::newRow("none of 20") << 20 << 0 << 0.0 << 0 << 0 << false;
    QTest::newRow("none of 1") << 1 << 0 << 0.0 << 0 << 0 << false;
    QTest::newRow("40 of 34 exactly 850") << 40 << 34 << 850.0 << 0 << 850 << true;
    QTest::newRow("40 of 33") << 40 << 33 << 825.0 << 0 << 825 << false;
}

void TestGrading::totalScore()
{
    QFETCH(int, items);
    QFETCH(int, correct);
    QFETCH(double, nominal);
    QFETCH(int, ulps);
    QFETCH(int, shown);
    QFETCH(bool, passed);

    const ItemStates states = makeExam(items, correct);
    const TotalResult result = ComputeTotalScore(states);
    QCOMPARE(result.ItemCount, items);
    QCOMPARE(result.CorrectCount, correct);
    // NotExact rows are values with no exact long double. Every other row must match nominal moved
    // by ulps exactly.
    if (ulps == NotExact) {
        QVERIFY2(std::fabs(result.Score - nominal) < 1e-9L,
            qPrintable(QString::number(double(result.Score), 'g', 17)));
    } else {
        const long double expected = stepsFrom(static_cast<long double>(nominal), ulps);
        QVERIFY2(result.Score == expected,
            qPrintable(QStringLiteral("score %1, off by %2")
                           .arg(double(result.Score), 0, 'g', 17)
                           .arg(double((result.Score - expected) * std::ldexp(1.0L, 54)))));
    }
    QCOMPARE(result.ShownScore, shown);
    QCOMPARE(result.Passed, passed);
}

void TestGrading::allCorrectAlwaysShows1000AndPasses()
{
    // 1000 / n rounds differently for each n, so an all-correct score can sit a unit in the last
    // place either side of 1000; it must still show 1000 and pass.
    for (int items = 1; items <= 400; ++items) {
        const TotalResult result = ComputeTotalScore(makeExam(items, items));
        // The 2^-53 bound allows two ulps of 2^-54 around 1000.
        QVERIFY2(std::fabs(result.Score - 1000.0L) <= std::ldexp(1.0L, -53),
            qPrintable(QString::number(items)));
        QCOMPARE(result.ShownScore, 1000);
        QVERIFY(result.Passed);
    }
}

void TestGrading::correctCountsOnlyByteOne()
{
    ItemStates states = makeExam(4, 0);
    states[0].Correct = 1;
    // Correct values of 2 and 255 count as wrong, so one of four is right. That gives a score of
    // exactly 250 and a section percentage of 25.
    states[1].Correct = 2;
    states[2].Correct = 255;
    states[3].Correct = 0;
    const TotalResult total = ComputeTotalScore(states);
    QCOMPARE(total.CorrectCount, 1);
    QVERIFY(total.Score == 250.0L);
    const auto sections = ComputeSectionResults(states);
    QCOMPARE(sections[0].SectionItems, 4);
    QCOMPARE(sections[0].SectionCorrect, 1);
    QCOMPARE(sections[0].Percent, 25);
}

void TestGrading::emptyExam()
{
    // With no items the score must be 0 and not NaN. It shows 0, fails, and still gives a full
    // score line.
    const TotalResult result = ComputeTotalScore(ItemStates {});
    QCOMPARE(result.ItemCount, 0);
    QCOMPARE(result.CorrectCount, 0);
    QVERIFY(result.Score == 0.0L);
    QVERIFY(!std::isnan(result.Score));
    QCOMPARE(result.ShownScore, 0);
    QCOMPARE(result.Passed, false);
    QCOMPARE(ScoreLine(result), QStringLiteral("Passing Score: 850   Your Score: 0   Grade: Fail"));
    // Even without items, each of the rows comes back zeroed.
    for (const SectionResult& row : ComputeSectionResults(ItemStates {})) {
        QCOMPARE(row.SectionItems, 0);
        QCOMPARE(row.SectionCorrect, 0);
        QCOMPARE(row.Percent, 0);
    }
}

void TestGrading::roundingModeOfCallerIsIgnored()
{
    // A library that left the rounding mode changed must not change a grade.
    const int saved = std::fegetround();
    for (int mode : { FE_UPWARD, FE_DOWNWARD, FE_TOWARDZERO }) {
        std::fesetround(mode);
        const TotalResult result = ComputeTotalScore(makeExam(60, 51));
        const auto sections = ComputeSectionResults(makeExam(200, 59));
        const TotalResult half = ComputeTotalScore(makeExam(16, 1));
        // Checked before restoring: the grading calls must leave the caller's mode in place. The
        // mode is restored before the checks, so a failing check cannot leave the mode changed for
        // later tests.
        QCOMPARE(std::fegetround(), mode);
        std::fesetround(saved);
        // In every mode, 51 of 60 still lands one ulp under 850. 59 of 200 still gives 29 percent,
        // and 1 of 16 still shows 62.
        QVERIFY(result.Score == stepsFrom(850.0L, -1));
        QCOMPARE(result.Passed, false);
        QCOMPARE(sections[0].Percent, 29);
        QCOMPARE(half.ShownScore, 62);
    }
}

void TestGrading::sectionResults_data()
{
    QTest::addColumn<int>("items");
    QTest::addColumn<int>("correct");
    QTest::addColumn<int>("percent");

    // Percentages round half to even: 12.5 becomes 12, 37.5 becomes 38, 62.5 becomes 62 and 87.5
    // becomes 88.
    QTest::newRow("8 with 1") << 8 << 1 << 12;
    QTest::newRow("8 with 3") << 8 << 3 << 38;
    QTest::newRow("8 with 5") << 8 << 5 << 62;
    QTest::newRow("8 with 7") << 8 << 7 << 88;
    // 59 of 200 is 29.5 on paper but lands just below it, so the percentage is 29, not 30.
    QTest::newRow("200 with 59 just below 29.5") << 200 << 59 << 29;
    QTest::newRow("3 with 1") << 3 << 1 << 33;
    QTest::newRow("3 with 2") << 3 << 2 << 67;
    QTest::newRow("all correct") << 7 << 7 << 100;
    QTest::newRow("all incorrect") << 5 << 0 << 0;
    QTest::newRow("no items") << 0 << 0 << 0;
}

void TestGrading::sectionResults()
{
    QFETCH(int, items);
    QFETCH(int, correct);
    QFETCH(int, percent);

    // The figures go into every section in turn, with other sections filled around them so that
    // rows cannot leak into each other.
    for (int section = 1; section <= 6; ++section) {
        ItemStates states = makeExam(items, correct, section);
        // The filler goes into the next section, with 6 wrapping to 1. Three all-correct items
        // there must give 3 items at 100 without touching the tested row.
        const int other = section == 6 ? 1 : section + 1;
        states += makeExam(3, 3, other);
        const auto rows = ComputeSectionResults(states);
        const SectionResult& row = rows[section - 1];
        QCOMPARE(row.SectionItems, items);
        QCOMPARE(row.SectionCorrect, correct);
        QCOMPARE(row.Percent, percent);
        QCOMPARE(rows[other - 1].SectionItems, 3);
        QCOMPARE(rows[other - 1].Percent, 100);
        for (int s = 1; s <= 6; ++s) {
            if (s != section && s != other)
                QCOMPARE(rows[s - 1].SectionItems, 0);
        }
    }
}

void TestGrading::sectionsAlwaysSixRows()
{
    ItemStates states;
    states += makeExam(8, 1, 1);
    states += makeExam(8, 3, 2);
    states += makeExam(8, 5, 3);
    states += makeExam(8, 7, 4);
    states += makeExam(200, 59, 6);
    const auto rows = ComputeSectionResults(states);
    const int expected[6][3]
        = { { 8, 1, 12 }, { 8, 3, 38 }, { 8, 5, 62 }, { 8, 7, 88 }, { 0, 0, 0 }, { 200, 59, 29 } };
    for (int i = 0; i < 6; ++i) {
        QCOMPARE(rows[i].SectionItems, expected[i][0]);
        QCOMPARE(rows[i].SectionCorrect, expected[i][1]);
        QCOMPARE(rows[i].Percent, expected[i][2]);
    }
    // The label is the section name, then "(correct/items)" and a trailing space, even for an
    // empty section.
    QCOMPARE(SectionLabel(5, rows[4]), SectionNames::name(5) + QStringLiteral(" (0/0) "));
    // Grading the same states twice gives the same rows: nothing is kept between calls.
    const auto again = ComputeSectionResults(states);
    for (int i = 0; i < 6; ++i)
        QCOMPARE(again[i].Percent, rows[i].Percent);
}

void TestGrading::sectionOutsideRangeCountsInTotalOnly()
{
    ItemStates states = makeExam(4, 4, 2);
    // Items in sections 0, 7 and -3 still count in the total: 6 of 8 gives 750. Only section 2's
    // four items reach the rows.
    states += makeExam(1, 1, 0);
    states += makeExam(1, 1, 7);
    states += makeExam(2, 0, -3);
    const TotalResult total = ComputeTotalScore(states);
    QCOMPARE(total.ItemCount, 8);
    QCOMPARE(total.CorrectCount, 6);
    QCOMPARE(total.ShownScore, 750);
    const auto rows = ComputeSectionResults(states);
    int items = 0;
    for (const SectionResult& row : rows)
        items += row.SectionItems;
    QCOMPARE(items, 4);
    QCOMPARE(rows[1].SectionItems, 4);
    QCOMPARE(rows[1].Percent, 100);
}

void TestGrading::scoreLine_data()
{
    QTest::addColumn<int>("items");
    QTest::addColumn<int>("correct");
    QTest::addColumn<QString>("line");

    QTest::newRow("pass") << 20 << 17
                          << QStringLiteral("Passing Score: 850   Your Score: 850   Grade: Pass");
    QTest::newRow("shown 850 but fail")
        << 60 << 51 << QStringLiteral("Passing Score: 850   Your Score: 850   Grade: Fail");
    QTest::newRow("333 of 283") << 333 << 283
                                << QStringLiteral(
                                       "Passing Score: 850   Your Score: 850   Grade: Fail");
    QTest::newRow("half to even") << 16 << 1
                                  << QStringLiteral(
                                         "Passing Score: 850   Your Score: 62   Grade: Fail");
    QTest::newRow("967") << 30 << 29
                         << QStringLiteral("Passing Score: 850   Your Score: 967   Grade: Pass");
    QTest::newRow("1000") << 5 << 5
                          << QStringLiteral("Passing Score: 850   Your Score: 1000   Grade: Pass");
    QTest::newRow("0") << 5 << 0
                       << QStringLiteral("Passing Score: 850   Your Score: 0   Grade: Fail");
}

void TestGrading::scoreLine()
{
    QFETCH(int, items);
    QFETCH(int, correct);
    QFETCH(QString, line);
    QCOMPARE(ScoreLine(ComputeTotalScore(makeExam(items, correct))), line);
}

void TestGrading::resultTitle()
{
    QCOMPARE(ResultTitle(QStringLiteral("Ann Smith"), QStringLiteral("Practice Exam A")),
        QStringLiteral("Ann Smith,  Korvane 4.0,  Practice Exam A"));
    // Empty name and title leave the separators and product name in place.
    QCOMPARE(ResultTitle(QString(), QString()), QStringLiteral(",  Korvane 4.0,  "));
}

void TestGrading::sectionLabel_data()
{
    QTest::addColumn<int>("section");
    QTest::addColumn<int>("items");
    QTest::addColumn<int>("correct");
    QTest::addColumn<QString>("label");

    QTest::newRow("1") << 1 << 8 << 3 << QStringLiteral("Planning (3/8) ");
    QTest::newRow("2") << 2 << 12 << 12
                       << QStringLiteral("Installation and Configuration (12/12) ");
    QTest::newRow("3") << 3 << 200 << 59 << QStringLiteral("Managing Resources (59/200) ");
    QTest::newRow("4 empty") << 4 << 0 << 0 << QStringLiteral("Connectivity (0/0) ");
    QTest::newRow("5") << 5 << 1 << 0 << QStringLiteral("Monitoring and Optimization (0/1) ");
    QTest::newRow("6") << 6 << 10 << 7 << QStringLiteral("Troubleshooting (7/10) ");
}

void TestGrading::sectionLabel()
{
    QFETCH(int, section);
    QFETCH(int, items);
    QFETCH(int, correct);
    QFETCH(QString, label);
    const auto rows = ComputeSectionResults(makeExam(items, correct, section));
    // Row section - 1 holds section section, so labels read their figures by that index.
    QCOMPARE(SectionLabel(section, rows[section - 1]), label);
}

void TestGrading::roundHalfEven_data()
{
    QTest::addColumn<double>("value");
    QTest::addColumn<int>("rounded");
    QTest::newRow("0.5") << 0.5 << 0;
    QTest::newRow("1.5") << 1.5 << 2;
    QTest::newRow("2.5") << 2.5 << 2;
    QTest::newRow("62.5") << 62.5 << 62;
    QTest::newRow("187.5") << 187.5 << 188;
    QTest::newRow("849.51") << 849.51 << 850;
    QTest::newRow("849.49") << 849.49 << 849;
    QTest::newRow("0") << 0.0 << 0;
    QTest::newRow("1000") << 1000.0 << 1000;
}

void TestGrading::roundHalfEven()
{
    QFETCH(double, value);
    QFETCH(int, rounded);
    QCOMPARE(RoundHalfEven(value), rounded);
    // The value one step toward zero rounds down for exact halves: 62.5 becomes 62, 187.5 becomes
    // 187, 2.5 becomes 2 and 0.5 becomes 0. Other values keep the same rounding, and zero stays 0
    // because nextafter of 0 toward 0 is 0.
    QCOMPARE(RoundHalfEven(std::nextafter(static_cast<long double>(value), 0.0L)),
        value == 0 ? 0 : (value - std::floor(value) == 0.5 ? int(std::floor(value)) : rounded));
}

QTEST_MAIN(TestGrading)
#include "tst_grading.moc"
