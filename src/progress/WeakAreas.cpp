/*
 * Builds the question order of a weak-areas exam and draws from it. planWeakAreas uses summarize
 * for the oldest-first walk and the section ranking: each pool question missed or marked at its
 * last bank meeting goes into priority, and the rest are grouped by section in ranking order.
 * pickWeakAreas takes those lists in order until the count runs out. readBankQuestions supplies
 * the pool from an open bank table.
 */
#include "WeakAreas.h"

#include "progress/ProgressStats.h"
#include "store/AppError.h"
#include "store/Table.h"

#include <QHash>
#include <algorithm>

namespace {

// How a question went the last time it was asked.
struct LastMeeting {
    bool missed = false; // wrong or marked
};

} // namespace

int WeakAreaPlan::available() const
{
    // Each pool question lands in exactly one list, so this is the pool size.
    qsizetype n = priority.size();
    for (const QList<qint64>& group : topUp)
        n += group.size();
    return int(n);
}

int WeakAreaPlan::suggested() const
{
    if (!priority.isEmpty())
        return int(priority.size());
    for (const QList<qint64>& group : topUp) {
        if (!group.isEmpty())
            return int(group.size());
    }
    return 0;
}

WeakAreaPlan planWeakAreas(
    const std::vector<Attempt>& attempts, const std::vector<BankQuestion>& pool)
{
    const ProgressSummary summary = summarize(attempts);

    // Walk the attempts from the oldest: each meeting of a question replaces the one before.
    QHash<qint64, LastMeeting> last;
    // Later attempts overwrite earlier entries, so only the last meeting counts: a question missed
    // once and then answered right leaves the priority list.
    for (int index : summary.chronological) {
        const Attempt& a = attempts[size_t(index)];
        if (a.source != AttemptSource::Bank)
            continue;
        for (const AnsweredItem& item : a.answers)
            last[item.orNumber] = LastMeeting { !item.correct || item.marked };
    }

    WeakAreaPlan plan;
    // Section order: ranked sections weakest first, then the others by number, then none.
    QList<qint32> order;
    for (int section : summary.ranking)
        order << section;
    for (int section = 1; section <= 6; ++section) {
        if (!order.contains(section))
            order << section;
    }
    // Group 0 collects questions with no known section and is always offered last.
    order << 0;
    QHash<qint32, QList<qint64>> bySection;
    for (const BankQuestion& q : pool) {
        const auto it = last.constFind(q.qid);
        // Questions never met, or answered right and unmarked last time, go to their section's
        // group instead.
        if (it != last.constEnd() && it->missed) {
            plan.priority << q.qid;
            continue;
        }
        const qint32 section = q.section >= 1 && q.section <= 6 ? q.section : 0;
        bySection[section] << q.qid;
    }
    std::sort(plan.priority.begin(), plan.priority.end());
    // Empty sections are skipped, so topUp and topUpSections stay index-aligned but can hold fewer
    // than seven groups.
    for (qint32 section : order) {
        QList<qint64> group = bySection.value(section);
        if (group.isEmpty())
            continue;
        std::sort(group.begin(), group.end());
        plan.topUp << group;
        plan.topUpSections << section;
    }
    return plan;
}

QList<qint64> pickWeakAreas(const WeakAreaPlan& plan, int count, RandomSource& random)
{
    if (count < 1 || count > plan.available())
        throw AppError(QStringLiteral("An exam of %1 questions cannot be drawn from %2 questions")
                           .arg(count)
                           .arg(plan.available()));
    QList<qint64> picked;
    picked.reserve(count);
    auto take = [&](const QList<qint64>& group) {
        // With count 10, 4 priority questions and a first group of 9: priority is taken whole, 6
        // of the 9 are drawn at random, and later groups find nothing wanted.
        const int wanted = count - int(picked.size());
        if (wanted <= 0 || group.isEmpty())
            return;
        if (wanted >= group.size())
            picked << group;
        else
            picked << shuffle(group, wanted, random);
    };
    take(plan.priority);
    for (const QList<qint64>& group : plan.topUp)
        take(group);
    return picked;
}

std::vector<BankQuestion> readBankQuestions(Table& bank)
{
    std::vector<BankQuestion> out;
    out.reserve(size_t(bank.recordCount()));
    const QString sect = QStringLiteral("Q_SECT");
    for (bank.first(); !bank.eof(); bank.next())
        out.push_back({ bank.bookmark(), qint32(bank.asInteger(sect)) });
    return out;
}
