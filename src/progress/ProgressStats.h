#pragma once

#include "progress/Attempt.h"

#include <QList>
#include <QString>
#include <array>
#include <vector>

// Correct answers of one section, summed over some attempts.
struct SectionShare {
    qint64 items = 0;
    qint64 correct = 0;
    bool hasItems() const { return items > 0; }
    // correct / items * 100 as a real; 0 without items.
    double percent() const;
    // The same as a whole number, rounded as the score window rounds (halves to even).
    int wholePercent() const;
};

// What the progress window shows, worked out from the kept attempts.
struct ProgressSummary {
    // Indexes into the attempts, oldest first (by date, then by the order they were kept).
    std::vector<int> chronological;
    // Per attempt, oldest first: the unrounded score.
    QList<double> scores;
    // Per section 1..6 (index 0 for section 1), per attempt oldest first: the share of correct
    // answers in percent; NaN where the attempt had no item of that section.
    std::array<QList<double>, 6> sectionPercents;
    // Per section over all attempts.
    std::array<SectionShare, 6> overall {};
    // The sections that have answers, weakest first (lowest share; on equal shares the lower
    // section number first).
    QList<int> ranking;
};

ProgressSummary summarize(const std::vector<Attempt>& attempts);

// The attempts' indexes, newest first.
std::vector<int> newestFirst(const ProgressSummary& summary);

// Share of correct answers below which a section counts as weak: the passing share, 850 of 1000.
constexpr int WeakSharePercent = 85;

// The weakest sections (at most three) below the passing share, weakest first; when none is
// below it, the weakest one alone.
QList<int> weakestSections(const ProgressSummary& summary);

// The weakest sections in words, for the progress window and its printed page.
QString weakestSectionsText(const ProgressSummary& summary);

// "Planning: 62 % (45 of 72)" or "Planning: no answers yet".
QString sectionShareText(int section, const SectionShare& share);

// "12 attempts, 7 passed. Latest score: 880 (Pass). Best score: 912." or "No exam has been
// graded yet."
QString historySummaryText(const std::vector<Attempt>& attempts, const ProgressSummary& summary);
