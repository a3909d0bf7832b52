/*
 * Reads notifications and unread counts from backend JSON, giving missing or wrongly typed fields
 * a default instead of failing. NotificationsPage::fromJson hands each object in `items` to
 * AppNotification::fromJson and the count to notificationCount. Ids and counts both go through
 * wholeNumber, each with its own bounds.
 */
#include "core/models/app_notification.h"

#include "core/services/backend_envelope.h"

#include <QJsonArray>

#include <cmath>
#include <limits>

namespace {

// A whole number toward zero, clamped to [low, high]; 0 for a value that is not a finite number.
qint64 wholeNumber(const QJsonValue &value, double low, double high) {
    if (!value.isDouble())
        return 0;
    // Drops the fraction on both sides of zero: 3.9 gives 3 and -3.9 gives -3.
    const double number = std::trunc(value.toDouble());
    if (!std::isfinite(number))
        return 0;
    // The bounds are tested before the cast, since converting a double that does not fit the
    // integer type is undefined behaviour. With the int bounds, 1e300 gives 2147483647.
    if (number < low)
        return qint64(low);
    if (number > high)
        return qint64(high);
    return qint64(number);
}

std::optional<QDateTime> isoTime(const QJsonValue &value) {
    if (!value.isString())
        return std::nullopt;
    // A time written without a UTC offset is taken as local time.
    const QDateTime time = QDateTime::fromString(value.toString(), Qt::ISODateWithMs);
    if (!time.isValid())
        return std::nullopt;
    return time;
}

} // namespace

AppNotification AppNotification::markedRead() const {
    // Changes a copy, so the caller has to store the result for the mark to take effect.
    AppNotification copy = *this;
    copy.read = true;
    return copy;
}

AppNotification AppNotification::fromJson(const QJsonObject &object) {
    AppNotification notification;
    // 2^53 is where doubles stop holding every whole number; ids beyond it could not be sent back intact.
    constexpr double kLargestExact = 9007199254740992.0;
    notification.id = wholeNumber(object.value(QLatin1String("id")), -kLargestExact, kLargestExact);
    notification.title = backend::jsonText(object.value(QLatin1String("title")));
    notification.body = backend::jsonText(object.value(QLatin1String("body")));
    notification.url = backend::jsonText(object.value(QLatin1String("url")));
    notification.kind =
        backend::jsonTextIfAny(object.value(QLatin1String("kind"))).value_or(QStringLiteral("system"));
    const QJsonValue read = object.value(QLatin1String("read"));
    notification.read = read.isBool() && read.toBool();
    notification.createdAt = isoTime(object.value(QLatin1String("createdAt")));
    return notification;
}

NotificationsPage NotificationsPage::fromJson(const QJsonObject &data) {
    NotificationsPage page;
    const QJsonArray items = data.value(QLatin1String("items")).toArray();
    page.items.reserve(items.size());
    for (const QJsonValue &item : items) {
        if (item.isObject())
            page.items.append(AppNotification::fromJson(item.toObject()));
    }
    // Taken from the reply and not counted from `items`, so the two can differ, for instance when
    // unread notifications lie on other pages.
    page.unreadCount = notificationCount(data.value(QLatin1String("unreadCount")));
    return page;
}

int notificationCount(const QJsonValue &value) {
    // Both int limits are exact as doubles, so the clamped value always fits the cast. A negative
    // count is kept as it is.
    return int(
        wholeNumber(value, double(std::numeric_limits<int>::min()), double(std::numeric_limits<int>::max())));
}
