#pragma once

#include <QDateTime>
#include <QObject>
#include <QTimer>

// Source of the current local date and time for the exam clock's stopwatch.
class WallClock {
public:
    virtual ~WallClock() = default;
    virtual QDateTime now() const = 0;
};

// The computer's clock.
class SystemWallClock : public WallClock {
public:
    QDateTime now() const override { return QDateTime::currentDateTime(); }
    static const SystemWallClock* instance();
};

// A clock that stands still until moved: lets tests step the exam clock second by second.
class TestWallClock : public WallClock {
public:
    explicit TestWallClock(QDateTime start = QDateTime(QDate(2024, 3, 14), QTime(9, 0)))
        : m_now(std::move(start))
    {
    }
    QDateTime now() const override { return m_now; }
    void setNow(const QDateTime& now) { m_now = now; }
    void advanceMSecs(qint64 msecs) { m_now = m_now.addMSecs(msecs); }
    void advanceSeconds(qint64 seconds) { m_now = m_now.addSecs(seconds); }

private:
    QDateTime m_now;
};

// The exam clock: a timer that ticks once a second while enabled, and a stopwatch that measures
// the whole seconds since its last reset from a wall clock. The stopwatch runs from creation and
// is never stopped; disabling the clock only stops the ticks.
class ExamClock : public QObject {
    Q_OBJECT
public:
    static constexpr int TickInterval = 1000; // ms

    explicit ExamClock(QObject* parent = nullptr);

    // The clock the stopwatch reads; nullptr gives back the system clock. Not owned: it must
    // outlive this object or be replaced first. Changing it resets the stopwatch.
    void setWallClock(const WallClock* clock);
    const WallClock* wallClock() const { return m_clock; }

    // Starting an enabled clock again does not restart its second.
    void setEnabled(bool on);
    bool enabled() const;

    // Stopwatch start := now.
    void reset();
    // Whole seconds from the last reset to now; the fraction of a second is dropped. The
    // difference is one of date and time, so an exam running over midnight keeps counting.
    qint64 elapsedSeconds() const;
    // The same as a fraction of a day (seconds / 86400), as the exam's time fields hold it.
    double elapsedDays() const { return secondsToDays(elapsedSeconds()); }

    // Sends tick() at once when the clock is enabled, as the timer would; returns whether it did.
    // Lets tests go through an exam's seconds without waiting for them.
    bool fireTick();

    static double secondsToDays(qint64 seconds) { return static_cast<double>(seconds) / 86400.0; }
    // "H:MM:SS" of a time given as a fraction of a day: 90 minutes -> "1:30:00". The fraction of
    // a second is dropped and a negative time is written as its absolute value. Hours go on
    // past 23 rather than wrapping round to a time of day.
    static QString timeText(double days);
    // The whole seconds that timeText(days) shows.
    static qint64 wholeSeconds(double days);

Q_SIGNALS:
    void tick();

private:
    QTimer m_timer;
    const WallClock* m_clock;
    QDateTime m_start;
};
