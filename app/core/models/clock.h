#pragma once

#include <QDateTime>

#include <functional>

// "Now", injectable: behaviour that depends on the time of day (history, today's news, ages, streaks) takes a
// Clock so tests can pin it.
using Clock = std::function<QDateTime()>;

inline Clock systemClock()
{
    return [] { return QDateTime::currentDateTime(); };
}
