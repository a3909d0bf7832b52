#pragma once

// The interests service: the channels and tags the signed-in reader follows and the reader's own tags.
// Every call answers with the whole new state as an InterestsSnapshot.
//
// A call succeeds when the reply's status is below 400 and its `code` is the number 0, and `data` is an
// object holding a readable snapshot. Every failure is an InterestsApiException:
// - "兴趣接口返回格式错误（HTTP <status>）" with the status: the body is not a JSON object;
// - "兴趣接口返回格式错误" without status: a success whose `data` is not an object;
// - the service's `message`, or "兴趣接口调用失败", with the status: any other answer;
// - "无法连接兴趣接口：" + a description, without status: no answer in time, a refused or broken
//   connection, or a snapshot that cannot be read.
//
// The client keeps no state between calls and retries nothing; calls may overlap.

#include "core/models/interests_snapshot.h"
#include "core/services/api_config.h"
#include "core/services/backend_http.h"
#include "core/services/json_body.h"

#include <QCoro/QCoroTask>

#include <QString>
#include <QStringList>

#include <chrono>
#include <optional>

class InterestsApiClient {
public:
    static constexpr std::chrono::milliseconds kTimeLimit{20000};

    // `baseAddress` as ApiConfig::resolve gives it.
    explicit InterestsApiClient(QString baseAddress = ApiConfig::resolve(),
                                std::chrono::milliseconds timeLimit = kTimeLimit);

    QString root() const { return m_http.root(); }
    std::chrono::milliseconds timeLimit() const { return m_http.timeLimit(); }

    // GET /api/v1/interests
    QCoro::Task<InterestsSnapshot> fetch(QString token);
    // POST /api/v1/interests/channels {slug, follow}
    QCoro::Task<InterestsSnapshot> setChannel(QString token, QString slug, bool follow);
    // POST /api/v1/interests/tags {slug, follow}
    QCoro::Task<InterestsSnapshot> setTag(QString token, QString slug, bool follow);
    // POST /api/v1/interests/custom-tags {name, keywords}
    QCoro::Task<InterestsSnapshot> createCustomTag(QString token, QString name, QStringList keywords);
    // POST /api/v1/interests/custom-tags {action: "delete", slug}
    QCoro::Task<InterestsSnapshot> deleteCustomTag(QString token, QString slug);

private:
    QCoro::Task<InterestsSnapshot> request(BackendHttp::Method method, QString path, QString token,
                                           std::optional<JsonBody> body = std::nullopt);

    BackendHttp m_http;
};
