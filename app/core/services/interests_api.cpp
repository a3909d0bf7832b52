/*
 * Turns each operation on a reader's interests into one backend exchange and reads the reply as a
 * whole snapshot. The public methods only choose verb, path and JSON body, then hand back the task
 * of request() without awaiting it. request() is the one coroutine here and reaches m_http through
 * this, so the client must outlive the tasks it returns.
 */
#include "core/services/interests_api.h"

#include "core/services/backend_rules.h"

#include <QJsonArray>

namespace {

const QString kInterestsPath = QStringLiteral("/api/v1/interests");
const QString kChannelsPath = QStringLiteral("/api/v1/interests/channels");
const QString kTagsPath = QStringLiteral("/api/v1/interests/tags");
const QString kCustomTagsPath = QStringLiteral("/api/v1/interests/custom-tags");

// Unfollowing is the same POST with a false flag: slug "tech" and false give
// {"slug":"tech","follow":false}.
JsonBody followBody(const QString &slug, bool follow) {
    return JsonBody().add(u"slug", slug).add(u"follow", follow);
}

} // namespace

InterestsApiClient::InterestsApiClient(QString baseAddress, std::chrono::milliseconds timeLimit)
    : m_http(std::move(baseAddress), timeLimit) {}

// The parameters are taken by value so that they live in the coroutine frame across the
// suspension; references to a caller's temporaries would dangle. With no body given, as from
// fetch(), nullopt is passed on.
QCoro::Task<InterestsSnapshot> InterestsApiClient::request(BackendHttp::Method method, QString path,
                                                           QString token, std::optional<JsonBody> body) {
    // interestsRequest converts the exchange's own failures; a snapshot that cannot be read is wrapped the
    // same way, so that callers only ever see InterestsApiException.
    try {
        const QJsonObject data = co_await backend::interestsRequest(m_http, method, std::move(path),
                                                                    std::move(token), std::move(body));
        co_return InterestsSnapshot::fromJson(data);
    } catch (...) {
        backend::rethrowWrapped<InterestsApiException>(backend::kInterestsConnectPrefix);
    }
}

QCoro::Task<InterestsSnapshot> InterestsApiClient::fetch(QString token) {
    return request(BackendHttp::Method::Get, kInterestsPath, std::move(token));
}

QCoro::Task<InterestsSnapshot> InterestsApiClient::setChannel(QString token, QString slug, bool follow) {
    return request(BackendHttp::Method::Post, kChannelsPath, std::move(token), followBody(slug, follow));
}

QCoro::Task<InterestsSnapshot> InterestsApiClient::setTag(QString token, QString slug, bool follow) {
    return request(BackendHttp::Method::Post, kTagsPath, std::move(token), followBody(slug, follow));
}

QCoro::Task<InterestsSnapshot> InterestsApiClient::createCustomTag(QString token, QString name,
                                                                   QStringList keywords) {
    JsonBody body;
    body.add(u"name", name).add(u"keywords", QJsonArray::fromStringList(keywords));
    return request(BackendHttp::Method::Post, kCustomTagsPath, std::move(token), std::move(body));
}

QCoro::Task<InterestsSnapshot> InterestsApiClient::deleteCustomTag(QString token, QString slug) {
    // Deleting posts to the same path as creating; the action member, which createCustomTag does
    // not send, tells the two apart.
    JsonBody body;
    body.add(u"action", QStringLiteral("delete")).add(u"slug", slug);
    return request(BackendHttp::Method::Post, kCustomTagsPath, std::move(token), std::move(body));
}
