#pragma once

// The one application state. Screens read its getters, connect to changed() and call its operations; they
// never reach a backend client, a store or a plugin themselves.
//
// The class is written by concern. Each concern has a section below, marked by a banner naming the source
// file that holds its code:
//
//     app_state.cpp                     construction and start-up (load)
//     app_state_content.cpp             content refresh, sections, channels, feeds, reader tabs, reads
//                                       that keep no state
//     app_state_library.cpp             bookmarks, history and their synchronisation
//     app_state_search.cpp              query, results, recent searches
//     app_state_account.cpp             sign-in paths, session, account refresh, sign-out
//     app_state_personalization.cpp     personalised feed, advertisements, interests, notifications, push
//     app_state_offline_voices.cpp      offline articles, speech voice catalogue and selections
//     app_state_settings.cpp            language, theme, sizes, switches, onboarding, cache
//
// A concern declares its operations in its own section (public ones first, private helpers in the private
// part of that section) and defines them in its own file. Every field of every concern is declared once, in
// the fields block at the end, with the start value that construction gives it.
//
// Notification: changed() is emitted by an operation exactly where its behaviour says "notify" and nowhere
// else; tests count emissions. Emit it directly (`emit changed();`).
//
// Background work: an operation that is started and not awaited goes through detach(), which lets it run to
// its end and counts it in pendingOperations(). Every such operation handles its own failures.
//
// Lifetime: built once by load() and kept until the process ends. Whoever destroys one (tests) waits first
// until pendingOperations() is 0, because started operations still use the clients.

#include "core/data/content_repository.h"
#include "core/data/local_store.h"
#include "core/models/account_profile.h"
#include "core/models/app_language.h"
#include "core/models/app_notification.h"
#include "core/models/auth_session.h"
#include "core/models/clock.h"
#include "core/models/history_entry.h"
#include "core/models/interests_snapshot.h"
#include "core/models/mfa_setup.h"
#include "core/models/news_article.h"
#include "core/models/news_category.h"
#include "core/models/offline_article.h"
#include "core/models/passkey_records.h"
#include "core/models/push_event.h"
#include "core/models/theme_mode.h"
#include "core/models/translation_records.h"
#include "core/models/tts_catalog.h"
#include "core/platform/cloud_core.h"
#include "core/services/api_config.h"
#include "core/services/content_api.h"

#include <QCoro/QCoroTask>

#include <QDateTime>
#include <QList>
#include <QMap>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QUrl>

#include <functional>
#include <memory>
#include <optional>

class AuthApiClient;
class InterestsApiClient;
class NotificationsApiClient;
class OfflineCache;
class OnlineRadioController;
class PasskeyService;
class PlatformRegistry;
class PushService;
class ReadAloudController;
class SecureTokenStore;
class TranslationApiClient;
class TtsApiClient;

// What a screen gets for one history item.
struct ArticleHistory {
    NewsArticle article;
    QDateTime readAt;
};

// Where AppState::load takes what it works on. The defaults are the production ones; tests replace them.
struct AppStateSetup {
    // Absent: the platform's preferences (LocalStore::open).
    std::optional<LocalStore> store;
    // Every backend client's base address, as ApiConfig::resolve gives it.
    QString baseAddress = ApiConfig::resolve();
    // "Now" for the demo articles' ages, today's news, history times and the session id. Empty: the system
    // clock, and the demo articles shared by the whole program.
    Clock clock;
    // The pauses between the tries of one feed page.
    ContentApiClient::RetryDelays feedRetryDelays;
    // The push project options. Absent: the build's (PushService::configuredOptions).
    std::optional<CloudOptions> pushOptions;
};

class AppState : public QObject {
    Q_OBJECT

public:
    ~AppState() override;
    AppState(const AppState &) = delete;
    AppState &operator=(const AppState &) = delete;

    // =========================================================================================================
    // Construction and start-up — app_state.cpp
    // =========================================================================================================

    // The only way to make one: opens the preferences, builds the state over the demo content, finds the
    // session token (a legacy plain one is moved to the secure store, and its plain copy removed only once
    // the secure store holds it; otherwise it serves this run and stays), erases the library of a signed-out
    // reader and starts the account refresh, the offline-article load, the first content refresh and the push
    // set-up without awaiting them. Sends no notification of its own. `registry` must outlive the state.
    static QCoro::Task<std::unique_ptr<AppState>> load(PlatformRegistry &registry, AppStateSetup setup = {});
    // load() in its two halves, for a start that puts the splash on screen in between. open() reads the
    // preferences and builds the state over the demo content: the settings are in force, the library is
    // as stored and nothing has asked the secret store or the network yet. start() does the rest of load()
    // (the session token, the library of a signed-out reader, the started operations); it runs once, a
    // second call does nothing.
    static QCoro::Task<std::unique_ptr<AppState>> open(PlatformRegistry &registry, AppStateSetup setup = {});
    QCoro::Task<void> start();
    bool isStarted() const { return m_started; }

    // Runs an operation to its end without anyone awaiting it (failures stay inside it).
    void detach(QCoro::Task<void> task);
    // Started-not-awaited operations that are still running.
    int pendingOperations() const { return m_pendingOperations; }

    ReadAloudController &readAloud() const { return *m_readAloud; }
    OnlineRadioController &radio() const { return *m_radio; }
    // The one content client and the one translation client, for tests of how they are set up. Screens ask
    // through the reads below.
    ContentApiClient &contentApi() const { return *m_contentApi; }
    TranslationApiClient &translationApi() const { return *m_translationApi; }
    // Reads that keep no state here, passed to the clients as they stand: the leaderboard, an article's
    // comments, a story's translation and the translation service's target languages.
    QCoro::Task<QList<NewsArticle>> fetchLeaderboard(AppLanguage language, QString kind);
    QCoro::Task<QList<QJsonObject>> fetchArticleComments(QString articleId);
    QCoro::Task<ArticleTranslation> translateArticle(QString title, QString summary, QStringList paragraphs,
                                                     QString sourceLang, QString targetLang);
    QCoro::Task<QList<TranslationLanguage>> fetchTranslationLanguages();
    // The registered plugins (the save dialog, the launcher, ...), for screens that use one directly.
    PlatformRegistry &platform() const { return *m_platform; }

    // "app-" and the construction time in microseconds since the epoch; one per run.
    const QString &sessionId() const { return m_sessionId; }
    const ContentRepository &repository() const { return m_repository; }
    const std::optional<QString> &token() const { return m_token; }
    const std::optional<AccountProfile> &profile() const { return m_profile; }

    // =========================================================================================================
    // Content, sections, channels, feeds and reader tabs — app_state_content.cpp
    // =========================================================================================================

    // Loads the feed and the channel tree for the current language. One at a time: a call while a refresh
    // runs is dropped. When the language changed while it ran, one more refresh follows for the language of
    // that moment. `initial` only for the first refresh at start-up.
    QCoro::Task<void> refreshContent(bool initial = false);

    // 0 home, 1 channels, 2 search, 3 saved, 4 profile and settings.
    void setSection(int index);
    void goHome();
    void selectCategory(NewsCategory category);
    void selectSubcategory(std::optional<QString> slug);
    void setMostRead(bool flag);
    // The children of the channel whose slug is the category's name (depth-first, parents first).
    QList<NewsChannel> subchannelsFor(NewsCategory category) const;

    QList<NewsArticle> feed() const;
    QList<NewsArticle> featured() const;
    QList<NewsArticle> headlines() const;
    int totalStories() const;
    QList<NewsArticle> channelArticles(NewsCategory category, std::optional<QString> subcategory) const;
    QList<NewsArticle> channelFeed(NewsCategory category) const;
    QList<NewsArticle> relatedFor(const NewsArticle &article) const;
    // Up to 12 of the day's stories for the current language, ranked with the reader's recent categories.
    // Also the online radio's playlist.
    QList<NewsArticle> todayNews() const;

    void openArticle(const NewsArticle &article, bool newTab = false);
    void closeTab(const QString &id);
    void activateTab(const QString &id);
    // The open tabs whose article is in the repository with a text in the language; the others stay
    // recorded but are not listed.
    QList<NewsArticle> openTabs() const;
    std::optional<NewsArticle> activeArticle() const;

    bool refreshing() const { return m_refreshing; }
    // The last refresh installed backend articles.
    bool liveContent() const { return m_liveContent; }
    int section() const { return m_section; }
    NewsCategory selectedCategory() const { return m_selectedCategory; }
    const std::optional<QString> &selectedSubcategory() const { return m_selectedSubcategory; }
    const QList<NewsChannel> &channels() const { return m_channels; }
    bool mostRead() const { return m_mostRead; }
    const std::optional<QString> &activeArticleId() const { return m_activeArticleId; }

    // =========================================================================================================
    // Library and its synchronisation — app_state_library.cpp
    // =========================================================================================================

    // Without a session token there is no library: the adding operations do nothing. Every change is stored
    // at once and reported to the account service in the background (signed in with a profile; failures
    // are dropped, the next merge uploads the whole library).

    // Signed out: nothing. Otherwise puts the read first in the history and reports it. No notification.
    void recordHistory(const QString &id);
    void removeHistoryEntry(const QString &id);
    // One deletion report per former entry.
    void clearHistory();
    // Newest read first, one item per article; entries whose article is not in the repository or has no
    // text in the language are hidden, not removed.
    QList<ArticleHistory> historyItems() const;
    // Signed out: nothing.
    void toggleBookmark(const QString &id);
    void removeBookmark(const QString &id);
    bool isBookmarked(const QString &id) const { return m_bookmarks.contains(id); }
    // Insertion order.
    const QStringList &bookmarks() const { return m_bookmarks; }
    // The bookmarked articles with a text in the language, newest first.
    QList<NewsArticle> bookmarkedArticles() const;
    void toggleLibraryManageMode();
    bool libraryManageMode() const { return m_libraryManageMode; }

    // =========================================================================================================
    // Search — app_state_search.cpp
    // =========================================================================================================

    // As typed.
    void setQuery(const QString &text);
    QList<NewsArticle> searchResults() const;
    // Trimmed; blank does nothing. Signed in, it also becomes the newest recent search (one per spelling
    // regardless of case) and is reported to the server.
    void commitSearch(const QString &text);
    // The first recent search exactly equal to `text`; the server is asked to delete `text` in any case.
    void removeSearch(const QString &text);
    void clearSearchHistory();
    // Merges the server's search history into the recent searches and reports the local-only ones.
    // Failures end it silently.
    QCoro::Task<void> refreshSearchHistory();
    QStringList hotSearches() const;

    const QString &query() const { return m_query; }
    // Newest first, at most 8.
    const QStringList &recentSearches() const { return m_recentSearches; }

    // =========================================================================================================
    // Account and session — app_state_account.cpp
    // =========================================================================================================

    // Sign-in paths. Each raises the account client's failures (AuthException, MfaChallengeException when
    // the account needs its second factor, transport failures) and then changes nothing; on success the
    // session is applied: stored, library merged and uploaded, searches merged, feeds refreshed.
    QCoro::Task<void> signIn(QString email, QString password);
    // ("register" is a C++ keyword.)
    QCoro::Task<void> registerAccount(QString email, QString password, QString name);
    QCoro::Task<void> signInWithEmailCode(QString email, QString code);
    QCoro::Task<void> signInWithPhoneCode(QString phone, QString code);
    // The second factor of a sign-in that raised MfaChallengeException.
    QCoro::Task<void> completeMfa(QString challengeToken, QString code);
    QCoro::Task<void> signInWithPasskey(QString email);

    // Ask the service to send a mail or a code; failures reach the caller.
    QCoro::Task<void> requestPasswordReset(QString email);
    QCoro::Task<void> requestEmailCode(QString email);
    QCoro::Task<void> requestPhoneCode(QString phone);

    // Need a session: without one they raise AuthException "请先登录" (status 0) before any request.
    QCoro::Task<MfaSetup> beginMfaSetup();
    QCoro::Task<void> confirmMfa(QString code);
    QCoro::Task<void> disableMfa(QString code);
    // Signed out: an empty list, without a request.
    QCoro::Task<QList<PasskeyInfo>> listPasskeys();
    QCoro::Task<void> addPasskey();
    QCoro::Task<void> deletePasskey(qint64 id);
    // AuthException "请先登录后评论" without a session, "评论发送失败" when the service refuses it.
    QCoro::Task<void> postArticleComment(QString articleId, QString text);

    // Reloads the account and merges its library. A refused token (401) signs the reader out here; any other
    // failure keeps the session as it is.
    QCoro::Task<void> refreshAccount();
    // Signed out locally at once; the service's logout follows and may fail.
    QCoro::Task<void> signOut();

    // =========================================================================================================
    // Personalisation, advertisements, interests, notifications and push — app_state_personalization.cpp
    // =========================================================================================================

    // The backend's switches and, when allowed, its own feed for the reader. Failures leave the general feed.
    QCoro::Task<void> refreshPersonalization();
    // Signed out: nothing. The switch changes at once; the server's answer decides, and a failure restores
    // the value it had before the call.
    QCoro::Task<void> setPersonalizationEnabled(bool flag);
    QCoro::Task<void> setAdPersonalizationEnabled(bool flag);

    // `section` "" for none. Only the newest request's answer is applied, and only while its language is
    // still the current one; an empty answer brings back the built-in advertisements.
    QCoro::Task<void> refreshAds(QString section = {});
    // Built-in advertisements (no slot) are never reported.
    QCoro::Task<void> trackAdClick(AdCreative ad);
    // Opens `url` in the reader's browser through the URL launcher. Only an http or https address with a
    // host is handed on; false for any other, without a launcher, or when nothing opened it.
    QCoro::Task<bool> openInBrowser(QUrl url);
    // The native save-file dialog through the file selector plugin, offering `suggestedName` (and only
    // files ending in `extensions`, none for any file). The chosen path, or nothing when the reader
    // cancelled. Without a registered selector it raises std::runtime_error; the selector's own failures
    // reach the caller.
    QCoro::Task<std::optional<QString>> chooseSaveLocation(QString suggestedName, QStringList extensions = {});
    // Sent with the session when there is one, anonymously otherwise.
    QCoro::Task<void> recordReading(QString articleId, bool completed, int progress);
    // Signed in and not blank: reported, trimmed, without waiting for it.
    void recordKeywordClick(const QString &keyword);

    // Interests: signed out, the changes give false and send nothing. A refusal of the service gives false
    // and its message in interestsError(); other failures reach the caller. Nothing changes before the
    // service answers with the whole new snapshot.
    QCoro::Task<void> refreshInterests();
    QCoro::Task<bool> toggleTagFollow(QString slug);
    QCoro::Task<bool> toggleChannelFollow(QString slug);
    QCoro::Task<bool> createCustomTag(QString name, QStringList keywords);
    QCoro::Task<bool> deleteCustomTag(QString slug);

    // Notifications: marking read shows at once; the service's unread count follows when it answers.
    QCoro::Task<void> refreshNotifications();
    QCoro::Task<void> markNotificationRead(qint64 id);
    QCoro::Task<void> markAllNotificationsRead();

    // Installs the push event handler and sets push up; new device tokens go to the account service.
    QCoro::Task<void> initializePush();
    void clearPushEvent();

    const QList<NewsArticle> &personalizedFeed() const { return m_personalizedFeed; }
    bool personalizationEnabled() const { return m_personalizationEnabled; }
    bool adPersonalizationEnabled() const { return m_adPersonalizationEnabled; }
    bool feedPersonalized() const { return m_feedPersonalized; }
    const std::optional<PushEvent> &pushEvent() const { return m_pushEvent; }
    const QList<AppNotification> &notifications() const { return m_notifications; }
    int unreadNotifications() const { return m_unreadNotifications; }
    bool notificationsLoading() const { return m_notificationsLoading; }
    const std::optional<QString> &notificationsError() const { return m_notificationsError; }
    const InterestsSnapshot &interests() const { return m_interests; }
    bool interestsLoading() const { return m_interestsLoading; }
    const std::optional<QString> &interestsError() const { return m_interestsError; }

    // =========================================================================================================
    // Offline articles and speech voices — app_state_offline_voices.cpp
    // =========================================================================================================

    // Offline articles: always the list of the current language, as stored.
    QCoro::Task<void> refreshOfflineArticles();
    // The article's text in `language` with its packaged cover, saved now.
    OfflineArticle buildOfflineArticle(const NewsArticle &article, AppLanguage language) const;
    // Keeps an opened article in the current language's list.
    QCoro::Task<void> cacheCurrentArticle(NewsArticle article);
    // Merged in: one entry per language and id (the later save wins), newest publication first, at most 20.
    QCoro::Task<void> cacheOfflineArticle(OfflineArticle offline);
    QCoro::Task<void> removeOfflineArticle(QString id);
    // Only the current language's list.
    QCoro::Task<void> clearOfflineArticles();
    bool isOffline(const QString &id) const;

    // One at a time: a call while a refresh runs is dropped. On failure the error text is kept and, with no
    // catalogue yet, the packaged one is used; an earlier catalogue stays.
    QCoro::Task<void> refreshTtsCatalog();
    // The catalogue's entry for the current language; nothing without a catalogue.
    std::optional<TtsLanguage> currentTtsLanguage() const;
    // The stored voice while the catalogue offers it, else the catalogue's default, else the built-in one.
    QString currentVoiceKey() const;
    // Without a catalogue: "mandarin" for Chinese only. Otherwise the stored dialect or the first one;
    // nothing for a language without dialects.
    std::optional<QString> currentDialectKey() const;
    std::optional<TtsVoice> currentTtsVoice() const;
    std::optional<TtsDialect> currentTtsDialect() const;
    // Records, for the current language, the catalogue voice (or dialect) the key leads to (its first one
    // for an unknown key) and hands it to the read-aloud controller. Nothing without a catalogue entry.
    void selectTtsVoice(const QString &key);
    void selectTtsDialect(const QString &key);

    const QList<OfflineArticle> &offlineArticles() const { return m_offlineArticles; }
    const std::optional<TtsCatalog> &ttsCatalog() const { return m_ttsCatalog; }
    bool ttsCatalogLoading() const { return m_ttsCatalogLoading; }
    const std::optional<QString> &ttsCatalogError() const { return m_ttsCatalogError; }
    // The speech client, for the one read that keeps no state here: the settings' test synthesis.
    TtsApiClient &ttsApi() const { return *m_ttsApi; }

    // =========================================================================================================
    // Settings — app_state_settings.cpp
    // =========================================================================================================

    // Each setter changes the field at once, starts the preference write without awaiting it and notifies.
    void setLanguage(AppLanguage language);
    void setThemeMode(ThemeMode mode);
    // As given; the root view clamps when it applies it.
    void setTextScale(double scale);
    void setSpeechRate(double rate);
    void setNotifications(bool enabled);
    void setOfflineMode(bool enabled);
    // Notify first, then store the flag.
    QCoro::Task<void> completeOnboarding();
    QCoro::Task<void> replayOnboarding();
    // Empties the image cache (QPixmapCache: screens keep decoded images there so that this reaches them),
    // the speech audio and the recent searches.
    QCoro::Task<void> clearCache();

    AppLanguage language() const { return m_language; }
    ThemeMode themeMode() const { return m_themeMode; }
    double textScale() const { return m_textScale; }
    bool onboarded() const { return m_onboarded; }
    bool notificationsEnabled() const { return m_notificationsEnabled; }
    bool offlineMode() const { return m_offlineMode; }
    double speechRate() const { return m_speechRate; }

signals:
    // Visible state changed; screens read what they show again.
    void changed();

private:
    AppState(LocalStore store, ContentRepository repository, PlatformRegistry &registry,
             const AppStateSetup &setup);

    // ---- Construction and start-up ----
    QCoro::Task<void> runDetached(QCoro::Task<void> task);
    QDateTime now() const { return m_clock(); }
    // The built-in articles and advertisements, dated by this state's clock.
    ContentRepository demoRepository() const;

    // ---- Content ----
    QCoro::Task<QList<NewsChannel>> loadChannels(AppLanguage language);
    // Impression reports go out a few at a time: each advertisement refresh asks for one per advertisement,
    // and a reply of thousands would otherwise start thousands of requests at once on the UI thread.
    static constexpr int kReportsInFlight = 4;
    // Beyond this many waiting, new reports are dropped (a backend that never answers would grow the queue by
    // a whole advertisement list with every section switch).
    static constexpr int kMaxWaitingReports = 4 * ContentApiClient::kMaxAds;
    void queueReport(std::function<QCoro::Task<void>()> send);
    void sendWaitingReports();
    QCoro::Task<void> sendReport(std::function<QCoro::Task<void>()> send);
    // The repository holds at least one article with a text of the current language.
    bool showsLanguage() const;

    // ---- Library ----
    // Unites the server's library with the local one, stores and uploads the result, notifies.
    QCoro::Task<void> mergeRemote(SyncLibrary library);
    // The whole library to the service; one upload at a time, with one coalesced repeat for requests that
    // came while it ran.
    QCoro::Task<void> pushSync();
    QCoro::Task<void> pushHistory(QString id, QDateTime readAt);
    QCoro::Task<void> pushHistoryDelete(QString id);
    QCoro::Task<void> pushBookmark(QString id, bool bookmarked);

    // ---- Search ----

    // ---- Account and session ----
    // Stores the token, takes the profile, merges library and searches, starts the feed refreshes and
    // registers the push device.
    QCoro::Task<void> applySession(AuthSession session);
    // Ends the session on this machine: fields first, then the stored token, legacy token and library.
    QCoro::Task<void> signOutLocally();
    // The token, or AuthException "请先登录".
    QString requireToken() const;
    // Signed in with a profile: registers this device's push token with the account service; failures are
    // ignored. Also the push service's handler for new and refreshed device tokens.
    QCoro::Task<void> registerPushToken(QString deviceToken, QString platform, QString provider);

    // ---- Personalisation, advertisements, interests, notifications and push ----
    // The answer of one interests change: the service's snapshot, or its refusal in interestsError().
    QCoro::Task<bool> applyInterestsChange(QCoro::Task<InterestsSnapshot> change);
    void handlePushEvent(const PushEvent &event);

    // ---- Offline articles and speech voices ----
    // Hands the current voice and dialect keys to the read-aloud controller.
    void syncReadAloud();
    // The packaged catalogue; a file that cannot be read leaves the catalogue absent.
    void loadFallbackCatalog();
    // Stored choices that the catalogue cannot serve are replaced by its defaults; writes both maps.
    void normalizeSelections();

    // ---- Settings ----

    // =========================================================================================================
    // Fields, in the order construction sets them
    // =========================================================================================================

    Clock m_clock;
    QList<NewsArticle> m_demoArticles;
    int m_pendingOperations = 0;
    bool m_started = false;

    LocalStore m_store;
    ContentRepository m_repository;
    AppLanguage m_language;
    ThemeMode m_themeMode = ThemeMode::system;
    double m_textScale = 1.0;
    bool m_onboarded = false;
    bool m_notificationsEnabled = true;
    bool m_offlineMode = false;
    double m_speechRate = 1.0;
    QMap<QString, QString> m_voiceSelections;   // language code -> voice key
    QMap<QString, QString> m_dialectSelections; // language code -> dialect key
    QStringList m_bookmarks;                    // insertion-ordered set of article ids
    QList<HistoryEntry> m_history;              // newest first, at most 80
    QStringList m_recentSearches;               // newest first, at most 8
    std::optional<QString> m_token;
    std::optional<AccountProfile> m_profile;
    QString m_sessionId;
    int m_adRequestSerial = 0;
    // Impression reports waiting to be sent, oldest first, and how many are being sent now.
    QList<std::function<QCoro::Task<void>()>> m_waitingReports;
    int m_reportsInFlight = 0;
    QList<NewsArticle> m_personalizedFeed;
    bool m_personalizationEnabled = true;
    bool m_adPersonalizationEnabled = false;
    bool m_feedPersonalized = false;
    bool m_refreshing = false;
    bool m_liveContent = false;
    bool m_resumeRadioAfterRefresh = false;
    int m_section = 0;
    NewsCategory m_selectedCategory = NewsCategory::top;
    std::optional<QString> m_selectedSubcategory;
    QList<NewsChannel> m_channels;
    bool m_mostRead = false;
    std::optional<QString> m_activeArticleId;
    QStringList m_openTabIds; // tab order
    QString m_query;
    bool m_libraryManageMode = false;
    std::optional<PushEvent> m_pushEvent;
    bool m_syncing = false;
    bool m_syncPending = false;
    QList<AppNotification> m_notifications;
    int m_unreadNotifications = 0;
    bool m_notificationsLoading = false;
    std::optional<QString> m_notificationsError;
    QList<OfflineArticle> m_offlineArticles;
    InterestsSnapshot m_interests;
    bool m_interestsLoading = false;
    std::optional<QString> m_interestsError;
    std::optional<TtsCatalog> m_ttsCatalog;
    bool m_ttsCatalogLoading = false;
    std::optional<QString> m_ttsCatalogError;

    // Service members: made once by the constructor, in this order, and never replaced.
    std::unique_ptr<TtsApiClient> m_ttsApi;
    std::unique_ptr<TranslationApiClient> m_translationApi;
    std::unique_ptr<ContentApiClient> m_contentApi;
    std::unique_ptr<AuthApiClient> m_authApi;
    std::unique_ptr<InterestsApiClient> m_interestsApi;
    std::unique_ptr<OfflineCache> m_offlineCache;
    std::unique_ptr<NotificationsApiClient> m_notificationsApi;
    std::unique_ptr<SecureTokenStore> m_tokenStore;
    std::unique_ptr<PushService> m_pushService;
    std::unique_ptr<PasskeyService> m_passkeys;
    std::unique_ptr<ReadAloudController> m_readAloud;
    std::unique_ptr<OnlineRadioController> m_radio;
    PlatformRegistry *m_platform = nullptr; // the registered plugins; outlives the state
};
