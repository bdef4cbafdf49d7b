/*
 * Checks ExamClock through Qt Test: its static timeText and secondsToDays conversions, a stopwatch
 * that reads elapsed time from a swappable wall clock, and a tick signal sent only while the clock
 * is enabled. Most cases attach a TestWallClock, move it by hand and call fireTick in place of the
 * timer, so only the last case waits on the event loop. Times travel as fractions of a day:
 * seconds are divided by 86400 and minutes by 1440.
 */
#include "TestSupport.h"
#include "exam/ExamClock.h"

#include <QSignalSpy>
#include <QTest>
#include <QTimeZone>

// The exam clock: ticks, the stopwatch read from a movable clock, and the time texts.
class TestExamClock : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase() { TestSupport::initTestEnvironment(); }
    void timeText_data();
    void timeText();
    void minuteLimitsCompareExactly();
    void oneMinuteCountdown();
    void lateTickJumpsPastLimit();
    void wholeSecondsOnly();
    void elapsed_data();
    void elapsed();
    void resetStartsFromZero();
    void wallClockChangeResets();
    void ticksOnlyWhileEnabled();
    void realTimerTicksAboutOnceASecond();
};

void TestExamClock::timeText_data()
{
    // Each row pairs a duration in days with the expected h:mm:ss text; hours have no leading zero
    // and are not wrapped at 24, so 25.5 hours reads 25:30:00.
    QTest::addColumn<double>("days");
    QTest::addColumn<QString>("text");

    QTest::newRow("90 minutes") << 90.0 / 1440 << QStringLiteral("1:30:00");
    QTest::newRow("zero") << 0.0 << QStringLiteral("0:00:00");
    QTest::newRow("one minute") << 1.0 / 1440 << QStringLiteral("0:01:00");
    QTest::newRow("one minute less one second")
        << 1.0 / 1440 - 1.0 / 86400 << QStringLiteral("0:00:59");
    QTest::newRow("600 minutes") << 600.0 / 1440 << QStringLiteral("10:00:00");
    QTest::newRow("1:16:35") << (3600 + 16 * 60 + 35) / 86400.0 << QStringLiteral("1:16:35");
    // Negative durations show their magnitude, so a countdown that has gone past its limit shows
    // how far past it is, with no minus sign.
    QTest::newRow("negative") << -90.0 / 1440 << QStringLiteral("1:30:00");
    QTest::newRow("negative two seconds") << -2.0 / 86400 << QStringLiteral("0:00:02");
    // Fractions of a second are cut off, not rounded: 59.75 s gives 0:00:59, and even 0.9994 s
    // gives 0:00:00.
    QTest::newRow("fraction dropped") << 59.75 / 86400 << QStringLiteral("0:00:59");
    QTest::newRow("fraction just below a second") << 0.9994 / 86400 << QStringLiteral("0:00:00");
    QTest::newRow("over a day") << 25.5 / 24 << QStringLiteral("25:30:00");
    // NaN must read as zero.
    QTest::newRow("not a number") << qQNaN() << QStringLiteral("0:00:00");
}

void TestExamClock::timeText()
{
    QFETCH(double, days);
    QFETCH(QString, text);
    QCOMPARE(ExamClock::timeText(days), text);
}

void TestExamClock::minuteLimitsCompareExactly()
{
    // The time-out test compares seconds / 86400 against minutes / 1440: at every allowed limit the
    // time-out must come exactly on the tick at which the full minutes have passed.
    for (int minutes = 1; minutes <= 600; ++minutes) {
        const double limit = minutes / 1440.0;
        // For minutes = 1, 60 s must reach 1/1440 while 59 s stays below it, so rounding in the
        // two divisions can never move the time-out one tick early or late.
        QVERIFY(ExamClock::secondsToDays(60 * minutes) >= limit);
        QVERIFY(ExamClock::secondsToDays(60 * minutes - 1) < limit);
        QCOMPARE(ExamClock::timeText(limit),
            ExamClock::timeText(ExamClock::secondsToDays(60 * minutes)));
        // One second before the limit, the remaining time must read exactly one second and not
        // drop to 0:00:00 through a rounding shortfall.
        QCOMPARE(ExamClock::timeText(limit - ExamClock::secondsToDays(60 * minutes - 1)),
            QStringLiteral("0:00:01"));
    }
}

void TestExamClock::oneMinuteCountdown()
{
    TestWallClock wall;
    ExamClock clock;
    clock.setWallClock(&wall);
    QSignalSpy ticks(&clock, &ExamClock::tick);
    const double limit = 1.0 / 1440;

    // What the test window does on each tick: elapsed whole seconds, remaining time, time-out.
    QStringList labels { ExamClock::timeText(limit) };
    int timeoutAt = -1;
    clock.setEnabled(true);
    clock.reset();
    // The enabled() check ends the loop once the time-out has disabled the clock, so with the
    // time-out on second 60 the 61st pass never runs.
    for (int second = 1; second <= 61 && clock.enabled(); ++second) {
        wall.advanceMSecs(1000);
        QVERIFY(clock.fireTick());
        const double elapsed = clock.elapsedDays();
        labels << ExamClock::timeText(limit - elapsed);
        if (elapsed >= limit) {
            timeoutAt = second;
            // Resetting and disabling at the time-out is what the test window does; after it,
            // fireTick must return false and the stopwatch must read 0.
            clock.reset();
            clock.setEnabled(false);
        }
    }
    QCOMPARE(timeoutAt, 60);
    QCOMPARE(ticks.count(), 60);
    QCOMPARE(labels.size(), 61);
    QCOMPARE(labels.first(), QStringLiteral("0:01:00"));
    QCOMPARE(labels.at(1), QStringLiteral("0:00:59"));
    QCOMPARE(labels.at(30), QStringLiteral("0:00:30"));
    QCOMPARE(labels.at(59), QStringLiteral("0:00:01"));
    QCOMPARE(labels.last(), QStringLiteral("0:00:00"));
    QVERIFY(!clock.fireTick());
    QCOMPARE(clock.elapsedSeconds(), 0);
}

void TestExamClock::lateTickJumpsPastLimit()
{
    TestWallClock wall;
    ExamClock clock;
    clock.setWallClock(&wall);
    const double limit = 1.0 / 1440;
    // No ticks are fired here: the elapsed time comes straight from the wall clock, so a second
    // skipped between ticks still counts.
    wall.advanceSeconds(59);
    QVERIFY(clock.elapsedDays() < limit);
    wall.advanceSeconds(2); // a tick delivered late, past the limit
    QCOMPARE(clock.elapsedSeconds(), 61);
    QVERIFY(clock.elapsedDays() >= limit);
    // 61 s against a 60 s limit leaves -1 s, which timeText shows as 0:00:01.
    QCOMPARE(ExamClock::timeText(limit - clock.elapsedDays()), QStringLiteral("0:00:01"));
}

void TestExamClock::wholeSecondsOnly()
{
    TestWallClock wall;
    ExamClock clock;
    clock.setWallClock(&wall);
    // 999 ms is still zero whole seconds, and elapsedDays must follow the cut-off seconds, not the
    // milliseconds.
    wall.advanceMSecs(999);
    QCOMPARE(clock.elapsedSeconds(), 0);
    QCOMPARE(clock.elapsedDays(), 0.0);
    wall.advanceMSecs(1);
    QCOMPARE(clock.elapsedSeconds(), 1);
    // 999 + 1 + 1998 = 2998 ms, which is cut off to 2 whole seconds.
    wall.advanceMSecs(1998);
    QCOMPARE(clock.elapsedSeconds(), 2);
    QCOMPARE(clock.elapsedDays(), 2.0 / 86400);
}

void TestExamClock::elapsed_data()
{
    QTest::addColumn<QDateTime>("start");
    QTest::addColumn<QDateTime>("later");
    QTest::addColumn<qint64>("seconds");

    const QDate day(2024, 3, 14);
    QTest::newRow("within a day") << QDateTime(day, QTime(9, 0))
                                  << QDateTime(day, QTime(10, 30, 15)) << qint64(5415);
    QTest::newRow("across midnight") << QDateTime(day, QTime(23, 59, 30))
                                     << QDateTime(day.addDays(1), QTime(0, 0, 30)) << qint64(60);
    QTest::newRow("a long night") << QDateTime(day, QTime(22, 0))
                                  << QDateTime(day.addDays(1), QTime(8, 0)) << qint64(36000);
    // A wall clock set backwards gives a negative count; its text must still match that of the
    // magnitude.
    QTest::newRow("clock set back")
        << QDateTime(day, QTime(9, 0, 10)) << QDateTime(day, QTime(9, 0)) << qint64(-10);
    const QTimeZone berlin("Europe/Berlin");
    // This row is added only where the time-zone database knows the zone; across the
    // daylight-saving jump the count must follow real time, not the clock face.
    if (berlin.isValid()) {
        // The clock face jumps from 01:59:30 to 03:00:30; one minute has passed.
        QTest::newRow("daylight saving starts")
            << QDateTime(QDate(2024, 3, 31), QTime(1, 59, 30), berlin)
            << QDateTime(QDate(2024, 3, 31), QTime(3, 0, 30), berlin) << qint64(60);
    }
}

void TestExamClock::elapsed()
{
    QFETCH(QDateTime, start);
    QFETCH(QDateTime, later);
    QFETCH(qint64, seconds);
    TestWallClock wall(start);
    ExamClock clock;
    clock.setWallClock(&wall);
    wall.setNow(later);
    QCOMPARE(clock.elapsedSeconds(), seconds);
    // Texts are compared instead of doubles, so a negative elapsed value only has to show the same
    // as its magnitude.
    QCOMPARE(ExamClock::timeText(clock.elapsedDays()),
        ExamClock::timeText(static_cast<double>(std::abs(seconds)) / 86400));
}

void TestExamClock::resetStartsFromZero()
{
    TestWallClock wall;
    ExamClock clock;
    clock.setWallClock(&wall);
    wall.advanceSeconds(125);
    QCOMPARE(clock.elapsedSeconds(), 125);
    clock.reset();
    QCOMPARE(clock.elapsedSeconds(), 0);
    wall.advanceSeconds(3);
    QCOMPARE(clock.elapsedSeconds(), 3);
    // Stopping the ticks leaves the stopwatch running.
    clock.setEnabled(true);
    // Disabling only stops the ticks: the 3 s before plus the 4 s after give 7.
    clock.setEnabled(false);
    wall.advanceSeconds(4);
    QCOMPARE(clock.elapsedSeconds(), 7);
}

void TestExamClock::wallClockChangeResets()
{
    TestWallClock first;
    TestWallClock second(QDateTime(QDate(2030, 1, 1), QTime(12, 0)));
    ExamClock clock;
    clock.setWallClock(&first);
    first.advanceSeconds(10);
    // Switching wall clocks starts the stopwatch again at zero, although the first clock had moved
    // on 10 s.
    clock.setWallClock(&second);
    QCOMPARE(clock.elapsedSeconds(), 0);
    QCOMPARE(clock.wallClock(), &second);
    // A null wall clock falls back to SystemWallClock::instance(); the one-second tolerance allows
    // for real time passing during the check.
    clock.setWallClock(nullptr);
    QCOMPARE(clock.wallClock(), SystemWallClock::instance());
    QVERIFY(std::abs(clock.elapsedSeconds()) <= 1);
}

void TestExamClock::ticksOnlyWhileEnabled()
{
    ExamClock clock;
    QSignalSpy ticks(&clock, &ExamClock::tick);
    QVERIFY(!clock.enabled());
    QVERIFY(!clock.fireTick());
    QCOMPARE(ticks.count(), 0);
    clock.setEnabled(true);
    QVERIFY(clock.enabled());
    // A second setEnabled(true) must leave the clock enabled, not toggle it off.
    clock.setEnabled(true);
    QVERIFY(clock.enabled());
    QVERIFY(clock.fireTick());
    QCOMPARE(ticks.count(), 1);
    clock.setEnabled(false);
    QVERIFY(!clock.enabled());
    QVERIFY(!clock.fireTick());
    QCOMPARE(ticks.count(), 1);
}

void TestExamClock::realTimerTicksAboutOnceASecond()
{
    // The one check with the real timer behind it: an enabled clock ticks by itself, a disabled
    // one does not.
    ExamClock clock;
    QSignalSpy ticks(&clock, &ExamClock::tick);
    clock.setEnabled(true);
    // Allows up to three seconds for the first real tick; exactly one must have come.
    QVERIFY(ticks.wait(3000));
    QCOMPARE(ticks.count(), 1);
    clock.setEnabled(false);
    // Waits 1.3 s after disabling, long enough that a timer still running once a second would add
    // a tick to the count.
    QTest::qWait(1300);
    QCOMPARE(ticks.count(), 1);
}

QTEST_MAIN(TestExamClock)
#include "tst_examclock.moc"
