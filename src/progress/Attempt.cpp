/*
 * Builds the Attempt kept in the progress history from grading's per-item states and totals, and
 * formats choice sets and durations. Negative seconds are stored as 0.
 */
#include "Attempt.h"

#include "grading/Grading.h"

Attempt makeAttempt(const ItemStates& states, const std::vector<qint64>& orNumbers,
    const TotalResult& total, const QString& examinee, const QString& examTitle,
    AttemptSource source, const QDateTime& takenAt, qint64 secondsUsed, qint64 secondsLimit)
{
    Attempt a;
    a.takenAt = takenAt;
    a.examinee = examinee;
    a.examTitle = examTitle;
    a.source = source;
    a.items = total.ItemCount;
    a.correct = total.CorrectCount;
    a.score = static_cast<double>(total.Score);
    a.shownScore = total.ShownScore;
    a.passed = total.Passed;
    a.secondsUsed = qMax<qint64>(0, secondsUsed);
    a.secondsLimit = qMax<qint64>(0, secondsLimit);
    a.answers.reserve(size_t(states.size()));
    for (qsizetype i = 0; i < states.size(); ++i) {
        const ItemState& s = states.at(i);
        AnsweredItem item;
        // Items past the end of orNumbers get 0.
        item.orNumber = size_t(i) < orNumbers.size() ? orNumbers[size_t(i)] : 0;
        item.section = s.Section;
        item.chosen = choiceBits(s.Chosen);
        // Only a Correct value of exactly 1 counts as correct.
        item.correct = s.Correct == 1; // as grading counts it
        item.marked = s.Marked;
        a.answers.push_back(item);
    }
    return a;
}

QString choiceLetters(quint8 chosen)
{
    QString out;
    for (int k = 0; k < 6; ++k) {
        // Bit k gives letter a + k, so bits 0b000101 give "ac".
        if (chosen & (1u << k))
            out += QChar(u'a' + k);
    }
    return out;
}

quint8 choiceBits(const std::array<bool, 6>& chosen)
{
    quint8 bits = 0;
    for (int k = 0; k < 6; ++k) {
        if (chosen[size_t(k)])
            bits |= quint8(1u << k);
    }
    return bits;
}

QString durationText(qint64 seconds)
{
    seconds = qMax<qint64>(0, seconds);
    // 3725 seconds gives "1:02:05"; minutes and seconds are padded to two digits, and hours are
    // not.
    return QStringLiteral("%1:%2:%3")
        .arg(seconds / 3600)
        .arg((seconds / 60) % 60, 2, 10, QLatin1Char('0'))
        .arg(seconds % 60, 2, 10, QLatin1Char('0'));
}
