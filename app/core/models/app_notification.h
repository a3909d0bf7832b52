#pragma once

#include <QDateTime>
#include <QJsonObject>
#include <QList>
#include <QString>

#include <optional>

// One in-app notification of the signed-in reader.
struct AppNotification {
    qint64 id = 0;
    QString title;
    QString body;
    QString url;
    QString kind = QStringLiteral("system");
    bool read = false;
    std::optional<QDateTime> createdAt; // absent when the service sent none or an unreadable one

    // The same notification, marked read.
    AppNotification markedRead() const;

    // `id` a number with its fraction dropped (0 when absent or not a number); `title`, `body`, `url` texts
    // ("" when absent); `kind` "system" when absent; `read` only when exactly true; `createdAt` an ISO-8601
    // time.
    static AppNotification fromJson(const QJsonObject &object);

    friend bool operator==(const AppNotification &, const AppNotification &) = default;
};

// One page of notifications as the service sends it.
struct NotificationsPage {
    QList<AppNotification> items; // reply order
    int unreadCount = 0;

    // `data` of a notifications reply: {items, unreadCount}. Items that are not objects are skipped; a
    // missing `items` or `unreadCount` reads as none and 0.
    static NotificationsPage fromJson(const QJsonObject &data);
};

// A count as the service sends it: a number with its fraction dropped, clamped to the int range; 0 when
// absent or not a number.
int notificationCount(const QJsonValue &value);
