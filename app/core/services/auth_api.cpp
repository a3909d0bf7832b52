#include "core/services/auth_api.h"

#include "core/services/backend_envelope.h"
#include "core/services/backend_rules.h"

#include <QJsonArray>

#include <optional>

namespace {

using Method = BackendHttp::Method;

// The token a sign-in reply issues. A reply that says success but carries no token is not a session: taking it
// would leave the reader "signed in" with nothing to authorise the next request.
QString issuedToken(const QJsonObject &data)
{
    const QString token = backend::jsonText(data.value(QLatin1String("token"))).trimmed();
    if (token.isEmpty())
        throw AuthException(backend::kAccountFormatError);
    return token;
}

} // namespace

AuthApiClient::AuthApiClient(QString baseAddress, std::chrono::milliseconds timeLimit, Clock clock)
    : m_http(std::move(baseAddress), timeLimit), m_clock(std::move(clock))
{
}

QString AuthApiClient::wireTime(const QDateTime &time)
{
    const Qt::TimeSpec zone = time.timeSpec();
    const QDateTime sent = zone == Qt::UTC || zone == Qt::LocalTime ? time : time.toUTC();
    // QDateTime keeps milliseconds only, so there are never microseconds to add.
    return sent.toString(Qt::ISODateWithMs);
}

AuthSession AuthApiClient::sessionFrom(const QJsonObject &data, QString token) const
{
    AuthSession session;
    session.token = std::move(token);
    session.profile = AccountProfile::fromJson(data.value(QLatin1String("user")));
    session.library = SyncLibrary::fromJson(data.value(QLatin1String("library")));
    return session;
}

QCoro::Task<AuthSession> AuthApiClient::sessionRequest(QString path, JsonBody body)
{
    const QJsonObject data = co_await backend::accountRequest(m_http, Method::Post, std::move(path), std::move(body));
    const QJsonValue mfaRequired = data.value(QLatin1String("mfaRequired"));
    if (mfaRequired.isBool() && mfaRequired.toBool())
        throw MfaChallengeException(backend::jsonText(data.value(QLatin1String("challengeToken"))));
    co_return sessionFrom(data, issuedToken(data));
}

// ---- Sign-in and registration --------------------------------------------------------------------------

QCoro::Task<AuthSession> AuthApiClient::login(QString email, QString password)
{
    co_return co_await sessionRequest(QStringLiteral("/api/v1/auth/login"),
                                      JsonBody().add(u"email", email).add(u"password", password));
}

QCoro::Task<AuthSession> AuthApiClient::registerAccount(QString email, QString name, QString password)
{
    co_return co_await sessionRequest(
        QStringLiteral("/api/v1/auth/register"),
        JsonBody().add(u"email", email).add(u"password", password).add(u"name", name));
}

QCoro::Task<AuthSession> AuthApiClient::loginWithEmailCode(QString code, QString email)
{
    co_return co_await sessionRequest(QStringLiteral("/api/v1/auth/email-code/login"),
                                      JsonBody().add(u"email", email).add(u"code", code));
}

QCoro::Task<AuthSession> AuthApiClient::loginWithPhoneCode(QString code, QString phone)
{
    co_return co_await sessionRequest(QStringLiteral("/api/v1/auth/phone/login"),
                                      JsonBody().add(u"phone", phone).add(u"code", code));
}

// ---- Requests that make the service send something -----------------------------------------------------

QCoro::Task<void> AuthApiClient::requestEmailCode(QString email)
{
    co_await backend::accountRequest(m_http, Method::Post, QStringLiteral("/api/v1/auth/email-code/request"),
                                     JsonBody().add(u"email", email));
}

QCoro::Task<void> AuthApiClient::requestPhoneCode(QString phone)
{
    co_await backend::accountRequest(m_http, Method::Post, QStringLiteral("/api/v1/auth/phone/request"),
                                     JsonBody().add(u"phone", phone));
}

QCoro::Task<void> AuthApiClient::requestPasswordReset(QString email)
{
    co_await backend::accountRequest(m_http, Method::Post, QStringLiteral("/api/v1/auth/password-reset/request"),
                                     JsonBody().add(u"email", email));
}

// ---- Two-step verification -----------------------------------------------------------------------------

QCoro::Task<AuthSession> AuthApiClient::verifyMfa(QString challengeToken, QString code)
{
    const QJsonObject data =
        co_await backend::accountRequest(m_http, Method::Post, QStringLiteral("/api/v1/auth/mfa/verify"),
                                         JsonBody().add(u"challengeToken", challengeToken).add(u"code", code));
    co_return sessionFrom(data, issuedToken(data));
}

QCoro::Task<MfaSetup> AuthApiClient::startMfaSetup(QString token)
{
    const QJsonObject data = co_await backend::accountRequest(
        m_http, Method::Post, QStringLiteral("/api/v1/auth/mfa/setup"), JsonBody(), token);
    co_return MfaSetup::fromJson(data);
}

QCoro::Task<void> AuthApiClient::confirmMfa(QString token, QString code)
{
    co_await backend::accountRequest(m_http, Method::Post, QStringLiteral("/api/v1/auth/mfa/confirm"),
                                     JsonBody().add(u"code", code), token);
}

QCoro::Task<void> AuthApiClient::disableMfa(QString token, QString code)
{
    co_await backend::accountRequest(m_http, Method::Post, QStringLiteral("/api/v1/auth/mfa/disable"),
                                     JsonBody().add(u"code", code), token);
}

// ---- The signed-in account -----------------------------------------------------------------------------

QCoro::Task<AuthSession> AuthApiClient::me(QString token)
{
    const QJsonObject data = co_await backend::accountRequest(m_http, Method::Get, QStringLiteral("/api/v1/auth/me"),
                                                              std::nullopt, token);
    co_return sessionFrom(data, std::move(token));
}

QCoro::Task<void> AuthApiClient::logout(QString token)
{
    co_await backend::accountRequest(m_http, Method::Post, QStringLiteral("/api/v1/auth/logout"), JsonBody(),
                                     token);
}

// ---- Passkeys ------------------------------------------------------------------------------------------

QCoro::Task<QList<PasskeyInfo>> AuthApiClient::listPasskeys(QString token)
{
    const QJsonObject data = co_await backend::accountRequest(
        m_http, Method::Get, QStringLiteral("/api/v1/auth/passkeys"), std::nullopt, token);
    co_return PasskeyInfo::listFromJson(data.value(QLatin1String("items")), m_clock());
}

QCoro::Task<void> AuthApiClient::deletePasskey(QString token, qint64 id)
{
    co_await backend::accountRequest(m_http, Method::Post,
                                     QStringLiteral("/api/v1/auth/passkeys/%1/delete").arg(id), JsonBody(), token);
}

namespace {

QJsonObject publicKeyOf(const QJsonObject &data)
{
    const QJsonValue publicKey = data.value(QLatin1String("publicKey"));
    if (!publicKey.isObject())
        throw FormatError(QStringLiteral("通行密钥选项缺少 publicKey 对象"));
    return publicKey.toObject();
}

} // namespace

QCoro::Task<PasskeyOptions> AuthApiClient::passkeyRegisterOptions(QString token)
{
    const QJsonObject data = co_await backend::accountRequest(
        m_http, Method::Post, QStringLiteral("/api/v1/auth/passkey/register/options"), JsonBody(), token);
    co_return PasskeyOptions{publicKeyOf(data), std::nullopt};
}

QCoro::Task<void> AuthApiClient::passkeyRegisterVerify(QString token, QJsonObject credential)
{
    co_await backend::accountRequest(m_http, Method::Post, QStringLiteral("/api/v1/auth/passkey/register/verify"),
                                     JsonBody().add(u"credential", credential), token);
}

QCoro::Task<PasskeyOptions> AuthApiClient::passkeyLoginOptions(QString email)
{
    const QJsonObject data = co_await backend::accountRequest(
        m_http, Method::Post, QStringLiteral("/api/v1/auth/passkey/login/options"), JsonBody().add(u"email", email));
    PasskeyOptions options{publicKeyOf(data), std::nullopt};
    options.challengeId = backend::jsonTextIfAny(data.value(QLatin1String("challengeId")));
    co_return options;
}

QCoro::Task<AuthSession> AuthApiClient::passkeyLoginVerify(QString challengeId, QJsonObject credential)
{
    const QJsonObject data = co_await backend::accountRequest(
        m_http, Method::Post, QStringLiteral("/api/v1/auth/passkey/login/verify"),
        JsonBody().add(u"challengeId", challengeId).add(u"credential", credential));
    co_return sessionFrom(data, issuedToken(data));
}

// ---- Library synchronisation ---------------------------------------------------------------------------

QCoro::Task<SyncLibrary> AuthApiClient::sync(QStringList bookmarks, QList<HistoryEntry> history, QString token)
{
    QList<JsonBody> entries;
    entries.reserve(history.size());
    for (const HistoryEntry &entry : std::as_const(history))
        entries.append(JsonBody().add(u"id", entry.id).add(u"readAt", wireTime(entry.readAt)));
    const JsonBody body = JsonBody()
                              .add(u"bookmarks", QJsonArray::fromStringList(bookmarks))
                              .add(u"history", entries)
                              .add(u"replaceBookmarks", true);
    const QJsonObject data =
        co_await backend::accountRequest(m_http, Method::Post, QStringLiteral("/api/v1/sync"), body, token);
    co_return SyncLibrary::fromJson(data);
}

QCoro::Task<void> AuthApiClient::updateBookmark(QString articleId, bool added, QString token)
{
    co_await backend::accountRequest(
        m_http, Method::Post, QStringLiteral("/api/v1/sync/bookmarks"),
        JsonBody().add(u"articleId", articleId).add(u"action", added ? QStringLiteral("add") : QStringLiteral("remove")),
        token);
}

QCoro::Task<void> AuthApiClient::updateHistory(QString id, QDateTime readAt, QString token)
{
    co_await backend::accountRequest(m_http, Method::Post, QStringLiteral("/api/v1/sync/history"),
                                     JsonBody().add(u"id", id).add(u"readAt", wireTime(readAt)), token);
}

QCoro::Task<void> AuthApiClient::deleteHistory(QString id, QString token)
{
    co_await backend::accountRequest(m_http, Method::Post, QStringLiteral("/api/v1/sync/history"),
                                     JsonBody().add(u"id", id).add(u"deleted", true), token);
}

// ---- Push ----------------------------------------------------------------------------------------------

QCoro::Task<void> AuthApiClient::registerPushDevice(QString language, QString platform, QString provider,
                                                    QString pushToken, QString token)
{
    co_await backend::accountRequest(m_http, Method::Post, QStringLiteral("/api/v1/push/devices"),
                                     JsonBody()
                                         .add(u"platform", platform)
                                         .add(u"token", pushToken)
                                         .add(u"provider", provider)
                                         .add(u"language", language),
                                     token);
}
