#pragma once
// A small exam for the tests of the score window and its report: a current exam set written with
// a number of items per section, started in mode 1 on item 1, and some of them answered right.

#include "app/Forms.h"
#include "ItemExam.h"
#include "exam/TestUnit.h"
#include "store/Table.h"

#include <QList>
#include <QPushButton>
#include <QString>

namespace ScoreExam {

using Counts = QList<int>; // one number per section 1..6

// Ends whatever exam the test window holds, writes items[s - 1] items of section s (the first
// correct[s - 1] of them answered right) and starts the exam in mode 1 on item 1.
inline void start(const Counts& items, const Counts& correct,
    const QString& name = QStringLiteral("Ann Example"),
    const QString& title = QStringLiteral("Practice Exam C"))
{
    TTestForm* t = forms().TestForm;
    if (t->SessionMode != NoExam)
        t->CloseCurrentExam();
    QList<ItemExam::Item> list;
    QList<bool> right;
    for (int section = 1; section <= 6; ++section) {
        for (int k = 0; k < items[section - 1]; ++k) {
            const int n = int(list.size()) + 1;
            ItemExam::Item item;
            item.question = QStringLiteral("Question %1").arg(n);
            item.choices = { QStringLiteral("right"), QStringLiteral("wrong"), QString(), QString(),
                             QString(), QString() };
            item.explanation = QStringLiteral("Explanation %1").arg(n);
            item.orNumber = 100 + n;
            item.section = section;
            list << item;
            right << (k < correct[section - 1]);
        }
    }
    ItemExam::start(t, list);
    const int n = int(list.size());
    t->ExamineeName = name;
    t->ExamTitle = title;
    for (int i = 0; i < n; ++i)
        itemStates()[i].Correct = right[i] ? 1 : 0;
    t->GradeButton->setText(QStringLiteral("Grade Now"));
}

} // namespace ScoreExam
