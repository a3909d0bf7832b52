// TODO: placeholders for operations of concerns that are not written yet.
//
// The content, start-up and settings code already calls these operations where their behaviour needs them.
// Until each concern is built they do nothing, so a call from there is harmless. Whoever builds a concern
// writes the real operation in that concern's own file (named in app_state.h) and deletes its placeholder
// here; when the last one is gone, this file goes too.

#include "core/state/app_state.h"

// ---- Library and its synchronisation: app_state_library.cpp ----

// TODO(library): record the read, cut to 80, store and report it (signed out: nothing).
void AppState::recordHistory(const QString &) {}

// TODO(library): the history as the screens see it, which also feeds todayNews' category affinity.
QList<ArticleHistory> AppState::historyItems() const {
    return {};
}

// ---- Account and session: app_state_account.cpp ----

// TODO(account): the account refresh, with the local sign-out on a refused token.
QCoro::Task<void> AppState::refreshAccount() {
    co_return;
}

// ---- Personalisation, advertisements and push: app_state_personalization.cpp ----

// TODO(personalization): the personalised feed and its switches.
QCoro::Task<void> AppState::refreshPersonalization() {
    co_return;
}

// TODO(personalization): the advertisement refresh with its request serial and impressions.
QCoro::Task<void> AppState::refreshAds(QString) {
    co_return;
}

// TODO(personalization): the push event handler and PushService::initialize.
QCoro::Task<void> AppState::initializePush() {
    co_return;
}

// ---- Offline articles and speech voices: app_state_offline_voices.cpp ----

// TODO(offline): load the stored list of the current language into offlineArticles and notify.
QCoro::Task<void> AppState::refreshOfflineArticles() {
    co_return;
}

// TODO(voices): the catalogue refresh with its packaged fall-back.
QCoro::Task<void> AppState::refreshTtsCatalog() {
    co_return;
}

// TODO(voices): ReadAloudController::configure with the current voice and dialect keys.
void AppState::syncReadAloud() {}
