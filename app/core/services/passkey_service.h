#pragma once

#include "core/models/auth_session.h"
#include "core/platform/passkeys.h"

#include <QCoro/QCoroTask>
#include <QString>

#include <functional>

class AuthApiClient;
class PlatformRegistry;

// Passkey registration and sign-in: the account service's passkey endpoints joined with the platform's
// WebAuthn authenticator. The service's request options and the authenticator's answer are handed on as
// JSON without being looked into; only the sign-in challenge id is read.
//
// Failures reach the caller as they arose: AuthException (and the account client's transport and format
// failures) from the service, PasskeyError from the authenticator (cancelled, not supported, refused). An
// authenticator answer that is not a JSON object is a FormatError. When the authenticator fails nothing is
// sent to the verify endpoint; nothing is retried and a failed operation leaves nothing behind.
//
// Runs on the event loop. Each operation waits for the reader at the authenticator, so one runs at a time.
class PasskeyService {
public:
    // Gives the platform authenticator, or null when the platform has none.
    using AuthenticatorSource = std::function<Passkeys *()>;

    // The failure text of a sign-in whose options carry no challenge id.
    static constexpr char kMissingChallenge[] = "Passkey 登录挑战缺失";
    // The failure text when the platform has no passkey authenticator at all.
    static constexpr char kNoAuthenticator[] = "此设备不支持 Passkey";

    // `authApi` must outlive the service. The authenticator is taken from `source` on first use and kept.
    explicit PasskeyService(AuthApiClient &authApi, AuthenticatorSource source = {});
    // The authenticator registered in `registry` (which may be null and must outlive the service).
    PasskeyService(AuthApiClient &authApi, const PlatformRegistry *registry);

    // Creates a passkey for the account behind `token` and stores it with the service.
    // ("register" is a C++ keyword.)
    QCoro::Task<void> registerPasskey(QString token);
    // Signs in with a passkey of the account `email`; the caller applies the session like any other.
    QCoro::Task<AuthSession> login(QString email);

private:
    Passkeys &authenticator();

    AuthApiClient &m_authApi;
    AuthenticatorSource m_source;
    Passkeys *m_authenticator = nullptr;
    bool m_resolved = false;
};
