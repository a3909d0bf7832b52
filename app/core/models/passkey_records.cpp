/*
 * Reads the service's passkey list, replacing unusable fields with defaults instead of dropping
 * the entry. The caller supplies `now`, so entries of one list without a usable time share the
 * same substitute.
 */
#include "core/models/passkey_records.h"

#include "core/services/backend_envelope.h"

#include <QJsonArray>

#include <cmath>

PasskeyInfo PasskeyInfo::fromJson(const QJsonObject &item, const QDateTime &now)
{
    PasskeyInfo info;
    const QJsonValue id = item.value(QLatin1String("id"));
    // The bound lies just under 2^53, below which a double holds whole numbers exactly, and it
    // keeps the cast to qint64 defined. 7.9 becomes 7, -7.9 becomes -7; a number out of range
    // leaves the id 0.
    if (id.isDouble() && std::isfinite(id.toDouble()) && std::abs(id.toDouble()) < 9.0e15)
        info.id = static_cast<qint64>(std::trunc(id.toDouble()));
    info.name = backend::jsonTextIfAny(item.value(QLatin1String("name"))).value_or(QStringLiteral("Passkey"));
    const QJsonValue createdAt = item.value(QLatin1String("createdAt"));
    const QDateTime parsed =
        createdAt.isString() ? QDateTime::fromString(createdAt.toString(), Qt::ISODateWithMs) : QDateTime();
    info.createdAt = parsed.isValid() ? parsed : now;
    return info;
}

QList<PasskeyInfo> PasskeyInfo::listFromJson(const QJsonValue &items, const QDateTime &now)
{
    QList<PasskeyInfo> list;
    const QJsonArray array = items.toArray();
    for (const QJsonValue &item : array) {
        if (item.isObject())
            list.append(fromJson(item.toObject(), now));
    }
    return list;
}
