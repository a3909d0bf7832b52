#include "core/services/passkey_service.h"

#include "core/platform/platform_registry.h"
#include "core/services/api_exceptions.h"
#include "core/services/auth_api.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonParseError>

namespace {

QString jsonText(const QJsonObject &object)
{
    return QString::fromUtf8(QJsonDocument(object).toJson(QJsonDocument::Compact));
}

// The authenticator's answer as the credential object the verify endpoints take.
QJsonObject credentialFrom(const QString &answer)
{
    QJsonParseError error{};
    const QJsonDocument document = QJsonDocument::fromJson(answer.toUtf8(), &error);
    if (error.error != QJsonParseError::NoError || !document.isObject())
        throw FormatError(QStringLiteral("Passkey 验证器的应答不是 JSON 对象"));
    return document.object();
}

} // namespace

PasskeyService::PasskeyService(AuthApiClient &authApi, AuthenticatorSource source)
    : m_authApi(authApi), m_source(std::move(source))
{}

PasskeyService::PasskeyService(AuthApiClient &authApi, const PlatformRegistry *registry)
    : PasskeyService(authApi, [registry]() -> Passkeys * { return registry ? registry->passkeys() : nullptr; })
{}

Passkeys &PasskeyService::authenticator()
{
    if (!m_resolved) {
        m_authenticator = m_source ? m_source() : nullptr;
        m_resolved = true;
    }
    if (!m_authenticator)
        throw PasskeyError(PasskeyError::Kind::NotSupported, QString::fromUtf8(kNoAuthenticator));
    return *m_authenticator;
}

QCoro::Task<void> PasskeyService::registerPasskey(QString token)
{
    const PasskeyOptions options = co_await m_authApi.passkeyRegisterOptions(token);
    const QString answer = co_await authenticator().registerCredential(jsonText(options.publicKey));
    co_await m_authApi.passkeyRegisterVerify(token, credentialFrom(answer));
}

QCoro::Task<AuthSession> PasskeyService::login(QString email)
{
    const PasskeyOptions options = co_await m_authApi.passkeyLoginOptions(email);
    if (!options.challengeId)
        throw AuthException(QString::fromUtf8(kMissingChallenge), 0);
    const QString challengeId = *options.challengeId;
    const QString answer = co_await authenticator().authenticate(jsonText(options.publicKey));
    co_return co_await m_authApi.passkeyLoginVerify(challengeId, credentialFrom(answer));
}
