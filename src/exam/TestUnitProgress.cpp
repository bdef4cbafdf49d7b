// The test window: keeping each graded exam in the progress history, and showing the history.
#include "exam/TestUnit.h"

#include "exam/ExamClock.h"
#include "grading/Grading.h"
#include "progress/AttemptsStore.h"
#include "progress/ProgressHistoryUnit.h"
#include "store/AppError.h"
#include "store/Table.h"
#include "toolkit/MessageBoxes.h"

#include <cmath>
#include <exception>

namespace {

// The Q_OR_NUMBER of every item in record order, read without the display following; the set is
// put back on the item it was on.
std::vector<qint64> readOrNumbers(Table& set, qsizetype itemCount)
{
    std::vector<qint64> numbers(size_t(itemCount), 0);
    if (!set.isOpen())
        return numbers;
    const QString field = QStringLiteral("Q_OR_NUMBER");
    set.disableControls();
    const Table::Bookmark shown = set.bookmark();
    std::exception_ptr failure;
    try {
        for (set.first(); !set.eof(); set.next()) {
            const int n = set.recNo();
            if (n >= 1 && size_t(n) <= numbers.size())
                numbers[size_t(n - 1)] = set.asInteger(field);
        }
        set.gotoBookmark(shown);
    } catch (...) {
        failure = std::current_exception();
    }
    set.enableControls();
    if (failure)
        std::rethrow_exception(failure);
    return numbers;
}

} // namespace

void TTestForm::KeepAttempt(const TotalResult& total)
{
    if (total.ItemCount == 0)
        return; // nothing was asked
    try {
        const QDateTime now = Timer1->wallClock()->now();
        const qint64 used
            = ExamStarted.isValid() ? ExamStarted.secsTo(now) : Timer1->elapsedSeconds();
        // Only the user exam is drawn from the user's own questions.
        const AttemptSource source = ExamTitle == QLatin1String("User Exam")
            ? AttemptSource::UserSet
            : AttemptSource::Bank;
        const Attempt attempt
            = makeAttempt(itemStates(), readOrNumbers(*dtCurrentSet, itemStates().size()), total,
                ExamineeName, ExamTitle, source, now, used, std::llround(TimeLimit * 86400.0));
        AttemptsStore().append(attempt);
    } catch (const AppError& e) {
        MessageBoxes::showError(
            QStringLiteral("This exam could not be added to your progress history: ") + e.text());
    }
}

void TTestForm::ProgressActExecute()
{
    ProgressHistoryForm::showHistory(this);
}
