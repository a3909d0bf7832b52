// What the state asks of the backend on the reader's behalf besides content and account: the personalised
// feed and its switches, the advertisements and their reports, reading and keyword reports, the followed
// interests, the in-app notifications and the push hook.

#include "core/state/app_state.h"

#include "core/platform/platform_registry.h"
#include "core/services/api_exceptions.h"
#include "core/services/interests_api.h"
#include "core/services/notifications_api.h"
#include "core/services/push_service.h"

#include <algorithm>
#include <exception>
#include <stdexcept>

// ---- Personalisation ----

QCoro::Task<void> AppState::refreshPersonalization() {
    if (!m_token) {
        m_personalizedFeed.clear();
        m_feedPersonalized = false;
        emit changed();
        co_return;
    }
    const QString token = *m_token;
    // The language the list is asked for; its answer counts only while that language is still current.
    QString code = m_language.code();
    try {
        const RecommendationPreferences preferences =
            co_await m_contentApi->fetchRecommendationPreferences(token);
        // An answer for a session that has ended (or been replaced) meanwhile is not this reader's.
        if (m_token != token)
            co_return;
        m_personalizationEnabled = preferences.personalizationEnabled;
        m_adPersonalizationEnabled = preferences.adPersonalizationEnabled;

        if (m_personalizationEnabled) {
            code = m_language.code();
            const PersonalizedFeed answer = co_await m_contentApi->fetchPersonalizedFeed(m_language, token);
            // A list for a language the reader has left would put its stories on the new edition's home;
            // the refresh that the change of language starts asks again.
            if (m_token != token || m_language.code() != code)
                co_return;
            // A general list the backend falls back to is no better than our own feed.
            m_personalizedFeed = answer.personalized ? answer.items : QList<NewsArticle>{};
            m_feedPersonalized = answer.personalized;
        } else {
            m_personalizedFeed.clear();
            m_feedPersonalized = false;
        }
    } catch (...) {
        // A failure for a session or a language that has gone must not empty what came for the new one.
        if (m_token != token || m_language.code() != code)
            co_return;
        // The switches keep what the server said, if it got that far; the general feed stands in.
        m_personalizedFeed.clear();
        m_feedPersonalized = false;
    }
    emit changed();
}

QCoro::Task<void> AppState::setPersonalizationEnabled(bool flag) {
    if (!m_token)
        co_return;
    const QString token = *m_token;
    const bool previous = m_personalizationEnabled;
    m_personalizationEnabled = flag;
    if (!flag) {
        // Off means off at once, before the server has heard of it.
        m_personalizedFeed.clear();
        m_feedPersonalized = false;
    }
    emit changed();

    std::optional<RecommendationPreferences> answer;
    try {
        answer = co_await m_contentApi->updateRecommendationPreferences(token, flag, std::nullopt);
    } catch (...) {
    }
    if (m_token != token)
        co_return;
    m_personalizationEnabled = answer ? answer->personalizationEnabled : previous;
    co_await refreshPersonalization();
}

QCoro::Task<void> AppState::setAdPersonalizationEnabled(bool flag) {
    if (!m_token)
        co_return;
    const QString token = *m_token;
    const bool previous = m_adPersonalizationEnabled;
    m_adPersonalizationEnabled = flag;
    emit changed();

    std::optional<RecommendationPreferences> answer;
    try {
        answer = co_await m_contentApi->updateRecommendationPreferences(token, std::nullopt, flag);
    } catch (...) {
    }
    if (m_token != token)
        co_return;
    // After a failure, what the server still holds is the value before the change (asking again for the
    // value already set must not turn it over).
    m_adPersonalizationEnabled = answer ? answer->adPersonalizationEnabled : previous;
    emit changed();
}

// ---- Advertisements and reports ----

QCoro::Task<void> AppState::refreshAds(QString section) {
    const AppLanguage language = m_language;
    const QString code = language.code();
    const int serial = ++m_adRequestSerial;
    try {
        const QList<AdCreative> ads = co_await m_contentApi->fetchAds(language, section, m_sessionId);
        // Answers come back in any order: only the newest request counts, and only for the language it
        // was asked for.
        if (m_language.code() != code || m_adRequestSerial != serial)
            co_return;

        m_repository = ContentRepository(
            {m_repository.articles(), ads.isEmpty() ? std::nullopt : std::optional<QList<AdCreative>>(ads)});
        emit changed();

        for (const AdCreative &ad : ads) {
            if (ad.creativeId().isEmpty())
                continue;
            queueReport([this, ad, code] {
                return m_contentApi->trackAdEvent(ad.creativeId(), code, m_sessionId, ad.slot(),
                                                  QStringLiteral("impression"));
            });
        }
    } catch (...) {
        // Advertisements are never worth a failure: the ones shown stay.
    }
}

void AppState::queueReport(std::function<QCoro::Task<void>()> send) {
    if (m_waitingReports.size() >= kMaxWaitingReports)
        return;
    m_waitingReports.append(std::move(send));
    sendWaitingReports();
}

void AppState::sendWaitingReports() {
    while (m_reportsInFlight < kReportsInFlight && !m_waitingReports.isEmpty()) {
        ++m_reportsInFlight;
        detach(sendReport(m_waitingReports.takeFirst()));
    }
}

QCoro::Task<void> AppState::sendReport(std::function<QCoro::Task<void>()> send) {
    try {
        co_await send();
    } catch (...) {
        // A report that could not be sent is not sent again.
    }
    --m_reportsInFlight;
    sendWaitingReports();
}

QCoro::Task<void> AppState::trackAdClick(AdCreative ad) {
    if (ad.creativeId().isEmpty() || ad.slot().isEmpty())
        co_return;
    co_await m_contentApi->trackAdEvent(ad.creativeId(), m_language.code(), m_sessionId, ad.slot(),
                                        QStringLiteral("click"));
}

QCoro::Task<bool> AppState::openInBrowser(QUrl url) {
    const QString scheme = url.scheme();
    if (!url.isValid() || url.host().isEmpty() ||
        (scheme != QLatin1String("http") && scheme != QLatin1String("https")))
        co_return false;
    UrlLauncher *launcher = m_platform ? m_platform->urlLauncher() : nullptr;
    if (!launcher)
        co_return false;
    try {
        co_return co_await launcher->launch(std::move(url));
    } catch (...) {
        // A browser that cannot be reached is the same as one that refused.
    }
    co_return false;
}

QCoro::Task<std::optional<QString>> AppState::chooseSaveLocation(QString suggestedName, QStringList extensions) {
    FileSelector *selector = m_platform ? m_platform->fileSelector() : nullptr;
    if (!selector)
        throw std::runtime_error("No file selector is available");
    co_return co_await selector->getSaveLocation(std::move(suggestedName), std::move(extensions));
}

QCoro::Task<void> AppState::recordReading(QString articleId, bool completed, int progress) {
    co_await m_contentApi->recordReading(std::move(articleId), completed, progress,
                                         m_token.value_or(QString()));
}

void AppState::recordKeywordClick(const QString &keyword) {
    const QString trimmed = keyword.trimmed();
    if (!m_token || trimmed.isEmpty())
        return;
    detach(m_contentApi->reportBehavior(*m_token, trimmed));
}

// ---- Interests ----

QCoro::Task<void> AppState::refreshInterests() {
    if (!m_token) {
        m_interests = InterestsSnapshot{};
        m_interestsError.reset();
        emit changed();
        co_return;
    }
    const QString token = *m_token;
    m_interestsLoading = true;
    m_interestsError.reset();
    emit changed();
    std::optional<InterestsSnapshot> snapshot;
    std::optional<QString> error;
    try {
        snapshot = co_await m_interestsApi->fetch(token);
    } catch (const InterestsApiException &failure) {
        error = failure.message();
    } catch (const std::exception &failure) {
        error = backend::failureText(failure);
    }
    m_interestsLoading = false;
    // A former account's interests must not come back after its sign-out, nor land in a newer session.
    if (m_token == token) {
        if (snapshot)
            m_interests = std::move(*snapshot);
        m_interestsError = std::move(error);
    }
    emit changed();
}

QCoro::Task<bool> AppState::toggleTagFollow(QString slug) {
    if (!m_token)
        co_return false;
    const bool follow = !m_interests.followsTag(slug);
    co_return co_await applyInterestsChange(m_interestsApi->setTag(*m_token, slug, follow));
}

QCoro::Task<bool> AppState::toggleChannelFollow(QString slug) {
    if (!m_token)
        co_return false;
    const bool follow = !m_interests.followsChannel(slug);
    co_return co_await applyInterestsChange(m_interestsApi->setChannel(*m_token, slug, follow));
}

QCoro::Task<bool> AppState::createCustomTag(QString name, QStringList keywords) {
    const QString trimmed = name.trimmed();
    if (!m_token || trimmed.isEmpty())
        co_return false;
    co_return co_await applyInterestsChange(
        m_interestsApi->createCustomTag(*m_token, trimmed, std::move(keywords)));
}

QCoro::Task<bool> AppState::deleteCustomTag(QString slug) {
    if (!m_token)
        co_return false;
    co_return co_await applyInterestsChange(m_interestsApi->deleteCustomTag(*m_token, slug));
}

QCoro::Task<bool> AppState::applyInterestsChange(QCoro::Task<InterestsSnapshot> change) {
    // The change was sent with the session of this moment; its answer counts only while that session lasts.
    const std::optional<QString> token = m_token;
    // The service answers with the whole new state; nothing is worked out here.
    std::optional<InterestsSnapshot> snapshot;
    try {
        snapshot = co_await std::move(change);
    } catch (const InterestsApiException &failure) {
        if (m_token != token)
            co_return false;
        m_interestsError = failure.message();
        emit changed();
        co_return false;
    }
    if (m_token != token)
        co_return false;
    m_interests = std::move(*snapshot);
    m_interestsError.reset();
    emit changed();
    co_return true;
}

// ---- Notifications ----

QCoro::Task<void> AppState::refreshNotifications() {
    if (!m_token) {
        m_notifications.clear();
        m_unreadNotifications = 0;
        m_notificationsError.reset();
        emit changed();
        co_return;
    }
    const QString token = *m_token;
    m_notificationsLoading = true;
    m_notificationsError.reset();
    emit changed();
    try {
        const NotificationsPage page = co_await m_notificationsApi->fetch(token);
        // A former account's inbox must not come back after its sign-out, nor land in a newer session.
        if (m_token == token) {
            m_notifications = page.items;
            m_unreadNotifications = page.unreadCount;
        }
    } catch (const NotificationsApiException &failure) {
        if (m_token == token)
            m_notificationsError = failure.message();
    } catch (...) {
        m_notificationsLoading = false;
        emit changed();
        throw;
    }
    m_notificationsLoading = false;
    emit changed();
}

QCoro::Task<void> AppState::markNotificationRead(qint64 id) {
    const auto first = std::find_if(m_notifications.cbegin(), m_notifications.cend(),
                                    [id](const AppNotification &n) { return n.id == id; });
    if (first == m_notifications.cend() || first->read)
        co_return;

    QList<AppNotification> marked;
    marked.reserve(m_notifications.size());
    for (const AppNotification &notification : std::as_const(m_notifications))
        marked.append(notification.id == id ? notification.markedRead() : notification);
    m_notifications = std::move(marked);
    m_unreadNotifications = std::max(0, m_unreadNotifications - 1);
    emit changed();

    if (!m_token)
        co_return;
    const QString token = *m_token;
    // Named: g++ 12 cannot build a braced list inside a coroutine's co_await expression.
    QList<qint64> ids{id};
    try {
        const int unread = co_await m_notificationsApi->markRead(token, std::move(ids));
        if (m_token != token)
            co_return;
        m_unreadNotifications = unread;
    } catch (const NotificationsApiException &) {
        // The list already shows it read; the count is put right by the next refresh.
    }
    emit changed();
}

QCoro::Task<void> AppState::markAllNotificationsRead() {
    const bool allRead = std::all_of(m_notifications.cbegin(), m_notifications.cend(),
                                     [](const AppNotification &n) { return n.read; });
    if (!m_token || allRead)
        co_return;

    QList<AppNotification> marked;
    marked.reserve(m_notifications.size());
    for (const AppNotification &notification : std::as_const(m_notifications))
        marked.append(notification.markedRead());
    m_notifications = std::move(marked);
    m_unreadNotifications = 0;
    emit changed();

    try {
        co_await m_notificationsApi->markAllRead(*m_token);
    } catch (const NotificationsApiException &) {
    }
}

// ---- Push ----

QCoro::Task<void> AppState::initializePush() {
    m_pushService->setOnEvent([this](const PushEvent &event) { handlePushEvent(event); });
    // Named and moved in (see refreshContent: g++ 12 and std::function parameters of coroutines). The
    // registration runs as background work of the state, so it is counted like every other started operation
    // and the state is not let go while it still uses the account client.
    PushService::TokenHandler onToken = [this](QString deviceToken, QString platform,
                                               QString provider) -> QCoro::Task<void> {
        detach(registerPushToken(std::move(deviceToken), std::move(platform), std::move(provider)));
        return []() -> QCoro::Task<void> { co_return; }();
    };
    co_await m_pushService->initialize(std::move(onToken));
}

void AppState::handlePushEvent(const PushEvent &event) {
    m_pushEvent = event;
    const std::optional<QString> articleId = event.articleId();
    if (articleId && !articleId->isEmpty()) {
        if (const std::optional<NewsArticle> article = m_repository.byId(*articleId))
            openArticle(*article);
    }
    emit changed();
}

void AppState::clearPushEvent() {
    m_pushEvent.reset();
    emit changed();
}
