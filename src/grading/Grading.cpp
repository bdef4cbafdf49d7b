#include "Grading.h"

#include "store/SectionNames.h"

#include <cfenv>
#include <cmath>

namespace {

// Keeps the rounding mode at round-to-nearest while grading runs and restores the caller's mode.
// The arithmetic below goes through volatile objects, so the compiler can neither fold it across
// the mode switch nor keep a wider intermediate than the 80-bit value it stores.
class NearestRounding {
public:
    NearestRounding()
        : m_saved(std::fegetround())
    {
        if (m_saved != FE_TONEAREST)
            std::fesetround(FE_TONEAREST);
    }
    ~NearestRounding()
    {
        if (m_saved != FE_TONEAREST)
            std::fesetround(m_saved);
    }
    NearestRounding(const NearestRounding&) = delete;
    NearestRounding& operator=(const NearestRounding&) = delete;

private:
    int m_saved;
};

bool isCorrect(const ItemState& state)
{
    return state.Correct == 1;
}

} // namespace

std::int32_t RoundHalfEven(long double value)
{
    // floorl and the subtraction are exact for every value grading produces, so the comparison
    // with one half sees the computed value and not a rounded copy of it.
    const long double lower = std::floor(value);
    const long double fraction = value - lower;
    long double rounded = lower;
    if (fraction > 0.5L)
        rounded = lower + 1;
    else if (fraction == 0.5L && std::fmod(lower, 2.0L) != 0)
        rounded = lower + 1;
    return static_cast<std::int32_t>(rounded);
}

TotalResult ComputeTotalScore(const ItemStates& states)
{
    TotalResult result;
    result.ItemCount = static_cast<std::int32_t>(states.size());
    for (const ItemState& state : states) {
        if (isCorrect(state))
            ++result.CorrectCount;
    }
    if (result.ItemCount == 0)
        return result; // nothing to grade: score 0, failed

    NearestRounding nearest;
    // First 1000 / items, rounded to extended precision, then times the correct count: this order
    // decides the results that lie on 850 or on a half.
    volatile long double quotient = static_cast<long double>(ScoreScale) / result.ItemCount;
    volatile long double score = quotient * result.CorrectCount;
    result.Score = score;
    result.Passed = result.Score >= static_cast<long double>(PassingScore);
    result.ShownScore = RoundHalfEven(result.Score);
    return result;
}

std::array<SectionResult, 6> ComputeSectionResults(const ItemStates& states)
{
    std::array<SectionResult, 6> rows {};
    for (const ItemState& state : states) {
        if (state.Section < 1 || state.Section > 6)
            continue; // no row for it; it still counts in the total score
        SectionResult& row = rows[state.Section - 1];
        ++row.SectionItems;
        if (isCorrect(state))
            ++row.SectionCorrect;
    }

    NearestRounding nearest;
    for (SectionResult& row : rows) {
        if (row.SectionItems == 0 || row.SectionCorrect == 0) {
            row.Percent = 0;
            continue;
        }
        // Division first, then times 100, both in extended precision (59 of 200 ends just below
        // 29.5 and shows 29).
        volatile long double share
            = static_cast<long double>(row.SectionCorrect) / row.SectionItems;
        volatile long double percent = share * PercentScale;
        row.Percent = RoundHalfEven(percent);
    }
    return rows;
}

QString ScoreLine(const TotalResult& result)
{
    return QStringLiteral("Passing Score: ") + QString::number(PassingScore)
        + QStringLiteral("   Your Score: ") + QString::number(result.ShownScore)
        + QStringLiteral("   Grade: ")
        + (result.Passed ? QStringLiteral("Pass") : QStringLiteral("Fail"));
}

QString ResultTitle(const QString& examineeName, const QString& examTitle)
{
    return examineeName + QStringLiteral(",  Korvane 4.0,  ") + examTitle;
}

QString SectionLabel(int section, const SectionResult& result)
{
    return SectionNames::name(section) + QStringLiteral(" (")
        + QString::number(result.SectionCorrect) + QLatin1Char('/')
        + QString::number(result.SectionItems) + QStringLiteral(") ");
}
