/*
 * Turns the kept attempts into the figures and sentences of the progress window. summarize orders
 * the attempts by date, collects each attempt's score and per-section share, sums each section
 * over all attempts and ranks the sections weakest first. The other functions only read a
 * ProgressSummary together with the same attempts vector it was made from, since chronological
 * holds indexes into that vector. weakestSections and weakestSectionsText apply the same
 * WeakSharePercent cut, so the list and its wording agree.
 */
#include "ProgressStats.h"

#include "grading/Grading.h"
#include "store/SectionNames.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <numeric>

namespace {

// Marks an attempt without items of a section, so every section series keeps one entry per
// attempt.
constexpr double NoValue = std::numeric_limits<double>::quiet_NaN();

// a's share is below b's, compared exactly.
bool lowerShare(const SectionShare& a, const SectionShare& b)
{
    // Cross-multiplying compares without division or rounding: 2 of 3 against 3 of 4 compares
    // 2*4=8 with 3*3=9, so 2 of 3 is lower; both sides have items in the ranking, so the
    // comparison keeps its direction.
    return a.correct * b.items < b.correct * a.items;
}

} // namespace

double SectionShare::percent() const
{
    return items > 0 ? double(correct) / double(items) * 100.0 : 0.0;
}

int SectionShare::wholePercent() const
{
    // No items or no correct answer gives 0 without going through the rounding.
    if (items <= 0 || correct <= 0)
        return 0;
    // Halves are rounded to even by RoundHalfEven, as the header says the score window rounds.
    const long double share = static_cast<long double>(correct) / items;
    return RoundHalfEven(share * PercentScale);
}

ProgressSummary summarize(const std::vector<Attempt>& attempts)
{
    ProgressSummary s;
    s.chronological.resize(attempts.size());
    std::iota(s.chronological.begin(), s.chronological.end(), 0);
    // Ties on takenAt fall back to id, so attempts kept at the same moment still get a fixed
    // order.
    std::stable_sort(s.chronological.begin(), s.chronological.end(), [&](int a, int b) {
        const Attempt& x = attempts[size_t(a)];
        const Attempt& y = attempts[size_t(b)];
        if (x.takenAt != y.takenAt)
            return x.takenAt < y.takenAt;
        return x.id < y.id;
    });

    const qsizetype n = qsizetype(attempts.size());
    s.scores.reserve(n);
    for (QList<double>& series : s.sectionPercents)
        series.reserve(n);
    // Scores and section series are appended in this order, so they line up with the chart
    // categories, oldest first.
    for (int index : s.chronological) {
        const Attempt& a = attempts[size_t(index)];
        s.scores << a.score;
        std::array<SectionShare, 6> here {};
        for (const AnsweredItem& item : a.answers) {
            // Items outside sections 1 to 6 count neither in the attempt nor in the overall sums.
            if (item.section < 1 || item.section > 6)
                continue;
            SectionShare& share = here[size_t(item.section - 1)];
            ++share.items;
            if (item.correct)
                ++share.correct;
        }
        for (int k = 0; k < 6; ++k) {
            const SectionShare& share = here[size_t(k)];
            s.sectionPercents[size_t(k)] << (share.hasItems() ? share.percent() : NoValue);
            // Overall sums raw counts, so it weighs by items rather than averaging percents: 1 of
            // 2 and 9 of 10 give 10 of 12, about 83 %, not 70 %.
            s.overall[size_t(k)].items += share.items;
            s.overall[size_t(k)].correct += share.correct;
        }
    }

    for (int section = 1; section <= 6; ++section) {
        // Starting in section order lets the stable sort keep the lower section number first on
        // equal shares.
        if (s.overall[size_t(section - 1)].hasItems())
            s.ranking << section;
    }
    std::stable_sort(s.ranking.begin(), s.ranking.end(), [&](int a, int b) {
        return lowerShare(s.overall[size_t(a - 1)], s.overall[size_t(b - 1)]);
    });
    return s;
}

std::vector<int> newestFirst(const ProgressSummary& summary)
{
    return { summary.chronological.rbegin(), summary.chronological.rend() };
}

QList<int> weakestSections(const ProgressSummary& summary)
{
    QList<int> out;
    for (int section : summary.ranking) {
        const SectionShare& share = summary.overall[size_t(section - 1)];
        // 17 of 20 gives 1700 >= 85*20, so it is not weak; as the ranking rises, no later section
        // can be weaker than the one that stops the loop.
        if (share.correct * 100 >= qint64(WeakSharePercent) * share.items || out.size() == 3)
            break;
        out << section;
    }
    // When even the weakest section reaches the cut, it is named alone.
    if (out.isEmpty() && !summary.ranking.isEmpty())
        out << summary.ranking.first();
    return out;
}

QString weakestSectionsText(const ProgressSummary& summary)
{
    if (summary.chronological.empty())
        return QStringLiteral("No exam has been graded yet.");
    if (summary.ranking.isEmpty())
        return QStringLiteral("No answer of these exams belongs to an exam section.");
    const QList<int> weak = weakestSections(summary);
    auto named = [&](int section) {
        return QStringLiteral("%1 (%2 %)")
            .arg(SectionNames::name(section))
            .arg(summary.overall[size_t(section - 1)].wholePercent());
    };
    const SectionShare& first = summary.overall[size_t(weak.first() - 1)];
    // The first entry is at or above the cut only when it came from the fallback, so every section
    // passes.
    if (first.correct * 100 >= qint64(WeakSharePercent) * first.items)
        return QStringLiteral("Every section is at %1 % or better. Your weakest section is %2.")
            .arg(WeakSharePercent)
            .arg(named(weak.first()));
    QStringList names;
    for (int section : weak)
        names << named(section);
    if (names.size() == 1)
        return QStringLiteral("Your weakest section is %1.").arg(names.first());
    // Commas between all but the last name, then "and": "A, B and C".
    const QString last = names.takeLast();
    return QStringLiteral("Your weakest sections are %1 and %2.")
        .arg(names.join(QStringLiteral(", ")), last);
}

QString sectionShareText(int section, const SectionShare& share)
{
    if (!share.hasItems())
        return QStringLiteral("%1: no answers yet").arg(SectionNames::name(section));
    return QStringLiteral("%1: %2 % (%3 of %4)")
        .arg(SectionNames::name(section))
        .arg(share.wholePercent())
        .arg(share.correct)
        .arg(share.items);
}

QString historySummaryText(const std::vector<Attempt>& attempts, const ProgressSummary& summary)
{
    if (summary.chronological.empty())
        return QStringLiteral("No exam has been graded yet.");
    int passed = 0;
    const Attempt* best = nullptr;
    // Counts passes over the whole vector; best is the first attempt with the highest score, as
    // the comparison is strict.
    for (const Attempt& a : attempts) {
        if (a.passed)
            ++passed;
        if (!best || a.score > best->score)
            best = &a;
    }
    // The latest by date and id, which need not be the last element of attempts.
    const Attempt& latest = attempts[size_t(summary.chronological.back())];
    const int n = int(attempts.size());
    return QStringLiteral("%1 %2, %3 passed. Latest score: %4 (%5). Best score: %6.")
        .arg(n)
        .arg(n == 1 ? QStringLiteral("attempt") : QStringLiteral("attempts"))
        .arg(passed)
        .arg(latest.shownScore)
        .arg(latest.passed ? QStringLiteral("Pass") : QStringLiteral("Fail"))
        .arg(best->shownScore);
}
