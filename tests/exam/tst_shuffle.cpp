/*
 * Tests RandomSource, a 32-bit linear congruential generator that draws indexes below n, together
 * with its seed taken from milliseconds since midnight. It also tests the two shuffles that take k
 * distinct non-zero values from a list. Fixed cases compare against values worked out by hand. The
 * broader checks run shuffle and shuffleLiteral on the same seed and demand the same output and
 * the same final generator state, so both forms use the draws identically. makeList builds the
 * list shapes, and distinctNonZero gives the largest k a shuffle can accept.
 */
#include "TestSupport.h"
#include "exam/Shuffle.h"
#include "store/AppError.h"

#include <QRandomGenerator>
#include <QTest>
#include <algorithm>

// The question order: the generator, its seed from the time of day, and the rejection shuffle
// in its plain and its fast form.
class TestShuffle : public QObject {
    Q_OBJECT

private:
    // List shapes that test ordering, huge gaps between values, repeats, zeros and negative
    // numbers.
    enum class Kind { Sequential, Reversed, Sparse, Duplicates, WithZeros, Negative };

    // Only the Sparse and Duplicates shapes use g, so the others depend on n alone. For example, n
    // 6 gives Reversed 6,5,4,3,2,1 and WithZeros 0,2,3,4,5,0, and n 4 gives Negative 7,-2,21,-4.
    static QList<qint64> makeList(Kind kind, int n, QRandomGenerator& g)
    {
        QList<qint64> a;
        a.reserve(n);
        for (int i = 0; i < n; ++i) {
            switch (kind) {
            case Kind::Sequential:
                a.append(i + 1);
                break;
            case Kind::Reversed:
                a.append(n - i);
                break;
            case Kind::Sparse: // far too spread out for a table indexed by value
                a.append(qint64(i + 1) * 1'000'003'359LL + g.bounded(1000));
                break;
            case Kind::Duplicates:
                // Values come from 1 to n/2, so repeats are likely; max keeps the range at 1..1
                // when n is 1.
                a.append(1 + g.bounded(std::max(1, n / 2)));
                break;
            case Kind::WithZeros:
                a.append(i % 5 == 0 ? 0 : i + 1);
                break;
            case Kind::Negative:
                a.append(i % 2 ? -(i + 1) : (i + 1) * 7);
                break;
            }
        }
        return a;
    }

    // Works on its own copy: it sorts, drops repeats, then subtracts one if zero is present, since
    // after unique zero occurs at most once. For example, {7,7,0,3,9} becomes {0,3,7,9} and gives
    // 3.
    static int distinctNonZero(QList<qint64> a)
    {
        std::sort(a.begin(), a.end());
        a.erase(std::unique(a.begin(), a.end()), a.end());
        return int(a.size() - a.count(0));
    }

private Q_SLOTS:
    void initTestCase() { TestSupport::initTestEnvironment(); }

    // Reference values worked out by hand from the generator's definition.
    void randomIndexKnownValues_data()
    {
        QTest::addColumn<quint32>("seed");
        QTest::addColumn<quint32>("n");
        QTest::addColumn<QList<quint32>>("expected");
        // First entry: the state goes 0 to 1, and 1*100/2^32 is 0; the state then becomes
        // 134775814, and 134775814*100/2^32 is about 3.14, giving 3.
        QTest::newRow("seed 0, n 100") << 0u << 100u << QList<quint32> { 0, 3, 86, 20, 27, 67 };
        QTest::newRow("seed 12345, n 100")
            << 12345u << 100u << QList<quint32> { 38, 28, 7, 55, 63, 34 };
        QTest::newRow("seed 0, n 1000000")
            << 0u << 1000000u << QList<quint32> { 0, 31379, 861048, 202580, 272921, 671654 };
        QTest::newRow("seed 2^32-1, n 7")
            << 4294967295u << 7u << QList<quint32> { 6, 1, 3, 0, 6, 0 };
        QTest::newRow("last millisecond of the day, n 60")
            << 86399999u << 60u << QList<quint32> { 43, 59, 20, 13, 9, 5 };
    }
    void randomIndexKnownValues()
    {
        QFETCH(quint32, seed);
        QFETCH(quint32, n);
        QFETCH(QList<quint32>, expected);
        RandomSource random(seed);
        QList<quint32> drawn;
        for (int i = 0; i < expected.size(); ++i)
            drawn.append(random.RandomIndex(n));
        QCOMPARE(drawn, expected);
    }

    // The generator against the definition written out in 64-bit arithmetic, over long runs.
    void randomIndexFollowsDefinition_data()
    {
        QTest::addColumn<quint32>("seed");
        QTest::addColumn<quint32>("n");
        QTest::newRow("seed 0, n 1") << 0u << 1u;
        QTest::newRow("seed 0, n 0") << 0u << 0u;
        QTest::newRow("seed 12345, n 2000") << 12345u << 2000u;
        QTest::newRow("seed 86399999, n 2^32-1") << 86399999u << 4294967295u;
        QTest::newRow("seed 2^31, n 3") << 2147483648u << 3u;
    }
    // Each draw sets s to (s*134775813+1) mod 2^32 and returns floor(s*n/2^32), worked out here in
    // 64 bits so no product overflows. seed() must show the new state after every draw; n 0 always
    // gives 0, the only case where got < n cannot hold.
    void randomIndexFollowsDefinition()
    {
        QFETCH(quint32, seed);
        QFETCH(quint32, n);
        RandomSource random(seed);
        unsigned long long s = seed;
        for (int i = 0; i < 10000; ++i) {
            s = (s * 134775813ULL + 1ULL) % 4294967296ULL;
            const unsigned long long expected = (s * (unsigned long long)n) / 4294967296ULL;
            const quint32 got = random.RandomIndex(n);
            QCOMPARE(got, quint32(expected));
            QCOMPARE(random.seed(), quint32(s));
            QVERIFY(n == 0 ? got == 0 : got < n);
        }
    }

    void seedFromTimeOfDay_data()
    {
        QTest::addColumn<QTime>("time");
        QTest::addColumn<quint32>("seed");
        QTest::newRow("midnight") << QTime(0, 0, 0, 0) << 0u;
        QTest::newRow("one millisecond") << QTime(0, 0, 0, 1) << 1u;
        QTest::newRow("one second") << QTime(0, 0, 1, 0) << 1000u;
        QTest::newRow("one minute") << QTime(0, 1, 0, 0) << 60000u;
        QTest::newRow("one hour") << QTime(1, 0, 0, 0) << 3600000u;
        QTest::newRow("12:34:56.789") << QTime(12, 34, 56, 789) << 45296789u;
        QTest::newRow("23:59:59.999") << QTime(23, 59, 59, 999) << 86399999u;
        QTest::newRow("invalid") << QTime() << 0u;
    }
    // The seed is msecsSinceStartOfDay, so 12:34:56.789 gives 43200000+2040000+56000+789 =
    // 45296789 and an invalid time gives 0. reseed must replace the earlier seed 777 with this
    // value.
    void seedFromTimeOfDay()
    {
        QFETCH(QTime, time);
        QFETCH(quint32, seed);
        QCOMPARE(::seedFromTimeOfDay(time), seed);
        RandomSource random(777);
        random.reseed(time);
        QCOMPARE(random.seed(), seed);
    }

    // The clock seed must lie between two UTC readings taken around it; the range check is skipped
    // when midnight falls between them. currentUtcTimeOfDay must agree with a fresh UTC reading
    // within 2 s, or lie nearly a full day away when the two sit on either side of midnight.
    void reseedFromClockUsesUtcTimeOfDay()
    {
        RandomSource random(4242);
        const QTime before = QDateTime::currentDateTimeUtc().time();
        random.reseedFromClock();
        const QTime after = QDateTime::currentDateTimeUtc().time();
        const quint32 lo = ::seedFromTimeOfDay(before);
        const quint32 hi = ::seedFromTimeOfDay(after);
        if (lo <= hi) // not across midnight
            QVERIFY2(random.seed() >= lo && random.seed() <= hi,
                qPrintable(QStringLiteral("%1 not in %2..%3").arg(random.seed()).arg(lo).arg(hi)));
        const QTime now = currentUtcTimeOfDay();
        const int gap = qAbs(QDateTime::currentDateTimeUtc().time().msecsSinceStartOfDay()
            - now.msecsSinceStartOfDay());
        QVERIFY(gap < 2000 || gap > 86400000 - 2000);
    }

    // Orders worked out by hand from the definition of the shuffle.
    void knownOrders_data()
    {
        QTest::addColumn<quint32>("seed");
        QTest::addColumn<QList<qint64>>("a");
        QTest::addColumn<int>("k");
        QTest::addColumn<QList<qint64>>("expected");
        QTest::newRow("1..10, seed 0") << 0u << QList<qint64> { 1, 2, 3, 4, 5, 6, 7, 8, 9, 10 }
                                       << 10 << QList<qint64> { 1, 9, 3, 7, 4, 2, 5, 10, 8, 6 };
        QTest::newRow("1..10, seed 12345")
            << 12345u << QList<qint64> { 1, 2, 3, 4, 5, 6, 7, 8, 9, 10 } << 10
            << QList<qint64> { 4, 3, 1, 6, 7, 5, 10, 8, 9, 2 };
        QList<qint64> twenty;
        for (int i = 1; i <= 20; ++i)
            twenty.append(i);
        QTest::newRow("5 of 1..20, 12:34:56.789")
            << 45296789u << twenty << 5 << QList<qint64> { 10, 6, 8, 1, 14 };
        QTest::newRow("duplicates and a zero")
            << 12345u << QList<qint64> { 7, 7, 0, 3, 9 } << 3 << QList<qint64> { 7, 3, 9 };
    }
    // Both forms must give the hand-worked order and end in the same generator state. In the last
    // row, with k 3 from {7,7,0,3,9}, 7 is taken once and 0 never.
    void knownOrders()
    {
        QFETCH(quint32, seed);
        QFETCH(QList<qint64>, a);
        QFETCH(int, k);
        QFETCH(QList<qint64>, expected);
        RandomSource fast(seed);
        QCOMPARE(shuffle(a, k, fast), expected);
        RandomSource literal(seed);
        QCOMPARE(shuffleLiteral(a, k, literal), expected);
        QCOMPARE(fast.seed(), literal.seed());
    }

    // The fast shuffle against the plain one on chosen seeds and list shapes.
    void fastEqualsLiteral_data()
    {
        QTest::addColumn<quint32>("seed");
        QTest::addColumn<int>("kind");
        QTest::addColumn<int>("n");
        QTest::addColumn<int>("k"); // -1: all distinct non-zero values
        const quint32 seeds[] = { 0u, 1u, 12345u, 45296789u, 86399999u, 4294967295u };
        const struct {
            const char* name;
            Kind kind;
        } kinds[] = { { "sequential", Kind::Sequential }, { "reversed", Kind::Reversed },
            { "sparse", Kind::Sparse }, { "duplicates", Kind::Duplicates },
            { "zeros", Kind::WithZeros }, { "negative", Kind::Negative } };
        for (quint32 seed : seeds) {
            for (const auto& kind : kinds) {
                for (int n : { 1, 2, 3, 17, 250, 2000 }) {
                    QTest::addRow("seed %u, %s, N %d, all", seed, kind.name, n)
                        << seed << int(kind.kind) << n << -1;
                    QTest::addRow("seed %u, %s, N %d, some", seed, kind.name, n)
                        << seed << int(kind.kind) << n << (n + 2) / 3;
                }
            }
        }
    }
    void fastEqualsLiteral()
    {
        QFETCH(quint32, seed);
        QFETCH(int, kind);
        QFETCH(int, n);
        QFETCH(int, k);
        // A separate generator seeded from the row seed builds the list, so each row is repeatable
        // and leaves RandomSource's draws untouched.
        QRandomGenerator g(seed ^ 0x5eedu);
        const QList<qint64> a = makeList(Kind(kind), n, g);
        const int takeable = distinctNonZero(a);
        // Duplicates and WithZeros lists can hold fewer distinct non-zero values than asked, and
        // such a count would be refused, so k is lowered to what can be taken.
        if (k < 0 || k > takeable)
            k = takeable;
        RandomSource fast(seed);
        RandomSource literal(seed);
        const QList<qint64> b = shuffle(a, k, fast);
        QCOMPARE(b, shuffleLiteral(a, k, literal));
        QCOMPARE(fast.seed(), literal.seed());
        // B holds k distinct non-zero values of A.
        QCOMPARE(b.size(), k);
        QCOMPARE(distinctNonZero(b), k);
        for (qint64 v : b)
            QVERIFY(a.contains(v));
    }

    // Many random seeds, list lengths from 1 to 2000, all or part of the list.
    void fastEqualsLiteralOnRandomSeeds()
    {
        QRandomGenerator g(20240601u);
        for (int round = 0; round < 250; ++round) {
            const quint32 seed = g.generate();
            const int n = 1 + int(g.bounded(2000u));
            const Kind kind = round % 7 == 6 ? Kind::Sparse : Kind::Sequential;
            QList<qint64> a = makeList(kind, n, g);
            std::shuffle(a.begin(), a.end(), g);
            const int k = round % 2 ? n : 1 + int(g.bounded(quint32(n)));
            RandomSource fast(seed);
            RandomSource literal(seed);
            const QList<qint64> b = shuffle(a, k, fast);
            QVERIFY2(b == shuffleLiteral(a, k, literal),
                qPrintable(QStringLiteral("seed %1, N %2, K %3").arg(seed).arg(n).arg(k)));
            QCOMPARE(fast.seed(), literal.seed());
        }
    }

    // With 5000 values a full shuffle that returns the input order would point to no shuffling,
    // and sorting must then give back the exact input.
    void fullShuffleIsAPermutation()
    {
        QList<qint64> a;
        for (int i = 1; i <= 5000; ++i)
            a.append(i);
        RandomSource random(86399999u);
        QList<qint64> b = shuffle(a, int(a.size()), random);
        QVERIFY(b != a);
        std::sort(b.begin(), b.end());
        QCOMPARE(b, a);
    }

    // Asking for nothing is allowed even on an empty list, and it must not draw: the seed stays
    // 99.
    void nothingWantedDrawsNothing()
    {
        RandomSource random(99);
        QVERIFY(shuffle({ 1, 2, 3 }, 0, random).isEmpty());
        QVERIFY(shuffle({}, 0, random).isEmpty());
        QVERIFY(shuffleLiteral({ 1, 2, 3 }, 0, random).isEmpty());
        QCOMPARE(random.seed(), 99u);
    }

    // Asking for more distinct values than the list holds would draw for ever: it is refused
    // before any draw.
    void refusesImpossibleCounts_data()
    {
        QTest::addColumn<QList<qint64>>("a");
        QTest::addColumn<int>("k");
        QTest::newRow("empty list") << QList<qint64> {} << 1;
        QTest::newRow("one more than the list") << QList<qint64> { 1, 2, 3 } << 4;
        QTest::newRow("duplicates") << QList<qint64> { 5, 5, 7 } << 3;
        QTest::newRow("zero never taken") << QList<qint64> { 0, 3 } << 2;
        QTest::newRow("only zeros") << QList<qint64> { 0, 0 } << 1;
        QTest::newRow("negative count") << QList<qint64> { 1, 2 } << -1;
        QTest::newRow("sparse") << QList<qint64> { 1, 1LL << 50, 1LL << 50 } << 3;
        QTest::newRow("whole 64-bit range") << QList<qint64> { std::numeric_limits<qint64>::min(),
            0, std::numeric_limits<qint64>::max() }
                                            << 3;
    }
    // Each row asks for more than distinctNonZero allows, or for a negative count; for example,
    // {min, 0, max} offers only 2. Both forms share one generator, and the unchanged seed 7 shows
    // that neither drew before refusing.
    void refusesImpossibleCounts()
    {
        QFETCH(QList<qint64>, a);
        QFETCH(int, k);
        RandomSource random(7);
        QVERIFY_THROWS_EXCEPTION(AppError, shuffle(a, k, random));
        QVERIFY_THROWS_EXCEPTION(AppError, shuffleLiteral(a, k, random));
        QCOMPARE(random.seed(), 7u);
    }

    // The values at both ends of the 64-bit range are still shuffled alike by both forms; k 4
    // takes exactly the four non-zero values, so 0 never appears.
    void extremeValuesStillShuffle()
    {
        const QList<qint64> a { std::numeric_limits<qint64>::min(), 0,
            std::numeric_limits<qint64>::max(), -1, 1 };
        for (quint32 seed : { 0u, 3u, 12345u }) {
            RandomSource fast(seed);
            RandomSource literal(seed);
            const QList<qint64> b = shuffle(a, 4, fast);
            QCOMPARE(b, shuffleLiteral(a, 4, literal));
            QVERIFY(!b.contains(0));
        }
    }
};

QTEST_MAIN(TestShuffle)
#include "tst_shuffle.moc"
