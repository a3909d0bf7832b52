// The reader's settings. Each setter changes the value in memory at once and starts its preference write
// without waiting for it: the value in memory is the truth for the run, even when the write fails.

#include "core/state/app_state.h"

#include "core/state/online_radio_controller.h"
#include "core/state/read_aloud_controller.h"

#include <QPixmapCache>

void AppState::setLanguage(AppLanguage language) {
    if (language == m_language)
        return;
    m_language = language;
    m_selectedSubcategory.reset();

    // The radio's stories are the old language's; it starts again once the new content is in.
    if (m_radio->isActive()) {
        m_resumeRadioAfterRefresh = true;
        m_radio->stop();
    }
    m_readAloud->stop();
    // The reader's own list is the old language's stories: until the new language's list comes, the
    // general feed of the new language stands in.
    m_personalizedFeed.clear();
    m_feedPersonalized = false;

    m_openTabIds.removeIf([this](const QString &id) {
        const std::optional<NewsArticle> article = m_repository.byId(id);
        return !article || !article->availableIn(m_language);
    });
    if (m_activeArticleId) {
        const std::optional<NewsArticle> active = m_repository.byId(*m_activeArticleId);
        if (!active || !active->availableIn(m_language))
            m_activeArticleId.reset();
    }

    m_store.writeLanguage(language);
    syncReadAloud();
    emit changed();

    detach(refreshOfflineArticles());
    detach(refreshContent());
}

void AppState::setThemeMode(ThemeMode mode) {
    m_themeMode = mode;
    m_store.writeTheme(mode);
    emit changed();
}

void AppState::setTextScale(double scale) {
    m_textScale = scale;
    m_store.writeTextScale(scale);
    emit changed();
}

void AppState::setSpeechRate(double rate) {
    m_speechRate = rate;
    m_readAloud->setSpeed(rate);
    m_store.writeRate(rate);
    emit changed();
}

void AppState::setNotifications(bool enabled) {
    m_notificationsEnabled = enabled;
    m_store.writeNotifications(enabled);
    emit changed();
}

void AppState::setOfflineMode(bool enabled) {
    m_offlineMode = enabled;
    m_store.writeOffline(enabled);
    emit changed();
}

QCoro::Task<void> AppState::completeOnboarding() {
    m_onboarded = true;
    emit changed();
    m_store.writeOnboarded();
    m_store.sync();
    co_return;
}

QCoro::Task<void> AppState::replayOnboarding() {
    m_onboarded = false;
    emit changed();
    m_store.resetOnboarding();
    m_store.sync();
    co_return;
}

QCoro::Task<void> AppState::clearCache() {
    QPixmapCache::clear();
    co_await m_readAloud->clearAudioCache();
    m_recentSearches.clear();
    m_store.writeSearches(m_recentSearches);
    m_store.sync();
    emit changed();
}
