#pragma once
// A small exam for the tests of the score window and its report: a current exam set written with
// a number of items per section, started in mode 1 on item 1, and some of them answered right.

#include "app/Forms.h"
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
    Table* ces = t->dtCurrentSet;
    ces->setExclusive(true);
    ces->open();
    ces->emptyTable();
    QList<bool> right;
    int n = 0;
    for (int section = 1; section <= 6; ++section) {
        for (int k = 0; k < items[section - 1]; ++k) {
            ++n;
            ces->append();
            ces->setValue(QStringLiteral("Q_TEXT"), QStringLiteral("Question %1").arg(n));
            ces->setValue(QStringLiteral("Q_SECT"), section);
            ces->setValue(QStringLiteral("Q_TYPE"), false);
            ces->setValue(QStringLiteral("Q1"), QStringLiteral("right"));
            ces->setValue(QStringLiteral("Q2"), QStringLiteral("wrong"));
            ces->setValue(QStringLiteral("A1"), true);
            ces->setValue(QStringLiteral("Q_EXPL"), QStringLiteral("Explanation %1").arg(n));
            ces->setValue(QStringLiteral("Q_OR_NUMBER"), 100 + n);
            ces->post();
            right << (k < correct[section - 1]);
        }
    }
    t->ExamineeName = name;
    t->ExamTitle = title;
    t->ItemCount = n;
    t->FirstItemNo = 1;
    t->InitItemStates();
    for (int i = 0; i < n; ++i)
        itemStates()[i].Correct = right[i] ? 1 : 0;
    t->SessionMode = ExamRunning;
    t->ExamControls();
    t->GradeButton->setText(QStringLiteral("Grade Now"));
    ces->first();
}

} // namespace ScoreExam
