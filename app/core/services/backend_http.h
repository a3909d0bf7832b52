#pragma once

// The HTTP layer every backend client is built on.
//
// A client owns one BackendHttp, made at construction from ApiConfig::resolve(), its time limit and (the
// translation and speech clients only) the build-time client key:
//
//     ContentApiClient::ContentApiClient(QString base, std::chrono::milliseconds limit = 25s)
//         : m_http(std::move(base), limit) {}
//
// and each call is a coroutine that sends through it and reads the reply with its own rule:
//
//     const QString path = "/api/v1/articles/" + backend::pathSegment(articleId) + "/comments";
//     BackendReply reply = co_await m_http.get(path, {}, RequestHeaders().acceptJson());
//     if (!backend::contentStatusOk(reply)) ...
//     const backend::Envelope envelope = backend::Envelope::parse(reply.body);   // FormatError if not JSON
//
// The account, interests and notifications clients go through backend::accountRequest, interestsRequest and
// notificationsRequest, the translation and speech clients through decodeTranslationReply and
// decodeTtsReply (backend_rules.h), which hold those clients' status rules and failure texts.
//
// What BackendHttp guarantees for every request:
// - the address is the base address without trailing "/" followed by the path and the query, joined as text
//   (QUrl::resolved would drop a path prefix of the base address); only http and https are sent;
// - redirects are never followed: a 302 comes back as a reply with status 302, so neither the session token
//   nor the client key can reach another origin;
// - no cookies are stored or sent: the session header is the only credential;
// - "X-Client-Key" goes with every request when the client was given a non-blank key;
// - the time limit covers sending, waiting and reading the whole body; when it runs out the request is
//   aborted and TransportError (Kind::Timeout) is raised;
// - a reply that carries an HTTP status is returned whatever the status (the client's rule decides); a
//   refused, reset or broken connection raises TransportError (Kind::Connection);
// - a body longer than kMaxReplyBytes is not read further: the request is aborted as soon as the length is
//   announced or passed, and the reply comes back with its status, an empty body and `oversized` set, so
//   that every client fails it with its own text for a body that is not JSON;
// - a header value holding a line break (a token taken from a reply, say) is refused with RequestError
//   before anything is sent, so it cannot add headers of its own;
// - nothing is logged: bodies and headers carry tokens and passwords.
//
// Requests of one client may overlap; each call keeps its own reply. Use it on the thread that made it, and
// keep the BackendHttp alive until its calls have ended (clients live for the whole run).

#include "core/services/api_exceptions.h"

#include <QCoro/QCoroTask>

#include <QByteArray>
#include <QList>
#include <QString>
#include <QUrl>

#include <chrono>
#include <memory>
#include <utility>

class QNetworkAccessManager;

// One answer that carried an HTTP status, of any value.
struct BackendReply {
    int status = 0;
    QByteArray body; // the raw bytes as received
    // The body passed kMaxReplyBytes and was dropped unread.
    bool oversized = false;
    QList<std::pair<QByteArray, QByteArray>> headers;

    // The value of a reply header, names compared without regard to case; empty when absent.
    QByteArray header(QByteArrayView name) const;
};

// One query parameter. Keys and values are encoded as form components (UTF-8, percent-encoding, a space as
// "+"). `encode` false puts the value in as it stands: only for values the application itself fixes.
struct QueryItem {
    QString key;
    QString value;
    bool encode = true;
};
using Query = QList<QueryItem>;

// The request header sets, added as needed.
class RequestHeaders {
public:
    RequestHeaders &acceptJson();                 // "Accept: application/json"
    RequestHeaders &sendJson();                   // "Content-Type: application/json"
    RequestHeaders &bearer(const QString &token); // "Authorization: Bearer <token>"
    RequestHeaders &set(QByteArray name, QByteArray value);

    const QList<std::pair<QByteArray, QByteArray>> &items() const { return m_items; }

private:
    QList<std::pair<QByteArray, QByteArray>> m_items;
};

class BackendHttp {
public:
    enum class Method { Get, Post };

    // Far above any real reply (a page of 50 articles is about 1.2 MB, a chunk of speech a few hundred KB),
    // far below what would hurt: every reply is held whole in memory while it is read.
    static constexpr qint64 kMaxReplyBytes = 16ll * 1024 * 1024;

    // `baseAddress` as ApiConfig::resolve gives it; `clientKey` is trimmed and sent only when not blank.
    BackendHttp(QString baseAddress, std::chrono::milliseconds timeLimit, QString clientKey = {});
    ~BackendHttp();
    BackendHttp(const BackendHttp &) = delete;
    BackendHttp &operator=(const BackendHttp &) = delete;

    const QString &baseAddress() const { return m_baseAddress; }
    // The base address with every trailing "/" removed; request addresses start with it.
    QString root() const;
    std::chrono::milliseconds timeLimit() const { return m_timeLimit; }
    // The trimmed client key; empty when none is sent.
    const QString &clientKey() const { return m_clientKey; }

    // root() + path (+ "?" + encoded query). `path` is taken as already encoded: put backend ids in with
    // backend::pathSegment. Throws RequestError when the result is not an http or https address.
    QUrl address(const QString &path, const Query &query = {}) const;

    QCoro::Task<BackendReply> get(QString path, Query query = {}, RequestHeaders headers = {});
    // Sends `body` as it stands; add RequestHeaders::sendJson() for JSON.
    QCoro::Task<BackendReply> post(QString path, QByteArray body, RequestHeaders headers = {});
    QCoro::Task<BackendReply> send(Method method, QString path, Query query, RequestHeaders headers,
                                   QByteArray body);

private:
    QString m_baseAddress;
    std::chrono::milliseconds m_timeLimit;
    QString m_clientKey;
    std::unique_ptr<QNetworkAccessManager> m_network;
};

namespace backend {

// `id` percent-encoded as exactly one path segment ("/", "?", "#", "%" and the rest encoded). Throws
// RequestError for "", "." and "..", which would name another path.
QString pathSegment(const QString &id);

// `value` encoded as a form component: UTF-8, percent-encoding, a space as "+", a "+" as "%2B".
QByteArray formEncode(const QString &value);

} // namespace backend
