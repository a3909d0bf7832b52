#pragma once

// Each backend client's own rule for what counts as success, and its fixed failure texts. The clients differ
// on purpose: content wants exactly 200, account and interests take any status below 400 with code 0,
// notifications look only at 401 and the code, translation and speech want 200 and accept a missing code.

#include "core/services/api_exceptions.h"
#include "core/services/backend_envelope.h"
#include "core/services/backend_http.h"
#include "core/services/json_body.h"

#include <QCoro/QCoroTask>

#include <QJsonObject>
#include <QString>

#include <optional>

namespace backend {

// The reply's envelope. FormatError when the body is not JSON, or when it was dropped for passing
// BackendHttp::kMaxReplyBytes (its description says so; for the rules that only test whether the body parses,
// the empty body of such a reply is not JSON either).
Envelope parseEnvelope(const BackendReply &reply);

// ---- Content ----------------------------------------------------------------------------------------------
// Each content call applies these itself (the feed retries, several calls swallow failures). Transport and
// format failures pass through unconverted.

inline const QString kContentUnavailable = QStringLiteral("内容接口暂时不可用");
inline const QString kContentError = QStringLiteral("内容接口返回错误");
inline const QString kPersonalizedFormatError = QStringLiteral("个性化接口返回格式错误");
inline const QString kPersonalizedError = QStringLiteral("个性化接口返回错误");
QString contentHttpMessage(int status);         // "内容接口 HTTP <status>"
QString personalizedHttpMessage(int status);    // "个性化接口 HTTP <status>"
QString preferencesHttpMessage(int status);     // "偏好接口 HTTP <status>"
QString preferencesSaveHttpMessage(int status); // "偏好保存 HTTP <status>"

// A content reply counts only with status exactly 200.
inline bool contentStatusOk(const BackendReply &reply) {
    return reply.status == 200;
}
// The feed, personalised feed, channel and advertisement calls also need an object with code 0.
inline bool contentEnvelopeOk(const Envelope &envelope) {
    return envelope.isObject() && envelope.codeIsZero();
}

// ---- Account ----------------------------------------------------------------------------------------------

inline const QString kAccountFormatError = QStringLiteral("账号服务返回格式错误");
QString accountFailedMessage(int status); // "账号服务请求失败（<status>）"

// Status below 400 and code 0: `data` as an object ({} when absent or null). Not an object: AuthException
// "账号服务返回格式错误" with status 0. Otherwise AuthException with `message` (or accountFailedMessage) and
// the status. A body that is not JSON, or `data` of another type, raises FormatError.
QJsonObject decodeAccountReply(const BackendReply &reply);

// The account client's requests: "Accept" and "Content-Type" always, the session header when `token` is
// given; GET without a body, POST with `body` ({} when absent). Transport failures pass through.
QCoro::Task<QJsonObject> accountRequest(BackendHttp &http, BackendHttp::Method method, QString path,
                                        std::optional<JsonBody> body = std::nullopt,
                                        std::optional<QString> token = std::nullopt);

// ---- Interests --------------------------------------------------------------------------------------------

inline const QString kInterestsFormatError = QStringLiteral("兴趣接口返回格式错误");
inline const QString kInterestsFailed = QStringLiteral("兴趣接口调用失败");
inline const QString kInterestsConnectPrefix = QStringLiteral("无法连接兴趣接口：");
QString interestsFormatMessage(int status); // "兴趣接口返回格式错误（HTTP <status>）"

// Every failure is an InterestsApiException: body not a JSON object → interestsFormatMessage with status;
// status below 400 and code 0 → `data`, which must be an object (else kInterestsFormatError, no status);
// otherwise `message` or kInterestsFailed, with status.
QJsonObject decodeInterestsReply(const BackendReply &reply);

// "Content-Type", "Accept" and the session header; GET, or POST of `body` ({} when absent). Any other
// failure (transport, time-out) becomes InterestsApiException kInterestsConnectPrefix + its text. Reading
// the snapshot is the client's: wrap it the same way with rethrowWrapped<InterestsApiException>.
QCoro::Task<QJsonObject> interestsRequest(BackendHttp &http, BackendHttp::Method method, QString path,
                                          QString token, std::optional<JsonBody> body = std::nullopt);

// ---- Notifications ----------------------------------------------------------------------------------------

inline const QString kNotificationsUnavailable = QStringLiteral("通知服务暂不可用");
inline const QString kNotificationsMalformed = QStringLiteral("通知服务返回异常");
inline const QString kNotificationsSignIn = QStringLiteral("请先登录");

// Body not a JSON object → kNotificationsMalformed; status 401 → kNotificationsSignIn; code 0 (any status)
// → `data` ({} when absent or null; another type → kNotificationsMalformed); otherwise `message` or
// kNotificationsUnavailable. Always NotificationsApiException.
QJsonObject decodeNotificationsReply(const BackendReply &reply);

// Headers as for interests. A transport failure becomes NotificationsApiException kNotificationsUnavailable.
QCoro::Task<QJsonObject> notificationsRequest(BackendHttp &http, BackendHttp::Method method, QString path,
                                              QString token, std::optional<JsonBody> body = std::nullopt,
                                              Query query = {});

// ---- Translation and speech -------------------------------------------------------------------------------
// Both send RequestHeaders().sendJson().acceptJson(); BackendHttp adds "X-Client-Key" when the key is set.

inline const QString kTranslationFailed = QStringLiteral("翻译请求失败");
inline const QString kTranslationFormatError = QStringLiteral("翻译返回格式错误");
inline const QString kTranslationRequestPrefix = QStringLiteral("翻译请求失败：");     // translateArticle
inline const QString kTranslationConnectPrefix = QStringLiteral("无法连接翻译后台："); // fetchLanguages
QString translationNotJsonMessage(int status); // "翻译后台返回了非 JSON 响应（HTTP <status>）"

// Body not JSON → TranslationApiException translationNotJsonMessage with status. Another JSON value than an
// object counts as {}. Status other than 200 → `message` or kTranslationFailed, with code and status; a
// code present and not 0 → the same, with code and without status; `data` not an object →
// kTranslationFormatError. Returns `data`.
QJsonObject decodeTranslationReply(const BackendReply &reply);

inline const QString kTtsFailed = QStringLiteral("语音合成请求失败");
inline const QString kTtsSynthesisPrefix = QStringLiteral("语音合成请求失败：");   // synthesize
inline const QString kTtsConnectPrefix = QStringLiteral("无法连接语音合成后台："); // fetchCatalog
QString ttsNotJsonMessage(int status); // "语音合成后台返回了非 JSON 响应（HTTP <status>）"

// As decodeTranslationReply without the `data` check, with TtsApiException and the speech texts. Returns the
// whole envelope object; the caller checks `data`.
QJsonObject decodeTtsReply(const BackendReply &reply);

} // namespace backend
