/*
 * Sends requests to the backend services and turns each reply into a JSON object or a typed
 * exception. A request coroutine builds the JSON headers, adds the bearer token, awaits
 * sendJsonRequest and gives the finished reply to the matching decode function. The decoders test
 * the body first, then status and code, and `data` last, so the order of the tests decides which
 * message a caller gets. Nothing is kept between calls.
 */
#include "core/services/backend_rules.h"

namespace backend {

namespace {

RequestHeaders jsonHeaders() {
    RequestHeaders headers;
    headers.acceptJson().sendJson();
    return headers;
}

// A GET drops `body` even when one is given; any other method without a body sends an empty
// JsonBody, so the server still receives JSON. The path, headers and body are held by value
// because the coroutine may suspend, while `http` is a reference and must outlive the task.
QCoro::Task<BackendReply> sendJsonRequest(BackendHttp &http, BackendHttp::Method method, QString path,
                                          RequestHeaders headers, std::optional<JsonBody> body, Query query) {
    if (method == BackendHttp::Method::Get)
        co_return co_await http.send(method, std::move(path), std::move(query), std::move(headers), {});
    co_return co_await http.send(method, std::move(path), std::move(query), std::move(headers),
                                 body.value_or(JsonBody()).toJson());
}

// Translation and speech share the reading and differ only in exception type and texts.
template <class Ex>
QJsonObject decodeServiceReply(const BackendReply &reply, QString (*notJsonMessage)(int),
                               const QString &failed) {
    // Parsing comes before the status test, so a 502 with an HTML page raises notJsonMessage(502)
    // and not `failed`.
    const std::optional<QJsonValue> parsed = tryParseJson(reply.body);
    if (!parsed)
        throw Ex(notJsonMessage(reply.status), std::nullopt, reply.status);
    // A reply of `[]` is read as {}: with status 200 it has no code and passes as an empty object,
    // with status 500 it raises `failed`.
    const Envelope envelope(parsed->isObject() ? *parsed : QJsonValue(QJsonObject()));
    if (reply.status != 200)
        throw Ex(envelope.messageOr(failed), envelope.code(), reply.status);
    // Status is 200 from here on, so the exception carries only the code:
    // `{"code":7,"message":"x"}` raises "x" with code 7.
    if (envelope.hasCode() && !envelope.codeIsZero())
        throw Ex(envelope.messageOr(failed), envelope.code());
    return envelope.object();
}

} // namespace

Envelope parseEnvelope(const BackendReply &reply) {
    // Tested before parsing so that the message names the size limit instead of a JSON error. The
    // division gives whole MiB.
    if (reply.oversized)
        throw FormatError(QStringLiteral("回复超过 %1 MiB，已中止").arg(BackendHttp::kMaxReplyBytes / (1024 * 1024)));
    return Envelope::parse(reply.body);
}

QString contentHttpMessage(int status) {
    return QStringLiteral("内容接口 HTTP %1").arg(status);
}

QString personalizedHttpMessage(int status) {
    return QStringLiteral("个性化接口 HTTP %1").arg(status);
}

QString preferencesHttpMessage(int status) {
    return QStringLiteral("偏好接口 HTTP %1").arg(status);
}

QString preferencesSaveHttpMessage(int status) {
    return QStringLiteral("偏好保存 HTTP %1").arg(status);
}

QString accountFailedMessage(int status) {
    return QStringLiteral("账号服务请求失败（%1）").arg(status);
}

QJsonObject decodeAccountReply(const BackendReply &reply) {
    const Envelope envelope = parseEnvelope(reply);
    if (!envelope.isObject())
        throw AuthException(kAccountFormatError, 0);
    // A 200 reply with code 5 skips this block and ends in the last throw, which then carries
    // status 200.
    if (reply.status < 400 && envelope.codeIsZero()) {
        const QJsonValue data = envelope.data();
        if (data.isObject())
            return data.toObject();
        // Success without a payload is valid here, so the caller cannot tell `{"code":0}` from a
        // reply with `"data":{}`.
        if (data.isUndefined() || data.isNull())
            return {};
        throw FormatError(QStringLiteral("回复的 data 不是 JSON 对象"));
    }
    throw AuthException(envelope.messageOr(accountFailedMessage(reply.status)), reply.status);
}

QCoro::Task<QJsonObject> accountRequest(BackendHttp &http, BackendHttp::Method method, QString path,
                                        std::optional<JsonBody> body, std::optional<QString> token) {
    RequestHeaders headers = jsonHeaders();
    // Only an absent token leaves the header out; an empty string still goes to bearer().
    if (token)
        headers.bearer(*token);
    const BackendReply reply =
        co_await sendJsonRequest(http, method, std::move(path), std::move(headers), std::move(body), {});
    co_return decodeAccountReply(reply);
}

QString interestsFormatMessage(int status) {
    return QStringLiteral("兴趣接口返回格式错误（HTTP %1）").arg(status);
}

QJsonObject decodeInterestsReply(const BackendReply &reply) {
    const std::optional<Envelope> envelope = Envelope::tryParse(reply.body);
    if (!envelope || !envelope->isObject())
        throw InterestsApiException(interestsFormatMessage(reply.status), reply.status);
    if (reply.status < 400 && envelope->codeIsZero()) {
        const QJsonValue data = envelope->data();
        // Stricter than the account rule: an absent or null `data` is a failure here, not {}.
        if (!data.isObject())
            throw InterestsApiException(kInterestsFormatError);
        return data.toObject();
    }
    throw InterestsApiException(envelope->messageOr(kInterestsFailed), reply.status);
}

QCoro::Task<QJsonObject> interestsRequest(BackendHttp &http, BackendHttp::Method method, QString path,
                                          QString token, std::optional<JsonBody> body) {
    // The try spans both sending and decoding. rethrowWrapped has to leave by throwing, because no
    // co_return follows the handler.
    try {
        RequestHeaders headers = jsonHeaders();
        headers.bearer(token);
        const BackendReply reply =
            co_await sendJsonRequest(http, method, std::move(path), std::move(headers), std::move(body), {});
        co_return decodeInterestsReply(reply);
    } catch (...) {
        rethrowWrapped<InterestsApiException>(kInterestsConnectPrefix);
    }
}

QJsonObject decodeNotificationsReply(const BackendReply &reply) {
    const std::optional<Envelope> envelope = Envelope::tryParse(reply.body);
    if (!envelope || !envelope->isObject())
        throw NotificationsApiException(kNotificationsMalformed);
    // Comes after the shape test and before the code: a 401 with an HTML body reads as malformed,
    // a 401 with any JSON object asks for sign-in.
    if (reply.status == 401)
        throw NotificationsApiException(kNotificationsSignIn);
    if (envelope->codeIsZero()) {
        const QJsonValue data = envelope->data();
        if (data.isObject())
            return data.toObject();
        if (data.isUndefined() || data.isNull())
            return {};
        throw NotificationsApiException(kNotificationsMalformed);
    }
    throw NotificationsApiException(envelope->messageOr(kNotificationsUnavailable));
}

QCoro::Task<QJsonObject> notificationsRequest(BackendHttp &http, BackendHttp::Method method, QString path,
                                              QString token, std::optional<JsonBody> body, Query query) {
    RequestHeaders headers = jsonHeaders();
    headers.bearer(token);
    // Filled inside the try and decoded after it, so the handler covers transport failures alone
    // and cannot replace the decoder's own messages, such as the sign-in one.
    std::optional<BackendReply> reply;
    try {
        reply = co_await sendJsonRequest(http, method, std::move(path), std::move(headers), std::move(body),
                                         std::move(query));
    } catch (const std::exception &) {
        throw NotificationsApiException(kNotificationsUnavailable);
    }
    co_return decodeNotificationsReply(*reply);
}

QString translationNotJsonMessage(int status) {
    return QStringLiteral("翻译后台返回了非 JSON 响应（HTTP %1）").arg(status);
}

QJsonObject decodeTranslationReply(const BackendReply &reply) {
    const QJsonObject envelope =
        decodeServiceReply<TranslationApiException>(reply, &translationNotJsonMessage, kTranslationFailed);
    // decodeServiceReply has already settled status and code, so a missing `data` in an accepted
    // reply is a format error without a status.
    const QJsonValue data = envelope.value(QLatin1String("data"));
    if (!data.isObject())
        throw TranslationApiException(kTranslationFormatError);
    return data.toObject();
}

QString ttsNotJsonMessage(int status) {
    return QStringLiteral("语音合成后台返回了非 JSON 响应（HTTP %1）").arg(status);
}

QJsonObject decodeTtsReply(const BackendReply &reply) {
    return decodeServiceReply<TtsApiException>(reply, &ttsNotJsonMessage, kTtsFailed);
}

} // namespace backend
