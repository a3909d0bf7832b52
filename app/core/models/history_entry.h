#pragma once

#include <QDateTime>
#include <QString>

// One read of an article in the reader's history.
struct HistoryEntry {
    QString id;
    QDateTime readAt;

    // {"id": ..., "readAt": ISO-8601 with milliseconds; local times carry no suffix, UTC ends in "Z"}
    QString toJson() const;
    friend bool operator==(const HistoryEntry &a, const HistoryEntry &b)
    {
        return a.id == b.id && a.readAt == b.readAt;
    }
};
