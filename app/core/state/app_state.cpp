// Construction of the application state and the start-up sequence.

#include "core/state/app_state.h"

#include "core/data/demo_content.h"
#include "core/platform/platform_registry.h"
#include "core/services/auth_api.h"
#include "core/services/interests_api.h"
#include "core/services/notifications_api.h"
#include "core/services/offline_store.h"
#include "core/services/passkey_service.h"
#include "core/services/push_service.h"
#include "core/services/secure_token_store.h"
#include "core/services/translation_api.h"
#include "core/services/tts_api.h"
#include "core/services/tts_cache.h"
#include "core/state/online_radio_controller.h"
#include "core/state/read_aloud_controller.h"

#include "build_config.h"

#include <QtDebug>

#include <chrono>

namespace {

QString sessionIdAt(const QDateTime &time, bool systemTime) {
    // QDateTime stops at milliseconds; the system clock gives the microseconds themselves.
    const qint64 micros = systemTime ? std::chrono::duration_cast<std::chrono::microseconds>(
                                           std::chrono::system_clock::now().time_since_epoch())
                                           .count()
                                     : time.toMSecsSinceEpoch() * 1000;
    return QStringLiteral("app-") + QString::number(micros);
}

} // namespace

AppState::AppState(LocalStore store, ContentRepository repository, PlatformRegistry &registry,
                   const AppStateSetup &setup)
    : m_clock(setup.clock ? setup.clock : systemClock()),
      // The first repository is the demo content; every later fall-back to the demo shows these articles.
      m_demoArticles(repository.articles()), m_store(std::move(store)), m_repository(std::move(repository)) {
    // The settings and the library as stored, in this order.
    m_language = m_store.readLanguage();
    m_themeMode = m_store.readTheme();
    m_textScale = m_store.readTextScale();
    m_onboarded = m_store.readOnboarded();
    m_notificationsEnabled = m_store.readNotifications();
    m_offlineMode = m_store.readOffline();
    m_speechRate = m_store.readRate();
    m_bookmarks = m_store.readBookmarks();
    m_history = m_store.readHistory();
    m_recentSearches = m_store.readSearches();
    m_voiceSelections = m_store.readVoiceSelections();
    m_dialectSelections = m_store.readDialectSelections();

    // The services, each for the whole run: 120 s for speech, 180 s for translation, 25 s for content,
    // 10 s for the account, 20 s for interests and notifications.
    const QString &base = setup.baseAddress;
    const QString clientKey = QString::fromUtf8(buildconfig::kClientKey);
    m_ttsApi = std::make_unique<TtsApiClient>(base, TtsApiClient::kTimeLimit, clientKey);
    m_translationApi =
        std::make_unique<TranslationApiClient>(base, TranslationApiClient::kTimeLimit, clientKey);
    m_contentApi = std::make_unique<ContentApiClient>(base, ContentApiClient::kTimeLimit,
                                                      setup.feedRetryDelays, m_clock);
    m_authApi = std::make_unique<AuthApiClient>(base, AuthApiClient::kTimeLimit, m_clock);
    m_interestsApi = std::make_unique<InterestsApiClient>(base, InterestsApiClient::kTimeLimit);
    // The offline list always follows the language of the moment of each call.
    m_offlineCache = std::make_unique<OfflineCache>(
        m_store, [this] { return m_language; }, OfflineStore(OfflineStore::kDefaultLimit));
    m_notificationsApi = std::make_unique<NotificationsApiClient>(base, NotificationsApiClient::kTimeLimit);
    m_tokenStore = std::make_unique<SecureTokenStore>(registry.secureStorage());
    m_pushService = std::make_unique<PushService>(
        registry.cloudCore(), setup.pushOptions ? *setup.pushOptions : PushService::configuredOptions());
    m_passkeys = std::make_unique<PasskeyService>(*m_authApi, &registry);
    PlatformRegistry *platform = &registry;
    const PlatformRegistry::AudioPlayerFactory players = [platform] { return platform->createAudioPlayer(); };
    m_readAloud = std::make_unique<ReadAloudController>(m_ttsApi.get(), players);
    m_readAloud->setSpeed(m_speechRate);
    m_radio = std::make_unique<OnlineRadioController>(
        m_readAloud.get(), [this] { return todayNews(); }, [this] { return m_language; }, players);
    m_platform = &registry;

    m_sessionId = sessionIdAt(now(), !setup.clock);

    // With no catalogue yet this gives the built-in voices.
    syncReadAloud();
}

AppState::~AppState() = default;

QCoro::Task<std::unique_ptr<AppState>> AppState::load(PlatformRegistry &registry, AppStateSetup setup) {
    std::unique_ptr<AppState> state = co_await open(registry, std::move(setup));
    co_await state->start();
    co_return state;
}

QCoro::Task<std::unique_ptr<AppState>> AppState::open(PlatformRegistry &registry, AppStateSetup setup) {
    const Clock clock = setup.clock ? setup.clock : systemClock();
    std::optional<LocalStore> store = setup.store;
    if (!store)
        store.emplace(co_await LocalStore::open(clock));
    // With the system clock the demo articles are the ones the whole program shares; a clock of its own
    // dates a set of its own.
    ContentRepository demo =
        setup.clock ? ContentRepository({buildDemoArticles(clock()), std::nullopt}) : ContentRepository();
    co_return std::unique_ptr<AppState>(new AppState(std::move(*store), std::move(demo), registry, setup));
}

QCoro::Task<void> AppState::start() {
    if (m_started)
        co_return;
    m_started = true;

    const SecureTokenStore::Lookup stored = co_await m_tokenStore->lookup();
    m_token = stored.token;
    // A secret store that could not be asked (none on the bus, a locked or crashed keyring) says nothing about
    // the session: this run is signed out, and the library and any plain legacy token wait, untouched, for a
    // start at which the store answers.
    const bool storeAnswered = stored.outcome != SecureTokenStore::Lookup::Outcome::Unavailable;

    if (!m_token && storeAnswered) {
        const std::optional<QString> legacy = m_store.readAuthToken();
        if (legacy && !legacy->isEmpty()) {
            // The plain copy goes only once the secure store really holds the token: when the store
            // refuses it, the token lives in memory for this run alone, and removing the plain copy would
            // sign the reader out for good at the next start.
            if (co_await m_tokenStore->write(*legacy)) {
                m_store.clearAuthToken();
                m_store.sync();
            }
            m_token = *legacy;
        }
    }

    if (!m_token) {
        // No session, no library on this machine.
        if (storeAnswered)
            co_await m_store.clearLibrary();
        m_bookmarks.clear();
        m_history.clear();
        m_recentSearches.clear();
    } else {
        detach(refreshAccount());
    }

    detach(refreshOfflineArticles());
    detach(refreshContent(true));
    detach(initializePush());
}

ContentRepository AppState::demoRepository() const {
    return ContentRepository(ContentRepository::Contents{m_demoArticles, std::nullopt});
}

void AppState::detach(QCoro::Task<void> task) {
    // The wrapper's own task is dropped here; QCoro runs it to its end all the same.
    runDetached(std::move(task));
}

QCoro::Task<void> AppState::runDetached(QCoro::Task<void> task) {
    ++m_pendingOperations;
    try {
        co_await std::move(task);
    } catch (...) {
        // Background operations handle their own failures; one that escapes must not end the program.
        qWarning("AppState: a background operation ended with an unexpected failure");
    }
    --m_pendingOperations;
}
