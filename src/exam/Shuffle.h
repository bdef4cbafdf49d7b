#pragma once

#include <QList>
#include <QTime>
#include <QtGlobal>

// The random numbers behind the question order: a 32-bit linear congruential generator.
//
// The sequence is fixed for a given seed, so that an exam's order can be reproduced from the
// time of day at which it was started:
//   seed := seed * 134775813 + 1 (mod 2^32)
//   RandomIndex(n) := upper 32 bits of the 64-bit product seed * n (both unsigned)
class RandomSource {
public:
    explicit RandomSource(quint32 seed = 0)
        : m_seed(seed)
    {
    }

    quint32 seed() const { return m_seed; }
    void setSeed(quint32 seed) { m_seed = seed; }

    // Advances the generator and returns a whole number in 0 .. n - 1 (0 when n is 0).
    quint32 RandomIndex(quint32 n)
    {
        m_seed = m_seed * 134775813u + 1u;
        return quint32((quint64(m_seed) * quint64(n)) >> 32);
    }

    // Seeds from a time of day: see seedFromTimeOfDay().
    void reseed(const QTime& utcTimeOfDay);
    // Seeds from the current time of day in UTC, as every exam assembly does first.
    void reseedFromClock();

private:
    quint32 m_seed;
};

// ((hours * 60 + minutes) * 60 + seconds) * 1000 + milliseconds; an invalid time gives 0.
quint32 seedFromTimeOfDay(const QTime& utcTimeOfDay);

// The current time of day in Coordinated Universal Time.
QTime currentUtcTimeOfDay();

// The shuffle by rejection, as a plain reference: B starts as K zeros; for each j, draw
// r := RandomIndex(A.size()) and v := A[r] until v equals none of the K entries of B (the
// entries not yet filled still hold 0), then B[j] := v. Every draw scans B, so it is slow for
// long lists; shuffle() gives the same result quickly. Throws AppError when K is negative or
// larger than the number of distinct non-zero values in A (the draws would never finish).
QList<qint64> shuffleLiteral(const QList<qint64>& A, int K, RandomSource& random);

// The shuffle by rejection with the same draws and the same acceptance rule as
// shuffleLiteral(), so that its result is identical for every seed and every A (duplicates,
// zeros and negative values included); the "already taken" test is a table lookup instead of a
// scan of B. The generator ends in the same state too. Same refusal as shuffleLiteral().
QList<qint64> shuffle(const QList<qint64>& A, int K, RandomSource& random);
