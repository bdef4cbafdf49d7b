#pragma once

#include "exam/ExamState.h"

#include <QString>
#include <array>
#include <cstdint>
#include <limits>

// Scores depend on the exact rounding of the 80-bit extended format (64-bit significand): 1000/60
// times 51 must land one unit in the last place below 850, and 1000/112 times 21 just below 187.5.
// Any other long double format would grade some exams differently, so refuse to build instead.
static_assert(std::numeric_limits<long double>::digits == 64,
    "Korvane grading needs long double to be the x87 80-bit extended format with a 64-bit "
    "significand (x86/x86-64 with GCC or Clang, without -mlong-double-64/-128); this compiler's "
    "long double differs and some scores would come out differently.");
static_assert(
    std::numeric_limits<long double>::radix == 2 && std::numeric_limits<long double>::is_iec559,
    "Korvane grading needs a binary IEEE-style long double.");

constexpr std::int32_t ScoreScale = 1000; // the full score
constexpr std::int32_t PassingScore = 850; // the pass threshold, compared as 850.0
constexpr std::int32_t PercentScale = 100; // section results are whole percentages

// Result of a whole exam: the unrounded score, the score as shown and the grade.
struct TotalResult {
    std::int32_t ItemCount = 0;
    std::int32_t CorrectCount = 0;
    long double Score = 0; // 1000 / ItemCount * CorrectCount in extended precision
    std::int32_t ShownScore = 0; // Score rounded to nearest, halves to even
    bool Passed = false; // Score >= 850 on the unrounded value
};

// Result of one exam section.
struct SectionResult {
    std::int32_t SectionItems = 0;
    std::int32_t SectionCorrect = 0;
    std::int32_t Percent = 0; // 0..100
};

// Grades the answer states. An exam without items has no score to divide out: it gets Score 0,
// ShownScore 0 and fails, so that grading it shows a plain zero result rather than a fault.
TotalResult ComputeTotalScore(const ItemStates& states);

// The six section rows, index 0 for section 1. Items whose Section lies outside 1..6 count in the
// total score only.
std::array<SectionResult, 6> ComputeSectionResults(const ItemStates& states);

// "Passing Score: 850   Your Score: 967   Grade: Pass"
QString ScoreLine(const TotalResult& result);

// "<name>,  Korvane 4.0,  <exam title>"
QString ResultTitle(const QString& examineeName, const QString& examTitle);

// "<section name> (<correct>/<items>) " for section 1..6.
QString SectionLabel(int section, const SectionResult& result);

// Rounds to the nearest integer with halves going to the even neighbour, whatever the
// floating-point environment's rounding mode is.
std::int32_t RoundHalfEven(long double value);
