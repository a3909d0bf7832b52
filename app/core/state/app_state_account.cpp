// The account: every sign-in path, applying a new session, the account refresh with its handling of a
// refused token, sign-out, the requests that make the service send a mail or a code, two-step
// verification, passkeys and comments.
//
// Sign-in operations raise the account client's failures to the sheet that called them, which shows their
// message; background operations swallow theirs. Passwords, codes, tokens and challenge tokens are handed
// to the clients only: nothing here logs them or puts them into a failure text.

#include "core/state/app_state.h"

#include "core/services/api_exceptions.h"
#include "core/services/auth_api.h"
#include "core/services/passkey_service.h"
#include "core/services/push_service.h"
#include "core/services/secure_token_store.h"

// ---- Sign-in paths ----

QCoro::Task<void> AppState::signIn(QString email, QString password) {
    AuthSession session = co_await m_authApi->login(email.trimmed(), std::move(password));
    co_await applySession(std::move(session));
}

QCoro::Task<void> AppState::registerAccount(QString email, QString password, QString name) {
    AuthSession session =
        co_await m_authApi->registerAccount(email.trimmed(), name.trimmed(), std::move(password));
    co_await applySession(std::move(session));
}

QCoro::Task<void> AppState::signInWithEmailCode(QString email, QString code) {
    AuthSession session = co_await m_authApi->loginWithEmailCode(code.trimmed(), email.trimmed());
    co_await applySession(std::move(session));
}

QCoro::Task<void> AppState::signInWithPhoneCode(QString phone, QString code) {
    AuthSession session = co_await m_authApi->loginWithPhoneCode(code.trimmed(), phone.trimmed());
    co_await applySession(std::move(session));
}

QCoro::Task<void> AppState::completeMfa(QString challengeToken, QString code) {
    AuthSession session = co_await m_authApi->verifyMfa(std::move(challengeToken), code.trimmed());
    co_await applySession(std::move(session));
}

QCoro::Task<void> AppState::signInWithPasskey(QString email) {
    AuthSession session = co_await m_passkeys->login(email.trimmed());
    co_await applySession(std::move(session));
}

// ---- Requests for mails and codes ----

QCoro::Task<void> AppState::requestPasswordReset(QString email) {
    co_await m_authApi->requestPasswordReset(email.trimmed());
}

QCoro::Task<void> AppState::requestEmailCode(QString email) {
    co_await m_authApi->requestEmailCode(email.trimmed());
}

QCoro::Task<void> AppState::requestPhoneCode(QString phone) {
    co_await m_authApi->requestPhoneCode(phone.trimmed());
}

// ---- Operations that need a session ----

QString AppState::requireToken() const {
    if (!m_token)
        throw AuthException(QStringLiteral("请先登录"), 0);
    return *m_token;
}

QCoro::Task<MfaSetup> AppState::beginMfaSetup() {
    const QString token = requireToken();
    co_return co_await m_authApi->startMfaSetup(token);
}

QCoro::Task<void> AppState::confirmMfa(QString code) {
    const QString token = requireToken();
    co_await m_authApi->confirmMfa(token, code.trimmed());
    co_await refreshAccount();
}

QCoro::Task<void> AppState::disableMfa(QString code) {
    const QString token = requireToken();
    co_await m_authApi->disableMfa(token, code.trimmed());
    co_await refreshAccount();
}

QCoro::Task<QList<PasskeyInfo>> AppState::listPasskeys() {
    if (!m_token)
        co_return QList<PasskeyInfo>{};
    co_return co_await m_authApi->listPasskeys(*m_token);
}

QCoro::Task<void> AppState::addPasskey() {
    const QString token = requireToken();
    co_await m_passkeys->registerPasskey(token);
}

QCoro::Task<void> AppState::deletePasskey(qint64 id) {
    const QString token = requireToken();
    co_await m_authApi->deletePasskey(token, id);
}

QCoro::Task<void> AppState::postArticleComment(QString articleId, QString text) {
    if (!m_token)
        throw AuthException(QStringLiteral("请先登录后评论"), 0);
    // A text of blanks goes out empty: the comment form checks the length.
    const bool accepted = co_await m_contentApi->postComment(std::move(articleId), text.trimmed(), *m_token);
    if (!accepted)
        throw AuthException(QStringLiteral("评论发送失败"), 0);
}

// ---- Session ----

QCoro::Task<void> AppState::applySession(AuthSession session) {
    m_token = session.token;
    co_await m_tokenStore->write(session.token);
    m_profile = session.profile;
    co_await mergeRemote(std::move(session.library));
    co_await refreshSearchHistory();
    detach(refreshPersonalization());
    detach(refreshContent());
    if (const std::optional<QString> deviceToken = m_pushService->deviceToken())
        co_await registerPushToken(*deviceToken, QString::fromLatin1(PushService::kPlatform),
                                   QString::fromLatin1(PushService::kProvider));
}

QCoro::Task<void> AppState::refreshAccount() {
    if (!m_token)
        co_return;
    emit changed();
    const QString token = *m_token;
    bool refused = false;
    try {
        AuthSession session = co_await m_authApi->me(token);
        // An answer about a session that has ended (or been replaced) meanwhile is not this reader's.
        if (m_token == token) {
            m_profile = session.profile;
            co_await mergeRemote(std::move(session.library));
            co_await refreshSearchHistory();
        }
    } catch (const AuthException &failure) {
        refused = failure.status() == 401;
    } catch (...) {
        // Unreachable or unreadable: the session stays as it was.
    }
    // Only the refused token itself ends the session; a newer one is left alone.
    if (refused && m_token == token)
        co_await signOutLocally();
    emit changed();
}

QCoro::Task<void> AppState::signOut() {
    const std::optional<QString> token = m_token;
    co_await signOutLocally();
    emit changed();
    if (token) {
        try {
            co_await m_authApi->logout(*token);
        } catch (...) {
            // Signed out here all the same.
        }
    }
}

QCoro::Task<void> AppState::signOutLocally() {
    m_token.reset();
    m_profile.reset();
    m_personalizationEnabled = true;
    m_adPersonalizationEnabled = false;
    m_personalizedFeed.clear();
    m_feedPersonalized = false;
    m_bookmarks.clear();
    m_history.clear();
    m_recentSearches.clear();
    // The former account's inbox and interests must not stay on screen for whoever uses the machine next.
    m_notifications.clear();
    m_unreadNotifications = 0;
    m_notificationsError.reset();
    m_interests = InterestsSnapshot{};
    m_interestsError.reset();

    co_await m_tokenStore->remove();
    m_store.clearAuthToken();
    co_await m_store.clearLibrary();
}

QCoro::Task<void> AppState::registerPushToken(QString deviceToken, QString platform, QString provider) {
    if (!m_token || !m_profile)
        co_return;
    try {
        co_await m_authApi->registerPushDevice(m_language.code(), std::move(platform), std::move(provider),
                                               std::move(deviceToken), *m_token);
    } catch (...) {
    }
}
