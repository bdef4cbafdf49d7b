#pragma once

#include "exam/Shuffle.h"
#include "progress/Attempt.h"

#include <QList>
#include <vector>

class Table;

// A question of the bank that exams are drawn from.
struct BankQuestion {
    qint64 qid = 0;
    qint32 section = 0;
};

// The questions of an exam of one's weak areas, in the order they are offered: first the bank
// questions answered wrongly or marked the last time they were met, then, to top them up, the
// other questions section by section from the lowest share of correct answers up. Sections
// without answers yet come after those with answers, then questions of no known section.
struct WeakAreaPlan {
    QList<qint64> priority; // Q_IDs in ascending order
    QList<QList<qint64>> topUp; // one group per section in offering order, Q_IDs ascending
    QList<qint32> topUpSections; // the section of each group (0 for no known section)

    int available() const;
    // What the start dialog offers first: every priority question, or the weakest section's
    // group when there is none.
    int suggested() const;
};

// The plan from the kept attempts (of any order) and the questions exams are drawn from. Only
// attempts at bank questions tell which questions were missed; the sections are ranked by the
// shares of correct answers of all attempts, as the progress window shows them.
WeakAreaPlan planWeakAreas(
    const std::vector<Attempt>& attempts, const std::vector<BankQuestion>& pool);

// `count` Q_IDs of the plan, taking its groups in order; from the group where the count runs out
// the rest is drawn at random with the exam generator (the shuffle by rejection). Refused
// (AppError) when count is below 1 or above available().
QList<qint64> pickWeakAreas(const WeakAreaPlan& plan, int count, RandomSource& random);

// The visible records of an open bank with their sections, in Q_ID order. Moves the bank.
std::vector<BankQuestion> readBankQuestions(Table& bank);
