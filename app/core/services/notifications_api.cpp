#include "core/services/notifications_api.h"

#include "core/services/backend_rules.h"

#include <QJsonArray>

namespace {

const QString kNotificationsPath = QStringLiteral("/api/v1/notifications");
const QString kReadPath = QStringLiteral("/api/v1/notifications/read");

} // namespace

NotificationsApiClient::NotificationsApiClient(QString baseAddress, std::chrono::milliseconds timeLimit)
    : m_http(std::move(baseAddress), timeLimit) {}

QCoro::Task<NotificationsPage> NotificationsApiClient::fetch(QString token) {
    const Query query{{QStringLiteral("limit"), QString::number(kPageLimit)}};
    const QJsonObject data = co_await backend::notificationsRequest(
        m_http, BackendHttp::Method::Get, kNotificationsPath, std::move(token), std::nullopt, query);
    co_return NotificationsPage::fromJson(data);
}

QCoro::Task<int> NotificationsApiClient::markRead(QString token, QList<qint64> ids) {
    QJsonArray array;
    for (const qint64 id : ids)
        array.append(id);
    JsonBody body;
    body.add(u"ids", array);
    co_return co_await postRead(std::move(token), std::move(body));
}

QCoro::Task<int> NotificationsApiClient::markAllRead(QString token) {
    JsonBody body;
    body.add(u"all", true);
    co_return co_await postRead(std::move(token), std::move(body));
}

QCoro::Task<int> NotificationsApiClient::postRead(QString token, JsonBody body) {
    const QJsonObject data = co_await backend::notificationsRequest(
        m_http, BackendHttp::Method::Post, kReadPath, std::move(token), std::move(body));
    co_return notificationCount(data.value(QLatin1String("unreadCount")));
}
