#pragma once

#include "core/models/history_entry.h"

#include <QJsonValue>
#include <QList>
#include <QStringList>

// The reader's library as the account service keeps it.
struct SyncLibrary {
    // Bookmarked article ids: a set, in the order the service listed them.
    QStringList bookmarks;
    // One entry per article id with its latest read time, in the order the ids were first met.
    QList<HistoryEntry> history;
    // Ids whose history entries the reader deleted (on any device): a set, in the service's order.
    QStringList deletedHistory;

    // The service's library object; anything but an object, or a field that is not an array, reads as
    // empty. History entries without an id or with a time that does not parse are dropped; when an id comes
    // more than once its latest time wins.
    static SyncLibrary fromJson(const QJsonValue &library);

    bool isEmpty() const { return bookmarks.isEmpty() && history.isEmpty() && deletedHistory.isEmpty(); }
    friend bool operator==(const SyncLibrary &, const SyncLibrary &) = default;
};
