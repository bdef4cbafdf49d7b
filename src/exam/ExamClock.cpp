#include "ExamClock.h"

#include <cmath>

const SystemWallClock* SystemWallClock::instance()
{
    static const SystemWallClock clock;
    return &clock;
}

ExamClock::ExamClock(QObject* parent)
    : QObject(parent)
    , m_clock(SystemWallClock::instance())
{
    m_timer.setInterval(TickInterval);
    m_timer.setTimerType(Qt::PreciseTimer);
    connect(&m_timer, &QTimer::timeout, this, &ExamClock::tick);
    reset();
}

void ExamClock::setWallClock(const WallClock* clock)
{
    m_clock = clock ? clock : SystemWallClock::instance();
    reset();
}

void ExamClock::setEnabled(bool on)
{
    if (on && !m_timer.isActive())
        m_timer.start();
    else if (!on)
        m_timer.stop();
}

bool ExamClock::enabled() const
{
    return m_timer.isActive();
}

void ExamClock::reset()
{
    m_start = m_clock->now();
}

qint64 ExamClock::elapsedSeconds() const
{
    // msecsTo compares the two moments, not their clock faces: midnight and a change of the
    // daylight-saving offset in between do not disturb the count.
    return m_start.msecsTo(m_clock->now()) / 1000;
}

bool ExamClock::fireTick()
{
    if (!enabled())
        return false;
    Q_EMIT tick();
    return true;
}

qint64 ExamClock::wholeSeconds(double days)
{
    // Round to the millisecond first, as a date-time value is decoded: 1/1440 of a day is one
    // minute even though 86400/1440 is not exact in binary. Then drop the milliseconds.
    if (!std::isfinite(days))
        return 0;
    const qint64 msecs = std::llround(std::fabs(days) * 86400000.0);
    return msecs / 1000;
}

QString ExamClock::timeText(double days)
{
    const qint64 seconds = wholeSeconds(days);
    return QStringLiteral("%1:%2:%3")
        .arg(seconds / 3600)
        .arg(seconds / 60 % 60, 2, 10, QLatin1Char('0'))
        .arg(seconds % 60, 2, 10, QLatin1Char('0'));
}
