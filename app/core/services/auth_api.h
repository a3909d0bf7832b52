#pragma once

// The account service: sign-in (password, e-mail code, phone code, passkey), registration, the requests
// that make the service send a code or a password-reset mail, two-step verification, the signed-in account,
// sign-out, the account's passkeys, library synchronisation and push-device registration.
//
// Every call succeeds when the reply's status is below 400 (a 302 included: redirects are never followed)
// and its `code` is the number 0. Failures:
// - AuthException with the service's `message`, or "账号服务请求失败（<status>）", and the HTTP status; a
//   reply that is JSON but not an object gives "账号服务返回格式错误" with status 0. A refused session token
//   shows as status 401.
// - MfaChallengeException from a sign-in that needs the second factor; answer it with verifyMfa.
// - TransportError (no connection, the 10 s limit), FormatError (a body that is not JSON, a `data` or
//   `publicKey` of the wrong type) and RequestError pass through unconverted.
// Passwords, codes, tokens and challenge tokens go only into request bodies and the session header; none
// of them appears in an exception text or a log line.
//
// The client keeps no state between calls and retries nothing; calls may overlap.

#include "core/models/auth_session.h"
#include "core/models/clock.h"
#include "core/models/history_entry.h"
#include "core/models/mfa_setup.h"
#include "core/models/passkey_records.h"
#include "core/models/sync_library.h"
#include "core/services/api_config.h"
#include "core/services/backend_http.h"
#include "core/services/json_body.h"

#include <QCoro/QCoroTask>

#include <QDateTime>
#include <QJsonObject>
#include <QList>
#include <QString>
#include <QStringList>

#include <chrono>

class AuthApiClient {
public:
    static constexpr std::chrono::milliseconds kTimeLimit{10000};

    // `baseAddress` as ApiConfig::resolve gives it. `clock` dates passkeys the service sends without a
    // readable creation time.
    explicit AuthApiClient(QString baseAddress = ApiConfig::resolve(),
                           std::chrono::milliseconds timeLimit = kTimeLimit, Clock clock = systemClock());

    QString root() const { return m_http.root(); }
    std::chrono::milliseconds timeLimit() const { return m_http.timeLimit(); }

    // ---- Sign-in and registration (each may raise MfaChallengeException) -------------------------------
    QCoro::Task<AuthSession> login(QString email, QString password);
    // ("register" is a C++ keyword.)
    QCoro::Task<AuthSession> registerAccount(QString email, QString name, QString password);
    QCoro::Task<AuthSession> loginWithEmailCode(QString code, QString email);
    QCoro::Task<AuthSession> loginWithPhoneCode(QString code, QString phone);

    // ---- Requests that make the service send something --------------------------------------------------
    QCoro::Task<void> requestEmailCode(QString email);
    QCoro::Task<void> requestPhoneCode(QString phone);
    QCoro::Task<void> requestPasswordReset(QString email);

    // ---- Two-step verification ---------------------------------------------------------------------------
    // The second factor of a sign-in that raised MfaChallengeException.
    QCoro::Task<AuthSession> verifyMfa(QString challengeToken, QString code);
    QCoro::Task<MfaSetup> startMfaSetup(QString token);
    QCoro::Task<void> confirmMfa(QString token, QString code);
    QCoro::Task<void> disableMfa(QString token, QString code);

    // ---- The signed-in account ---------------------------------------------------------------------------
    // The account and library behind `token`; the session keeps `token`.
    QCoro::Task<AuthSession> me(QString token);
    QCoro::Task<void> logout(QString token);

    // ---- Passkeys ----------------------------------------------------------------------------------------
    QCoro::Task<QList<PasskeyInfo>> listPasskeys(QString token);
    QCoro::Task<void> deletePasskey(QString token, qint64 id);
    // Registration options; `publicKey` must be an object (FormatError otherwise). No challenge id.
    QCoro::Task<PasskeyOptions> passkeyRegisterOptions(QString token);
    QCoro::Task<void> passkeyRegisterVerify(QString token, QJsonObject credential);
    // Sign-in options with the challenge id when the service sends one.
    QCoro::Task<PasskeyOptions> passkeyLoginOptions(QString email);
    QCoro::Task<AuthSession> passkeyLoginVerify(QString challengeId, QJsonObject credential);

    // ---- Library synchronisation -------------------------------------------------------------------------
    // Uploads the whole library: the service replaces its bookmark set with `bookmarks` (sent in their
    // order) and takes one read time per history entry. Answers with the service's library.
    QCoro::Task<SyncLibrary> sync(QStringList bookmarks, QList<HistoryEntry> history, QString token);
    QCoro::Task<void> updateBookmark(QString articleId, bool added, QString token);
    QCoro::Task<void> updateHistory(QString id, QDateTime readAt, QString token);
    QCoro::Task<void> deleteHistory(QString id, QString token);

    // ---- Push ----------------------------------------------------------------------------------------------
    QCoro::Task<void> registerPushDevice(QString language, QString platform, QString provider, QString pushToken,
                                         QString token);

    // A time as the service takes it: ISO-8601 with milliseconds, "Z" for UTC, no suffix for local time.
    // Times with another offset or zone are sent in UTC.
    static QString wireTime(const QDateTime &time);

private:
    QCoro::Task<AuthSession> sessionRequest(QString path, JsonBody body);
    AuthSession sessionFrom(const QJsonObject &data, QString token) const;

    BackendHttp m_http;
    Clock m_clock;
};
