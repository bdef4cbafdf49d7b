#pragma once

#include "exam/ExamState.h"

#include <QDateTime>
#include <QString>
#include <vector>

struct TotalResult;

// Where the questions of an attempt came from: Q_OR_NUMBER is a Q_ID of that table.
enum class AttemptSource : int { Bank = 0, UserSet = 1 };

// One answered item of a graded exam.
struct AnsweredItem {
    qint64 orNumber = 0; // Q_OR_NUMBER: the question's Q_ID in the bank or the user set
    qint32 section = 0;
    quint8 chosen = 0; // bit k set when choice a + k was chosen
    bool correct = false;
    bool marked = false;
};

// One graded exam as the progress history keeps it.
struct Attempt {
    qint64 id = 0; // given by the attempts table
    QDateTime takenAt; // when it was graded
    QString examinee;
    QString examTitle;
    AttemptSource source = AttemptSource::Bank;
    qint32 items = 0;
    qint32 correct = 0;
    double score = 0; // unrounded, as the score window's bar
    qint32 shownScore = 0;
    bool passed = false;
    qint64 secondsUsed = 0;
    qint64 secondsLimit = 0;
    std::vector<AnsweredItem> answers; // in item order
};

// The attempt of a graded exam: its answer states, the Q_OR_NUMBER of each item (in record order,
// missing ones read 0) and the result grading computed.
Attempt makeAttempt(const ItemStates& states, const std::vector<qint64>& orNumbers,
    const TotalResult& total, const QString& examinee, const QString& examTitle,
    AttemptSource source, const QDateTime& takenAt, qint64 secondsUsed, qint64 secondsLimit);

// "ac" for choices a and c; empty when nothing was chosen.
QString choiceLetters(quint8 chosen);
quint8 choiceBits(const std::array<bool, 6>& chosen);

// "H:MM:SS", hours going on past 23.
QString durationText(qint64 seconds);
