#include "core/services/backend_http.h"

#include "core/services/api_config.h"

#include <QCoro/QCoroNetworkReply>

#include <QNetworkAccessManager>
#include <QNetworkCookie>
#include <QNetworkCookieJar>
#include <QNetworkReply>
#include <QNetworkRequest>

namespace {

// The session header is the only credential: a cookie set by the backend (or by whatever answers in its
// place) must not ride along on later requests.
class RefusingCookieJar final : public QNetworkCookieJar {
public:
    using QNetworkCookieJar::QNetworkCookieJar;
    QList<QNetworkCookie> cookiesForUrl(const QUrl &) const override { return {}; }
    bool setCookiesFromUrl(const QList<QNetworkCookie> &, const QUrl &) override { return false; }
};

struct DeleteLater {
    void operator()(QNetworkReply *reply) const { reply->deleteLater(); }
};

// Errors that QNAM derives from an HTTP status (404 → ContentNotFoundError, 400 → ProtocolInvalidOperation,
// ...) leave a readable answer; these ones mean the exchange itself failed, status or not (a body cut off
// after the headers, a reset, a refused connection).
bool isTransportFailure(QNetworkReply::NetworkError error) {
    switch (error) {
    case QNetworkReply::ConnectionRefusedError:
    case QNetworkReply::RemoteHostClosedError:
    case QNetworkReply::HostNotFoundError:
    case QNetworkReply::TimeoutError:
    case QNetworkReply::OperationCanceledError:
    case QNetworkReply::SslHandshakeFailedError:
    case QNetworkReply::TemporaryNetworkFailureError:
    case QNetworkReply::NetworkSessionFailedError:
    case QNetworkReply::BackgroundRequestNotAllowedError:
    case QNetworkReply::TooManyRedirectsError:
    case QNetworkReply::InsecureRedirectError:
    case QNetworkReply::UnknownNetworkError:
    case QNetworkReply::ProxyConnectionRefusedError:
    case QNetworkReply::ProxyConnectionClosedError:
    case QNetworkReply::ProxyNotFoundError:
    case QNetworkReply::ProxyTimeoutError:
    case QNetworkReply::UnknownProxyError:
    case QNetworkReply::ProtocolUnknownError:
    case QNetworkReply::ProtocolFailure:
        return true;
    default:
        return false;
    }
}

// Reads a reply's body while it arrives and aborts the reply once it is announced or found to be longer than
// BackendHttp::kMaxReplyBytes; the part read so far is dropped then.
class ReplyReader {
public:
    explicit ReplyReader(QNetworkReply *reply) : m_reply(reply) {
        m_connections[0] = QObject::connect(reply, &QNetworkReply::metaDataChanged, reply, [this] {
            const QVariant length = m_reply->header(QNetworkRequest::ContentLengthHeader);
            if (length.isValid() && length.toLongLong() > BackendHttp::kMaxReplyBytes)
                refuse();
        });
        m_connections[1] = QObject::connect(reply, &QNetworkReply::readyRead, reply, [this] { take(); });
    }
    ~ReplyReader() { stop(); }
    ReplyReader(const ReplyReader &) = delete;
    ReplyReader &operator=(const ReplyReader &) = delete;

    void take() {
        if (m_oversized)
            return;
        if (m_body.size() + m_reply->bytesAvailable() > BackendHttp::kMaxReplyBytes) {
            refuse();
            return;
        }
        m_body += m_reply->readAll();
    }
    void stop() {
        for (QMetaObject::Connection &connection : m_connections)
            QObject::disconnect(connection);
    }
    bool oversized() const { return m_oversized; }
    const QByteArray &body() const { return m_body; }

private:
    void refuse() {
        m_oversized = true;
        m_body = QByteArray();
        stop();
        m_reply->abort();
    }

    QNetworkReply *m_reply;
    QByteArray m_body;
    bool m_oversized = false;
    QMetaObject::Connection m_connections[2];
};

bool hasLineBreak(const QByteArray &text) {
    return text.contains('\r') || text.contains('\n') || text.contains('\0');
}

QString timeoutText(std::chrono::milliseconds limit) {
    const qint64 ms = limit.count();
    if (ms % 1000 == 0)
        return QStringLiteral("请求超时（%1 秒内未完成）").arg(ms / 1000);
    return QStringLiteral("请求超时（%1 毫秒内未完成）").arg(ms);
}

} // namespace

QByteArray BackendReply::header(QByteArrayView name) const {
    for (const auto &[key, value] : headers) {
        if (key.compare(name, Qt::CaseInsensitive) == 0)
            return value;
    }
    return {};
}

RequestHeaders &RequestHeaders::acceptJson() {
    return set("Accept", "application/json");
}

RequestHeaders &RequestHeaders::sendJson() {
    return set("Content-Type", "application/json");
}

RequestHeaders &RequestHeaders::bearer(const QString &token) {
    return set("Authorization", "Bearer " + token.toUtf8());
}

RequestHeaders &RequestHeaders::set(QByteArray name, QByteArray value) {
    for (auto &item : m_items) {
        if (item.first.compare(name, Qt::CaseInsensitive) == 0) {
            item.second = std::move(value);
            return *this;
        }
    }
    m_items.append({std::move(name), std::move(value)});
    return *this;
}

BackendHttp::BackendHttp(QString baseAddress, std::chrono::milliseconds timeLimit, QString clientKey)
    : m_baseAddress(std::move(baseAddress)), m_timeLimit(std::max(timeLimit, std::chrono::milliseconds(1))),
      m_clientKey(clientKey.trimmed()), m_network(std::make_unique<QNetworkAccessManager>()) {
    m_network->setRedirectPolicy(QNetworkRequest::ManualRedirectPolicy);
    m_network->setCookieJar(new RefusingCookieJar); // the manager takes ownership
}

BackendHttp::~BackendHttp() = default;

QString BackendHttp::root() const {
    return ApiConfig::trimSlash(m_baseAddress);
}

QUrl BackendHttp::address(const QString &path, const Query &query) const {
    QByteArray text = root().toUtf8() + path.toUtf8();
    if (!query.isEmpty()) {
        text += '?';
        for (qsizetype i = 0; i < query.size(); ++i) {
            const QueryItem &item = query.at(i);
            if (i > 0)
                text += '&';
            text += backend::formEncode(item.key);
            text += '=';
            text += item.encode ? backend::formEncode(item.value) : item.value.toUtf8();
        }
    }
    const QUrl url = QUrl::fromEncoded(text, QUrl::StrictMode);
    const QString scheme = url.scheme();
    if (!url.isValid() || url.host().isEmpty() ||
        (scheme != QLatin1String("https") && scheme != QLatin1String("http")))
        throw RequestError(QStringLiteral("无效的请求地址"));
    return url;
}

QCoro::Task<BackendReply> BackendHttp::get(QString path, Query query, RequestHeaders headers) {
    co_return co_await send(Method::Get, std::move(path), std::move(query), std::move(headers), {});
}

QCoro::Task<BackendReply> BackendHttp::post(QString path, QByteArray body, RequestHeaders headers) {
    co_return co_await send(Method::Post, std::move(path), {}, std::move(headers), std::move(body));
}

QCoro::Task<BackendReply> BackendHttp::send(Method method, QString path, Query query, RequestHeaders headers,
                                            QByteArray body) {
    QNetworkRequest request(address(path, query));
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
    request.setAttribute(QNetworkRequest::CookieLoadControlAttribute, QNetworkRequest::Manual);
    request.setAttribute(QNetworkRequest::CookieSaveControlAttribute, QNetworkRequest::Manual);
    for (const auto &[name, value] : headers.items()) {
        // QNAM writes header values as they stand: a line break in a token taken from a reply would add
        // headers of its own choosing to the request.
        if (hasLineBreak(name) || hasLineBreak(value))
            throw RequestError(QStringLiteral("请求头含有换行符"));
        request.setRawHeader(name, value);
    }
    if (!m_clientKey.isEmpty()) {
        if (hasLineBreak(m_clientKey.toUtf8()))
            throw RequestError(QStringLiteral("请求头含有换行符"));
        request.setRawHeader("X-Client-Key", m_clientKey.toUtf8());
    }

    // No reply is kept in a member: overlapping calls each wait on their own.
    std::unique_ptr<QNetworkReply, DeleteLater> reply(method == Method::Get ? m_network->get(request)
                                                                            : m_network->post(request, body));
    // The body is taken as it arrives, so that QNAM never holds more than a piece of it, and counted, so that
    // a reply of any length costs at most kMaxReplyBytes.
    ReplyReader reader(reply.get());
    // One limit for the whole exchange. QNetworkRequest::setTransferTimeout would only limit inactivity, so
    // a body trickling in byte by byte could run on for ever.
    const bool finished = co_await qCoro(reply.get()).waitForFinished(m_timeLimit);
    if (!finished) {
        reader.stop();
        reply->abort();
        throw TransportError(TransportError::Kind::Timeout, timeoutText(m_timeLimit));
    }

    const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    if (reader.oversized() && status.isValid()) {
        BackendReply answer;
        answer.status = status.toInt();
        answer.oversized = true;
        co_return answer;
    }
    if (!status.isValid() || isTransportFailure(reply->error())) {
        const QString description = reply->error() == QNetworkReply::NoError
                                        ? QStringLiteral("连接中断，没有收到回复")
                                        : reply->errorString();
        throw TransportError(TransportError::Kind::Connection, description);
    }

    BackendReply answer;
    answer.status = status.toInt();
    reader.take();
    answer.oversized = reader.oversized();
    answer.body = reader.body();
    const auto rawHeaders = reply->rawHeaderPairs();
    answer.headers.reserve(rawHeaders.size());
    for (const auto &[name, value] : rawHeaders)
        answer.headers.append({name, value});
    co_return answer;
}

namespace backend {

QString pathSegment(const QString &id) {
    if (id.isEmpty() || id == QLatin1String(".") || id == QLatin1String(".."))
        throw RequestError(QStringLiteral("无效的路径标识"));
    return QString::fromLatin1(QUrl::toPercentEncoding(id));
}

QByteArray formEncode(const QString &value) {
    return QUrl::toPercentEncoding(value).replace("%20", "+");
}

} // namespace backend
