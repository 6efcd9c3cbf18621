#pragma once

#include <QDateTime>

// "Now" for the daily and 30-day backups and for printed headings; tests fix the day.
class Clock {
public:
    virtual ~Clock() = default;
    virtual QDateTime now() const = 0;
};

class SystemClock : public Clock {
public:
    QDateTime now() const override { return QDateTime::currentDateTime(); }
};

// Day boundaries crossed from `from` to `to`, by local calendar days; negative when `from` is later.
inline qint64 DayBoundariesBetween(const QDateTime& from, const QDateTime& to)
{
    return from.toLocalTime().date().daysTo(to.toLocalTime().date());
}
