// Offline articles of the current language, and the speech voices: the catalogue, the reader's voice and
// dialect per language, and what the read-aloud controller is told to use.

#include "core/state/app_state.h"

#include "core/services/api_exceptions.h"
#include "core/services/offline_store.h"
#include "core/services/tts_api.h"
#include "core/state/read_aloud_controller.h"

#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>

namespace {

// Packaged with the application; the same format as the catalogue reply's data.
const QString kFallbackCatalogAsset = QStringLiteral(":/assets/data/tts_catalog.json");

// The voice a language speaks with before any catalogue has said otherwise. Also covers "ar", which the
// speech service knows although no interface language selects it.
QString builtInVoice(const QString &code) {
    static const QMap<QString, QString> voices{
        {QStringLiteral("zh-CN"), QStringLiteral("zh-bingtang")},
        {QStringLiteral("en"), QStringLiteral("en-mia")},
        {QStringLiteral("ru"), QStringLiteral("ru-mia")},
        {QStringLiteral("fr"), QStringLiteral("fr-chloe")},
        {QStringLiteral("de"), QStringLiteral("de-mia")},
        {QStringLiteral("es"), QStringLiteral("es-chloe")},
        {QStringLiteral("ar"), QStringLiteral("ar-mia")},
        {QStringLiteral("hi"), QStringLiteral("hi-moli")},
        {QStringLiteral("ja"), QStringLiteral("ja-moli")},
        {QStringLiteral("ko"), QStringLiteral("ko-moli")},
    };
    return voices.value(code, QStringLiteral("zh-bingtang"));
}

} // namespace

// ---- Offline articles ----

QCoro::Task<void> AppState::refreshOfflineArticles() {
    m_offlineArticles = m_offlineCache->load();
    emit changed();
    co_return;
}

OfflineArticle AppState::buildOfflineArticle(const NewsArticle &article, AppLanguage language) const {
    const ArticleText &text = article.textFor(language);
    OfflineArticle offline;
    offline.id = article.id();
    offline.language = language.code();
    offline.title = text.title;
    offline.summary = text.summary;
    offline.paragraphs = text.paragraphs;
    // The packaged cover: it is there without a network, the image address is not.
    offline.image = article.imagePath();
    offline.publishedAt = article.publishedAt();
    offline.savedAt = now().toUTC();
    return offline;
}

QCoro::Task<void> AppState::cacheCurrentArticle(NewsArticle article) {
    co_await cacheOfflineArticle(buildOfflineArticle(article, m_language));
}

QCoro::Task<void> AppState::cacheOfflineArticle(OfflineArticle offline) {
    m_offlineArticles = m_offlineCache->put(offline);
    emit changed();
    co_return;
}

QCoro::Task<void> AppState::removeOfflineArticle(QString id) {
    const QList<OfflineArticle> rest =
        OfflineStore::remove(m_offlineArticles, id, m_offlineCache->scopeCode());
    m_offlineArticles = m_offlineCache->save(rest);
    emit changed();
    co_return;
}

QCoro::Task<void> AppState::clearOfflineArticles() {
    m_offlineCache->clear();
    m_offlineArticles.clear();
    emit changed();
    co_return;
}

bool AppState::isOffline(const QString &id) const {
    return OfflineStore::contains(m_offlineArticles, id, m_language.code());
}

// ---- Speech voices ----

QCoro::Task<void> AppState::refreshTtsCatalog() {
    if (m_ttsCatalogLoading)
        co_return;
    m_ttsCatalogLoading = true;
    m_ttsCatalogError.reset();
    emit changed();

    try {
        m_ttsCatalog = co_await m_ttsApi->fetchCatalog();
    } catch (const std::exception &failure) {
        m_ttsCatalogError = backend::failureText(failure);
        // A catalogue from an earlier refresh stays: it is the service's own, newer than the packaged one.
        if (!m_ttsCatalog)
            loadFallbackCatalog();
    }

    normalizeSelections();
    syncReadAloud();
    m_ttsCatalogLoading = false;
    emit changed();
}

void AppState::loadFallbackCatalog() {
    QFile file(kFallbackCatalogAsset);
    if (!file.open(QIODevice::ReadOnly))
        return;
    const QJsonDocument document = QJsonDocument::fromJson(file.readAll());
    if (!document.isObject())
        return;
    try {
        m_ttsCatalog = TtsCatalog::fromJson(document.object());
    } catch (const std::exception &) {
        // A damaged packaged file leaves the reader with the built-in voices.
    }
}

void AppState::normalizeSelections() {
    if (!m_ttsCatalog)
        return;
    for (const TtsLanguage &language : m_ttsCatalog->languages) {
        // The lookup falls back to the first voice, so this only catches a language without voices.
        if (!language.voice(m_voiceSelections.value(language.code))) {
            if (language.defaultVoice.isEmpty())
                m_voiceSelections.remove(language.code);
            else
                m_voiceSelections.insert(language.code, language.defaultVoice);
        }
        if (language.dialects.isEmpty()) {
            m_dialectSelections.remove(language.code);
        } else if (!language.dialect(m_dialectSelections.value(language.code))) {
            m_dialectSelections.insert(language.code,
                                       language.defaultDialect.value_or(language.dialects.first().id));
        }
    }
    m_store.writeVoiceSelections(m_voiceSelections);
    m_store.writeDialectSelections(m_dialectSelections);
}

std::optional<TtsLanguage> AppState::currentTtsLanguage() const {
    if (!m_ttsCatalog)
        return std::nullopt;
    return m_ttsCatalog->language(m_language.code());
}

QString AppState::currentVoiceKey() const {
    const QString code = m_language.code();
    const std::optional<TtsLanguage> language = currentTtsLanguage();
    if (language) {
        // A stored key counts only while the catalogue still offers exactly that voice; it stays recorded
        // either way, so the choice comes back when the voice does.
        const auto stored = m_voiceSelections.constFind(code);
        if (stored != m_voiceSelections.cend()) {
            const std::optional<TtsVoice> voice = language->voice(*stored);
            if (voice && voice->id == *stored)
                return *stored;
        }
        if (!language->defaultVoice.isEmpty())
            return language->defaultVoice;
    }
    return builtInVoice(code);
}

std::optional<QString> AppState::currentDialectKey() const {
    const std::optional<TtsLanguage> language = currentTtsLanguage();
    if (!language) {
        if (m_language == AppLanguage::chinese)
            return QStringLiteral("mandarin");
        return std::nullopt;
    }
    if (language->dialects.isEmpty())
        return std::nullopt;
    const std::optional<TtsDialect> dialect = language->dialect(m_dialectSelections.value(m_language.code()));
    if (!dialect)
        return std::nullopt;
    return dialect->id;
}

std::optional<TtsVoice> AppState::currentTtsVoice() const {
    const std::optional<TtsLanguage> language = currentTtsLanguage();
    if (!language)
        return std::nullopt;
    return language->voice(currentVoiceKey());
}

std::optional<TtsDialect> AppState::currentTtsDialect() const {
    const std::optional<TtsLanguage> language = currentTtsLanguage();
    const std::optional<QString> key = currentDialectKey();
    if (!language || !key)
        return std::nullopt;
    return language->dialect(*key);
}

void AppState::selectTtsVoice(const QString &key) {
    const std::optional<TtsLanguage> language = currentTtsLanguage();
    if (!language)
        return;
    const std::optional<TtsVoice> voice = language->voice(key);
    if (!voice)
        return;
    m_voiceSelections.insert(m_language.code(), voice->id);
    m_store.writeVoiceSelections(m_voiceSelections);
    syncReadAloud();
    emit changed();
}

void AppState::selectTtsDialect(const QString &key) {
    const std::optional<TtsLanguage> language = currentTtsLanguage();
    if (!language || language->dialects.isEmpty())
        return;
    const std::optional<TtsDialect> dialect = language->dialect(key);
    if (!dialect)
        return;
    m_dialectSelections.insert(m_language.code(), dialect->id);
    m_store.writeDialectSelections(m_dialectSelections);
    syncReadAloud();
    emit changed();
}

void AppState::syncReadAloud() {
    m_readAloud->configure(currentVoiceKey(), currentDialectKey());
}
