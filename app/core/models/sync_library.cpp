/*
 * Reads the account's library from JSON, skipping unusable elements instead of failing. Bookmarks
 * and deleted ids share one set reader, while history merges repeated ids as it goes. Deletions
 * are not applied to history here, so an id can appear in both lists.
 */
#include "core/models/sync_library.h"

#include "core/services/backend_envelope.h"

#include <QHash>
#include <QJsonArray>
#include <QJsonObject>
#include <QSet>

namespace {

// The text form of each element, duplicates dropped, first place kept. Null elements name nothing.
QStringList idSet(const QJsonValue &value)
{
    QStringList ids;
    QSet<QString> seen;
    const QJsonArray array = value.toArray();
    for (const QJsonValue &element : array) {
        const std::optional<QString> id = backend::jsonTextIfAny(element);
        if (!id || seen.contains(*id))
            continue;
        seen.insert(*id);
        ids.append(*id);
    }
    return ids;
}

} // namespace

SyncLibrary SyncLibrary::fromJson(const QJsonValue &library)
{
    const QJsonObject object = library.toObject();
    SyncLibrary result;
    result.bookmarks = idSet(object.value(QLatin1String("bookmarks")));
    result.deletedHistory = idSet(object.value(QLatin1String("deletedHistory")));

    // Maps an id to its index in result.history, which avoids a search per entry. Indexes stay
    // right when append reallocates the list; pointers would not.
    QHash<QString, qsizetype> position;
    const QJsonArray history = object.value(QLatin1String("history")).toArray();
    for (const QJsonValue &element : history) {
        if (!element.isObject())
            continue;
        const QJsonObject entry = element.toObject();
        const QString id = backend::jsonText(entry.value(QLatin1String("id")));
        const QJsonValue readAtValue = entry.value(QLatin1String("readAt"));
        const QDateTime readAt = readAtValue.isString()
                                     ? QDateTime::fromString(readAtValue.toString(), Qt::ISODateWithMs)
                                     : QDateTime();
        // Dropped before the lookup, so an entry with a bad time cannot claim a place in the
        // order.
        if (id.isEmpty() || !readAt.isValid())
            continue;
        const auto known = position.constFind(id);
        if (known == position.constEnd()) {
            position.insert(id, result.history.size());
            result.history.append(HistoryEntry{id, readAt});
        } else if (readAt > result.history[*known].readAt) {
            // Only the time changes, the place stays: a 10:00, b 09:00, a 11:00 gives a 11:00,
            // then b 09:00. An equal or earlier time changes nothing.
            result.history[*known].readAt = readAt;
        }
    }
    return result;
}
