#pragma once

// The signed-in reader's in-app notifications: one page of them and marking them read.
//
// The service's `code` decides, whatever the HTTP status, except that status 401 always means the session
// is not accepted. Every failure is a NotificationsApiException:
// - "通知服务暂不可用": no answer in time, a refused or broken connection, or a refusal without `message`;
// - "通知服务返回异常": the body is not a JSON object, or `data` is neither an object nor empty;
// - "请先登录": status 401;
// - the service's `message`: a `code` other than 0.
//
// The client keeps no state between calls and retries nothing; calls may overlap.

#include "core/models/app_notification.h"
#include "core/services/api_config.h"
#include "core/services/backend_http.h"
#include "core/services/json_body.h"

#include <QCoro/QCoroTask>

#include <QList>
#include <QString>

#include <chrono>
#include <optional>

class NotificationsApiClient {
public:
    static constexpr std::chrono::milliseconds kTimeLimit{20000};
    // How many notifications one fetch asks for.
    static constexpr int kPageLimit = 30;

    // `baseAddress` as ApiConfig::resolve gives it.
    explicit NotificationsApiClient(QString baseAddress = ApiConfig::resolve(),
                                    std::chrono::milliseconds timeLimit = kTimeLimit);

    QString root() const { return m_http.root(); }
    std::chrono::milliseconds timeLimit() const { return m_http.timeLimit(); }

    // GET /api/v1/notifications?limit=30
    QCoro::Task<NotificationsPage> fetch(QString token);
    // POST /api/v1/notifications/read {ids}; gives the service's new unread count.
    QCoro::Task<int> markRead(QString token, QList<qint64> ids);
    // POST /api/v1/notifications/read {all: true}; gives the service's new unread count.
    QCoro::Task<int> markAllRead(QString token);

private:
    QCoro::Task<int> postRead(QString token, JsonBody body);

    BackendHttp m_http;
};
