#include "Shuffle.h"

#include "store/AppError.h"

#include <QDateTime>
#include <algorithm>
#include <numeric>
#include <vector>

void RandomSource::reseed(const QTime& utcTimeOfDay)
{
    m_seed = seedFromTimeOfDay(utcTimeOfDay);
}

void RandomSource::reseedFromClock()
{
    reseed(currentUtcTimeOfDay());
}

quint32 seedFromTimeOfDay(const QTime& t)
{
    if (!t.isValid())
        return 0;
    return quint32(((t.hour() * 60 + t.minute()) * 60 + t.second()) * 1000 + t.msec());
}

QTime currentUtcTimeOfDay()
{
    return QDateTime::currentDateTimeUtc().time();
}

namespace {

// A draw is accepted only for a value that differs from every entry of B, and B always holds at
// least one unfilled 0 while a draw is made: so the values that can be taken are the distinct
// non-zero ones, and asking for more than that would draw forever.
int countTakeableValues(const QList<qint64>& A)
{
    std::vector<qint64> values(A.cbegin(), A.cend());
    std::sort(values.begin(), values.end());
    values.erase(std::unique(values.begin(), values.end()), values.end());
    return int(values.size()) - int(std::binary_search(values.begin(), values.end(), 0));
}

void checkCount(int K, int takeable, qsizetype N)
{
    if (K < 0 || K > takeable)
        throw AppError(
            QStringLiteral("Cannot choose %1 different questions out of %2.").arg(K).arg(N));
}

// Maps each position of A to a small number that is the same exactly for equal values, so that
// "value already taken" becomes one look-up in a flag table. Dense values (record numbers and
// ids are) index the table directly; others are numbered by sorting.
struct ValueSlots {
    std::vector<quint32> slotOf; // per position of A
    std::vector<char> taken; // per slot; 1 for the value 0 from the start
    int takeable = 0;
};

ValueSlots makeSlots(const QList<qint64>& A)
{
    ValueSlots s;
    const auto n = size_t(A.size());
    s.slotOf.resize(n);
    if (n == 0)
        return s;
    const auto [lo, hi] = std::minmax_element(A.cbegin(), A.cend());
    const qint64 minValue = *lo;
    // Unsigned difference: exact even when the values span the whole 64-bit range.
    const quint64 span = quint64(*hi) - quint64(minValue);
    if (span < 4 * quint64(n) + 1024) {
        s.taken.assign(size_t(span) + 1, 0);
        std::vector<char> seen(size_t(span) + 1, 0);
        for (size_t i = 0; i < n; ++i) {
            const auto slot = quint32(quint64(A[qsizetype(i)]) - quint64(minValue));
            s.slotOf[i] = slot;
            if (!seen[slot]) {
                seen[slot] = 1;
                if (A[qsizetype(i)] == 0)
                    s.taken[slot] = 1;
                else
                    ++s.takeable;
            }
        }
        return s;
    }
    std::vector<quint32> order(n);
    std::iota(order.begin(), order.end(), 0u);
    std::stable_sort(
        order.begin(), order.end(), [&A](quint32 a, quint32 b) { return A[a] < A[b]; });
    quint32 slot = 0;
    for (size_t k = 0; k < n; ++k) {
        if (k > 0 && A[order[k]] != A[order[k - 1]])
            ++slot;
        s.slotOf[order[k]] = slot;
    }
    s.taken.assign(size_t(slot) + 1, 0);
    for (size_t k = 0; k < n; ++k) {
        if (k > 0 && A[order[k]] == A[order[k - 1]])
            continue;
        if (A[order[k]] == 0)
            s.taken[s.slotOf[order[k]]] = 1;
        else
            ++s.takeable;
    }
    return s;
}

} // namespace

QList<qint64> shuffleLiteral(const QList<qint64>& A, int K, RandomSource& random)
{
    checkCount(K, countTakeableValues(A), A.size());
    const auto N = quint32(A.size());
    QList<qint64> B(K, 0);
    for (int j = 0; j < K; ++j) {
        qint64 v;
        do {
            v = A[qsizetype(random.RandomIndex(N))];
        } while (std::find(B.cbegin(), B.cend(), v) != B.cend());
        B[j] = v;
    }
    return B;
}

QList<qint64> shuffle(const QList<qint64>& A, int K, RandomSource& random)
{
    ValueSlots s = makeSlots(A);
    checkCount(K, s.takeable, A.size());
    const auto N = quint32(A.size());
    QList<qint64> B(K, 0);
    for (int j = 0; j < K; ++j) {
        quint32 r;
        do {
            r = random.RandomIndex(N);
        } while (s.taken[s.slotOf[r]]);
        s.taken[s.slotOf[r]] = 1;
        B[j] = A[qsizetype(r)];
    }
    return B;
}
